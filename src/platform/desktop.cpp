#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cmath>

namespace sleevo {

int QtDesktop::logicalPpi() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

QSize QtDesktop::workAreaSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(1024, 768);
    // Measured from the screen's corner: only the size of the work area counts.
    return screen->availableGeometry().size();
}

void QtDesktop::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

QString QtDesktop::executableFolder() const
{
    return QCoreApplication::applicationDirPath();
}

} // namespace sleevo
