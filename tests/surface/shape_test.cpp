#include "surface/shape.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace sleevo;

// The first paint of an outline draws it straight onto the window; later
// paints copy from a drawn image. Both must show the same pixels.
TEST(Shape, FirstPaintAndLaterPaintsShowTheSamePixels)
{
    struct Case {
        const char *name;
        ShapeKind kind;
        int penWidth;
        QSize size;
        bool disc;
    } cases[] = {
        {"label disc", ShapeKind::Circle, 1, {452, 452}, true},
        {"hole", ShapeKind::Circle, 2, {56, 56}, true},
        {"smoothed circle", ShapeKind::Circle, 3, {120, 80}, false},
        {"case", ShapeKind::Rectangle, 1, {453, 453}, false},
        {"thick rectangle", ShapeKind::Rectangle, 4, {90, 40}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A grey backdrop, so that anything drawn partly transparent shows.
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(128, 128, 128));
        backdrop.setPalette(palette);
        backdrop.resize(c.size + QSize(10, 10));
        TShape shape(&backdrop);
        shape.setGeometry(QRect(QPoint(5, 5), c.size));
        shape.setShape(c.kind);
        shape.setPenWidth(c.penWidth);
        if (c.disc)
            shape.setDisc(QRegion(0, 0, c.size.width(), c.size.height(), QRegion::Ellipse));

        const QImage first = backdrop.grab().toImage();
        const QImage later = backdrop.grab().toImage();
        const QImage third = backdrop.grab(QRect(QPoint(5, 5), c.size / 2)).toImage();
        EXPECT_EQ(first, later);
        EXPECT_EQ(first.copy(QRect(QPoint(5, 5), c.size / 2)), third) << "a part, from the image";
        QImage bare(first.size(), first.format());
        bare.fill(QColor(128, 128, 128));
        EXPECT_NE(first, bare) << "the outline is drawn";
    }
}
