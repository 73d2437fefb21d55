#pragma once

// The item commands on a design's values: what Insert, Modify, Font, Color, the
// curve choices, the alignment groups and the Type group do to the items. Each
// change follows the surface's item slot: an auto-size item is measured again by
// measuredItemBox when its text, font or curve changes, and a curved one also
// when it moves, around its box's middle. A turn turns the box about its centre.

#include "document/design.h"
#include "document/itemrules.h"

#include <QPointF>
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

// The alignment groups' command: the items at entries, in list order, moved
// along axis.
void alignItems(TDesign &d, const std::vector<int> &entries, AlignChoice choice, Qt::Orientation axis,
                int ppi);

// The Type group's command: the type, and each curved auto-size text measured
// again round the new label's centre.
void changeLabelType(TDesign &d, int type, int ppi);

} // namespace sleevo
