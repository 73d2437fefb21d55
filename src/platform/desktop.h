#pragma once

#include <QSize>
#include <QString>

namespace sleevo {

// The screen and shell facts the window is built from.
class TDesktop {
public:
    virtual ~TDesktop() = default;
    // The screen's logical pixels per inch.
    virtual int logicalPpi() const = 0;
    // Width and height of the primary screen's area not covered by the task bar.
    virtual QSize workAreaSize() const = 0;
    // Opens a web address in the default browser; failures are not reported.
    virtual void openUrl(const QString &url) = 0;
    // The folder that holds the program's executable; empty for a front end that
    // keeps no settings.
    virtual QString executableFolder() const = 0;
};

// The label is drawn pixel for pixel at the screen's pixels per inch; the
// toolkit's own high-resolution scaling would stretch it a second time, blurring
// its outlines and exporting it at 96 pixels per inch. Called before the
// application object is made: turns that scaling off and returns the scale the
// user asked for with QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS (1 when none),
// for QtDesktop to fold into the pixels per inch it reports.
double takeOverScreenScaling();

class QtDesktop : public TDesktop {
public:
    explicit QtDesktop(double scale = 1.0) : mScale(scale) {}
    int logicalPpi() const override;
    QSize workAreaSize() const override;
    void openUrl(const QString &url) override;
    QString executableFolder() const override;

private:
    double mScale;
};

} // namespace sleevo
