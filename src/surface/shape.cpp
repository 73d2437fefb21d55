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
    QPainter painter(this);
    if (mCache.size() != size()) {
        // The window's first frame draws the shape straight away: making a
        // label-sized image for it first costs that frame more than the drawing.
        if (!mPainted) {
            mPainted = true;
            painter.setClipRegion(e->region());
            paintShape(painter, size(), mShape, mPenWidth, mDisc);
            return;
        }
        mCache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        mCache.fill(Qt::transparent);
        QPainter cachePainter(&mCache);
        paintShape(cachePainter, size(), mShape, mPenWidth, mDisc);
    }
    painter.drawImage(e->rect(), mCache, e->rect());
}

} // namespace sleevo
