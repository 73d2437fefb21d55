#pragma once

#include "platform/events.h"
#include "surface/painting.h"

#include <QWidget>

namespace sleevo {

// An outline shape drawn on the label surface.
class TShape : public QWidget {
public:
    explicit TShape(QWidget *parent = nullptr);

    ShapeKind shape() const { return mShape; }
    void setShape(ShapeKind shape);
    int penWidth() const { return mPenWidth; }
    void setPenWidth(int width);

    MouseEvent OnMouseDown;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    ShapeKind mShape = ShapeKind::Rectangle;
    int mPenWidth = 1;
};

} // namespace sleevo
