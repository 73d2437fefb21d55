#pragma once

#include "platform/controls.h"
#include "picture/graphic.h"

#include <QImage>
#include <QWidget>

#include <map>

namespace sleevo {

// The background picture element of the label surface: a picture drawn at its
// natural size from the box's top-left corner, or scaled to fill the box (stretch),
// always with the picture's own transparency.
class TImage : public TMouseEvents<QWidget> {
public:
    explicit TImage(QWidget *parent = nullptr);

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

    // Draws the element as the surface shows it, its box's top-left corner at origin.
    // With ownResolution a stretched picture is drawn from its own pixels, for
    // targets finer than the screen, not from the copy scaled for the screen.
    void paintTo(QPainter &painter, QPoint origin, bool ownResolution = false) const;

protected:
    void paintEvent(QPaintEvent *e) override;

    // The part of the box, in its own coordinates, that the stretched picture must
    // be scaled for (see pixelBoxPart).
    QRect scaledPart() const;
    QSize surfaceSize() const;

private:
    void changed();
    // The screen's copy of a large picture stretched small (previewHalvings), or
    // null when the screen shows what output shows.
    const QImage &preview() const;

    TGraphic mPicture;
    bool mAutoSize = false;
    bool mStretch = false;
    // The picture scaled to the box (or its part mScaledPart), made once per box
    // size and part: drags over a large photo then only copy pixels, and a huge
    // box costs no more than the surface it shows through.
    mutable QImage mScaled;
    mutable QRect mScaledPart;
    mutable QSize mScaledBox;
    // The picture reduced to a half, a quarter, … (by the number of halvings),
    // made as the screen first needs them and kept with the picture, and the
    // screen's copy scaled from one of them.
    mutable std::map<int, QImage> mReduced;
    mutable QImage mPreview;
};

} // namespace sleevo
