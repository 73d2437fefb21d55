#pragma once

// The item commands on a design's values: what Insert, Modify, Font, Color, the
// curve choices, the alignment groups and the Type group do to the items. Each
// change follows the surface's item slot: an auto-size item is measured again by
// measuredItemBox when its text, font or curve changes, and a curved one also
// when it moves, around its box's middle. A turn turns the box about its centre.

#include "document/design.h"
#include "document/itemrules.h"

#include <QPointF>
#include <optional>
#include <vector>

namespace sleevo {

// What measuring an item needs: the screen's pixels per inch and the centre of
// the label that a curved text goes round.
struct TItemFrame {
    int ppi = 96;
    QPointF centre;
};
TItemFrame itemFrame(int type, int ppi);

void setItemText(TDesignItem &item, const QString &text, const TItemFrame &frame);
void setItemFont(TDesignItem &item, const TFont &font, const TItemFrame &frame);
void setItemColor(TDesignItem &item, TColor color, const TItemFrame &frame);
// A curve replaces a turn: the box is turned back straight about its centre first.
void setItemCurve(TDesignItem &item, TTextCurve curve, const TItemFrame &frame);
// The item turned to turn, its box about its own centre; a curved text is laid
// straight first, since a text along the rim is never turned.
void setItemTurn(TDesignItem &item, TItemTurn turn, const TItemFrame &frame);
void setItemAutoSize(TDesignItem &item, bool on, const TItemFrame &frame);
// A move alone lays a curved auto-size text anew where it now stands; a box set
// whole (a drag's resize) is kept as it is.
void moveItem(TDesignItem &item, QPoint to, const TItemFrame &frame);

// The slots no item of the design takes, lowest first.
std::vector<int> freeSlots(const TDesign &d);

// Insert's top edge for a new item on the design's label (see newItemTop).
int newItemTop(const TDesign &d, int ppi);

// A new item in slot as Insert puts it on the design's label: below the lowest
// item, measured in the window's font and centred by that width, then given
// font and color (an auto-size text grows or shrinks on the right). A rule is
// 100 wide and two of the window font's lines high.
TDesignItem insertedItem(const TDesign &d, int slot, const QString &text, bool rule, const TFont &font,
                         TColor color, int ppi);

// An arrow key's step for the framed element, in design pixels: 1, or 10 with
// Shift; none for any other key or with another modifier held.
std::optional<QPoint> nudgeStep(int key, Qt::KeyboardModifiers modifiers);

// The alignment groups' command: the items at entries, in list order, moved
// along axis.
void alignItems(TDesign &d, const std::vector<int> &entries, AlignChoice choice, Qt::Orientation axis,
                int ppi);

// The Type group's command: the type, and each curved auto-size text measured
// again round the new label's centre.
void changeLabelType(TDesign &d, int type, int ppi);

} // namespace sleevo
