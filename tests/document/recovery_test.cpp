/*
 * Covers the recovery copies that keep unsaved label changes: when they are written, what they
 * contain, and which one is offered at the next start. The timing tests drive TRecoverySchedule
 * with a clock that is a plain variable, so no test waits. The others work in temporary folders,
 * where a copy is a label file behind a header and a lock file beside it marks it as in use.
 * Choosing takes the newest copy whose lock is free and hands that lock over with the offer;
 * damaged copies are moved aside with a notice.
 */
#include "document/labelfile.h"
#include "document/paths.h"
#include "document/recovery.h"
#include "support/picturefixtures.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// ---- The timing rule, on a clock the test moves.

struct Change {
    // In milliseconds. Times must be multiples of 10 and in ascending order: writesFor delivers a
    // change when its time equals the tick, so one that is missed would also hold back those after
    // it.
    std::int64_t at;
    // True for a step of a drag still going on; the release is a change with false.
    bool moving = false;
};

// Runs the schedule in 10 ms ticks over the changes and well past the last,
// writing whenever a write is due; the times of the writes.
std::vector<std::int64_t> writesFor(const std::vector<Change> &changes)
{
    std::int64_t now = 0;
    // The clock is captured by reference, so the loop below moves the schedule's time as it
    // counts.
    TRecoverySchedule schedule([&now] { return now; });
    std::vector<std::int64_t> writes;
    size_t next = 0;
    // Needs at least one change. The extra ten seconds are twice the longest wait the tests allow,
    // so a late or surplus write still shows up.
    const std::int64_t end = changes.back().at + 10000;
    for (now = 0; now <= end; now += 10) {
        // A loop rather than a single test, so that several changes at one time are all delivered
        // before the schedule is asked.
        while (next < changes.size() && changes[next].at == now)
            schedule.changed(changes[next++].moving);
        // Zero means due now, while -1 means nothing is pending, so the comparison must be exact.
        if (schedule.dueIn() == 0) {
            schedule.wrote();
            writes.push_back(now);
        }
    }
    return writes;
}

TEST(RecoveryScheduleTest, OneChangeWritesOnceWithinFiveSeconds)
{
    const auto writes = writesFor({{100}});
    // Stops the test here if the count is wrong, since writes[0] would then be read out of range.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_GT(writes[0], 100);
    EXPECT_LE(writes[0], 100 + 5000);
}

TEST(RecoveryScheduleTest, AStreamOfChangesWritesAtMostEveryTwoSecondsAndCatchesUp)
{
    std::vector<Change> changes;
    // The changes come 300 ms apart, never leaving a pause of two seconds. A schedule that just
    // waited for quiet would write nothing until the end, which the limit on the first write rules
    // out.
    for (std::int64_t t = 0; t <= 12000; t += 300)
        changes.push_back({t});
    const auto writes = writesFor(changes);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_LE(writes.front(), 5000) << "the first write waits at most 5 s";
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i] - writes[i - 1], 2000) << "write " << i;
    EXPECT_GT(writes.back(), 12000) << "the last change is written";
    EXPECT_LE(writes.back(), 12000 + 5000);
}

TEST(RecoveryScheduleTest, ADragWritesOnceWhenItEnds)
{
    // Eight seconds of steps with the button held, then the release.
    std::vector<Change> changes;
    // The last step is at 7980. Eight seconds is longer than the five a single change may wait, so
    // a write during the drag would show as a second one.
    for (std::int64_t t = 0; t < 8000; t += 20)
        changes.push_back({t, true});
    changes.push_back({8000});
    const auto writes = writesFor(changes);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_GE(writes[0], 8000);
    EXPECT_LE(writes[0], 8000 + 5000);
}

TEST(RecoveryScheduleTest, AWriteSoonAfterAnotherWaitsTwoSeconds)
{
    // Two writes mean that the first came before 1500; otherwise both changes would have gone into
    // one. The second then has to wait for the spacing, counted from the first write and not from
    // its own change.
    const auto writes = writesFor({{0}, {1500}});
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1] - writes[0], 2000);
}

TEST(RecoveryScheduleTest, AFailedWriteWaitsForTheNextChange)
{
    std::int64_t now = 0;
    TRecoverySchedule schedule([&now] { return now; });
    EXPECT_EQ(schedule.dueIn(), -1);
    schedule.changed();
    now = 5000;
    EXPECT_EQ(schedule.dueIn(), 0);
    schedule.wrote(); // failed, or not: nothing is pending until the next change
    now = 20000;
    EXPECT_EQ(schedule.dueIn(), -1);
    schedule.changed();
    // The last write was at 5000, so its two seconds are long over at 20000. What remains is the
    // full rest counted from this change.
    EXPECT_EQ(schedule.dueIn(), TRecoverySchedule::kRestMs);
    // Drops the pending change without a write, so the schedule is idle again.
    schedule.clear();
    EXPECT_EQ(schedule.dueIn(), -1);
}

// ---- The copy and the folder.

TDesign twoItems()
{
    TDesign d;
    d.type = 1;
    for (const char *text : {"Side A", "Side B"}) {
        TDesignItem item;
        // The size before the push gives slots 0 and 1, and from them box tops of 20 and 50. The
        // copy test relies on that 50.
        item.slot = int(d.items.size());
        item.text = QString::fromUtf8(text);
        item.box = QRect(10, 20 + 30 * item.slot, 80, 16);
        d.items.push_back(item);
    }
    return d;
}

TRecoveryHeader headerFor(const QString &file)
{
    // A fixed time in UTC, so the header text is the same in each time zone and can be compared
    // byte for byte.
    return {file, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC), QStringLiteral("1.2.3")};
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A copy with its file's modification time msAgo in the past.
QString writeCopy(const QString &folder, const QString &labelFile, int secondsAgo = 0)
{
    const QString path = folder + u'/' + newRecoveryCopyName();
    writeFile(path, recoveryCopyBytes(headerFor(labelFile), twoItems()));
    // ReadWrite opens the file without emptying it, and setFileTime needs it open. The time is set
    // after the contents, because writing them would set it to now. These ages decide which copy
    // counts as newest.
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    return path;
}

// A lock written as a window's, by process pid on host.
void writeLock(const QString &copy, qint64 pid, const QString &host)
{
    // The layout is that of QLockFile: process number, program name and host, each on its own
    // line. This lets a test make locks for processes and machines other than its own.
    writeFile(recoveryLockPath(copy), QStringLiteral("%1\nsleevo\n%2\n").arg(pid).arg(host).toUtf8());
}

// The number of a process that has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    // Taken before the wait for the end, as QProcess gives 0 once nothing is running. After that
    // wait the number belongs to no process, unless the system hands it out again.
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

QStringList entries(const QString &folder)
{
    // Hidden and System bring in entries a plain listing leaves out, such as broken links, so
    // "empty" really means empty. Sorting by name puts a copy before its ".lock".
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TEST(RecoveryCopyTest, IsTheLabelAsSaveWritesItBehindAHeaderTheReaderPassesOver)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("saved.lbl");
    // An ordinary save of the same design serves as the reference for the tail of the copy.
    writeLabelFile(saved, twoItems());
    const QByteArray bytes = recoveryCopyBytes(headerFor("/home/u/cover.lbl"), twoItems());
    // The checksum's value is not compared here; checkRecoveryCopy has to accept it further down.
    EXPECT_TRUE(bytes.startsWith("[recovery]\nfile=/home/u/cover.lbl\ntime=2026-03-04T05:06:07.000Z\n"
                                 "version=1.2.3\nchecksum="));
    EXPECT_TRUE(bytes.endsWith(contents(saved)));

    const QString copy = writeFile(dir.filePath(newRecoveryCopyName()), bytes);
    // The ordinary label reader gets the copy whole, header included, and must still find both
    // items.
    const TLabelFile read = readLabelFile(copy);
    EXPECT_EQ(read.type, 1);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[1].text, "Side B");
    EXPECT_EQ(read.items[1].top, 50);

    const TRecoveryCheck check = checkRecoveryCopy(copy);
    ASSERT_TRUE(check.header) << check.problem.toStdString();
    EXPECT_EQ(check.header->fileName, "/home/u/cover.lbl");
    EXPECT_EQ(check.header->time, headerFor({}).time);
    EXPECT_EQ(check.header->version, "1.2.3");
}

TEST(RecoveryCopyTest, NamesAndFolder)
{
    const QString a = newRecoveryCopyName();
    EXPECT_TRUE(isRecoveryCopyName(a));
    EXPECT_NE(a, newRecoveryCopyName());
    // Each name breaks the pattern in one way: too few digits, no pattern at all, a lock's extra
    // ending, and capitals in place of lower case.
    for (const char *foreign : {"label-1234.lbl", "cover.lbl", "label-0123456789abcdef0123456789abcdef.lbl.lock",
                                "label-0123456789ABCDEF0123456789ABCDEF.lbl"})
        EXPECT_FALSE(isRecoveryCopyName(QString::fromUtf8(foreign))) << foreign;

    EXPECT_EQ(recoveryFolder("/xdg/state", "/home/u"), "/xdg/state/sleevo/recovery");
    EXPECT_EQ(recoveryFolder({}, "/home/u"), "/home/u/.local/state/sleevo/recovery");
    // A relative state folder is ignored like an empty one, so the result does not depend on the
    // current directory.
    EXPECT_EQ(recoveryFolder("relative/state", "/home/u"), "/home/u/.local/state/sleevo/recovery");
}

TEST(RecoveryCopyTest, QuestionNamesTheLabelOrUntitled)
{
    const TRecoveryHeader named = headerFor("/home/u/labels/cover.lbl");
    // Built with the machine's own locale and time zone, so the expected text fits wherever the
    // test runs.
    const QString time = QLocale::system().toString(named.time.toLocalTime(), QLocale::ShortFormat);
    EXPECT_EQ(restoreQuestion(named), "Restore the changes to \"cover.lbl\" from " + time + "?");
    EXPECT_EQ(restoreQuestion(headerFor({})), "Restore the changes to \"Untitled\" from " + time + "?");
}

TEST(RecoveryCopyTest, AWindowsCopyIsLockedUntilRemovedAndLeftUnlockedWhenTheWindowGoes)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("state/sleevo/recovery");
    QString path;
    {
        TRecoveryCopy copy(folder);
        // A false result means success; a failure gives something that tests as true. The folder
        // does not exist yet, so write has to make it with its parents.
        EXPECT_FALSE(copy.write(headerFor({}), twoItems()));
        path = copy.path();
        EXPECT_EQ(entries(folder), QStringList({fileNameOf(path), fileNameOf(path) + ".lock"}));
        // Neither the group nor others may list the folder, as the copies hold the user's unsaved
        // work.
        EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup), 0);
        // A second start sees the lock and offers nothing.
        EXPECT_TRUE(chooseRecoveryCopy(folder).path.isEmpty());

        // Removes the lock along with the copy, yet the object stays usable: the write below
        // starts again.
        copy.remove();
        EXPECT_TRUE(entries(folder).isEmpty());
        EXPECT_FALSE(copy.write(headerFor({}), twoItems()));
    }
    // The end of the block stands for a window that goes without removing its copy: the lock is
    // released and the copy stays. As path was taken before the removal, this also shows that the
    // second write used the same name.
    EXPECT_EQ(entries(folder), QStringList({fileNameOf(path)}));
    TRecoveryOffer offer = chooseRecoveryCopy(folder);
    EXPECT_EQ(offer.path, path);
    EXPECT_TRUE(offer.notices.isEmpty());
}

TEST(RecoveryCopyTest, ACopyThatCannotBeWrittenSaysWhyAndTouchesNothing)
{
    QTemporaryDir dir;
    // The folder is a file.
    const QString file = writeFile(dir.filePath("recovery"), "not a folder");
    TRecoveryCopy onFile(file);
    EXPECT_TRUE(onFile.write(headerFor({}), twoItems()));
    EXPECT_EQ(contents(file), "not a folder");
    EXPECT_TRUE(chooseRecoveryCopy(file).path.isEmpty());

    // A folder that cannot be written (root writes anywhere).
    if (::geteuid() == 0)
        return;
    const QString readOnly = dir.filePath("read-only");
    QDir().mkpath(readOnly);
    // Read and execute still let the folder be listed, so the check for emptiness works while
    // creating a file fails.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    TRecoveryCopy copy(readOnly);
    EXPECT_TRUE(copy.write(headerFor({}), twoItems()));
    EXPECT_TRUE(entries(readOnly).isEmpty());
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(RecoveryChoiceTest, TheNewestFreeCopyIsOfferedAndTheRestStay)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The ages are 300, 10 and 100 seconds and the newest is neither first nor last made, so the
    // order of creation cannot give the right answer by chance.
    const QString old = writeCopy(folder, "/l/old.lbl", 300);
    const QString newest = writeCopy(folder, "/l/newest.lbl", 10);
    const QString middle = writeCopy(folder, "/l/middle.lbl", 100);
    // The host is this machine and the process has ended, so the lock is stale and the copy counts
    // as free.
    writeLock(newest, endedProcess(), QSysInfo::machineHostName()); // its window was killed

    TRecoveryOffer offer = chooseRecoveryCopy(folder);
    EXPECT_EQ(offer.path, newest);
    EXPECT_EQ(offer.header.fileName, "/l/newest.lbl");
    ASSERT_TRUE(offer.lock);
    EXPECT_TRUE(offer.lock->isLocked());
    EXPECT_TRUE(QFile::exists(old) && QFile::exists(middle));
    // While this start holds it, another start gets the next one.
    EXPECT_EQ(chooseRecoveryCopy(folder).path, middle);

    // The lock's ownership moves into the call, so offer no longer holds it afterwards. Both the
    // copy and its lock file must be gone.
    deleteRecoveryCopy(offer.path, std::move(offer.lock));
    EXPECT_FALSE(QFile::exists(newest));
    EXPECT_FALSE(QFile::exists(recoveryLockPath(newest)));
}

// The recovery folder is outside input: each case is skipped or refused with a
// notice, and nothing outside the folder is written or deleted.
struct HostileCase {
    const char *name;
    // Makes the case in folder beside a good copy made a minute before; returns
    // the copy it made, if any.
    std::function<QString(const QString &folder)> make;
    bool notice;         // refused with a notice and moved aside
    bool goodOffered;    // the older good copy is offered all the same
};

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

class RecoveryHostileFolderTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(RecoveryHostileFolderTest, IsSkippedOrRefusedWithANotice)
{
    const HostileCase &c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath("recovery");
    QDir().mkpath(folder);
    // A minute old, so a copy made by the case is newer and comes up first. The good one is
    // offered just when that one has been passed over.
    const QString good = writeCopy(folder, "/l/good.lbl", 60);
    const QString made = c.make(folder);

    TRecoveryOffer offer = chooseRecoveryCopy(folder);
    EXPECT_EQ(offer.path, c.goodOffered ? good : QString());
    if (c.notice) {
        ASSERT_EQ(offer.notices.size(), 1);
        EXPECT_TRUE(offer.notices[0].startsWith("The recovery copy \"" + made + "\" cannot be restored: "))
            << offer.notices[0].toStdString();
        EXPECT_TRUE(offer.notices[0].endsWith("It was moved to \"" + made + ".unreadable\".")) << offer.notices[0].toStdString();
        // exists() follows a link to its target while isSymLink() looks at the link itself, so a
        // moved link counts even if its target cannot be reached.
        EXPECT_TRUE(QFileInfo(made + ".unreadable").exists() || QFileInfo(made + ".unreadable").isSymLink());
    } else {
        EXPECT_TRUE(offer.notices.isEmpty());
        if (!made.isEmpty()) {
            EXPECT_TRUE(QFileInfo(made).exists() || QFileInfo(made).isSymLink()) << "left where it was";
        }
    }
    // Moving a linked copy aside must act on the link and leave the device it points to.
    EXPECT_TRUE(QFile::exists("/dev/zero"));
}

// The last two values of each row are notice and goodOffered.
const HostileCase kHostileCases[] = {
    {"ForeignFiles",
     [](const QString &f) {
         // None of the three entries has a full copy name, so they are passed over without a
         // notice. Just the path of notes.txt is returned, and the test checks that it is still
         // there.
         writeFile(f + "/notes.txt", "mine");
         writeFile(f + "/label-1234.lbl", "[type]\ntype=1\n");
         QDir().mkpath(f + "/keep");
         return f + "/notes.txt";
     },
     false, true},
    {"CopyCutShortMidWrite",
     [](const QString &f) {
         const QString p = writeCopy(f, "/l/cut.lbl");
         const QByteArray whole = contents(p);
         // Cuts the end off, so the header at the start still reads well and the damage must be
         // found in the label behind it. Rewriting also sets the file's time to now, which keeps
         // it ahead of the good copy.
         writeFile(p, whole.left(whole.size() - 20));
         return p;
     },
     true, true},
    {"NotACopyAtAll",
     [](const QString &f) { return writeFile(f + u'/' + newRecoveryCopyName(), "[type]\ntype=2\n"); }, true,
     true},
    {"SymlinkToADevice",
     [](const QString &f) {
         const QString p = f + u'/' + newRecoveryCopyName();
         // Reading this device never reaches an end, so the entry has to be refused by its kind
         // and not by its contents.
         QFile::link("/dev/zero", p);
         return p;
     },
     true, true},
    {"FolderNamedAsACopy",
     [](const QString &f) {
         const QString p = f + u'/' + newRecoveryCopyName();
         // The name alone would pass as a copy; it is being a folder that rules it out.
         QDir().mkpath(p);
         return p;
     },
     true, true},
    {"TwoGigabyteCopy",
     [](const QString &f) {
         const QString p = writeCopy(f, "/l/huge.lbl");
         QFile file(p);
         file.open(QIODevice::ReadWrite);
         // 2 << 30 is 2147483648, one more than a 32-bit int can hold, hence the cast before the
         // shift.
         file.resize(qint64(2) << 30); // sparse: nothing is read to refuse it
         return p;
     },
     true, true},
    {"LockFromAnotherMachine",
     [](const QString &f) {
         const QString p = writeCopy(f, "/l/elsewhere.lbl");
         // A process number from another host says nothing about processes here, so the lock
         // cannot be called stale. The copy counts as in use and stays without a notice.
         writeLock(p, 1, QStringLiteral("another-machine"));
         return p;
     },
     false, true},
    {"LockThatIsALinkToADevice",
     [](const QString &f) {
         const QString p = writeCopy(f, "/l/odd-lock.lbl");
         // A lock that cannot be taken leaves the copy alone, and reading this one for its owner
         // would never end. The older copy is offered instead.
         QFile::link("/dev/zero", recoveryLockPath(p));
         return p;
     },
     false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryHostileFolderTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RecoveryChoiceTest, TheFolderBeingAFileOffersNothingAndKeepsTheFile)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath("recovery"), "mine");
    // A file in the folder's place is passed over silently, unlike a damaged copy inside a folder,
    // which brings a notice.
    const TRecoveryOffer offer = chooseRecoveryCopy(file);
    EXPECT_TRUE(offer.path.isEmpty());
    EXPECT_TRUE(offer.notices.isEmpty());
    EXPECT_EQ(contents(file), "mine");
}

TEST(RecoveryChoiceTest, ACopyHeldByARunningWindowIsNotOffered)
{
    QTemporaryDir dir;
    const QString copy = writeCopy(dir.path(), "/l/open.lbl");
    QLockFile held(recoveryLockPath(copy));
    // With 0 the lock never goes stale by age. The process holding it is this test itself, which
    // is running, so the choice must leave the copy alone.
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_TRUE(chooseRecoveryCopy(dir.path()).path.isEmpty());
    EXPECT_TRUE(QFile::exists(copy));
}

} // namespace
