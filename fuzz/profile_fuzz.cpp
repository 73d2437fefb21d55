// The profile store reading and rewriting any file.

#include "document/profile.h"
#include "platform/dispatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Saves the input as an ini file, reads from its sections, changes two values, releases the store
// and opens the result again, so the program's own output is parsed as well; an AppError counts as
// a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QStringLiteral("/dev/shm/sleevo-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        sleevo::TProfile ini(path);
        const QStringList sections = ini.sections();
        // Twenty sections at most, so an input full of headers stays quick.
        for (const QString &s : sections.mid(0, 20)) {
            ini.readInteger(s, QStringLiteral("count"), 0);
            ini.readBool(s, QStringLiteral("visible"), false);
        }
        ini.writeString(QStringLiteral("textline0"), QStringLiteral("text"), QStringLiteral("written"));
        // With no sections in the file, value(0) yields an empty section name.
        ini.writeInteger(sections.value(0), QStringLiteral("Count"), 7);
        ini.release();
        const sleevo::TProfile again(path);
        again.readString(QStringLiteral("TEXTLINE0"), QStringLiteral("TEXT"), QString());
    } catch (const sleevo::AppError &) {
    }
    return 0;
}
