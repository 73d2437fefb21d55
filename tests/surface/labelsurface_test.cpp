// The label surface shows a design and gives back exactly what it shows.

#include "document/itemedits.h"
#include "document/itemrules.h"
#include "document/labelgeometry.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"
#include "surface/picture.h"
#include "surface/shape.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <set>

using namespace sleevo;

namespace {

constexpr int kPpi = 96;

// The font is fixed because measuring depends on it. The box is stored as given, so a caller who
// wants the measured size passes the result through measured().
TDesignItem text(int slot, const QString &s, QRect box, bool autoSize = true, TTextCurve curve = TTextCurve::Straight)
{
    TDesignItem item;
    item.slot = slot;
    item.text = s;
    item.font.name = QStringLiteral("DejaVu Sans");
    item.font.size = 12;
    item.autoSize = autoSize;
    item.curve = curve;
    item.box = box;
    return item;
}

// An auto-size item's box as the slot measures it.
TDesignItem measured(TDesignItem item, int type)
{
    // The centre depends on the label type, so type must be that of the design the item goes into.
    // item.box goes in as the box to start from and is replaced by the measured one.
    const QPointF centre = labelCentre(labelGeometry(type, kPpi).size);
    item.box = measuredItemBox(item.text, item.font, kPpi, item.curve, centre, item.box);
    return item;
}

struct Shown {
    std::set<int> released, filled;
};

class LabelSurfaceTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so workspace is ready when its address
    // goes to the surface.
    LabelSurfaceTest() : workspace(), surface(new TLabelSurface(kPpi, &workspace))
    {
        // The centring test repeats 600 and 500 as plain numbers, so a change here must be made
        // there too.
        workspace.resize(600, 500);
        surface->setLabelType(0);
    }

    Shown show(const TDesign &d)
    {
        Shown s;
        // Turns a slot pointer into its index in itemSlots(). A pointer not in the list would give
        // the list's size, which none of the expected sets holds.
        const auto number = [this](TItemLabel *slot) {
            const auto &all = surface->itemSlots();
            return int(std::find(all.begin(), all.end(), slot) - all.begin());
        };
        // The first callback also hides the slot it is told to release. The second only records,
        // so expectShows() can find a filled slot unhidden only if showDesign() itself shows it.
        surface->showDesign(
            d,
            [&](TItemLabel *slot) {
                s.released.insert(number(slot));
                slot->hide();
            },
            [&](TItemLabel *slot) { s.filled.insert(number(slot)); });
        return s;
    }

    // Reads the design back from the surface and compares it with d. Slots that d does not use are
    // not looked at here; the released set from show() accounts for them.
    void expectShows(const TDesign &d)
    {
        EXPECT_EQ(surface->labelType(), d.type);
        EXPECT_EQ(surface->size(), labelGeometry(d.type, kPpi).size);
        // isHidden() reads the element's own state, so it works while the workspace is not on
        // screen, when isVisible() would be false for every element.
        EXPECT_EQ(surface->hole()->isHidden(), !labelGeometry(d.type, kPpi).hasHole);
        TBackground b;
        surface->capturePicture(b);
        EXPECT_EQ(b.shown, d.background.shown);
        EXPECT_TRUE(samePicture(b.picture, d.background.picture));
        EXPECT_EQ(b.box, d.background.box);
        EXPECT_EQ(b.autoSize, d.background.autoSize);
        EXPECT_EQ(b.stretch, d.background.stretch);
        for (const TDesignItem &item : d.items) {
            const TItemLabel *slot = surface->itemSlots()[size_t(item.slot)];
            EXPECT_FALSE(slot->isHidden()) << item.slot;
            EXPECT_TRUE(surface->captureItem(slot) == item)
                << item.slot << ": " << surface->captureItem(slot).box.width() << "x"
                << surface->captureItem(slot).box.height() << " for " << item.box.width() << "x" << item.box.height();
        }
    }

    QWidget workspace;
    TLabelSurface *surface;
};

TEST_F(LabelSurfaceTest, ShowsADesignAndGivesBackWhatItShows)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);

    TDesign plain;
    plain.items = {measured(text(0, "Title", QRect(20, 10, 1, 1)), 0)};

    TDesign rich;
    rich.type = 1;
    rich.background.shown = true;
    rich.background.picture = TGraphic::fromImage(photo);
    // The box starts 10 pixels left of the label, so a picture's box must come back without being
    // cut to the label.
    rich.background.box = QRect(-10, 5, 300, 200);
    rich.background.stretch = true;
    // The slots come as 3, 7, 1: an item goes by its slot number, not by its place in the list.
    // The first is auto-size with a 150 × 40 box that was not measured, so showing a design must
    // not measure it again.
    rich.items = {
        text(3, "Given a size", QRect(30, 40, 150, 40)),      // auto-size, resized by the mover
        text(7, "Kept box", QRect(10, 200, 60, 30), false), // auto-size off
        measured(text(1, "Measured", QRect(50, 90, 1, 1)), 1),
    };

    TDesign rim;
    rim.type = 2;
    rim.items = {
        measured(text(0, "Over the top", QRect(100, 20, 40, 20), true, TTextCurve::AlongTop), 2),
        text(5, "Under, kept", QRect(90, 230, 120, 30), false, TTextCurve::AlongBottom),
    };

    // Each step starts from what the one before left on the surface, so their order is part of the
    // expectation. A slot used by both designs is filled again without being released: from rim to
    // plain, 5 is released and 0 only filled.
    struct Step {
        const char *name;
        const TDesign &design;
        std::set<int> released, filled;
    } steps[] = {
        {"plain", plain, {}, {0}},
        {"rich over plain", rich, {0}, {1, 3, 7}},
        {"the same again", rich, {}, {}},
        {"along the rim", rim, {1, 3, 7}, {0, 5}},
        {"plain over the rim", plain, {5}, {0}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const Shown shown = show(step.design);
        expectShows(step.design);
        EXPECT_EQ(shown.released, step.released);
        EXPECT_EQ(shown.filled, step.filled);
    }
}

TEST_F(LabelSurfaceTest, EachTypeLaysItsShapeCentredInTheWorkspace)
{
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        surface->setLabelType(type);
        const TLabelGeometry g = labelGeometry(type, kPpi);
        // Integer halves: type 0 is 453 pixels each way at 96 ppi, so it lies at x = (600 - 453) /
        // 2 = 73 and y = (500 - 453) / 2 = 23.
        EXPECT_EQ(surface->geometry(), QRect(QPoint((600 - g.size.width()) / 2, (500 - g.size.height()) / 2), g.size));
        EXPECT_EQ(surface->mask(), g.region);
        EXPECT_EQ(surface->outline()->geometry(), g.outline.box);
        EXPECT_EQ(surface->outline()->shape(), g.outline.kind);
        EXPECT_EQ(surface->holeOutline()->isHidden(), !g.hasHole);
        if (g.hasHole) {
            EXPECT_EQ(surface->hole()->geometry(), g.holeBox);
            EXPECT_EQ(surface->holeOutline()->geometry(), g.holeOutline.box);
        }
    }
}

// Bottom to top: outline, hole outline, picture, the slots in order, the hole.
TEST_F(LabelSurfaceTest, StacksItsElementsAsTheLabelIsDrawn)
{
    // Qt keeps child widgets in stacking order, the bottom one first, and raise() or lower() moves
    // the entry, so this list can be compared directly.
    const QObjectList children = surface->children();
    std::vector<QObject *> order = {surface->outline(), surface->holeOutline(), surface->picture()};
    for (TItemLabel *slot : surface->itemSlots())
        order.push_back(slot);
    order.push_back(surface->foldGuides()); // a cover's folds, over the items
    order.push_back(surface->hole());
    ASSERT_EQ(surface->itemSlots().size(), size_t(TLabelSurface::SlotCount));
    // Children that are not widgets have no place in the stacking and are left out.
    std::vector<QObject *> widgets;
    for (QObject *child : children) {
        if (child->isWidgetType())
            widgets.push_back(child);
    }
    EXPECT_EQ(widgets, order);
}

} // namespace

// The design's item edits are what a slot does to what it shows: the window
// changes its design by them and shows the result, and a drag changes the slot.
TEST_F(LabelSurfaceTest, ItemEditsDoWhatTheSlotDoes)
{
    // Qt holds back the move and resize events of a widget that is not visible. On screen, the
    // slot gets them before captureItem() reads it.
    workspace.show();
    TItemLabel *slot = surface->itemSlots()[7];
    TDesign d;
    // Each step pairs an edit of the design's item with the same action on the widget. The steps
    // build on each other: the font is set on the longer text, and the first move is made while
    // the text is curved.
    const struct {
        const char *name;
        std::function<void(TDesignItem &, const TItemFrame &)> edit;
        std::function<void()> onSlot;
    } steps[] = {
        {"text", [](TDesignItem &i, const TItemFrame &f) { setItemText(i, "A longer text here", f); },
         [&] { slot->setText("A longer text here"); }},
        {"font", [](TDesignItem &i, const TItemFrame &f) { TFont b = i.font; b.size = 16; setItemFont(i, b, f); },
         [&] { TFont b = slot->itemFont(); b.size = 16; slot->setItemFont(b); }},
        {"colour", [](TDesignItem &i, const TItemFrame &f) { setItemColor(i, 0x2040C0, f); },
         [&] { slot->setFontColor(0x2040C0); }},
        {"along the top", [](TDesignItem &i, const TItemFrame &f) { setItemCurve(i, TTextCurve::AlongTop, f); },
         [&] { slot->setCurve(TTextCurve::AlongTop); }},
        {"moved", [](TDesignItem &i, const TItemFrame &f) { moveItem(i, QPoint(120, 40), f); },
         [&] { slot->move(120, 40); }},
        {"along the bottom", [](TDesignItem &i, const TItemFrame &f) { setItemCurve(i, TTextCurve::AlongBottom, f); },
         [&] { slot->setCurve(TTextCurve::AlongBottom); }},
        {"moved down", [](TDesignItem &i, const TItemFrame &f) { moveItem(i, QPoint(200, 380), f); },
         [&] { slot->move(200, 380); }},
        {"shorter text", [](TDesignItem &i, const TItemFrame &f) { setItemText(i, "x&&y", f); },
         [&] { slot->setText("x&&y"); }},
        {"straight", [](TDesignItem &i, const TItemFrame &f) { setItemCurve(i, TTextCurve::Straight, f); },
         [&] { slot->setCurve(TTextCurve::Straight); }},
        {"moved straight", [](TDesignItem &i, const TItemFrame &f) { moveItem(i, QPoint(10, 12), f); },
         [&] { slot->move(10, 12); }},
    };
    for (bool autoSize : {true, false}) {
        for (int type : {0, 2}) {
            SCOPED_TRACE(testing::Message() << (autoSize ? "auto-size" : "fixed") << ", type " << type);
            // The round before may have ended at type 2, so the design and the surface are set
            // back together.
            d.type = 0;
            surface->setLabelType(0);
            d.items = {text(7, "Start", QRect(60, 70, 90, 24), autoSize)};
            surface->showItem(slot, d.items[0]);
            for (const auto &step : steps) {
                SCOPED_TRACE(step.name);
                // steps[5] is "along the bottom", so the type changes while the text still runs
                // along the top and has been moved. Only the rounds with type 2 get here, as
                // d.type starts at 0. A step inserted earlier would shift this index.
                if (&step == &steps[5] && type != d.type) {
                    // The type changes under a curved text: it is laid round the new centre.
                    changeLabelType(d, type, kPpi);
                    surface->setLabelType(type);
                    EXPECT_EQ(surface->captureItem(slot), d.items[0]);
                }
                // The frame is worked out for every step, so that after a type change the edit
                // uses the new label's frame and not the one for type 0.
                step.edit(d.items[0], itemFrame(d.type, kPpi));
                step.onSlot();
                EXPECT_EQ(surface->captureItem(slot), d.items[0]);
            }
        }
    }
}

// A curved auto-size text keeps a box the mover gave it until the label's centre
// moves: a jewel case is the disc's size, a mini disk is not.
TEST_F(LabelSurfaceTest, ATypeWithTheSameCentreKeepsACurvedTextsGivenBox)
{
    workspace.show();
    TItemLabel *slot = surface->itemSlots()[3];
    const QRect given(150, 20, 160, 60);
    TDesign d;
    d.items = {text(3, "Round the rim", given, true, TTextCurve::AlongTop)};
    surface->showItem(slot, d.items[0]);
    // Type 2 comes last because it replaces the given box; after it, types 1 and 0 would have
    // nothing left to keep.
    for (int type : {1, 0, 2}) {
        SCOPED_TRACE(type);
        changeLabelType(d, type, kPpi);
        surface->setLabelType(type);
        EXPECT_EQ(surface->captureItem(slot), d.items[0]);
        // For types 1 and 0 the box must still be the given one; for type 2 it must differ.
        EXPECT_EQ(d.items[0].box == given, type != 2);
    }
}
