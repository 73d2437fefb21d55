#pragma once

// Track lists read from disk: CUE sheets, playlists, plain text and folders of
// audio files, with the bounds that keep a hostile one from costing the user
// anything.

#include "tracklist/tracks.h"

#include <QString>

namespace sleevo {

// A track list file larger than this is refused unread.
constexpr qint64 kMaxTrackListBytes = 1024 * 1024;
// A folder with more entries than this is refused.
constexpr int kMaxFolderEntries = 10000;

// A file whose name says it is a track list.
bool isTrackListFileName(const QString &path);
// The open dialog's filter for track lists.
QString trackListFilter();

// The track list of a file or folder. Raises AppError with the program's message
// for anything that is not one or lies outside the bounds; never blocks on a
// device or pipe.
TrackList readTrackList(const QString &path);

// An audio file's track: its tags where it has them, its base name where it has
// no title. Raises AppError only when the tag reader is missing.
Track readAudioFile(const QString &path);
// -1 when the file cannot be read as audio; raises as readAudioFile does.
qint64 audioFileMilliseconds(const QString &path);

// The audio files of a folder by their tags, in disc, track and name order.
TrackList readAudioFolder(const QString &folder);

} // namespace sleevo
