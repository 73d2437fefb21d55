#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cmath>

namespace sleevo {

double takeOverScreenScaling()
{
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || !(scale > 0.0))
        scale = 1.0;
    qunsetenv("QT_SCALE_FACTOR");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    return scale;
}

int QtDesktop::logicalPpi() const
{
    // With the toolkit's scaling off, the logical resolution is the desktop's own:
    // Xft.dpi or QT_FONT_DPI.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double ppi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(ppi * mScale));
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
