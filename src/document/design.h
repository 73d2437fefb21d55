#pragma once

// The label as data: what a label file holds, what undo keeps, what output draws
// and what the window shows. Positions and sizes are screen pixels relative to
// the label's top-left corner.

#include "document/curvedtext.h"
#include "document/fonts.h"
#include "document/itemturn.h"
#include "picture/graphic.h"

#include <QRect>
#include <QString>
#include <cstddef>
#include <vector>

namespace sleevo {

// The same decoded picture: a kept design shares it rather than holding a copy.
bool samePicture(const TGraphic &a, const TGraphic &b);

// The item slots of a label: at most this many items.
constexpr int kItemSlotCount = 100;

// One text or line item, with the slot it takes (its place in the stacking,
// 0 lowest).
struct TDesignItem {
    int slot = 0;
    QString text;
    QRect box;
    bool autoSize = true;
    TFont font;
    TTextCurve curve = TTextCurve::Straight;
    // Turned by quarter turns, its box the rectangle it covers; a curved text is
    // never turned (see setItemTurn and setItemCurve).
    TItemTurn turn = TItemTurn::None;

    bool operator==(const TDesignItem &o) const
    {
        return slot == o.slot && text == o.text && box == o.box && autoSize == o.autoSize
            && font == o.font && curve == o.curve && turn == o.turn;
    }
};

// The background picture: the file it was loaded from, the decoded picture (shared,
// not copied), its natural size and its box.
struct TBackground {
    bool shown = false;
    QString file; // the picture last loaded, also while none is shown
    TGraphic picture;
    QSize naturalSize;
    QRect box;
    bool autoSize = false;
    bool stretch = false;
    int stretchMode = 0; // the Stretch group's entry; -1 for none
    int zoom = 10;
    // The zoom position the box corresponds to, where the next zoom step scales
    // from: the window's state, not the label's, so no part of equality.
    int zoomReference = 10;
};

struct TDesign {
    int type = 0;
    TBackground background;
    std::vector<TDesignItem> items; // in list order
    QString mergeTable;             // the table merged into it, a full path; empty for none

    // The same label: every property but the zoom reference.
    bool operator==(const TDesign &o) const;
    bool operator!=(const TDesign &o) const { return !(*this == o); }
    // The same but for what a zoom step changes: the zoom, the picture's box and
    // its stretch flag.
    bool sameButZoom(const TDesign &o) const;
    // What keeping the design costs, its picture left out.
    std::size_t ownBytes() const;
};

// The item list's check marks and current entry, kept apart from the design.
struct TSelection {
    std::vector<bool> checked; // one per item, in list order
    int current = -1;

    bool operator==(const TSelection &o) const { return checked == o.checked && current == o.current; }
};

// A design with the selection it was made with: what an undo step restores.
struct TDesignStep {
    TDesign design;
    TSelection selection;
};

} // namespace sleevo
