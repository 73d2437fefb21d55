/*
 * Finds the picture to use as an album's cover and answers with its path, or with an empty string
 * when there is none. albumCover looks in the track list's folder through coverFileInFolder; only
 * when that finds nothing does embeddedCoverFile go through the list's audio files in order, take
 * a front cover from the tag reader and keep it in the store folder. Both ways accept only
 * extensions in the picture table, which formatIndex looks up. Nothing is held between calls but
 * the files in the store.
 */
#include "tracklist/cover.h"

#include "picture/apperror.h"
#include "picture/atomicwrite.h"
#include "picture/graphic.h"
#include "tracklist/audiotags.h"
#include "tracklist/tracklistfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <climits>
#include <iterator>
#include <utility>

namespace sleevo {

namespace {

// A name's place here is its rank in coverFileInFolder, so reordering the names changes which file
// wins.
constexpr const char *kCoverNames[] = {"cover", "folder", "front", "album"};

// The table's index of a picture extension, -1 when the program does not read it.
int formatIndex(const QString &extension)
{
    const std::vector<PictureFormat> &formats = pictureFormats();
    for (size_t i = 0; i < formats.size(); ++i) {
        if (extension.compare(QLatin1String(formats[i].extension), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// The extension of an embedded picture by its first bytes, else by the type its
// tag gives; a tag's type is often wrong.
QString pictureExtension(const EmbeddedPicture &picture)
{
    const QByteArray &b = picture.bytes;
    if (b.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return QStringLiteral("gif");
    if (b.startsWith("BM"))
        return QStringLiteral("bmp");
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (b.startsWith("II*") || b.startsWith("MM\0*"))
        return QStringLiteral("tif");
    // mid() past the end gives a short or empty array, so a picture of a few bytes simply fails
    // these comparisons.
    if (b.mid(4, 4) == "ftyp") {
        const QByteArray brand = b.mid(8, 4);
        if (brand == "avif" || brand == "avis")
            return QStringLiteral("avif");
        if (brand == "heic" || brand == "heix" || brand == "mif1")
            return QStringLiteral("heic");
    }
    // "image/png" gives "png" and "image/jpeg" gives "jpg"; whatever else follows the slash is
    // returned unchecked, and embeddedCoverFile passes over it if the table lacks it.
    const QString type = picture.mimeType.toLower();
    if (type.startsWith(u"image/"))
        return type.mid(6) == u"jpeg" ? QStringLiteral("jpg") : type.mid(6);
    return QString();
}

} // namespace

QString coverFileInFolder(const QString &folder)
{
    QStringList filters;
    for (const char *name : kCoverNames)
        filters << QLatin1String(name) + QStringLiteral(".*");
    // By name first, then by the picture table's order, so the choice does not
    // hang on the order the folder lists its entries in.
    QString best;
    std::pair<int, int> bestRank{INT_MAX, INT_MAX};
    int entries = 0;
    QDirIterator it(folder, filters, QDir::Files);
    while (it.hasNext() && ++entries <= kMaxFolderEntries) {
        const QString path = it.next();
        const QString name = it.fileName();
        // The last dot parts stem and extension: "cover.old.jpg" passes the filter "cover.*", but
        // its stem "cover.old" equals no cover name, so it is left out.
        const qsizetype dot = name.lastIndexOf(u'.');
        const int format = formatIndex(name.mid(dot + 1));
        if (format < 0 || !it.fileInfo().isFile())
            continue;
        for (int n = 0; n < int(std::size(kCoverNames)); ++n) {
            // Pairs compare the name first: a "folder" file ranks (1, n) and loses to a "cover"
            // file's (0, m), whatever their formats.
            if (QStringView(name).left(dot).compare(QLatin1String(kCoverNames[n]), Qt::CaseInsensitive) == 0
                && std::make_pair(n, format) < bestRank) {
                bestRank = {n, format};
                best = path;
            }
        }
    }
    return best;
}

QString embeddedCoverFile(const QStringList &audioFiles, const QString &store)
{
    for (const QString &file : audioFiles) {
        EmbeddedPicture picture;
        if (!audioTagReader().frontCover(file, kMaxEmbeddedCoverBytes, &picture))
            continue;
        const QString extension = pictureExtension(picture);
        if (formatIndex(extension) < 0)
            continue;
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(picture.bytes, QCryptographicHash::Sha256).toHex());
        const QString path = QDir(store).filePath(hash + u'.' + extension);
        // Named by its content: a file of that name and size is this cover.
        const QFileInfo kept(path);
        // A file cut short has another size and is written again.
        if (kept.isFile() && kept.size() == picture.bytes.size())
            return path;
        // Reached only when there is a cover to write, so an album without one leaves no store
        // folder behind; mkpath also succeeds when the folder exists.
        if (!QDir().mkpath(store))
            throw AppError(QStringLiteral("Cannot create the folder \"%1\"").arg(store));
        if (const auto error = writeFileAtomically(path, picture.bytes))
            throw AppError(QStringLiteral("Cannot write the album's cover to \"%1\". %2").arg(path, error->reason));
        return path;
    }
    return QString();
}

QString coverStoreFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/sleevo/covers");
}

QString albumCover(const QString &path, const TrackList &list)
{
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QString file = coverFileInFolder(folder);
    return file.isEmpty() ? embeddedCoverFile(list.audioFiles, coverStoreFolder()) : file;
}

} // namespace sleevo
