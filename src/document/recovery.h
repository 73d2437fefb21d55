#pragma once

// Recovery copies: while a label is modified its window keeps a copy of the design
// in the state folder, so a killed program, a lost session or a crash costs
// seconds of work. A copy is a label file with a "recovery" section in front,
// which the label reader passes over: the label it belongs to, when it was
// written, by which version, and a checksum of the rest that tells a whole copy
// from one cut short.

#include "document/design.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

namespace sleevo {

// $XDG_STATE_HOME/sleevo/recovery, or ~/.local/state/sleevo/recovery where that
// is unset or not an absolute path.
QString recoveryFolder(const QString &xdgStateHome, const QString &home);

// A copy's name: "label-" and 32 hex digits, ".lbl"; its lock is the name with
// ".lock". Other files in the folder are none of the program's business.
QString newRecoveryCopyName();
bool isRecoveryCopyName(const QString &name);
QString recoveryLockPath(const QString &copyPath);

// Copies larger than this are none the program wrote: 100 items of the longest
// texts take a few megabytes.
constexpr qint64 kMaxRecoveryCopyBytes = 16 << 20;

struct TRecoveryHeader {
    QString fileName; // the label's file; empty for one never saved
    QDateTime time;   // when the copy was written
    QString version;  // of the program that wrote it
};

// The copy's bytes: the header, then the design as Save writes it to a new file.
QByteArray recoveryCopyBytes(const TRecoveryHeader &header, const TDesign &design);

// A copy's header when it is a whole copy the program wrote: a regular file (not
// a link, a device or a folder) within the size bound whose checksum holds.
// Otherwise none, and why in problem. Only the copy offered is read.
struct TRecoveryCheck {
    std::optional<TRecoveryHeader> header;
    QString problem;
};
TRecoveryCheck checkRecoveryCopy(const QString &path);

// The copies in folder, newest first, by their names and modification times:
// nothing is opened. A folder that is missing, or is a file, has none.
QStringList recoveryCopies(const QString &folder);

// Moves an unreadable copy out of the way, beside itself, as "<name>.unreadable"
// (or "<name>.unreadable-2" …); a link is moved, never what it points to. The
// new path, or empty when the copy could not be moved.
QString moveAsideRecoveryCopy(const QString &path);

// "Restore the changes to "NAME" from TIME?", NAME the label's file name or
// "Untitled", TIME in the user's locale.
QString restoreQuestion(const TRecoveryHeader &header);
// The notice for a copy moved aside (or left, when it could not be moved).
QString unreadableCopyNotice(const QString &path, const QString &problem, const QString &movedTo);

// The copy offered at start: the newest whose lock no running window holds, now
// locked by lock. Unreadable copies met on the way are moved aside, each with a
// notice; copies a running window holds (here or on another machine sharing the
// folder), and those with a lock the program did not write, are left as they
// are for later.
struct TRecoveryOffer {
    QString path; // empty: nothing to offer
    TRecoveryHeader header;
    std::unique_ptr<QLockFile> lock;
    QStringList notices;

    TRecoveryOffer();
    TRecoveryOffer(TRecoveryOffer &&) noexcept;
    TRecoveryOffer &operator=(TRecoveryOffer &&) noexcept;
    ~TRecoveryOffer();
};
TRecoveryOffer chooseRecoveryCopy(const QString &folder);

// Deletes a copy and then its lock.
void deleteRecoveryCopy(const QString &path, std::unique_ptr<QLockFile> lock);

// One window's copy in folder: named on its first write and held by a lock from
// then on until it is removed. A copy left when the keeper goes (the window was
// not closed) stays, unlocked, for the next start.
class TRecoveryCopy {
public:
    explicit TRecoveryCopy(QString folder);
    ~TRecoveryCopy();
    TRecoveryCopy(const TRecoveryCopy &) = delete;
    TRecoveryCopy &operator=(const TRecoveryCopy &) = delete;

    // Writes the copy atomically, making the folder (for the user alone) first.
    // Nothing when it was written; otherwise the reason.
    std::optional<QString> write(const TRecoveryHeader &header, const TDesign &design);
    // Deletes the copy; the next write makes it again.
    void remove();
    // Takes over the copy offered at start: its name and its lock.
    void adopt(TRecoveryOffer &offer);

    bool exists() const { return mExists; }
    const QString &path() const { return mPath; }

private:
    QString mFolder;
    QString mPath;
    std::unique_ptr<QLockFile> mLock;
    bool mExists = false;
};

// When a window writes its copy, on a clock its owner gives: at most 5 seconds
// after a change and never sooner than 2 seconds after the last write. A change
// waits a second for the next one, so a run of changes writes once; a drag's
// steps write nothing until the drag ends, which writes once.
class TRecoverySchedule {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds, never going back

    static constexpr std::int64_t kRestMs = 1000;
    static constexpr std::int64_t kMaxDelayMs = 5000;
    static constexpr std::int64_t kMinIntervalMs = 2000;

    explicit TRecoverySchedule(Clock clock);

    // The design changed now; moving: a step of a drag still under way.
    void changed(bool moving = false);
    // A write was made now, or tried: one that failed waits for the next change.
    void wrote();
    // Nothing is left to write: the copy was removed.
    void clear();
    // Milliseconds until the write is due, 0 when it is; -1 when none is pending
    // (nothing changed, or a drag is still under way).
    std::int64_t dueIn() const;

private:
    Clock mClock;
    bool mPending = false;
    bool mMoving = false;
    std::int64_t mFirstChange = 0;
    std::int64_t mLastChange = 0;
    std::optional<std::int64_t> mLastWrite;
};

} // namespace sleevo
