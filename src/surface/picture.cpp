#include "surface/picture.h"

#include "document/picturerules.h"
#include "output/painting.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace sleevo {

TImage::TImage(QWidget *parent) : TMouseEvents<QWidget>(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TImage::changed()
{
    mScaled = QImage();
    mPreview = QImage();
    mScaledBox = QSize();
    update();
}

void TImage::setPicture(const TGraphic &picture)
{
    mPicture = picture;
    mReduced.clear();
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
    const QRect box(origin, size());
    if (ownResolution || !mStretch || mPicture.isDrawing() || mPicture.isEmpty() || box.isEmpty()) {
        paintPicture(painter, mPicture, box, mStretch, surfaceSize(), ownResolution);
        return;
    }
    // As paintPicture draws it, from pixels kept while the box keeps its size.
    const QRect part = scaledPart();
    if (part.isEmpty())
        return;
    if (mScaledBox != size() || !mScaledPart.contains(part)) {
        TBoxPixels scaled = scalePicture(mPicture.image(), size(), part, surfaceSize());
        mScaledBox = size();
        mScaled = std::move(scaled.pixels);
        mScaledPart = scaled.part;
    }
    painter.drawImage(origin + mScaledPart.topLeft(), mScaled);
}

QSize TImage::surfaceSize() const
{
    return parentWidget() ? parentWidget()->size() : size();
}

QRect TImage::scaledPart() const
{
    return pixelBoxPart(geometry(), surfaceSize());
}

const QImage &TImage::preview() const
{
    static const QImage none;
    if (!mStretch || mPicture.isEmpty() || mPicture.isDrawing() || scaledPart() != rect()) {
        mPreview = QImage();
        return none;
    }
    const int halvings = previewHalvings(mPicture.size(), size());
    if (halvings == 0) {
        mPreview = QImage();
        return none;
    }
    if (mPreview.size() == size())
        return mPreview;
    // The picture's own pixels are scaled once for the first size needed; a
    // smaller size after that halves the nearest finer copy, which is quick.
    auto finer = mReduced.lower_bound(halvings);
    if (finer == mReduced.end() || finer->first != halvings) {
        QImage reduced;
        if (finer == mReduced.begin()) {
            const QSize to(mPicture.size().width() >> halvings, mPicture.size().height() >> halvings);
            reduced = mPicture.image().scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            --finer;
            reduced = finer->second;
            for (int i = finer->first; i < halvings && !reduced.isNull(); ++i)
                reduced = halvedPicture(reduced);
        }
        if (reduced.isNull()) // no memory for it: the picture's own pixels then
            return none;
        finer = mReduced.emplace(halvings, std::move(reduced)).first;
    }
    mPreview = finer->second.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return mPreview;
}

void TImage::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    painter.setClipRegion(e->region());
    // Output scales the picture's own pixels (paintTo); the screen may show a copy
    // scaled from a halved one, which is quicker and looks the same.
    if (const QImage &shown = preview(); !shown.isNull())
        painter.drawImage(0, 0, shown);
    else
        paintTo(painter, QPoint(0, 0));
}

} // namespace sleevo
