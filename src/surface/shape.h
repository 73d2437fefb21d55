#pragma once

#include "platform/controls.h"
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

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void drawCache();

    ShapeKind mShape = ShapeKind::Rectangle;
    int mPenWidth = 1;
    QRegion mDisc;
    // The drawn shape, kept so that a drag over it only copies the exposed pixels;
    // made just after the first paint.
    QImage mCache;
    bool mPainted = false;
};

} // namespace sleevo
