// The window's zoomed view: keys, the zoom shown, and the mover working in
// design pixels through it; the design, the file and the history never see it.

#include "mover/mover.h"
#include "mover/noderules.h"
#include "support/formfixture.h"
#include "support/mouse.h"
#include "surface/labelsurface.h"

#include <QScrollBar>
#include <QTest>

using namespace sleevo;
using namespace sleevo::test;

namespace {

class ViewTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->show();
        item = insertText("Zoomed");
        item->setGeometry(100, 60, 80, 30);
        state(form).takeShown();
        mouse.attach(*cursor);
    }
    TLabelSurface *surface() { return state(form).Panel3; }
    // Holds a key down over the window, as the desktop delivers it.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QTest::keyClick(form.get(), k, mods);
    }

    TItemLabel *item = nullptr;
    Mouse mouse;
};

} // namespace

TEST_F(ViewTest, KeysZoomAboutTheCentreFitAndShowTheActualSize)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->ViewZoomLabel->text(), "View 100 %");

    struct Step {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double zoom;
        const char *shown;
    } steps[] = {
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 1.25, "View 125 %"},
        {"Ctrl+=, the same key unshifted", Qt::Key_Equal, Qt::ControlModifier, 1.5, "View 150 %"},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, 1.25, "View 125 %"},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, 1, "View 100 %"},
        {"Ctrl+- below 100 %", Qt::Key_Minus, Qt::ControlModifier, 2.0 / 3, "View 67 %"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const QPointF centre = surface()->workspaceCentre();
        const QPointF under = surface()->view().toDesignF(centre - QPointF(surface()->pos()));
        key(s.key, s.mods);
        EXPECT_DOUBLE_EQ(surface()->zoom(), s.zoom);
        EXPECT_EQ(form->ViewZoomLabel->text(), s.shown);
        // While the label scrolls, the point at the centre stays there.
        if (!surface()->horizontalScrollBar()->isHidden()) {
            const QPointF now = surface()->view().toDesignF(centre - QPointF(surface()->pos()));
            EXPECT_NEAR(now.x(), under.x(), 1);
        }
    }

    // Ctrl+0: the whole label, as large as the workspace takes it with a margin.
    key(Qt::Key_0);
    const double fit = surface()->fitZoom();
    EXPECT_GT(fit, 1);
    EXPECT_DOUBLE_EQ(surface()->zoom(), fit);
    EXPECT_EQ(form->ViewZoomLabel->text(), QString("View %1 %").arg(std::lround(fit * 100)));
    EXPECT_TRUE(surface()->horizontalScrollBar()->isHidden());
    EXPECT_TRUE(surface()->verticalScrollBar()->isHidden());
    EXPECT_TRUE(form->Panel1->contentsRect().contains(surface()->geometry()));
}

TEST_F(ViewTest, TheZoomChangesNeitherTheDesignNorTheDocumentNorItsHistory)
{
    const TDesign before = state(form).Design;
    const size_t steps = form->history().steps();
    state(form).Modified = false;
    for (double zoom : {8.0, 0.25, 3.0}) {
        surface()->setZoom(zoom);
        EXPECT_TRUE(state(form).shown() == before) << zoom << ": the surface gives back the design";
    }
    form->ViewFitClick(nullptr);
    form->ViewActualSizeClick(nullptr);
    EXPECT_TRUE(state(form).Design == before);
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->history().steps(), steps);
    EXPECT_EQ(item->geometry(), QRect(100, 60, 80, 30)) << "back at 100 %, where it was";
}

TEST_F(ViewTest, At400PercentADragMovesTheItemAQuarterOfTheCursorsTravel)
{
    surface()->setZoom(4);
    const QRect box = item->box();
    // At the item's corner: the cursor's first screen pixel of a design pixel.
    mouse.press(item, {0, 0});
    mouse.moveBy({40, -20});
    EXPECT_EQ(item->box(), box.translated(10, -5));
    EXPECT_EQ(state(form).Design.items[0].box, box.translated(10, -5)) << "the design takes each step";
    mouse.moveBy({3, 3});
    EXPECT_EQ(item->box(), box.translated(10, -5)) << "less than a design pixel: no step";
    mouse.moveBy({1, 1});
    EXPECT_EQ(item->box(), box.translated(11, -4));
    EXPECT_EQ(item->geometry(), surface()->view().toView(item->box()));
    // The nodes stand on the item as the view shows it, five screen pixels square.
    for (int i = 0; i < kNodeCount; ++i)
        EXPECT_EQ(state(form).Mover->node(i)->geometry(), QRect(nodeCorner(i, item->geometry()), QSize(5, 5)));
    mouse.release();
    EXPECT_TRUE(state(form).Modified);
}

TEST_F(ViewTest, At400PercentResizesAndNodeLimitsAreInDesignPixels)
{
    surface()->setZoom(4);
    mouse.press(item, {10, 10});
    mouse.moveTo(item->mapToGlobal(QPoint(4 * 30, 4 * 25)), Qt::ShiftModifier);
    EXPECT_EQ(item->box(), QRect(100, 60, 30, 25));
    mouse.release(Qt::ShiftModifier);

    // The right edge's node stops ten design pixels from the left edge; the
    // cursor is held at that design pixel.
    mouse.press(state(form).Mover->node(3), {2, 2});
    mouse.moveTo(surface()->mapToGlobal(surface()->view().toView(QPoint(105, 70))));
    EXPECT_EQ(surface()->view().toDesign(surface()->mapFromGlobal(cursor->position)), QPoint(110, 70));
    EXPECT_EQ(item->box(), QRect(100, 60, 10, 25));
    mouse.release();
}

TEST_F(ViewTest, TheNodesFollowTheFramedItemThroughAZoom)
{
    mouse.press(item, {10, 10});
    mouse.release();
    for (double zoom : {2.0, 0.5}) {
        surface()->setZoom(zoom);
        EXPECT_EQ(state(form).Mover->node(4)->geometry().topLeft(), nodeCorner(4, item->geometry())) << zoom;
    }
}
