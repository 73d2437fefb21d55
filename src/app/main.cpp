#include "app/sleevoform.h"
#include "platform/desktop.h"
#include "platform/qtdialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const double scale = sleevo::takeOverScreenScaling();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sleevo"));

    auto dialogs = std::make_unique<sleevo::QtDialogs>();
    sleevo::QtDialogs *qtDialogs = dialogs.get();
    {
        sleevo::TSleevoForm form(std::move(dialogs), std::make_unique<sleevo::QtDesktop>(scale),
                                 std::make_unique<sleevo::QtCursor>());
        qtDialogs->setOwner(&form);
        form.show();
        QApplication::exec();
    }
    return 0;
}
