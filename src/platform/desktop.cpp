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
    // QT_SCALE_FACTOR, and the first screen's entry of QT_SCREEN_SCALE_FACTORS
    // ("1.5;2" or "HDMI-1=1.5;DP-1=2"): both multiply.
    const auto factor = [](const QString &text) {
        bool ok = false;
        const double value = text.section(u'=', -1).toDouble(&ok);
        return ok && value > 0.0 ? value : 1.0;
    };
    const double scale = factor(qEnvironmentVariable("QT_SCALE_FACTOR"))
        * factor(qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS").section(u';', 0, 0));
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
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
