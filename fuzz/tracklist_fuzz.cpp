// The track list readers over any text: CUE sheets, M3U and PLS playlists and
// plain text, decoded as label files are, and the item texts made of them.

#include "document/profile.h"
#include "picture/apperror.h"
#include "tracklist/tracks.h"

#include <cstddef>
#include <cstdint>

using namespace sleevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = decodeProfileText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Every audio file a sheet names is found and lasts an hour; no playlist
    // entry is.
    const AudioLength hour = [](const QString &) { return qint64(3600 * 1000); };
    const TrackList lists[] = {
        [&] {
            try {
                return parseCueSheet(text, hour);
            } catch (const AppError &) {
                return TrackList();
            }
        }(),
        parseM3u(text, trackOfEntryName),
        parsePls(text, trackOfEntryName),
        parsePlainText(text),
    };
    trackListFormat(QStringLiteral("fuzz"), text);
    for (const TrackList &list : lists) {
        for (const Track &t : list.tracks) {
            if (t.milliseconds < -1)
                __builtin_trap();
        }
        trackListHeading(list);
        trackTexts(list);
    }
    return 0;
}
