// The album's cover that comes with a track list, and the tag reader as a
// module loaded on first use.

#include "picture/apperror.h"
#include "picture/modules.h"
#include "support/audiofixtures.h"
#include "support/picturefixtures.h"
#include "tracklist/audiotags.h"
#include "tracklist/cover.h"
#include "tracklist/tracklistfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// Each colour gives different bytes, and the same colour gives the same bytes again, so a test can
// tell which picture it got back by encoding the colour a second time.
QByteArray png(QColor color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    return encodeWithQt(image, "PNG");
}

// A file that cannot be opened gives empty bytes, so a comparison with a picture fails instead of
// stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CoverTest : public ::testing::Test {
protected:
    QString folder(const QString &name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // Only the path: the folder is not made here, so embeddedCoverFile() has to create it when it
    // has a cover to write.
    QString store() { return dir.filePath(QStringLiteral("covers")); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CoverTest, EachKindOfMusicFileGivesItsTagsAndEmbeddedCover)
{
    const struct {
        const char *name;
        AudioKind kind;
        const char *mime;
        qint64 milliseconds;
    } kinds[] = {
        {"a.flac", AudioKind::Flac, "image/png", 61000},
        {"a.mp3", AudioKind::Mp3, "image/png", 3000},
        {"a.m4a", AudioKind::M4a, "image/png", -1},
        {"a.ogg", AudioKind::Vorbis, "image/png", 61000},
        {"a.opus", AudioKind::Opus, "image/png", 61000},
        // A tag that calls the picture something else: its bytes say what it is.
        {"b.flac", AudioKind::Flac, "application/octet-stream", 61000},
    };
    const QByteArray picture = png(Qt::red);
    // A stored cover is named by the SHA-256 of its bytes, with the extension for the format those
    // bytes are in. All the files below carry the same picture, so they all lead to this one path,
    // including the one whose tag names another type.
    const QString expected = QDir(store()).filePath(
        QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex()) + ".png");
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        const QString file = folder("kinds") + "/" + k.name;
        // The -1 for M4A means that its length is not checked; it is raised to 0 here so that the
        // writer does not get a negative length.
        writeTaggedAudio(file, k.kind, int(std::max<qint64>(k.milliseconds, 0)), {"Song", "Band", "Album", 4, 0});
        embedPicture(file, picture, k.mime);

        const Track track = readAudioFile(file);
        EXPECT_EQ(track.title, "Song");
        EXPECT_EQ(track.performer, "Band");
        EXPECT_EQ(track.number, 4);
        if (k.milliseconds >= 0) {
            EXPECT_NEAR(double(track.milliseconds), double(k.milliseconds), 30);
        }

        EXPECT_EQ(embeddedCoverFile({file}, store()), expected);
        EXPECT_EQ(fileBytes(expected), picture);
    }
}

TEST_F(CoverTest, CoverFileNamesInOrderAnyCaseThenTheTablesFormats)
{
    const struct {
        const char *name;
        QStringList files;
        const char *chosen; // nullptr: none
    } cases[] = {
        {"each name", {"album.gif"}, "album.gif"},
        {"any case", {"FRONT.JPEG"}, "FRONT.JPEG"},
        {"cover before folder", {"Folder.png", "Cover.jpg"}, "Cover.jpg"},
        {"folder before front and album", {"album.png", "front.png", "folder.bmp"}, "folder.bmp"},
        {"the table's order", {"cover.png", "cover.gif"}, "cover.gif"},
        {"not a picture extension", {"cover.txt", "covers.jpg", "my cover.jpg", "cover.jpg.part"}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has a folder of its own, so the files of one cannot be chosen in another.
        const QString f = folder(QString::fromLatin1(c.name));
        for (const QString &name : c.files)
            writeFile(f + "/" + name, png(Qt::blue));
        // The path must carry the name as it is spelled on disk, "FRONT.JPEG" and not a lower-case
        // form.
        EXPECT_EQ(coverFileInFolder(f), c.chosen ? f + "/" + c.chosen : QString());
    }
    // A folder or a pipe of that name is no picture.
    const QString odd = folder("odd");
    QDir().mkpath(odd + "/cover.jpg");
    // Opening a pipe to read waits until something writes to it, so a lookup that opened this one
    // could hang; it has to be ruled out by its kind.
    ASSERT_EQ(mkfifo(QFile::encodeName(odd + "/folder.png").constData(), 0600), 0);
    EXPECT_EQ(coverFileInFolder(odd), QString());
}

TEST_F(CoverTest, AFolderCoverComesBeforeAnEmbeddedOneAndTheFirstFileWithOneCounts)
{
    const QString album = folder("album");
    writeTaggedAudio(album + "/1.flac", AudioKind::Flac, 1000, {"One", "Band", "Album", 1, 0});
    writeTaggedAudio(album + "/2.flac", AudioKind::Flac, 1000, {"Two", "Band", "Album", 2, 0});
    writeTaggedAudio(album + "/3.flac", AudioKind::Flac, 1000, {"Three", "Band", "Album", 3, 0});
    embedPicture(album + "/1.flac", png(Qt::gray), "image/png", false); // the performer's photo
    embedPicture(album + "/2.flac", png(Qt::green), "image/png");
    embedPicture(album + "/3.flac", png(Qt::yellow), "image/png");

    const TrackList list = readTrackList(album);
    ASSERT_EQ(list.audioFiles.size(), 3);
    // 1.flac has a picture that is not marked as the front cover, so it is passed over. Both
    // 2.flac and 3.flac have a front cover, and the earlier in audioFiles wins: green, not yellow.
    const QString embedded = embeddedCoverFile(list.audioFiles, store());
    EXPECT_EQ(fileBytes(embedded), png(Qt::green)) << "the first file's front cover";

    writeFile(album + "/cover.png", png(Qt::blue));
    EXPECT_EQ(coverFileInFolder(album), album + "/cover.png");
}

TEST_F(CoverTest, AnEmbeddedCoverIsWrittenOnceAndAHugeOneIgnored)
{
    const QString album = folder("album");
    const QString file = writeTaggedAudio(album + "/1.flac", AudioKind::Flac, 1000, {"One", "", "", 1, 0});
    embedPicture(file, png(Qt::red), "image/png");
    const QString kept = embeddedCoverFile({file}, store());
    ASSERT_FALSE(kept.isEmpty());
    // Once there, it is not written again: a store that cannot be written still serves it.
    ASSERT_EQ(chmod(QFile::encodeName(store()).constData(), 0555), 0);
    EXPECT_EQ(embeddedCoverFile({file}, store()), kept);
    // Write permission is given back because the later steps and the removal of the temporary
    // folder need it.
    chmod(QFile::encodeName(store()).constData(), 0755);
    EXPECT_EQ(QDir(store()).entryList(QDir::Files), QStringList{QFileInfo(kept).fileName()})
        << "no file left beside it";

    // A new cover into a store that cannot be made says so.
    const QString other = writeTaggedAudio(album + "/2.flac", AudioKind::Flac, 1000, {"Two", "", "", 2, 0});
    embedPicture(other, png(Qt::cyan), "image/png");
    // A plain file in the path stops the folder from being made whatever the user's rights, which
    // a permission bit would not do for root.
    writeFile(dir.filePath("blocked"), "a file where the folder would go");
    EXPECT_EQ(messageOf([&] { embeddedCoverFile({other}, dir.filePath("blocked/covers")); }),
              "Cannot create the folder \"" + dir.filePath("blocked/covers") + "\"");

    // Over 16 MiB, or in no format the program reads: as if there were none.
    const QString huge = writeTaggedAudio(album + "/3.flac", AudioKind::Flac, 1000, {"Three", "", "", 3, 0});
    QByteArray big = png(Qt::red);
    // One byte over the limit. The data still begins as a real PNG, so it is the size and not the
    // format that rules it out.
    big.resize(kMaxEmbeddedCoverBytes + 1);
    embedPicture(huge, big, "image/png");
    const QString unknown = writeTaggedAudio(album + "/4.flac", AudioKind::Flac, 1000, {"Four", "", "", 4, 0});
    embedPicture(unknown, QByteArray(64, 'x'), "image/x-unheard-of");
    EXPECT_EQ(embeddedCoverFile({huge, unknown}, dir.filePath("none")), QString());
    // With no cover to keep, the store must not even be created.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));
}

// In a process of its own, so that no earlier test has loaded the module.
TEST_F(CoverTest, AHiddenTagReaderIsSaidByItsPackage)
{
    // In this style the child process starts the program afresh and runs this test from its
    // beginning, so the child makes its own album and empty folder before it reaches the statement
    // below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString album = folder("album");
    writeTaggedAudio(album + "/1.flac", AudioKind::Flac, 1000, {"One", "Band", "Album", 1, 0});
    const QString empty = folder("no-modules");
    // The exit code tells what went wrong: 1 for another message or a module that counts as loaded
    // after failing, 2 for tags not read once the folder is set back. Both halves run in one
    // process, so a failed load must not be remembered as final.
    EXPECT_EXIT(
        {
            setModuleFolderForTests(empty);
            const QString message = messageOf([&] { readTrackList(album); });
            if (message != "Reading music files needs the package libtag1v5" || moduleLoaded("taglib"))
                std::exit(1);
            // Shown again, the module reads the tags.
            setModuleFolderForTests(QString());
            std::exit(readTrackList(album).tracks.at(0).title == "One" ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
