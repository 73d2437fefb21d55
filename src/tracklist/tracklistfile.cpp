/*
 * Turns a folder of music, a cue sheet, a playlist or a plain text file into a TrackList, together
 * with the audio files it found on the way. readTrackList is the main path: a folder goes to
 * readAudioFolder, while a file is read within a size bound, decoded and given to the parser for
 * its format. The cue and playlist parsers get callbacks that look up the audio files named in the
 * text and note them as they go. Tags and lengths come from the taglib module, reached through
 * audioTagReader. Failures are raised as AppError, and so is a list without tracks.
 */
#include "tracklist/tracklistfile.h"

#include "document/profile.h"
#include "picture/apperror.h"
#include "picture/modules.h"
#include "document/paths.h"
#include "tracklist/audiotags.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace sleevo {

namespace {

// The audio files a folder's list is made of, by extension.
constexpr const char16_t *kAudioExtensions[] = {u"flac", u"mp3", u"ogg", u"opus", u"m4a", u"wav"};
constexpr const char16_t *kTrackListExtensions[] = {u"cue", u"m3u", u"m3u8", u"pls", u"txt"};

template <size_t N>
bool hasExtension(const QString &path, const char16_t *const (&extensions)[N])
{
    // Only the file's own name is searched, so the dot in "/music/vol.1/track" is not taken for
    // the start of an extension.
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = QStringView(name).mid(dot + 1);
    return std::any_of(std::begin(extensions), std::end(extensions), [&](const char16_t *e) {
        return extension.compare(QStringView(e), Qt::CaseInsensitive) == 0;
    });
}

// The file named by a playlist entry: a path, relative to the playlist's folder
// or absolute, or a file URL.
QString entryPath(const QString &entry, const QString &folder)
{
    if (entry.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(entry).toLocalFile();
    // An address of another kind names no local file; the callers take the empty path as not
    // found.
    if (entry.contains(QLatin1String("://")))
        return QString();
    // folder is joined as it stands and so must end in a slash: "CD1\01.mp3" in "/music/" gives
    // "/music/CD1/01.mp3".
    const QString path = QString(entry).replace(u'\\', u'/');
    return QDir::isAbsolutePath(path) ? path : folder + path;
}

// The bytes of a regular file of at most kMaxTrackListBytes: a device or pipe is
// never opened, since opening one may wait for ever.
QByteArray readBoundedFile(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    if (!S_ISREG(st.st_mode))
        throw AppError(QStringLiteral("\"%1\" is not a file with a track list").arg(path));
    if (st.st_size > kMaxTrackListBytes)
        throw AppError(QStringLiteral("\"%1\" is too large for a track list; it may be 1 MiB at most").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The file may have grown since: read no more than the bound and one byte.
    const QByteArray bytes = file.read(kMaxTrackListBytes + 1);
    // The one extra byte tells a file of exactly the bound, which passes, from one that has
    // outgrown it.
    if (bytes.size() > kMaxTrackListBytes)
        throw AppError(QStringLiteral("\"%1\" is too large for a track list; it may be 1 MiB at most").arg(path));
    return bytes;
}

} // namespace

bool isTrackListFileName(const QString &path)
{
    return hasExtension(path, kTrackListExtensions);
}

QString trackListFilter()
{
    QStringList patterns;
    for (const char16_t *e : kTrackListExtensions)
        patterns << QStringLiteral("*.") + QString::fromUtf16(e);
    // Gives "Track Lists (*.cue *.m3u ...)|*.cue;*.m3u;...|All Files (*.*)|*.*": label and
    // patterns in turn, with spaces for the reader and semicolons for the dialog.
    return QStringLiteral("Track Lists (%1)|%2|All Files (*.*)|*.*")
        .arg(patterns.join(u' '), patterns.join(u';'));
}

const AudioTagReader &audioTagReader()
{
    using Entry = const AudioTagReader *(*)();
    // The cast cannot be checked by the compiler: Entry must match the signature of
    // sleevo_audio_tag_reader in the module.
    const auto entry = reinterpret_cast<Entry>(moduleEntry(
        "taglib", "sleevo_audio_tag_reader", QStringLiteral("Reading music files needs the package libtag1v5")));
    return *entry();
}

qint64 audioFileMilliseconds(const QString &path)
{
    return audioTagReader().milliseconds(path);
}

namespace {

// The track and album of an audio file, read once.
Track readTags(const QString &path, QString *album)
{
    // The name comes first, so there is a track even when the file is missing or unreadable; the
    // reader then overwrites it with what the tags say. Its answer is ignored for that reason, and
    // a missing file does not load the module.
    Track track = trackOfEntryName(path);
    if (fileExists(path))
        audioTagReader().readTags(path, &track, album);
    return track;
}

} // namespace

Track readAudioFile(const QString &path)
{
    return readTags(path, nullptr);
}

TrackList readAudioFolder(const QString &folder)
{
    QStringList files;
    int entries = 0;
    // Hidden and system entries are listed too, so the limit counts whatever the folder holds and
    // not just its music.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        if (++entries > kMaxFolderEntries)
            throw AppError(QStringLiteral("The folder \"%1\" has more than %2 entries")
                               .arg(folder).arg(kMaxFolderEntries));
        if (hasExtension(path, kAudioExtensions) && it.fileInfo().isFile())
            files << path;
    }

    // Keeps a track and its path together through the sort, so that list.tracks and
    // list.audioFiles end up in the same order.
    struct Read {
        Track track;
        QString path;
        QString name;
        QString album;
    };
    std::vector<Read> read;
    read.reserve(size_t(files.size()));
    for (const QString &path : files) {
        Read r;
        r.track = readTags(path, &r.album);
        r.path = path;
        r.name = fileNameOf(path);
        read.push_back(std::move(r));
    }
    std::sort(read.begin(), read.end(), [](const Read &a, const Read &b) {
        if (a.track.disc != b.track.disc)
            return a.track.disc < b.track.disc;
        // Number 0 sorts before 1; files equal in disc and number, such as those without either,
        // fall back to their names.
        if (a.track.number != b.track.number)
            return a.track.number < b.track.number;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });

    TrackList list;
    // One differing or blank album among the files leaves the list without an album. The test for
    // empty is needed because all_of is true for no elements, and front() would then have nothing
    // to refer to.
    if (!read.empty() && std::all_of(read.begin(), read.end(), [&](const Read &r) { return r.album == read.front().album; }))
        list.album = read.front().album;
    for (Read &r : read) {
        list.tracks.push_back(std::move(r.track));
        list.audioFiles << r.path;
    }
    return list;
}

TrackList readTrackList(const QString &path)
{
    const QFileInfo info(path);
    TrackList list;
    if (info.isDir()) {
        list = readAudioFolder(info.absoluteFilePath());
    } else {
        const QString text = decodeProfileText(readBoundedFile(path));
        const QString folder = folderOf(info.absoluteFilePath());
        QStringList audioFiles;
        const auto besideSheet = [&](const QString &file) -> qint64 {
            // The sheet's audio file, where it names it or else beside the sheet.
            const QString named = entryPath(file, folder);
            // Helps with a sheet written elsewhere: "D:\Rips\disc.wav" is looked for as "disc.wav"
            // in the sheet's own folder.
            const QString beside = folder + fileNameOf(QString(file).replace(u'\\', u'/'));
            for (const QString &candidate : {named, beside}) {
                if (!candidate.isEmpty() && fileExists(candidate)) {
                    // The same file may be asked for more than once, yet is listed once; its
                    // length is still answered each time.
                    if (!audioFiles.contains(candidate))
                        audioFiles << candidate;
                    return audioFileMilliseconds(candidate);
                }
            }
            return -1;
        };
        const auto entry = [&](const QString &e) {
            const QString file = entryPath(e, folder);
            // A missing file still gives a track, made from the entry's text, but no audio file,
            // so audioFiles can be shorter than tracks.
            if (file.isEmpty() || !fileExists(file))
                return trackOfEntryName(e);
            audioFiles << file;
            return readAudioFile(file);
        };
        switch (trackListFormat(fileNameOf(path), text)) {
        case TrackListFormat::Cue:
            list = parseCueSheet(text, besideSheet);
            break;
        case TrackListFormat::M3u:
            list = parseM3u(text, entry);
            break;
        case TrackListFormat::Pls:
            list = parsePls(text, entry);
            break;
        case TrackListFormat::PlainText:
            list = parsePlainText(text);
            break;
        }
        // Set after the switch, because each parser's result replaces the whole list while the
        // callbacks fill audioFiles. Plain text uses no callback and leaves it empty.
        list.audioFiles = audioFiles;
    }
    if (list.tracks.empty() && info.isDir())
        throw AppError(QStringLiteral("The folder \"%1\" holds no music").arg(path));
    if (list.tracks.empty())
        throw AppError(QStringLiteral("\"%1\" holds no tracks").arg(path));
    return list;
}

} // namespace sleevo
