// Reading track lists: each source's titles, performers, numbers and lengths,
// each text encoding, and files that must be refused without a hang.

#include "picture/apperror.h"
#include "support/audiofixtures.h"
#include "tracklist/tracklistfile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// The returned path lets a call sit inside readTrackList(). QIODevice::WriteOnly truncates, so a
// file written again under the same name keeps nothing of its old content, and f closes on return,
// so the reader finds the bytes on disk. EXPECT is used because ASSERT cannot return from a
// function that yields a value.
QString write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A name that matches none of the tests below is encoded as windows-1252.
QByteArray encoded(const QString &text, const char *encoding)
{
    const QByteArray name(encoding);
    if (name == "utf-8")
        return text.toUtf8();
    if (name == "utf-8-bom")
        return "\xEF\xBB\xBF" + text.toUtf8();
    if (name == "utf-16le-bom") {
        // The encoder writes no byte order mark unless asked to with this flag.
        QStringEncoder e(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return e(text);
    }
    QStringEncoder e("windows-1252");
    return e(text);
}

// What expectTracks() compares; the disc is not part of it. A length of -1 stands for an unknown
// one, and an empty performer means the track names none of its own.
struct Expected {
    int number;
    const char *title;
    const char *performer;
    qint64 milliseconds;
};

void expectTracks(const TrackList &list, std::initializer_list<Expected> expected)
{
    // The count comes first because the loop indexes list.tracks by the expected entries. A
    // mismatch leaves this helper but not the test that called it.
    ASSERT_EQ(list.tracks.size(), expected.size());
    size_t i = 0;
    for (const Expected &e : expected) {
        SCOPED_TRACE(i);
        const Track &t = list.tracks[i++];
        EXPECT_EQ(t.number, e.number);
        EXPECT_EQ(t.title, QString::fromUtf8(e.title));
        EXPECT_EQ(t.performer, QString::fromUtf8(e.performer));
        EXPECT_EQ(t.milliseconds, e.milliseconds);
    }
}

// Index times are minutes:seconds:frames at 75 frames a second, so 04:07:45 is 4 min 7.6 s, and
// minutes run on past 59. Track 1 has a pregap (INDEX 00) before its start, track 3 has a title
// without quotes, and only track 2 names a performer of its own.
const char kCue[] = R"(REM GENRE Rock
PERFORMER "The Band"
TITLE "Live & Loud"
FILE "live.wav" WAVE
  TRACK 01 AUDIO
    TITLE "Opening"
    INDEX 00 00:00:00
    INDEX 01 00:02:00
  TRACK 02 AUDIO
    TITLE "Rock & Roll"
    PERFORMER "Guest Star"
    INDEX 01 04:07:45
  TRACK 03 AUDIO
    TITLE Long Jam
    INDEX 01 10:00:00
  TRACK 04 AUDIO
    TITLE "Encore"
    INDEX 01 72:30:00
)";

} // namespace

// Each test gets a fresh temporary folder, deleted with its contents when the test ends. path()
// just joins names, so a subfolder has to be made with mkpath() before files are written into it.
class TrackListTest : public ::testing::Test {
protected:
    QString path(const QString &name) { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(TrackListTest, CueSheetTitlesPerformersAndLengthsAcrossAnHour)
{
    // The last track lasts until the end of the sheet's audio file, beside it.
    write(path("live.wav"), makeAudio(AudioKind::Wav, (75 * 60 + 30) * 1000));
    const TrackList list = readTrackList(write(path("live.cue"), kCue));
    EXPECT_EQ(list.album, "Live & Loud");
    EXPECT_EQ(list.performer, "The Band");
    // A track runs from its INDEX 01 to the next track's: 4:07.6 less 0:02 gives 4:05.6 for the
    // first, and 10:00 less 4:07.6 gives 5:52.4 for the second. The last takes the audio's 75:30
    // less 72:30, which is 3:00.
    expectTracks(list, {
        {1, "Opening", "", (4 * 60 + 5) * 1000 + 600},
        {2, "Rock & Roll", "Guest Star", (5 * 60 + 52) * 1000 + 400},
        {3, "Long Jam", "", (62 * 60 + 30) * 1000},
        {4, "Encore", "", 3 * 60 * 1000},
    });
    EXPECT_EQ(trackListHeading(list), "Live && Loud") << "the tracks share no performer";
    // Because the performers differ, each line names one, and a track without its own takes the
    // sheet's. Lengths round to the nearest second: 4:05.6 shows as 4:06 and 5:52.4 as 5:52.
    EXPECT_EQ(trackTexts(list), QStringList({"1. Opening - The Band (4:06)",
                                             "2. Rock && Roll - Guest Star (5:52)",
                                             "3. Long Jam - The Band (1:02:30)",
                                             "4. Encore - The Band (3:00)"}));

    // Without its audio file the last length is left out.
    QFile::remove(path("live.wav"));
    EXPECT_EQ(readTrackList(path("live.cue")).tracks.back().milliseconds, -1);
}

TEST_F(TrackListTest, CueSheetWithOneFileATrackTakesEachFilesLength)
{
    write(path("a.flac"), makeAudio(AudioKind::Flac, 61000));
    write(path("b.mp3"), makeAudio(AudioKind::Mp3, 2000));
    // Both tracks start at 00:00:00 of their own file, so a length cannot come from the next
    // track's index. The second path is a Windows one that does not exist here; its last part,
    // b.mp3, is what leads to the file.
    const TrackList list = readTrackList(write(path("two.cue"), R"(PERFORMER "Solo"
TITLE "Pair"
FILE "a.flac" WAVE
TRACK 1 AUDIO
TITLE "First"
INDEX 01 00:00:00
FILE "C:\Music\b.mp3" MP3
TRACK 2 AUDIO
TITLE "Second"
INDEX 01 00:00:00
)"));
    ASSERT_EQ(list.tracks.size(), 2u);
    EXPECT_EQ(list.tracks[0].milliseconds, 61000);
    // MP3 audio comes in whole frames, so its length need not hit 2000 ms exactly as the FLAC
    // file's hits 61000.
    EXPECT_NEAR(double(list.tracks[1].milliseconds), 2000, 60) << "found beside the sheet by name";
    EXPECT_EQ(trackListHeading(list), "Pair - Solo");
    // The one performer shared by both tracks is in the heading, so the lines leave it out.
    EXPECT_EQ(trackTexts(list), QStringList({"1. First (1:01)", "2. Second (0:02)"}));
}

TEST_F(TrackListTest, EveryEncodingOfTheSameLists)
{
    // The dash and the euro sign exist in windows-1252 but not in Latin-1, so a reader that fell
    // back to Latin-1 would get this title wrong.
    const QString cue = QStringLiteral("TITLE \"Caf\u00e9 \u00c9t\u00e9\"\r\nFILE \"x.wav\" WAVE\r\n"
                                       "TRACK 01 AUDIO\r\nTITLE \"Na\u00efve \u2013 \u20ac\"\r\n");
    const QString m3u = QStringLiteral("#EXTM3U\n#EXTINF:125,Na\u00efve \u2013 \u20ac\nmissing.mp3\n");
    const struct {
        const char *name;
        const char *encoding;
        // A reference to cue or m3u above, which must outlive the table.
        const QString &text;
    } cases[] = {
        {"list.cue", "utf-8", cue},     {"list.cue", "utf-8-bom", cue},
        {"list.cue", "utf-16le-bom", cue}, {"list.cue", "windows-1252", cue},
        {"list.m3u8", "utf-8-bom", m3u},   {"list.m3u", "windows-1252", m3u},
        {"list.m3u", "utf-16le-bom", m3u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.encoding);
        const TrackList list = readTrackList(write(path(c.name), encoded(c.text, c.encoding)));
        ASSERT_EQ(list.tracks.size(), 1u);
        EXPECT_EQ(list.tracks[0].title, QStringLiteral("Na\u00efve \u2013 \u20ac"));
        // The playlist text names no album, so this is checked for the CUE text alone.
        if (c.text == cue) {
            EXPECT_EQ(list.album, QStringLiteral("Caf\u00e9 \u00c9t\u00e9"));
        }
    }
}

TEST_F(TrackListTest, PlaylistsByLengthTitleTagsOrName)
{
    QDir().mkpath(path("music"));
    writeTaggedAudio(path("music/one.flac"), AudioKind::Flac, 90000, {"Tagged One", "Artist A", "Album", 7, 0});
    const QString url = QUrl::fromLocalFile(path("music/one.flac")).toString();
    // Five entries, one for each source of a title: an #EXTINF line for a file that is not there,
    // the tags of a relative path, a stream of unknown length, a bare file name without its
    // extension, and a file URL.
    const TrackList m3u = readTrackList(write(path("mix.m3u"), QByteArray(
        "#EXTM3U\n#PLAYLIST:Road Mix\n"
        "#EXTINF:215,Artist B - Drive & Go\nC:\\elsewhere\\drive.mp3\n\n"
        "music/one.flac\n"
        "#EXTINF:-1,Radio Stream\nhttp://radio.example/stream\n"
        "gone/Missing Song.ogg\n") + url.toUtf8() + "\n"));
    EXPECT_EQ(m3u.album, "Road Mix");
    // Numbers follow the place in the list, not the tag's track number 7. An #EXTINF title stays
    // whole, with no performer split off at the dash.
    expectTracks(m3u, {
        {1, "Artist B - Drive & Go", "", 215000},
        {2, "Tagged One", "Artist A", 90000},
        {3, "Radio Stream", "", -1},
        {4, "Missing Song", "", -1},
        {5, "Tagged One", "Artist A", 90000},
    });

    // Entries are out of order and have a gap. They sort by number, so File10 follows File2 where
    // a text sort would put it first, and are then renumbered 1 to 3. Lengths are in seconds, with
    // -1 for unknown.
    const TrackList pls = readTrackList(write(path("radio.pls"), QByteArray(
        "[playlist]\nFile2=gone/b.mp3\nTitle2=Second\nLength2=61\n"
        "File1=music/one.flac\nFile10=gone/Tenth Track.wav\nLength10=-1\nNumberOfEntries=3\nVersion=2\n")));
    expectTracks(pls, {
        {1, "Tagged One", "Artist A", 90000},
        {2, "Second", "", 61000},
        {3, "Tenth Track", "", -1},
    });

    // Spaces, tabs and carriage returns around a title are dropped, and blank lines take no
    // number.
    const TrackList text = readTrackList(write(path("titles.txt"), "  First line \r\n\r\n\tSecond\n\n"));
    expectTracks(text, {{1, "First line", "", -1}, {2, "Second", "", -1}});
}

TEST_F(TrackListTest, FolderOfAudioFilesByDiscTrackAndName)
{
    const QString album = path("Album");
    QDir().mkpath(album);
    writeTaggedAudio(album + "/z.mp3", AudioKind::Mp3, 3000, {"Disc Two Opener", "Band", "Set", 1, 2});
    writeTaggedAudio(album + "/b.flac", AudioKind::Flac, 125000, {"Second", "Band", "Set", 2, 1});
    writeTaggedAudio(album + "/a.wav", AudioKind::Wav, 61000, {"First", "Band", "Set", 1, 1});
    // Shares disc 1, track 2 with b.flac, so the name settles their order, and its empty title
    // makes the reader fall back to the file name.
    writeTaggedAudio(album + "/c.wav", AudioKind::Wav, 1000, {"", "Band", "Set", 2, 1});
    write(album + "/cover.jpg", "not audio");
    write(album + "/notes.txt", "not audio either");
    // A folder whose name ends like an audio file's must not count as a track.
    QDir().mkpath(album + "/extras.flac");

    const TrackList list = readTrackList(album);
    EXPECT_EQ(list.album, "Set");
    ASSERT_EQ(list.tracks.size(), 4u);
    QStringList titles;
    for (const Track &t : list.tracks)
        titles << QStringLiteral("%1/%2 %3").arg(t.disc).arg(t.number).arg(t.title);
    EXPECT_EQ(titles, QStringList({"1/1 First", "1/2 Second", "1/2 c", "2/1 Disc Two Opener"}))
        << "an untagged title is the file's name";
    EXPECT_EQ(list.tracks[1].milliseconds, 125000);
    EXPECT_EQ(trackListHeading(list), "Set - Band");
    EXPECT_EQ(trackTexts(list).front(), "1-1. First (1:01)") << "two discs: the disc shows";
}

TEST_F(TrackListTest, HostileInputIsRefusedWithAMessage)
{
    const QString huge = path("huge.cue");
    write(huge, "TRACK 01 AUDIO\n");
    ASSERT_TRUE(QFile::resize(huge, 2LL * 1024 * 1024 * 1024)); // sparse: nothing is written
    const QString fifo = path("pipe.m3u");
    // Opening a pipe that has no writer blocks, so the reader has to check the kind of file before
    // it opens it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray many;
    for (int i = 1; i <= 10000; ++i)
        many += "TRACK " + QByteArray::number(i) + " AUDIO\nTITLE \"t\"\n";
    const QString crowded = path("crowded");
    QDir().mkpath(crowded);
    // The <= makes one entry more than the limit allows.
    for (int i = 0; i <= kMaxFolderEntries; ++i)
        QFile(crowded + QStringLiteral("/%1.mp3").arg(i)).open(QIODevice::WriteOnly);

    // /dev/zero never ends, so reading it to the end would not return. The binary case gives its
    // size of 15 because its first byte is a null, which would otherwise end the literal at once.
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {huge, "\"" + huge + "\" is too large for a track list; it may be 1 MiB at most"},
        {fifo, "\"" + fifo + "\" is not a file with a track list"},
        {QStringLiteral("/dev/zero"), "\"/dev/zero\" is not a file with a track list"},
        {write(path("many.cue"), many), "The CUE sheet names more than 99 tracks"},
        {crowded, "The folder \"" + crowded + "\" has more than 10000 entries"},
        {write(path("empty.m3u"), "#EXTM3U\n# nothing\n"), "\"" + path("empty.m3u") + "\" holds no tracks"},
        {path("absent.cue"), "Cannot open file \"" + path("absent.cue") + "\". No such file or directory"},
        {write(path("binary.pls"), QByteArray("\0\x01\x02[playlist]\xFF\xFE", 15)),
         "\"" + path("binary.pls") + "\" holds no tracks"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            readTrackList(c.path);
            // Reached when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(TrackTextTest, LengthsNumbersAndLiteralAmpersands)
{
    // Half a second rounds up, and the rounding comes before the split into units: 59999 ms
    // becomes 60 s and shows as 1:00, not 0:60, and 3599500 ms becomes 3600 s, which brings in the
    // hours.
    const struct {
        qint64 ms;
        const char *text;
    } lengths[] = {{0, "0:00"}, {499, "0:00"}, {500, "0:01"}, {59999, "1:00"}, {3599499, "59:59"},
                   {3599500, "1:00:00"}, {36061000, "10:01:01"}};
    for (const auto &l : lengths)
        EXPECT_EQ(formatTrackLength(l.ms), QString::fromLatin1(l.text)) << l.ms;

    TrackList list;
    list.album = "A && B";
    // The fields are disc, number, title, performer and length. Number 0 and length -1 are left
    // out of the text. The list has no performer, so the heading takes the X both tracks share.
    // Each ampersand is doubled, even where two already stand together.
    list.tracks = {{0, 3, "Tom & Jerry &&", "X", 1000}, {0, 0, "No number", "X", -1}};
    EXPECT_EQ(trackListHeading(list), "A &&&& B - X");
    EXPECT_EQ(trackTexts(list), QStringList({"3. Tom && Jerry &&&& (0:01)", "No number"}));

    // A title longer than an item takes is cut, never inside a character.
    list.tracks = {{0, 0, QString(254, u'x') + QStringLiteral("\U0001F600"), "", -1}};
    // The emoji is two UTF-16 units, 256 with the letters. A cut between its halves would leave a
    // broken character, so it goes as a whole and 254 units remain.
    EXPECT_EQ(trackTexts(list).front(), QString(254, u'x'));
}

TEST(TrackListFormatTest, ByExtensionThenByContent)
{
    // A known extension decides whatever the text says, so a.txt stays plain text despite its
    // #EXTM3U. Without one the content decides, past leading blank space and in either letter
    // case; a lone TRACK line is not enough for a CUE sheet.
    const struct {
        const char *name;
        const char *text;
        TrackListFormat format;
    } cases[] = {
        {"a.CUE", "", TrackListFormat::Cue},
        {"a.m3u8", "", TrackListFormat::M3u},
        {"a.pls", "", TrackListFormat::Pls},
        {"a.txt", "#EXTM3U", TrackListFormat::PlainText},
        {"noext", "\n  #EXTM3U\nx.mp3", TrackListFormat::M3u},
        {"noext", "[Playlist]\nFile1=x", TrackListFormat::Pls},
        {"noext", "REM x\nFILE \"a.wav\" WAVE\n TRACK 01 AUDIO", TrackListFormat::Cue},
        {"noext", "Title only\nTRACK 01", TrackListFormat::PlainText},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trackListFormat(QString::fromLatin1(c.name), QString::fromLatin1(c.text)), c.format) << c.name << c.text;
}
