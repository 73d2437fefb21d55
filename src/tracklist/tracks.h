#pragma once

// Track lists as CUE sheets, playlists and plain text write them, read into one
// shape, and the item texts a track list becomes.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace sleevo {

struct Track {
    int disc = 0;   // 0 when not known
    int number = 0; // 0 when not known
    QString title;
    QString performer;
    qint64 milliseconds = -1; // -1 when not known
};

struct TrackList {
    QString album;
    QString performer;
    std::vector<Track> tracks;
    QStringList audioFiles; // the music files read for it, in track order
};

// A CUE sheet holds at most this many tracks; one naming more is refused.
constexpr int kMaxCueTracks = 99;

// The length in milliseconds of an audio file a CUE sheet names, -1 when it is
// not found.
using AudioLength = std::function<qint64(const QString &file)>;
// The track a playlist entry (a path or URL) stands for, when the playlist says
// nothing more of it.
using PlaylistEntry = std::function<Track(const QString &entry)>;

// A track named by its entry alone: the file's base name.
Track trackOfEntryName(const QString &entry);

// Each raises AppError for a text that is not one; missing values stay unknown.
TrackList parseCueSheet(const QString &text, const AudioLength &audioLength);
TrackList parseM3u(const QString &text, const PlaylistEntry &entry);
TrackList parsePls(const QString &text, const PlaylistEntry &entry);
TrackList parsePlainText(const QString &text);

enum class TrackListFormat { Cue, M3u, Pls, PlainText };
// By the file name's extension, then by the text's first lines.
TrackListFormat trackListFormat(const QString &fileName, const QString &text);

// "m:ss", or "h:mm:ss" from an hour; milliseconds are rounded to the second.
QString formatTrackLength(qint64 milliseconds);

// The album title and the performer every track shares; empty without either.
QString trackListHeading(const TrackList &list);
// The item text of each track: number, title, its performer when it differs from
// the heading's, and its length. Item texts take "&" as an access-key marker, so
// titles have theirs doubled to show as written.
QStringList trackTexts(const TrackList &list);
// A text as an item shows it literally.
QString literalItemText(const QString &text);

} // namespace sleevo
