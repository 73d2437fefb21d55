#pragma once

#include "platform/controls.h"
#include "platform/viewtransform.h"
#include "surface/viewbox.h"
#include "picture/graphic.h"

#include <QImage>
#include <QWidget>

#include <map>

namespace sleevo {

// The background picture element of the label surface: a picture drawn at its
// natural size from the box's top-left corner, or scaled to fill the box (stretch),
// always with the picture's own transparency. Its box is in design pixels; the
// widget shows it through the view's transform.
class TImage : public TMouseEvents<QWidget>, public TViewElement {
public:
    explicit TImage(QWidget *parent = nullptr);

    QRect box() const override { return mBox.get(*this, view()); }
    void setBox(const QRect &box) override;
    const TViewTransform &view() const override;
    // See TItemLabel::setView.
    void setView(const TViewTransform *view) { mView = view; }
    void placeInView();

    const TGraphic &picture() const { return mPicture; }
    // With auto-size on, the box takes the new picture's size when both sides are above 0.
    void setPicture(const TGraphic &picture);

    bool autoSize() const { return mAutoSize; }
    // Turning it on gives the box the picture's natural size at once (0 × 0 without one).
    void setAutoSize(bool on);
    bool stretch() const { return mStretch; }
    void setStretch(bool on);

    // Changes of the box's size go through these: while auto-size is on every
    // request yields the picture's natural size.
    void setBoxWidth(int width);
    void setBoxHeight(int height);
    QSize acceptedSize(QSize requested) const override;

    // The bytes of the pixels the element keeps for the screen, the picture's own
    // and its reduced copies aside (zoom_bench).
    qint64 shownBytes() const { return mScaled.sizeInBytes() + mPreview.sizeInBytes(); }

protected:
    void paintEvent(QPaintEvent *e) override;

    // The part of the view's box, in its own coordinates, that the stretched
    // picture must be scaled for (see shownBoxPart).
    QRect scaledPart() const;

private:
    void changed();
    // The box takes size, unless auto-size keeps the picture's.
    void resizeBox(QSize size);
    // The screen's copy of a large picture stretched small (previewHalvings), or
    // null when the screen shows what output shows.
    const QImage &preview() const;

    TGraphic mPicture;
    TViewBox mBox;
    const TViewTransform *mView = nullptr;
    bool mAutoSize = false;
    bool mStretch = false;
    // The picture scaled to the box (or its part mScaledPart), made once per box
    // size and part: drags over a large photo then only copy pixels, and a huge
    // box costs no more than the surface it shows through.
    mutable QImage mScaled;
    mutable QRect mScaledPart;
    mutable QSize mScaledBox;
    mutable double mScaledScale = 1;
    // The picture reduced to a half, a quarter, … (by the number of halvings),
    // made as the screen first needs them and kept with the picture, and the
    // screen's copy scaled from one of them.
    mutable std::map<int, QImage> mReduced;
    mutable QImage mPreview;
};

} // namespace sleevo
