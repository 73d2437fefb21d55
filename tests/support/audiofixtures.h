#pragma once

// Small audio files made by the tests themselves, tagged through TagLib: a WAV of
// silence, a FLAC of a stream header alone, an MP3 of empty frames. Each has
// the length asked for, as TagLib reads it back.

#include <QByteArray>
#include <QString>

namespace sleevo::test {

enum class AudioKind { Wav, Flac, Mp3 };

QByteArray makeAudio(AudioKind kind, int milliseconds);

struct AudioTags {
    QString title, artist, album;
    int track = 0;
    int disc = 0;
};

// Writes the file and its tags; returns path.
QString writeTaggedAudio(const QString &path, AudioKind kind, int milliseconds, const AudioTags &tags);

} // namespace sleevo::test
