/*
 * Paints an outline shape, choosing between a kept image and direct drawing by the shape's size
 * against what the view shows. Small shapes are drawn once into mCache and copied from it; large
 * ones are filled only where exposed, from the disc and its band. The setters drop whatever their
 * value went into, and the next paint rebuilds it.
 */
#include "surface/shape.h"

#include "document/colors.h"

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
    // mBand stays: it is made from the disc and the pen width alone.
    mCache = QImage();
    update();
}

void TShape::setPenWidth(int width)
{
    if (width == mPenWidth)
        return;
    mPenWidth = width;
    mCache = QImage();
    mBand = QRegion();
    update();
}

void TShape::setDisc(const QRegion &disc)
{
    if (disc == mDisc)
        return;
    mDisc = disc;
    mCache = QImage();
    mBand = QRegion();
    update();
}

bool TShape::keptAsPixels() const
{
    if (!mView)
        return true;
    const QSize shown = mView->shown.size();
    // With 1000 × 800 shown the limit is 1,600,000 pixels: a 1200 × 1200 shape is kept, a 1600 ×
    // 1600 one isn't. The products are 64-bit because a zoomed shape's area could overflow an int.
    return qint64(width()) * height() <= 2 * qint64(shown.width()) * shown.height();
}

void TShape::paintExposed(QPainter &painter, const QRect &exposed)
{
    mCache = QImage();
    if (mShape != ShapeKind::Circle || mDisc.isEmpty()) {
        painter.setClipRect(exposed);
        paintShape(painter, size(), mShape, mPenWidth);
        return;
    }
    if (mBand.isEmpty())
        mBand = discBand(mDisc, mPenWidth);
    for (const QRect &r : mDisc.intersected(exposed))
        painter.fillRect(r, toQColor(clWhite));
    // Black goes last, since the white fill has just covered the band's pixels too.
    for (const QRect &r : mBand.intersected(exposed))
        painter.fillRect(r, toQColor(clBlack));
}

void TShape::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    if (!keptAsPixels()) {
        paintExposed(painter, e->rect());
        return;
    }
    if (!mPainted) {
        // The window's first frame draws the shape straight away: making a
        // label-sized image for it first costs that frame more than the drawing.
        // The image follows once the frame is out, before any drag needs it.
        mPainted = true;
        paintShape(painter, size(), mShape, mPenWidth, mDisc);
        // With this as its context, the call is dropped if the shape is destroyed first.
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
