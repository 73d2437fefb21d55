/*
 * Writes files through writeFileAtomically in a temporary folder, then reads them back and lists
 * the folder, once for successful writes and once for forced failures.
 */
#include "picture/atomicwrite.h"
#include "support/filelimits.h"
#include "support/picturefixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// The marker for a file that won't open keeps it distinct from an empty one, which the b.lbl check
// relies on.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(AtomicWrite, ReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.lbl");
    writeFile(path, "old");
    // An empty optional means success, so false is the good result here.
    EXPECT_FALSE(writeFileAtomically(path, "new and longer"));
    EXPECT_EQ(contents(path), "new and longer");
    EXPECT_FALSE(writeFileAtomically(dir.filePath("b.lbl"), "")) << "an empty file is written too";
    EXPECT_EQ(contents(dir.filePath("b.lbl")), "");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.lbl", "b.lbl"}));
}

TEST(AtomicWrite, FailureSaysWhichStepAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString old = dir.filePath("old.png");
    writeFile(old, "old");
    writeFile(dir.filePath("blocker"), "not a folder");
    struct Case {
        const char *name;
        QString path;
        rlim_t sizeLimit;
        // The step at which the write must report failure.
        FileWriteError::Step step;
    } cases[] = {
        {"folder is a file", dir.filePath("blocker") + "/x.png", RLIM_INFINITY, FileWriteError::Create},
        {"disk full", old, 8, FileWriteError::Write},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FileWriteError> failed;
        {
            // Scoped to the write alone, so the checks below run after the limit object is gone.
            // In the second case 4096 bytes meet a limit of 8, so the file can be created but not
            // filled.
            FileSizeLimit limit(c.sizeLimit);
            failed = writeFileAtomically(c.path, QByteArray(4096, 'x'));
        }
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->step, c.step);
        EXPECT_FALSE(failed->reason.isEmpty());
        EXPECT_EQ(contents(old), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"blocker", "old.png"})) << "nothing left behind";
    }
}
