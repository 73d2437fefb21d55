// Any label file read into a headless window, after the reset Open does.

#include "app/sleevoform.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// The reader shows notices and errors; here they go nowhere.
class QuietDialogs : public sleevo::test::ScriptedDialogs {
public:
    void notice(const QString &) override {}
    void error(const QString &) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto *a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Sleevo"));
        return a;
    }();
    (void)app;
    static QTemporaryDir dir(QStringLiteral("/dev/shm/sleevo-fuzz-XXXXXX"));
    static sleevo::TSleevoForm *form = new sleevo::TSleevoForm(
        std::make_unique<QuietDialogs>(), std::make_unique<sleevo::test::FakeDesktop>(),
        std::make_unique<sleevo::test::FakeCursor>());

    const QString path = dir.filePath(QStringLiteral("fuzz.lbl"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    sleevo::dispatchEvent([&] {
        form->NewSpeedButtonClick(form->OpenSpeedButton);
        form->ReadLabelFile(path);
    });
    return 0;
}
