/*
 * Reads the command line twice: first in raw form, so that help and version text can be printed
 * and the program ended before any application object exists, then again once the toolkit is up.
 * The form takes over the dialogs, the desktop and the cursor made here, is shown, starts its
 * recovery copies and is handed the parsed command before the event loop runs.
 */
#include "app/givenfile.h"
#include "app/programicon.h"
#include "app/recovery.h"
#include "app/sleevoform.h"
#include "platform/desktop.h"
#include "platform/qtdialogs.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // --help and --version need no display.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const auto info = sleevo::parseCommandLine(raw).action;
    if (info != sleevo::CommandLine::Action::Run) {
        const QString text = info == sleevo::CommandLine::Action::Help ? sleevo::helpText()
                                                                       : sleevo::versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    const double scale = sleevo::takeOverScreenScaling();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sleevo"));
    QApplication::setDesktopFileName(QStringLiteral("app.sleevo.Sleevo"));
    QApplication::setWindowIcon(sleevo::programIcon());
    // The toolkit has taken its own options out by now.
    const sleevo::CommandLine command = sleevo::parseCommandLine(QApplication::arguments().mid(1));

    auto dialogs = std::make_unique<sleevo::QtDialogs>();
    // The dialogs move into the form below, yet need the form as their owner; this plain pointer
    // bridges the two steps and is valid only while the form lives.
    sleevo::QtDialogs *qtDialogs = dialogs.get();
    {
        sleevo::TSleevoForm form(std::move(dialogs), std::make_unique<sleevo::QtDesktop>(scale),
                                 std::make_unique<sleevo::QtCursor>());
        qtDialogs->setOwner(&form);
        form.show();
        sleevo::keepRecoveryCopies(form);
        sleevo::startWith(form, command);
        QApplication::exec();
    }
    return 0;
}
