// Any label file read and opened through the document alone, then written back;
// the same bytes pasted into it as the clipboard's items and as plain text,
// and checked as a recovery copy.

#include "document/clipboard.h"
#include "document/labelfile.h"
#include "document/recovery.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static QTemporaryDir dir(QStringLiteral("/dev/shm/sleevo-fuzz-XXXXXX"));

    const QString path = dir.filePath(QStringLiteral("fuzz.lbl"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    sleevo::checkRecoveryCopy(path);
    const sleevo::TOpenedLabel opened =
        sleevo::openLabel(path, sleevo::readLabelFile(path), 96, sleevo::freshOpenBasis(96));
    const QString again = dir.filePath(QStringLiteral("again.lbl"));
    QFile::remove(again);
    sleevo::writeLabelFile(again, opened.design);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    sleevo::TDesign pasted = opened.design;
    sleevo::addCopies(pasted, sleevo::pastedItems(sleevo::decodeItems(bytes), pasted.type, 96), 96);
    const sleevo::TTextLines lines = sleevo::textLines(QString::fromUtf8(bytes), sleevo::kItemSlotCount);
    sleevo::addTextItems(pasted, lines.lines, sleevo::windowFont(), 0, 96);
    return 0;
}
