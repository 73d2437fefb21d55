/*
 * Shows a picture in a box kept in design pixels and placed on screen through the view. The
 * setters change the box or the picture and drop the pixel copies that no longer hold; painting
 * makes them again when needed. paintEvent tries three ways in turn: a preview scaled from a
 * reduced copy, direct drawing at the view's scale, and a kept scaled part of the stretched
 * picture.
 */
#include "surface/picture.h"

#include "document/picturerules.h"
#include "output/painting.h"
#include "surface/labelsurface.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace sleevo {

TImage::TImage(QWidget *parent) : TMouseEvents<QWidget>(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TImage::setBox(const QRect &box)
{
    // The kept copies need no reset here: painting compares their size with the widget's, so a
    // plain move goes on using them.
    if (box == this->box())
        return;
    mBox.place(*this, view(), box);
}

const TViewTransform &TImage::view() const
{
    return mView ? *mView : designView();
}

void TImage::placeInView()
{
    const TViewTransform &v = view();
    mBox.place(*this, v, box());
    // Scrolling at the same zoom keeps the copies. mReduced outlasts a zoom too, since it depends
    // on the picture alone.
    if (mScaledScale != v.scale) {
        mScaled = QImage();
        mScaledBox = QSize();
        mPreview = QImage();
        update();
    }
}

void TImage::resizeBox(QSize size)
{
    setBox(QRect(box().topLeft(), size));
}

void TImage::changed()
{
    mScaled = QImage();
    mPreview = QImage();
    // QSize() is (-1, -1), which no widget's size equals, so the next stretched paint must scale
    // again even though mScaledPart still holds its old value.
    mScaledBox = QSize();
    update();
}

void TImage::setPicture(const TGraphic &picture)
{
    mPicture = picture;
    mReduced.clear();
    // A picture without a size leaves the box as it was, whereas setAutoSize shrinks the box to 0
    // × 0 when there is no picture.
    if (mAutoSize && picture.size().width() > 0 && picture.size().height() > 0)
        resizeBox(picture.size());
    changed();
}

void TImage::setAutoSize(bool on)
{
    if (on == mAutoSize)
        return;
    mAutoSize = on;
    if (on)
        resizeBox(mPicture.isEmpty() ? QSize(0, 0) : mPicture.size());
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
    resizeBox(acceptedSize(QSize(width, box().height())));
}

void TImage::setBoxHeight(int height)
{
    resizeBox(acceptedSize(QSize(box().width(), height)));
}

QRect TImage::scaledPart() const
{
    return shownBoxPart(geometry(), view());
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
    // lower_bound gives the first copy with at least this many halvings. If that isn't an exact
    // match, the entry before it is the nearest finer one: with copies for 1 and 4 and a need for
    // 3, it finds 4, steps back to 1 and halves twice. At begin() there is no finer copy, so the
    // original is scaled.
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
    // Output scales the picture's own pixels; the screen may show a copy scaled
    // from a halved one, which is quicker and looks the same.
    if (const QImage &shown = preview(); !shown.isNull()) {
        painter.drawImage(0, 0, shown);
        return;
    }
    const TViewTransform &v = view();
    const QRect box = rect();
    if (!mStretch || mPicture.isDrawing() || mPicture.isEmpty() || box.isEmpty()) {
        // Drawn at the view's scale from the picture's own pixels or curves.
        if (v.scale != 1) {
            painter.scale(v.scale, v.scale);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        // The painter already carries the zoom, so the target is the box in design pixels; the
        // widget's own rectangle would be scaled twice.
        paintPicture(painter, mPicture, QRect(QPoint(0, 0), this->box().size()), mStretch, QSize(), false);
        return;
    }
    // As paintPicture draws it, from pixels kept while the box keeps its size.
    const QRect part = scaledPart();
    if (part.isEmpty())
        return;
    // viewMargin asks for pixels around the visible part, so a short scroll usually stays inside
    // mScaledPart and only copies.
    if (mScaledBox != size() || mScaledScale != v.scale || !mScaledPart.contains(part)) {
        TBoxPixels scaled = scalePicture(mPicture.image(), size(), part, viewMargin(v));
        mScaledBox = size();
        mScaledScale = v.scale;
        mScaled = std::move(scaled.pixels);
        mScaledPart = scaled.part;
    }
    painter.drawImage(mScaledPart.topLeft(), mScaled);
}

} // namespace sleevo
