// The surface's zoomed view: every element through the one transform, drawn at
// the view's scale, scrolled in the workspace; the design never changes.

#include "document/labelgeometry.h"
#include "document/itemrules.h"
#include "document/curvedtext.h"
#include "platform/controls.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"
#include "surface/picture.h"
#include "surface/shape.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

using namespace sleevo;

namespace {

constexpr int kPpi = 96;

class ViewZoomTest : public ::testing::Test {
protected:
    ViewZoomTest() : surface(new TLabelSurface(kPpi, &workspace))
    {
        workspace.setBevel(TPanel::Bevel::Lowered);
        // At 100 % this leaves room for the 453 pixel label and a margin of 8 on each side, so the
        // tests start at zoom 1 without scroll bars.
        workspace.resize(546, 496);
        surface->setLabelType(0);

        QImage photo(300, 200, QImage::Format_RGB32);
        // The colours change from pixel to pixel; x % 256 keeps red in range, as the photo is 300
        // wide.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
        design.background.shown = true;
        design.background.picture = TGraphic::fromImage(photo);
        design.background.box = QRect(40, 60, 300, 200);
        design.background.stretch = true;
        TDesignItem item;
        item.slot = 4;
        item.text = QStringLiteral("Side A");
        item.font.name = QStringLiteral("DejaVu Sans");
        item.font.size = 14;
        item.box = measuredItemBox(item.text, item.font, kPpi, item.curve, {}, QRect(150, 300, 1, 1));
        design.items = {item};
        surface->showDesign(design, [](TItemLabel *) {}, [](TItemLabel *) {});
    }

    TItemLabel *slot() const { return surface->itemSlots()[4]; }
    QRect inside() const { return workspace.contentsRect(); }
    // The room the workspace shows the label in, less the scroll bars.
    QRect room() const
    {
        // QRect's bottom and right are the last pixels inside it, so the last free row is the one
        // just above the bar, top() - 1. A hidden bar takes nothing away.
        QRect r = inside();
        if (!surface->horizontalScrollBar()->isHidden())
            r.setBottom(surface->horizontalScrollBar()->geometry().top() - 1);
        if (!surface->verticalScrollBar()->isHidden())
            r.setRight(surface->verticalScrollBar()->geometry().left() - 1);
        return r;
    }
    // The position is in the workspace's coordinates. The delta counts eighths of a degree, so 120
    // is one notch of a common wheel. sendEvent() returns after delivery, so the result can be
    // read at once.
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers mods)
    {
        QWheelEvent e(at, workspace.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&workspace, &e);
    }

    TPanel workspace;
    TLabelSurface *surface;
    // What the surface was given, kept as the reference that captured items and pictures are
    // compared with.
    TDesign design;
};

} // namespace

TEST_F(ViewZoomTest, EveryElementGoesThroughTheOneTransformAndTheDesignStays)
{
    const QRect atStart[] = {surface->geometry(), slot()->geometry(), surface->picture()->geometry(),
                             surface->hole()->geometry(), surface->outline()->geometry()};
    // The small scales show that the design's boxes are not worked out from the widgets. At 0.25
    // the item's x of 150 falls at 37.5, and a whole screen pixel scaled back gives 148 or 152, so
    // 150 can only come back if it was kept.
    for (double zoom : {4.0, 0.25, 1.0 / 3, 8.0, 1.25}) {
        SCOPED_TRACE(zoom);
        surface->setZoom(zoom);
        const TViewTransform &v = surface->view();
        // The comparison is exact: a zoom such as 1.0 / 3 must be taken as it is and not moved to
        // a nearby step.
        EXPECT_EQ(v.scale, zoom);
        EXPECT_EQ(surface->size(), labelGeometry(0, kPpi, zoom).size);
        EXPECT_EQ(surface->size(), v.toView(QRect(QPoint(0, 0), labelSize(0, kPpi))).size());
        EXPECT_EQ(slot()->geometry(), v.toView(design.items[0].box));
        EXPECT_EQ(surface->picture()->geometry(), v.toView(design.background.box));
        EXPECT_EQ(surface->hole()->geometry(), labelGeometry(0, kPpi, zoom).holeBox);
        // The design comes back as it went in.
        EXPECT_TRUE(surface->captureItem(slot()) == design.items[0]);
        TBackground b;
        surface->capturePicture(b);
        EXPECT_EQ(b.box, design.background.box);
    }
    surface->setZoom(1);
    const QRect atEnd[] = {surface->geometry(), slot()->geometry(), surface->picture()->geometry(),
                           surface->hole()->geometry(), surface->outline()->geometry()};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(atEnd[i], atStart[i]) << "element " << i << " back at 100 %";
}

TEST_F(ViewZoomTest, AtEachScaleTheLabelGeometryIsTheDesignsScaled)
{
    for (int type = 0; type < 4; ++type) {
        const TLabelGeometry one = labelGeometry(type, kPpi);
        const TLabelGeometry same = labelGeometry(type, kPpi, 1);
        EXPECT_EQ(same.region, one.region);
        EXPECT_EQ(same.outline.disc, one.outline.disc);
        EXPECT_EQ(same.hole, one.hole);
        EXPECT_EQ(same.holeOutline.box, one.holeOutline.box);
        const TLabelGeometry four = labelGeometry(type, kPpi, 4);
        EXPECT_EQ(four.size, one.size * 4);
        EXPECT_EQ(four.outline.penWidth, 4);
        if (one.hasHole) {
            // The corner and the size are scaled, not the right and bottom edges, which QRect
            // counts inclusively: a width of 10 from 0 has its right at 9, and four times that is
            // 36, while the scaled box ends at 39.
            EXPECT_EQ(four.holeBox, QRect(one.holeBox.topLeft() * 4, one.holeBox.size() * 4));
            EXPECT_EQ(four.holeOutline.penWidth, 8);
            // The ring shows four pixels wide around the hole, as one at 100 %.
            const int ringLeft = four.holeOutline.box.left();
            // The hole's region is relative to the hole's own box, so holeBox.left() is added to
            // get a position on the label that can be compared with the ring's box.
            const int holeLeft = four.holeBox.left() + four.hole.boundingRect().left();
            EXPECT_EQ(holeLeft - ringLeft, 4 * (one.holeBox.left() + one.hole.boundingRect().left()
                                                - one.holeOutline.box.left()));
        }
    }
}

TEST_F(ViewZoomTest, ZoomedInTheViewDrawsAtItsOwnScaleNotEnlargedPixels)
{
    // Zoomed about the item, which stays in view.
    surface->setZoom(4, surface->mapToParent(slot()->geometry().center()));
    const QRect item = slot()->geometry();
    // An item partly outside the shown part might be drawn incompletely, and the block count below
    // would then mean nothing.
    ASSERT_TRUE(surface->view().shown.contains(item));
    const QImage drawn = surface->grab(item).toImage().convertToFormat(QImage::Format_RGB32);
    // Enlarged pixels come in 4 × 4 blocks of one colour; text drawn at the scale
    // has its edges anywhere.
    int mixedBlocks = 0;
    // At scale 4 the item's corner lies on a multiple of 4 and the grab starts there, so enlarged
    // pixels would fall exactly into these blocks. Incomplete blocks at the right and bottom are
    // skipped.
    for (int by = 0; by + 4 <= drawn.height(); by += 4) {
        for (int bx = 0; bx + 4 <= drawn.width(); bx += 4) {
            const QRgb first = drawn.pixel(bx, by);
            bool mixed = false;
            for (int y = by; y < by + 4 && !mixed; ++y)
                for (int x = bx; x < bx + 4 && !mixed; ++x)
                    mixed = drawn.pixel(x, y) != first;
            mixedBlocks += mixed;
        }
    }
    // A picture enlarged four times would have no mixed block.
    EXPECT_GT(mixedBlocks, 20);

    // The label's outline is drawn with a pen four pixels wide.
    const QImage label = surface->grab(QRect(0, surface->height() / 2, 12, 1)).toImage();
    // The line may start up to 3 pixels in. The search stops at 3, so the last pixel read below is
    // 3 + 4 = 7, within the 12 grabbed.
    int x0 = 0;
    while (x0 < 3 && QColor(label.pixel(x0, 0)) != QColor(Qt::black))
        ++x0;
    for (int x = x0; x < x0 + 4; ++x)
        EXPECT_EQ(QColor(label.pixel(x, 0)), QColor(Qt::black)) << x;
    EXPECT_EQ(QColor(label.pixel(x0 + 4, 0)), QColor(Qt::white));
}

TEST_F(ViewZoomTest, ALabelLargerThanTheWorkspaceScrollsToEveryEdge)
{
    surface->setZoom(8);
    QScrollBar *across = surface->horizontalScrollBar(), *down = surface->verticalScrollBar();
    ASSERT_FALSE(across->isHidden());
    ASSERT_FALSE(down->isHidden());
    const int margin = kPpi / 12;
    // The length to scroll is the label plus a margin of 96 / 12 = 8 pixels at both ends; the
    // range is what remains of it after the part the room shows at once.
    EXPECT_EQ(across->maximum(), surface->width() + 2 * margin - room().width());
    EXPECT_EQ(down->maximum(), surface->height() + 2 * margin - room().height());

    across->setValue(0);
    down->setValue(0);
    EXPECT_EQ(surface->pos(), room().topLeft() + QPoint(margin, margin));
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    EXPECT_EQ(surface->geometry().bottomRight() + QPoint(margin, margin), room().bottomRight());
    // What the elements keep pixels for is what the workspace shows.
    EXPECT_EQ(surface->view().shown, room().translated(-surface->pos()) & surface->rect());

    surface->setZoom(1);
    EXPECT_TRUE(across->isHidden());
    EXPECT_TRUE(down->isHidden());
    // The halves are truncated, to x = 46 and y = 21.
    EXPECT_EQ(surface->pos(), QPoint((546 - 453) / 2, (496 - 453) / 2)) << "centred again";
}

TEST_F(ViewZoomTest, ALabelOpensAt100PercentOrAtTheZoomThatFits)
{
    EXPECT_EQ(surface->zoom(), 1);
    // The resize comes before setLabelType(), which picks the zoom from the room there is: 453 + 2
    // × 8 = 469 pixels do not fit into a height of 260, so the zoom must fall below 1.
    workspace.resize(300, 260);
    surface->setLabelType(1);
    EXPECT_DOUBLE_EQ(surface->zoom(), fitViewZoom(labelSize(1, kPpi), inside().size(), kPpi / 12));
    EXPECT_TRUE(surface->horizontalScrollBar()->isHidden());
    EXPECT_TRUE(surface->verticalScrollBar()->isHidden());
    EXPECT_TRUE(inside().contains(surface->geometry()));

    workspace.resize(546, 496);
    surface->setLabelType(0);
    EXPECT_EQ(surface->zoom(), 1);
}

TEST_F(ViewZoomTest, CtrlWheelZoomsAboutTheMouseAndTheWheelScrolls)
{
    // The design point under the mouse stays under it.
    const QPoint at = surface->geometry().topLeft() + QPoint(200, 150);
    // Kept as a fraction of a design pixel, since rounding here would use up part of the tolerance
    // allowed below.
    const QPointF under = surface->view().toDesignF(QPointF(at - surface->pos()));
    wheel(at, 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(surface->zoom(), 1.25);
    // Four more notches go through 1.5, 2 and 3 to 4.
    for (int i = 0; i < 4; ++i)
        wheel(at, 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(surface->zoom(), 4);
    // Each step scrolls to a whole screen pixel: at most half of one off.
    const QPointF now = surface->view().toDesignF(QPointF(at - surface->pos()));
    // Half a screen pixel is 0.5 / zoom design pixels, and the five steps can add up: 0.4 + 0.333
    // + 0.25 + 0.167 + 0.125, about 1.28 design pixels in all.
    EXPECT_NEAR(now.x(), under.x(), 0.5 * (1 / 1.25 + 1 / 1.5 + 1 / 2.0 + 1 / 3.0 + 1 / 4.0));
    EXPECT_NEAR(now.y(), under.y(), 0.5 * (1 / 1.25 + 1 / 1.5 + 1 / 2.0 + 1 / 3.0 + 1 / 4.0));

    // A touchpad's small turns add up to a step.
    for (int i = 0; i < 3; ++i)
        wheel(at, -40, Qt::ControlModifier);
    // Three turns of -40 make -120, one notch back from 4 to 3.
    EXPECT_DOUBLE_EQ(surface->zoom(), 3);

    // The wheel scrolls down, with Shift across.
    QScrollBar *across = surface->horizontalScrollBar(), *down = surface->verticalScrollBar();
    // Read only now, because zooming about the mouse has moved both bars.
    const int top = down->value(), left = across->value();
    wheel(at, -120, {});
    EXPECT_GT(down->value(), top);
    EXPECT_EQ(across->value(), left);
    wheel(at, -120, Qt::ShiftModifier);
    EXPECT_GT(across->value(), left);
}
