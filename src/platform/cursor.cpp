/*
 * Hands each mouse service straight to Qt's static cursor, grab and override calls and keeps no
 * state of its own, so what is in force is asked of Qt every time.
 */
#include "platform/cursor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace sleevo {

QPoint QtCursor::pos() const
{
    return QCursor::pos();
}

void QtCursor::setPos(QPoint screenPos)
{
    QCursor::setPos(screenPos);
}

void QtCursor::capture(QWidget *widget)
{
    widget->grabMouse();
}

void QtCursor::release()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

// One override at a time: a new shape replaces the one in force.
void QtCursor::setOverride(Qt::CursorShape shape)
{
    if (const QCursor *current = QApplication::overrideCursor()) {
        if (current->shape() != shape)
            QApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QApplication::setOverrideCursor(QCursor(shape));
    }
}

void QtCursor::clearOverride()
{
    // Qt stacks override cursors, so popping until none is left also removes overrides pushed
    // elsewhere.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace sleevo
