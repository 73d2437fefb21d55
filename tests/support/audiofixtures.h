#pragma once

// Small audio files made by the tests themselves, tagged through TagLib: a WAV of
// silence, a FLAC of a stream header alone, an MP3 of empty frames, Ogg Vorbis
// and Opus streams of headers and one empty packet, an M4A of a bare movie box.
// Each but the M4A has the length asked for, as TagLib reads it back.

#include <QByteArray>
#include <QString>

namespace sleevo::test {

enum class AudioKind { Wav, Flac, Mp3, Vorbis, Opus, M4a };

QByteArray makeAudio(AudioKind kind, int milliseconds);

struct AudioTags {
    QString title, artist, album;
    int track = 0;
    int disc = 0;
};

// Writes the file and its tags; returns path.
QString writeTaggedAudio(const QString &path, AudioKind kind, int milliseconds, const AudioTags &tags);

// Embeds a picture in a file writeTaggedAudio wrote, the way each kind keeps
// one: FLAC picture block, ID3v2 APIC, MP4 covr, Ogg METADATA_BLOCK_PICTURE.
// front false marks it as another kind than the front cover (covr has no kinds).
void embedPicture(const QString &path, const QByteArray &picture, const QString &mimeType, bool front = true);

} // namespace sleevo::test
