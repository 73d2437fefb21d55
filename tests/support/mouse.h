#pragma once

#include "support/scripteddialogs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace sleevo::test {

// Real mouse events sent to the real widgets, with the screen cursor kept where the
// events put it. A warp of the cursor comes back as one more move event, as the
// system delivers it.
class Mouse {
public:
    void attach(FakeCursor &cursor) { mCursorPtr = &cursor; }

    void press(QWidget *w, QPoint local, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {})
    {
        mGrabber = w;
        mButton = button;
        mCursor().position = w->mapToGlobal(local);
        send(QEvent::MouseButtonPress, button, button, mods);
    }
    void moveTo(QPoint global, Qt::KeyboardModifiers mods = {})
    {
        mCursor().position = global;
        mCursor().warps.clear();
        send(QEvent::MouseMove, Qt::NoButton, mButton, mods);
        ++moveEvents;
        if (!mCursor().warps.isEmpty()) {
            mCursor().warps.clear();
            send(QEvent::MouseMove, Qt::NoButton, mButton, mods);
            ++moveEvents;
        }
    }
    void moveBy(QPoint delta, Qt::KeyboardModifiers mods = {}) { moveTo(mCursor().position + delta, mods); }
    void release(Qt::KeyboardModifiers mods = {})
    {
        send(QEvent::MouseButtonRelease, mButton, Qt::NoButton, mods);
        mGrabber = nullptr;
    }

    int moveEvents = 0;

private:
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods)
    {
        const QPointF global = mCursor().position;
        QMouseEvent e(type, mGrabber->mapFromGlobal(global), global, button, buttons, mods);
        QApplication::sendEvent(mGrabber, &e);
    }

    FakeCursor *mCursorPtr = nullptr;
    FakeCursor &mCursor() { return *mCursorPtr; }
    QWidget *mGrabber = nullptr;
    Qt::MouseButton mButton = Qt::NoButton;
};

} // namespace sleevo::test
