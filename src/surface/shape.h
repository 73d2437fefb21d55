#pragma once

#include "platform/controls.h"
#include "platform/viewtransform.h"
#include "output/painting.h"

#include <QImage>
#include <QWidget>

namespace sleevo {

// An outline shape drawn on the label surface.
class TShape : public TMouseEvents<QWidget> {
public:
    explicit TShape(QWidget *parent = nullptr);

    ShapeKind shape() const { return mShape; }
    void setShape(ShapeKind shape);
    int penWidth() const { return mPenWidth; }
    void setPenWidth(int width);
    // The circle's pixels, in the box; see paintShape.
    const QRegion &disc() const { return mDisc; }
    void setDisc(const QRegion &disc);
    // What the view shows: a shape much larger (a zoomed-in label) is painted
    // where exposed instead of kept as pixels.
    void setView(const TViewTransform *view) { mView = view; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void drawCache();
    bool keptAsPixels() const;
    void paintExposed(QPainter &painter, const QRect &exposed);

    ShapeKind mShape = ShapeKind::Rectangle;
    int mPenWidth = 1;
    QRegion mDisc;
    QRegion mBand; // the pen's part of mDisc, made when first painted by region
    const TViewTransform *mView = nullptr;
    // The drawn shape, kept so that a drag over it only copies the exposed pixels;
    // made just after the first paint.
    QImage mCache;
    bool mPainted = false;
};

} // namespace sleevo
