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
    // The folder that holds the program's executable.
    virtual QString executableFolder() const = 0;
};

class QtDesktop : public TDesktop {
public:
    int logicalPpi() const override;
    QSize workAreaSize() const override;
    void openUrl(const QString &url) override;
    QString executableFolder() const override;
};

} // namespace sleevo
