#include "platform/dispatch.h"

#include <QWidget>

namespace sleevo {

namespace {
int gDepth = 0;
ErrorReporter gReporter;
std::function<void()> gObserver;

struct DepthGuard {
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
};

void report(const QString &message)
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (gReporter)
        gReporter(errorReportText(message));
}
} // namespace

void setErrorReporter(ErrorReporter reporter)
{
    gReporter = std::move(reporter);
}

void setCommandObserver(std::function<void()> observer)
{
    gObserver = std::move(observer);
}

bool inEventHandler()
{
    return gDepth > 0;
}

void dispatchEvent(const std::function<void()> &handler)
{
    if (!handler)
        return;
    if (gDepth > 0) {
        DepthGuard guard;
        handler();
        return;
    }
    QString message;
    bool failed = false;
    {
        DepthGuard guard;
        try {
            handler();
        } catch (const AppError &e) {
            failed = true;
            message = e.message();
        } catch (const std::bad_alloc &) {
            failed = true;
            message = QStringLiteral("Out of memory");
        } catch (const std::exception &e) {
            failed = true;
            message = QString::fromLocal8Bit(e.what());
        }
        if (gObserver) {
            try {
                gObserver();
            } catch (const std::bad_alloc &) {
                // An undo step that cannot be kept is no reason to stop the program.
            }
        }
    }
    // Shown outside the handler's depth, so controls touched by the report's own
    // message loop dispatch their events as usual.
    if (failed)
        report(message);
}

} // namespace sleevo
