#include "surface/shape.h"

#include <QPaintEvent>
#include <QPainter>

namespace sleevo {

TShape::TShape(QWidget *parent) : TMouseEvents<QWidget>(parent) {}

void TShape::setShape(ShapeKind shape)
{
    if (shape == mShape)
        return;
    mShape = shape;
    mCache = QImage();
    update();
}

void TShape::setPenWidth(int width)
{
    if (width == mPenWidth)
        return;
    mPenWidth = width;
    mCache = QImage();
    update();
}

void TShape::setDisc(const QRegion &disc)
{
    if (disc == mDisc)
        return;
    mDisc = disc;
    mCache = QImage();
    update();
}

void TShape::paintEvent(QPaintEvent *e)
{
    if (mCache.size() != size()) {
        mCache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        mCache.fill(Qt::transparent);
        QPainter cachePainter(&mCache);
        paintShape(cachePainter, size(), mShape, mPenWidth, mDisc);
    }
    QPainter painter(this);
    painter.drawImage(e->rect(), mCache, e->rect());
}

} // namespace sleevo
