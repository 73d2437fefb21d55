#pragma once

// The album's cover that comes with a track list: a picture file beside the
// music, else the front cover embedded in it, kept as a file of its own so that
// a label can name it.

#include "tracklist/tracks.h"

#include <QString>
#include <QStringList>

namespace sleevo {

// A picture named cover, folder, front or album (in that order, any case) with
// an extension the program reads, in folder; empty when there is none.
QString coverFileInFolder(const QString &folder);

// The front cover embedded in the first of audioFiles that has one, of at most
// kMaxEmbeddedCoverBytes and in a format the program reads, as a file in store
// named by its content's hash (written once); empty when none has one. Raises
// AppError when the tag reader is missing or the file cannot be written.
QString embeddedCoverFile(const QStringList &audioFiles, const QString &store);

// Where embedded covers are kept: $XDG_DATA_HOME/sleevo/covers.
QString coverStoreFolder();

// The cover of the track list read from path (a folder, or a sheet or playlist
// in its folder): the folder's cover file first, else an embedded one.
QString albumCover(const QString &path, const TrackList &list);

} // namespace sleevo
