/*
 * Turns the text of CUE sheets, M3U and PLS playlists and plain lists into a TrackList, and a
 * TrackList into the heading and item texts shown for it. trackListFormat picks the format, after
 * which the parser of that format splits the text with linesOf and cleans titles with cleanText.
 * Parsers touch no disk themselves: lengths and tags of audio files come through the callbacks
 * handed in, which may be empty. Unknown values travel as 0, -1 or an empty string, and the text
 * builders leave them out. Nothing is shared between calls, so the order of calls is free.
 */
#include "tracklist/tracks.h"

#include "picture/apperror.h"

#include <QStringView>

#include <algorithm>
#include <iterator>
#include <map>

namespace sleevo {

namespace {

// The longest item text, as the text query takes it.
constexpr qsizetype kMaxItemText = 255;

// Control characters would be drawn as boxes or expanded as tabs: blanks instead.
QString cleanText(QStringView text)
{
    // Trimmed twice: a control character that is not white space survives the first trim, becomes
    // a blank in the loop and would otherwise stay at the end of the text.
    QString clean = text.trimmed().toString();
    for (QChar &c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return clean.trimmed();
}

// Splits at line feeds and drops one carriage return per line, so both line endings give the same
// result. A text ending in a line feed yields a last empty line, which the parsers have to
// tolerate.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// A CUE value: the text between quotes, or the rest of the line.
QString cueValue(QStringView rest)
{
    rest = rest.trimmed();
    if (rest.startsWith(u'"')) {
        // A quote that is never closed takes the rest of the line. For "abc" in quotes the closing
        // one is at 4, so 3 characters from position 1 are taken.
        const qsizetype close = rest.indexOf(u'"', 1);
        return cleanText(close < 0 ? rest.mid(1) : rest.mid(1, close - 1));
    }
    return cleanText(rest);
}

// FILE "name" TYPE: the name, quoted or not.
QString cueFileName(QStringView rest)
{
    rest = rest.trimmed();
    if (rest.startsWith(u'"'))
        return cueValue(rest);
    // Without quotes the last blank parts the name from the type, so a name may hold blanks
    // itself: My Song.wav WAVE gives My Song.wav.
    const qsizetype space = rest.lastIndexOf(u' ');
    return cleanText(space < 0 ? rest : rest.left(space));
}

// A plain decimal number from 0 to max, or -1 for an empty text, a sign, a blank, another
// character or a value above max. Nine digits at most keep the sum within an int, since 999999999
// is below 2^31.
int parseNumber(QStringView s, int max)
{
    if (s.isEmpty() || s.size() > 9)
        return -1;
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v <= max ? v : -1;
}

// mm:ss:ff, minutes unbounded above an hour, 75 frames to the second; -1 when
// it is not a time.
qint64 cueFrames(QStringView time)
{
    const auto parts = time.trimmed().split(u':');
    if (parts.size() != 3)
        return -1;
    const int m = parseNumber(parts[0], 99999), s = parseNumber(parts[1], 59),
              f = parseNumber(parts[2], 74);
    if (m < 0 || s < 0 || f < 0)
        return -1;
    // 03:30:37 gives (3 * 60 + 30) * 75 + 37 = 15787 frames. The minutes are widened first so the
    // whole sum is done in 64 bits.
    return (qint64(m) * 60 + s) * 75 + f;
}

// A track while its sheet is being read. The file and start are needed only until the lengths are
// worked out; after that the inner track alone moves into the list.
struct CueTrack {
    Track track;
    QString file;
    qint64 start = -1; // INDEX 01, in frames
};

// The first word of a line and what follows it.
std::pair<QStringView, QStringView> command(QStringView line)
{
    // Both returned views point into the caller's line, which must outlive them. The second keeps
    // its leading blank, so users of it trim or call this again for the next word.
    line = line.trimmed();
    qsizetype space = 0;
    while (space < line.size() && !line[space].isSpace())
        ++space;
    return {line.left(space), line.mid(space)};
}

// Sniffing takes CUE commands in capitals only, so that a title such as "Title
// track" stays a line of text.
bool startsWithWord(QStringView line, QStringView word)
{
    return command(line).first == word;
}

// Milliseconds from a playlist's length in seconds; negative means unknown.
qint64 playlistLength(QStringView seconds)
{
    bool ok = false;
    const double v = seconds.trimmed().toDouble(&ok);
    // The upper bound is tested before the cast, because converting a double outside the range of
    // qint64 is undefined; it also turns away infinity, and a NaN fails the comparisons. 12.3456
    // becomes 12346 ms.
    return ok && v >= 0 && v < 1e9 ? qint64(v * 1000 + 0.5) : -1;
}

// The performer shared by all tracks, a track without one taking the list's.
QString sharedPerformer(const TrackList &list)
{
    QString shared;
    for (const Track &t : list.tracks) {
        const QString &p = t.performer.isEmpty() ? list.performer : t.performer;
        // One track without any performer, or two that differ, means nothing is shared. With a
        // list performer A and tracks naming none and B, the result is empty.
        if (p.isEmpty() || (!shared.isEmpty() && p != shared))
            return QString();
        shared = p;
    }
    return list.tracks.empty() ? list.performer : shared;
}

// The text cut to what an item takes, never inside a surrogate pair.
QString cutToItem(QString text)
{
    if (text.size() > kMaxItemText) {
        qsizetype n = kMaxItemText;
        // Position 254 would be the first half of a pair whose second half is cut off, so that
        // character goes too and 254 remain.
        if (text[n - 1].isHighSurrogate())
            --n;
        text.truncate(n);
    }
    return text;
}

} // namespace

Track trackOfEntryName(const QString &entry)
{
    QString name = entry;
    if (name.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        name = name.mid(7);
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place is part of the name, not the start of an extension: .hidden stays
    // whole.
    if (dot > 0)
        name.truncate(dot);
    Track t;
    t.title = cleanText(name);
    return t;
}

// Reads in two passes: the first collects tracks with their file and start, the second derives
// lengths, since a track's end is known only from the one after it. Command words match in either
// case here, unlike in sniffing; unknown commands are passed over.
TrackList parseCueSheet(const QString &text, const AudioLength &audioLength)
{
    TrackList list;
    std::vector<CueTrack> tracks;
    QString file;
    for (const QString &line : linesOf(text)) {
        const auto split = command(line);
        const QStringView word = split.first, rest = split.second;
        const auto is = [word](const char *w) { return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
        if (is("FILE")) {
            file = cueFileName(rest);
        } else if (is("TRACK")) {
            // Tested before the track is added, so the 99th is taken and the 100th raises the
            // error.
            if (int(tracks.size()) == kMaxCueTracks)
                throw AppError(QStringLiteral("The CUE sheet names more than %1 tracks").arg(kMaxCueTracks));
            CueTrack t;
            // A missing, malformed or too large number comes back as -1 and is stored as 0, the
            // value for not known.
            t.track.number = std::max(0, parseNumber(command(rest).first, kMaxCueTracks));
            t.file = file;
            tracks.push_back(std::move(t));
        } else if (is("TITLE") || is("PERFORMER")) {
            // Before the first track they are the disc's.
            const bool title = is("TITLE");
            QString &field = tracks.empty() ? (title ? list.album : list.performer)
                                            : (title ? tracks.back().track.title
                                                     : tracks.back().track.performer);
            field = cueValue(rest);
        } else if (is("INDEX") && !tracks.empty()) {
            const auto [number, time] = command(rest);
            // Only index 1 marks the start. Index 0, the gap before a track, is ignored and so
            // counts towards the track before it. A malformed time leaves the start at -1.
            if (parseNumber(number, 99) == 1)
                tracks.back().start = cueFrames(time);
        }
    }

    // A track lasts until the next one starts in the same file; the last of a file
    // until that file ends.
    for (size_t i = 0; i < tracks.size(); ++i) {
        CueTrack &t = tracks[i];
        if (t.start < 0)
            continue;
        qint64 end = -1;
        if (i + 1 < tracks.size() && tracks[i + 1].file == t.file) {
            // When the next track has no start, -1 * 1000 / 75 gives -13, which is below every
            // valid start, so the length stays unknown.
            end = tracks[i + 1].start * 1000 / 75;
        } else if (audioLength && !t.file.isEmpty()) {
            end = audioLength(t.file);
        }
        const qint64 start = t.start * 1000 / 75;
        // Also catches a file length of -1 and starts that run backwards. With starts of 0 and
        // 15787 frames the first track lasts 15787 * 1000 / 75 = 210493 ms.
        if (end > start)
            t.track.milliseconds = end - start;
    }
    for (CueTrack &t : tracks)
        list.tracks.push_back(std::move(t.track));
    return list;
}

// An #EXTINF line describes the next entry line, so its values wait in info until one arrives.
// Blank lines and other # lines in between do not discard them.
TrackList parseM3u(const QString &text, const PlaylistEntry &entry)
{
    TrackList list;
    bool pending = false;
    Track info;
    for (const QString &raw : linesOf(text)) {
        const QStringView line = QStringView(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            const qsizetype colon = line.indexOf(u':');
            const QStringView tag = colon < 0 ? line : line.left(colon);
            const QStringView value = colon < 0 ? QStringView() : line.mid(colon + 1);
            if (tag.compare(u"#EXTINF", Qt::CaseInsensitive) == 0) {
                const qsizetype comma = value.indexOf(u',');
                info = Track();
                // Only the first word before the comma is the length, so attributes after it do no
                // harm: 215 foo,Title gives 215000 ms. A negative length reads as unknown.
                info.milliseconds = playlistLength(command(comma < 0 ? value : value.left(comma)).first);
                info.title = comma < 0 ? QString() : cleanText(value.mid(comma + 1));
                pending = true;
            } else if (tag.compare(u"#PLAYLIST", Qt::CaseInsensitive) == 0
                       || tag.compare(u"#EXTALB", Qt::CaseInsensitive) == 0) {
                list.album = cleanText(value);
            } else if (tag.compare(u"#EXTART", Qt::CaseInsensitive) == 0) {
                list.performer = cleanText(value);
            }
            continue;
        }
        Track t;
        // A title from the playlist wins and the entry callback is not called at all. Otherwise
        // the callback names the track and a known playlist length replaces the callback's.
        if (pending && !info.title.isEmpty()) {
            t = info;
        } else {
            t = entry ? entry(line.toString()) : trackOfEntryName(line.toString());
            if (pending && info.milliseconds >= 0)
                t.milliseconds = info.milliseconds;
        }
        // Cleared after each entry so that a title or length never carries over to the following
        // one.
        pending = false;
        t.number = int(list.tracks.size()) + 1;
        list.tracks.push_back(std::move(t));
    }
    return list;
}

// The keys of one entry may stand anywhere in the text, so they are gathered by number first and
// turned into tracks afterwards. File10 written before File2 still comes out after it, and a
// repeated key keeps its last value.
TrackList parsePls(const QString &text, const PlaylistEntry &entry)
{
    struct Entry {
        QString file, title;
        qint64 milliseconds = -1;
    };
    // By the number after the key; std::map keeps them in order.
    std::map<int, Entry> entries;
    for (const QString &raw : linesOf(text)) {
        const QStringView line = QStringView(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // Drops section headers, lines without an equals sign and lines with an empty key.
        if (eq <= 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        const QStringView value = line.mid(eq + 1).trimmed();
        static const struct {
            const char16_t *prefix;
            int field;
        } kKeys[] = {{u"file", 0}, {u"title", 1}, {u"length", 2}};
        for (const auto &k : kKeys) {
            const QStringView prefix(k.prefix);
            if (!key.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            // A key without digits, such as a bare file, gives -1 and creates no entry.
            const int n = parseNumber(key.mid(prefix.size()), 1'000'000'000);
            if (n < 0)
                break;
            Entry &e = entries[n];
            if (k.field == 0)
                e.file = value.toString();
            else if (k.field == 1)
                e.title = cleanText(value);
            else
                e.milliseconds = playlistLength(value);
            break;
        }
    }
    TrackList list;
    for (const auto &[n, e] : entries) {
        // A length alone makes no track.
        if (e.file.isEmpty() && e.title.isEmpty())
            continue;
        Track t;
        if (!e.title.isEmpty())
            t.title = e.title;
        else
            t = entry ? entry(e.file) : trackOfEntryName(e.file);
        if (e.milliseconds >= 0)
            t.milliseconds = e.milliseconds;
        // Numbered by position, so gaps in the keys close: File2 and File7 become tracks 1 and 2.
        t.number = int(list.tracks.size()) + 1;
        list.tracks.push_back(std::move(t));
    }
    return list;
}

// Takes each line that still has text after cleaning as a title, numbered without counting the
// skipped ones.
TrackList parsePlainText(const QString &text)
{
    TrackList list;
    for (const QString &line : linesOf(text)) {
        Track t;
        t.title = cleanText(line);
        if (t.title.isEmpty())
            continue;
        t.number = int(list.tracks.size()) + 1;
        list.tracks.push_back(std::move(t));
    }
    return list;
}

TrackListFormat trackListFormat(const QString &fileName, const QString &text)
{
    static const struct {
        const char16_t *extension;
        TrackListFormat format;
    } kExtensions[] = {
        {u"cue", TrackListFormat::Cue},  {u"m3u", TrackListFormat::M3u},
        {u"m3u8", TrackListFormat::M3u}, {u"pls", TrackListFormat::Pls},
        {u"txt", TrackListFormat::PlainText},
    };
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QStringView extension = dot < 0 ? QStringView() : QStringView(fileName).mid(dot + 1);
    for (const auto &e : kExtensions) {
        if (extension.compare(QStringView(e.extension), Qt::CaseInsensitive) == 0)
            return e.format;
    }

    // No telling extension: what the text starts with.
    const QStringList lines = linesOf(text.left(64 * 1024));
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const QString &l) { return !l.trimmed().isEmpty(); });
    if (first == lines.end())
        return TrackListFormat::PlainText;
    const QString head = first->trimmed();
    if (head.startsWith(QLatin1String("#EXTM3U"), Qt::CaseInsensitive))
        return TrackListFormat::M3u;
    if (head.compare(QLatin1String("[playlist]"), Qt::CaseInsensitive) == 0)
        return TrackListFormat::Pls;
    // An opening word such as TITLE could begin ordinary text, so a TRACK line is required as well
    // before the text counts as a CUE sheet.
    const bool hasTrack = std::any_of(first, lines.end(), [](const QString &l) { return startsWithWord(l, u"TRACK"); });
    for (const char16_t *word : {u"REM", u"FILE", u"TITLE", u"PERFORMER", u"CATALOG", u"CDTEXTFILE"}) {
        if (hasTrack && startsWithWord(head, word))
            return TrackListFormat::Cue;
    }
    return TrackListFormat::PlainText;
}

QString formatTrackLength(qint64 milliseconds)
{
    // Rounded before it is split, so a carry reaches the minutes and hours: 59500 ms gives 1:00
    // and 3599500 ms gives 1:00:00. Callers must not pass the -1 of an unknown length.
    const qint64 seconds = (milliseconds + 500) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QChar zero(u'0');
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, zero).arg(s, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, zero);
}

QString literalItemText(const QString &text)
{
    QString literal = text;
    return literal.replace(u'&', QStringLiteral("&&"));
}

QString trackListHeading(const TrackList &list)
{
    const QString performer = sharedPerformer(list);
    QString heading = list.album;
    if (!performer.isEmpty())
        heading = heading.isEmpty() ? performer : heading + QStringLiteral(" - ") + performer;
    // Cut first and doubled second, so the cut cannot separate the two halves of a doubled marker.
    // The result may therefore be longer than the item limit.
    return literalItemText(cutToItem(heading));
}

QStringList trackTexts(const TrackList &list)
{
    const QString shared = sharedPerformer(list);
    // Disc numbers appear only when the tracks differ in them. The first track is read inside the
    // predicate, which is not run for an empty list.
    const bool discs = std::any_of(list.tracks.begin(), list.tracks.end(),
                                   [&](const Track &t) { return t.disc != list.tracks.front().disc; });
    QStringList texts;
    texts.reserve(qsizetype(list.tracks.size()));
    for (const Track &t : list.tracks) {
        QString text;
        if (t.number > 0) {
            // Track 3 of disc 2 starts with 2-3. and a track whose disc is unknown with its number
            // alone.
            if (discs && t.disc > 0)
                text += QString::number(t.disc) + u'-';
            text += QString::number(t.number) + QStringLiteral(". ");
        }
        text += t.title;
        const QString &performer = t.performer.isEmpty() ? list.performer : t.performer;
        // When nothing is shared, each performer that is known differs from the empty text and is
        // written out, the list's own included.
        if (!performer.isEmpty() && performer != shared)
            text += QStringLiteral(" - ") + performer;
        if (t.milliseconds >= 0)
            text += QStringLiteral(" (") + formatTrackLength(t.milliseconds) + u')';
        texts << literalItemText(cutToItem(text));
    }
    return texts;
}

} // namespace sleevo
