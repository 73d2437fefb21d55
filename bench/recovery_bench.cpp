// What looking for recovery copies adds to start-up, beside making the window:
// the scan of a missing folder (the usual case), and of a folder of copies that
// running windows hold with foreign files among them, where nothing is offered
// and so nothing is read. Then what writing one window's copy of a full label
// costs, beside its Save into a new file.

#include "benchsupport.h"
#include "document/labelfile.h"
#include "document/recovery.h"
#include "support/picturefixtures.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace sleevo;
using namespace sleevo::bench;

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing/sleevo/recovery");
    const QString held = dir.filePath("held");
    QDir().mkpath(held);

    TDesign full;
    for (int i = 0; i < kItemSlotCount; ++i) {
        TDesignItem item;
        item.slot = i;
        item.text = QStringLiteral("Track %1: a title of some length by a performer").arg(i + 1);
        item.box = QRect(10, 4 * i, 300, 14);
        full.items.push_back(item);
    }
    std::vector<std::unique_ptr<QLockFile>> locks;
    for (int i = 0; i < 20; ++i) {
        const QString copy = held + u'/' + newRecoveryCopyName();
        test::writeFile(copy, recoveryCopyBytes({QString(), QDateTime::currentDateTimeUtc(), "0"}, full));
        locks.push_back(std::make_unique<QLockFile>(recoveryLockPath(copy)));
        locks.back()->setStaleLockTime(0);
        locks.back()->tryLock(0);
        test::writeFile(held + QStringLiteral("/foreign-%1.txt").arg(i), "not a copy");
    }

    for (int round = 0; round < 3; ++round) {
        const double window = timeMs([] { BenchForm form; }, 5);
        const double scanMissing = timeMs([&] { chooseRecoveryCopy(missing); }, 51);
        const double scanHeld = timeMs([&] { chooseRecoveryCopy(held); }, 51);
        TRecoveryCopy copy(dir.filePath("own"));
        const double write = timeMs([&] { copy.write({QString(), QDateTime::currentDateTimeUtc(), "0"}, full); }, 21);
        // Save into a new file, as the copy is made anew each time.
        const double save = timeMs([&] {
            QFile::remove(dir.filePath("saved.lbl"));
            writeLabelFile(dir.filePath("saved.lbl"), full);
        }, 21);
        std::printf("window %.2f ms; scan of a missing folder %.4f ms (%.5f of the window); "
                    "of 20 held copies and 20 foreign files %.3f ms (%.4f); "
                    "a copy of 100 items %.2f ms, its Save %.2f ms (%.2f)\n",
                    window, scanMissing, scanMissing / window, scanHeld, scanHeld / window, write, save,
                    write / save);
    }
    return 0;
}
