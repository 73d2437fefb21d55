#include "surface/shape.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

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
    if (!mPainted) {
        // The window's first frame draws the shape straight away: making a
        // label-sized image for it first costs that frame more than the drawing.
        // The image follows once the frame is out, before any drag needs it.
        mPainted = true;
        paintShape(painter, size(), mShape, mPenWidth, mDisc);
        QTimer::singleShot(0, this, [this] { drawCache(); });
        return;
    }
    drawCache();
    painter.drawImage(e->rect(), mCache, e->rect());
}

void TShape::drawCache()
{
    if (mCache.size() == size())
        return;
    mCache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    mCache.fill(Qt::transparent);
    QPainter cachePainter(&mCache);
    paintShape(cachePainter, size(), mShape, mPenWidth, mDisc);
}

} // namespace sleevo
