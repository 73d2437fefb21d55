#include "surface/picture.h"

#include "surface/picturerules.h"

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
    const QRect part = scaledPart();
    if (part.isEmpty())
        return;
    if (mScaledBox != size() || !mScaledPart.contains(part))
        scaleFor(part);
    painter.drawImage(origin + mScaledPart.topLeft(), mScaled);
}

QRect TImage::scaledPart() const
{
    const QRect box = rect();
    const QWidget *surface = parentWidget();
    if (!surface)
        return box;
    const QSize s = surface->size();
    if (qint64(box.width()) * box.height() <= kWholeBoxSurfaces * qint64(s.width()) * s.height())
        return box;
    return QRect(-pos(), s) & box;
}

void TImage::scaleFor(const QRect &shown) const
{
    mScaledBox = size();
    if (shown == rect()) {
        mScaledPart = shown;
        mScaled = mPicture.image().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return;
    }

    // Half a surface around what shows, so a drag of the picture mostly finds its
    // pixels made while a zoom step scales little more than what shows
    // (hugebox_bench).
    const QSize margin = parentWidget()->size() / 2;
    mScaledPart = shown.adjusted(-margin.width(), -margin.height(), margin.width(), margin.height()) & rect();
    mScaled = QImage(mScaledPart.size(), QImage::Format_ARGB32_Premultiplied);
    if (mScaled.isNull()) {
        mScaledPart = QRect();
        return;
    }
    mScaled.fill(Qt::transparent);

    // Only the source pixels under the part (and one beyond each edge, for the
    // filter), drawn where they fall in it: coordinates stay small however large
    // the box.
    const QImage &source = mPicture.image();
    const qreal sx = qreal(source.width()) / width(), sy = qreal(source.height()) / height();
    const QRect from = QRect(QPoint(int(std::floor(mScaledPart.left() * sx)) - 1,
                                    int(std::floor(mScaledPart.top() * sy)) - 1),
                             QPoint(int(std::ceil((mScaledPart.right() + 1) * sx)),
                                    int(std::ceil((mScaledPart.bottom() + 1) * sy))))
        & source.rect();
    const QRectF to(from.x() / sx - mScaledPart.x(), from.y() / sy - mScaledPart.y(), from.width() / sx,
                    from.height() / sy);
    QPainter p(&mScaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(to, source, from);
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
