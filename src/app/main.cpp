#include "app/givenfile.h"
#include "app/programicon.h"
#include "app/sleevoform.h"
#include "platform/desktop.h"
#include "platform/qtdialogs.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    const double scale = sleevo::takeOverScreenScaling();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sleevo"));
    QApplication::setDesktopFileName(QStringLiteral("app.sleevo.Sleevo"));
    QApplication::setWindowIcon(sleevo::programIcon());

    const sleevo::CommandLine command = sleevo::parseCommandLine(QApplication::arguments().mid(1));
    if (command.action != sleevo::CommandLine::Action::Run) {
        const QString text = command.action == sleevo::CommandLine::Action::Help
            ? sleevo::helpText() : sleevo::versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    auto dialogs = std::make_unique<sleevo::QtDialogs>();
    sleevo::QtDialogs *qtDialogs = dialogs.get();
    {
        sleevo::TSleevoForm form(std::move(dialogs), std::make_unique<sleevo::QtDesktop>(scale),
                                 std::make_unique<sleevo::QtCursor>());
        qtDialogs->setOwner(&form);
        form.show();
        sleevo::startWith(form, command);
        QApplication::exec();
    }
    return 0;
}
