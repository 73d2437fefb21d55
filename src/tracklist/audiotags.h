#pragma once

// What the track list reads of music files through TagLib, which lives in a
// module of the program's own ("taglib") so that start-up and a label without a
// track list never load it.

#include "tracklist/tracks.h"

#include <QByteArray>
#include <QString>

namespace sleevo {

// An embedded cover larger than this is ignored.
constexpr qint64 kMaxEmbeddedCoverBytes = 16 << 20;

struct EmbeddedPicture {
    QByteArray bytes;
    QString mimeType; // as the tag says; may be empty or wrong
};

// The module's functions. None raises; each answers false or -1 for a file
// that cannot be read as audio.
struct AudioTagReader {
    // Title, performer, track and disc numbers, length; the album into *album.
    // Leaves what the file does not say as it was.
    bool (*readTags)(const QString &path, Track *track, QString *album);
    qint64 (*milliseconds)(const QString &path);
    // The front cover embedded in the file (FLAC picture block, ID3 APIC, MP4
    // covr, Ogg METADATA_BLOCK_PICTURE); false when it has none of at most
    // maxBytes.
    bool (*frontCover)(const QString &path, qint64 maxBytes, EmbeddedPicture *picture);
};

// The module's entry point.
extern "C" const AudioTagReader *sleevo_audio_tag_reader();

// The reader, the module loaded on first use. Raises AppError with the
// program's message when the module or TagLib is missing.
const AudioTagReader &audioTagReader();

} // namespace sleevo
