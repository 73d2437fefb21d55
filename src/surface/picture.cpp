#include "surface/picture.h"

#include <QPaintEvent>
#include <QPainter>

namespace sleevo {

TImage::TImage(QWidget *parent) : TMouseEvents<QWidget>(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TImage::changed()
{
    mScaled = QImage();
    update();
}

void TImage::setPicture(const TGraphic &picture)
{
    mPicture = picture;
    if (mAutoSize && picture.size().width() > 0 && picture.size().height() > 0)
        resize(picture.size());
    changed();
}

void TImage::setAutoSize(bool on)
{
    if (on == mAutoSize)
        return;
    mAutoSize = on;
    if (on)
        resize(mPicture.isEmpty() ? QSize(0, 0) : mPicture.size());
}

void TImage::setStretch(bool on)
{
    if (on == mStretch)
        return;
    mStretch = on;
    changed();
}

QSize TImage::acceptedSize(QSize requested) const
{
    if (!mAutoSize)
        return requested;
    return mPicture.isEmpty() ? QSize(0, 0) : mPicture.size();
}

void TImage::setBoxWidth(int width)
{
    resize(acceptedSize(QSize(width, height())));
}

void TImage::setBoxHeight(int height)
{
    resize(acceptedSize(QSize(width(), height)));
}

void TImage::paintTo(QPainter &painter, QPoint origin, bool ownResolution) const
{
    if (mPicture.isEmpty() || width() <= 0 || height() <= 0)
        return;
    if (!mStretch) {
        painter.save();
        painter.setClipRect(QRect(origin, size()), Qt::IntersectClip);
        mPicture.draw(painter, QRect(origin, mPicture.size()));
        painter.restore();
        return;
    }
    if (mPicture.isDrawing() || ownResolution) {
        mPicture.draw(painter, QRect(origin, size()));
        return;
    }
    if (mScaled.size() != size())
        mScaled = mPicture.image().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(origin, mScaled);
}

void TImage::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    painter.setClipRegion(e->region());
    paintTo(painter, QPoint(0, 0));
}

} // namespace sleevo
