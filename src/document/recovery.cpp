/*
 * Writes a design with a checksummed header as a recovery copy, finds and checks the copies left
 * by earlier runs, and times the next write. A lock file beside each copy ties the two ends
 * together: TRecoveryCopy takes it before the first write and holds it, and chooseRecoveryCopy
 * passes over a copy whose lock it cannot get. An offer carries its lock with it, so adopt hands
 * copy and lock to the window without a gap in which another start could claim them.
 * TRecoverySchedule touches no file; its owner asks dueIn, does the write, then calls wrote.
 */
#include "document/recovery.h"

#include "document/labelfile.h"
#include "document/paths.h"
#include "document/profile.h"
#include "picture/atomicwrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sleevo {

namespace {

// Shared by recoveryCopyBytes and checkRecoveryCopy. The check compares keys exactly, case
// included, unlike TProfile.
const QString kSection = QStringLiteral("recovery");
const QString kFileKey = QStringLiteral("file");
const QString kTimeKey = QStringLiteral("time");
const QString kVersionKey = QStringLiteral("version");
const QString kChecksumKey = QStringLiteral("checksum");

// Lock files are a few short lines; anything larger the program did not write,
// and reading it to find a line's end could take for ever.
constexpr qint64 kMaxLockBytes = 4096;

// The digest as 64 lower-case hex characters. It is compared as text, so the case matters.
QByteArray checksum(QByteArrayView body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What lstat says of a path, without following a link.
std::optional<struct stat> linkStatus(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// A lock the program could have written: absent, or a small regular file.
bool plainLock(const QString &lockPath)
{
    const auto st = linkStatus(lockPath);
    // Checked before QLockFile sees the path, since tryLock may read an existing lock file. A path
    // that lstat cannot examine counts as absent here.
    return !st || (S_ISREG(st->st_mode) && st->st_size <= kMaxLockBytes);
}

// A lock that no other process takes from its owner while that owner runs, on
// this machine or another: stale only when its process on this machine is gone.
std::unique_ptr<QLockFile> newLock(const QString &copyPath)
{
    auto lock = std::make_unique<QLockFile>(recoveryLockPath(copyPath));
    // Zero switches off expiry by age, which QLockFile otherwise applies after 30 seconds; a
    // window holds its lock far longer than that.
    lock->setStaleLockTime(0);
    return lock;
}

// The copy's bytes, read without following a link, blocking on a device or a
// pipe, or reading past the bound.
std::optional<QByteArray> readCopy(const QString &path, QString &problem)
{
    // Not even opened when it is no file: opening some devices does something.
    const auto st0 = linkStatus(path);
    if (st0 && S_ISLNK(st0->st_mode)) {
        problem = QStringLiteral("it is a link, not a file");
        return std::nullopt;
    }
    if (st0 && !S_ISREG(st0->st_mode)) {
        problem = QStringLiteral("it is not a file");
        return std::nullopt;
    }
    // The path may have changed since lstat, so the flags repeat its protection: O_NOFOLLOW makes
    // a link fail with ELOOP, and O_NONBLOCK keeps a pipe without a writer from holding up the
    // open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        problem = error == ELOOP ? QStringLiteral("it is a link, not a file") : systemReason(error);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<QByteArray> bytes;
    // Asked of the open descriptor, so type and size belong to the file that is read, whatever the
    // path names by now.
    if (::fstat(fd, &st) != 0) {
        problem = systemReason(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = QStringLiteral("it is not a file");
    } else if (st.st_size > kMaxRecoveryCopyBytes) {
        problem = QStringLiteral("it is larger than any copy the program writes");
    } else {
        QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        // One read may return less than asked. A file that shrank meanwhile ends the loop early
        // and is reported as not read whole; bytes added after fstat are not read.
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got == data.size())
            bytes = std::move(data);
        else
            problem = QStringLiteral("it could not be read whole");
    }
    ::close(fd);
    return bytes;
}

} // namespace

QString recoveryFolder(const QString &xdgStateHome, const QString &home)
{
    const QString state = QDir::isAbsolutePath(xdgStateHome) ? xdgStateHome : home + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/sleevo/recovery"));
}

// Four 32-bit words give 32 digits. Each is padded to eight, so 0x1f becomes 0000001f; a shorter
// name would fail isRecoveryCopyName and the copy would never be listed.
QString newRecoveryCopyName()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString hex;
    for (const quint32 w : words)
        hex += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return QStringLiteral("label-") + hex + QStringLiteral(".lbl");
}

bool isRecoveryCopyName(const QString &name)
{
    // The end anchor also keeps out the lock files and the copies moved aside, whose names go on
    // after ".lbl".
    static const QRegularExpression pattern(QStringLiteral("^label-[0-9a-f]{32}\\.lbl$"));
    return pattern.match(name).hasMatch();
}

QString recoveryLockPath(const QString &copyPath)
{
    return copyPath + QStringLiteral(".lock");
}

QByteArray recoveryCopyBytes(const TRecoveryHeader &header, const TDesign &design)
{
    // Stores on no file: nothing is read, and only their text is kept.
    TProfile label{QString()};
    writeLabel(label, design, header.fileName);
    // The body is fixed before the header is made, because the header holds its checksum. The
    // header's own fields are not covered by it.
    const QByteArray body = label.contents();

    TProfile head{QString()};
    head.writeString(kSection, kFileKey, header.fileName);
    head.writeString(kSection, kTimeKey, header.time.toUTC().toString(Qt::ISODateWithMs));
    head.writeString(kSection, kVersionKey, header.version);
    head.writeString(kSection, kChecksumKey, QString::fromLatin1(checksum(body)));
    return head.contents() + body;
}

TRecoveryCheck checkRecoveryCopy(const QString &path)
{
    TRecoveryCheck check;
    const std::optional<QByteArray> bytes = readCopy(path, check.problem);
    if (!bytes)
        return check;

    // The header is the first section; the label begins at the next header line.
    const QByteArray first = QByteArrayLiteral("[") + kSection.toLatin1() + QByteArrayLiteral("]");
    // In "[recovery]\nfile=a\n[X]" the match is at 17, so the header is the first 18 bytes and the
    // checksummed body starts at the "[" at 18.
    const qsizetype body = bytes->indexOf("\n[");
    if (!bytes->startsWith(first) || body < 0) {
        check.problem = QStringLiteral("it is not a recovery copy");
        return check;
    }
    const QString head = decodeProfileText(bytes->left(body + 1));
    QString sum;
    TRecoveryHeader header;
    for (const QString &line : head.split(u'\n')) {
        // Split at the first "=", so a file name may contain more of them. The section line and
        // blank lines have none and are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == kFileKey)
            header.fileName = value;
        else if (key == kTimeKey)
            header.time = QDateTime::fromString(value, Qt::ISODateWithMs);
        else if (key == kVersionKey)
            header.version = value;
        else if (key == kChecksumKey)
            sum = value;
    }
    // A missing checksum leaves sum empty, which never equals 64 digits, and a missing time is
    // invalid, so both fail here too.
    if (sum.toLatin1() != checksum(QByteArrayView(bytes->constData() + body + 1, bytes->size() - body - 1)) || !header.time.isValid()) {
        check.problem = QStringLiteral("it is cut short or damaged");
        return check;
    }
    check.header = std::move(header);
    return check;
}

QStringList recoveryCopies(const QString &folder)
{
    struct Entry {
        QString path;
        qint64 modified;
    };
    std::vector<Entry> entries;
    // System and Hidden bring in broken links, pipes and devices as well, so that one bearing a
    // copy's name is found and moved aside.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isRecoveryCopyName(it.fileName()))
            continue;
        const auto st = linkStatus(path);
        if (st)
            entries.push_back({path, qint64(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Equal times fall back to the path, since the iterator promises no order.
        return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
    });
    QStringList paths;
    for (const Entry &e : entries)
        paths << e.path;
    return paths;
}

QString moveAsideRecoveryCopy(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable");
    for (int n = 1; n < 100; ++n) {
        const QString target = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        // rename would silently replace an existing file, so names in use are passed over: no
        // suffix first, then "-2" up to "-99".
        if (linkStatus(target))
            continue;
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
            return target;
        return {};
    }
    return {};
}

QString restoreQuestion(const TRecoveryHeader &header)
{
    const QString name = header.fileName.isEmpty() ? QStringLiteral("Untitled") : fileNameOf(header.fileName);
    const QString time = QLocale::system().toString(header.time.toLocalTime(), QLocale::ShortFormat);
    // Both arguments go in at once, so a "%2" inside a file name stays as it is.
    return QStringLiteral("Restore the changes to \"%1\" from %2?").arg(name, time);
}

QString unreadableCopyNotice(const QString &path, const QString &problem, const QString &movedTo)
{
    const QString head = QStringLiteral("The recovery copy \"%1\" cannot be restored: %2.").arg(path, problem);
    if (movedTo.isEmpty())
        return head + QStringLiteral(" It could not be moved aside and stays where it is.");
    return head + QStringLiteral(" It was moved to \"%1\".").arg(movedTo);
}

// Defined here, where QLockFile is complete; the header only declares it, and unique_ptr needs the
// whole type to delete it.
TRecoveryOffer::TRecoveryOffer() = default;
TRecoveryOffer::TRecoveryOffer(TRecoveryOffer &&) noexcept = default;
TRecoveryOffer &TRecoveryOffer::operator=(TRecoveryOffer &&) noexcept = default;
TRecoveryOffer::~TRecoveryOffer() = default;

TRecoveryOffer chooseRecoveryCopy(const QString &folder)
{
    TRecoveryOffer offer;
    for (const QString &path : recoveryCopies(folder)) {
        const QString lockPath = recoveryLockPath(path);
        if (!plainLock(lockPath))
            continue;
        std::unique_ptr<QLockFile> lock = newLock(path);
        if (!lock->tryLock(0))
            continue;
        TRecoveryCheck check = checkRecoveryCopy(path);
        if (!check.header) {
            // The move happens while this copy's lock is still held; the lock is let go when the
            // loop goes on.
            offer.notices << unreadableCopyNotice(path, check.problem, moveAsideRecoveryCopy(path));
            continue;
        }
        offer.path = path;
        offer.header = std::move(*check.header);
        offer.lock = std::move(lock);
        break;
    }
    return offer;
}

// The copy goes before its lock. The other way round, a program starting in between could lock the
// copy and offer it.
void deleteRecoveryCopy(const QString &path, std::unique_ptr<QLockFile> lock)
{
    // A link is deleted, not what it points to.
    ::unlink(QFile::encodeName(path).constData());
    lock.reset();
}

TRecoveryCopy::TRecoveryCopy(QString folder) : mFolder(std::move(folder)) {}

TRecoveryCopy::~TRecoveryCopy() = default;

std::optional<QString> TRecoveryCopy::write(const TRecoveryHeader &header, const TDesign &design)
{
    // The folder is the user's alone: copies hold their work. One removed while
    // the window runs is made again, with the lock that went with it.
    const QFileInfo folder(mFolder);
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("\"%1\" is not a folder").arg(mFolder);
    if (!folder.exists()) {
        // The old lock's file went with the folder. Keeping the object would skip the locking
        // below and leave the new copy unprotected; mPath stays, so the name is the same.
        mLock.reset();
        mExists = false;
        if (!QDir().mkpath(mFolder))
            return QStringLiteral("cannot make the folder \"%1\"").arg(mFolder);
        QFile::setPermissions(mFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!mLock) {
        if (mPath.isEmpty())
            mPath = mFolder + u'/' + newRecoveryCopyName();
        auto lock = newLock(mPath);
        if (!lock->tryLock(0))
            return QStringLiteral("cannot lock \"%1\"").arg(lock->fileName());
        // Held before the copy is written, and kept if that write fails, so the next try goes
        // straight to writing.
        mLock = std::move(lock);
    }
    if (const auto failed = writeFileAtomically(mPath, recoveryCopyBytes(header, design)))
        return failed->reason;
    mExists = true;
    return std::nullopt;
}

void TRecoveryCopy::remove()
{
    // A lock without a copy is left by a failed first write. mPath is kept for the next write to
    // use again.
    if (mExists || mLock)
        deleteRecoveryCopy(mPath, std::move(mLock));
    mExists = false;
}

void TRecoveryCopy::adopt(TRecoveryOffer &offer)
{
    // Must come before mPath changes, or this window's own copy would be left behind. The offer
    // must have a path, since the copy is taken to exist.
    remove();
    mPath = offer.path;
    mLock = std::move(offer.lock);
    mExists = true;
}

TRecoverySchedule::TRecoverySchedule(Clock clock) : mClock(std::move(clock)) {}

void TRecoverySchedule::changed(bool moving)
{
    const std::int64_t now = mClock();
    // Only the first change of a run sets this, so steady changes cannot put the write off beyond
    // kMaxDelayMs.
    if (!mPending)
        mFirstChange = now;
    mPending = true;
    mMoving = moving;
    mLastChange = now;
}

void TRecoverySchedule::wrote()
{
    mPending = false;
    mMoving = false;
    mLastWrite = mClock();
}

void TRecoverySchedule::clear()
{
    // mLastWrite stays, so the minimum interval still counts after a removal.
    mPending = false;
    mMoving = false;
}

std::int64_t TRecoverySchedule::dueIn() const
{
    if (!mPending || mMoving)
        return -1;
    // After a write at 10000 and a change at 10100, the rest ends at 11100 but the interval moves
    // the write to 12000. A drag from 0 to 8000 is due at 5000, already past, so it is written at
    // once when it ends.
    std::int64_t due = std::min(mLastChange + kRestMs, mFirstChange + kMaxDelayMs);
    if (mLastWrite)
        due = std::max(due, *mLastWrite + kMinIntervalMs);
    // An overdue write gives 0, as a negative result would read as none pending.
    return std::max<std::int64_t>(due - mClock(), 0);
}

} // namespace sleevo
