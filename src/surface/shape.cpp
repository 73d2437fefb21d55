#include "surface/shape.h"

#include "platform/dispatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace sleevo {

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::setShape(ShapeKind shape)
{
    if (shape == mShape)
        return;
    mShape = shape;
    update();
}

void TShape::setPenWidth(int width)
{
    if (width == mPenWidth)
        return;
    mPenWidth = width;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintShape(painter, size(), mShape, mPenWidth);
}

void TShape::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    if (!OnMouseDown)
        return;
    const QPoint p = e->position().toPoint();
    const Qt::MouseButton button = e->button();
    const Qt::KeyboardModifiers shift = e->modifiers();
    dispatchEvent([&] { OnMouseDown(this, button, shift, p.x(), p.y()); });
}

} // namespace sleevo
