/*
 * Edits label items in place and keeps each auto-size box fitted to its text. A setter leaves the
 * item alone when the value is unchanged; otherwise it stores the value first, because measuring
 * reads the item's own fields. The frame passed in must belong to the label the item lies on,
 * since curved text is laid round its centre. Inserting, aligning and changing the label type go
 * through these same steps, so boxes follow the same rules there.
 */
#include "document/itemedits.h"

#include "document/labelgeometry.h"

#include <algorithm>

namespace sleevo {

namespace {

// An item without auto-size keeps its box untouched, whatever changed.
void measureAgain(TDesignItem &item, const TItemFrame &frame)
{
    if (item.autoSize)
        item.box = measuredItemBox(item.text, item.font, frame.ppi, item.curve, frame.centre, item.box,
                                   item.turn);
}

void turnBox(TDesignItem &item, TItemTurn turn)
{
    // The box goes first, since turnedBox needs the old turn to tell whether the sides swap. From
    // None to Left, a 100 by 30 box at (10, 20) becomes 30 by 100 at (45, -15).
    item.box = turnedBox(item.box, item.turn, turn);
    item.turn = turn;
}

} // namespace

TItemFrame itemFrame(int type, int ppi)
{
    return {ppi, labelCentre(labelSize(type, ppi))};
}

void setItemText(TDesignItem &item, const QString &text, const TItemFrame &frame)
{
    if (text == item.text)
        return;
    item.text = text;
    measureAgain(item, frame);
}

void setItemFont(TDesignItem &item, const TFont &font, const TItemFrame &frame)
{
    if (font == item.font)
        return;
    item.font = font;
    measureAgain(item, frame);
}

void setItemColor(TDesignItem &item, TColor color, const TItemFrame &frame)
{
    // The colour is part of the font's equality, so a new colour alone also measures an auto-size
    // item again.
    TFont font = item.font;
    font.color = color;
    setItemFont(item, font, frame);
}

void setItemCurve(TDesignItem &item, TTextCurve curve, const TItemFrame &frame)
{
    if (curve == item.curve)
        return;
    // The turn must be gone before measuring, or the curved text would start from a box with
    // swapped sides and another middle.
    if (curve != TTextCurve::Straight)
        turnBox(item, TItemTurn::None);
    item.curve = curve;
    measureAgain(item, frame);
}

void setItemTurn(TDesignItem &item, TItemTurn turn, const TItemFrame &frame)
{
    if (turn == item.turn)
        return;
    // Does nothing for a straight item; for a curved one it also measures the box straight, and
    // that is the box turned next.
    setItemCurve(item, TTextCurve::Straight, frame);
    turnBox(item, turn);
}

void setItemAutoSize(TDesignItem &item, bool on, const TItemFrame &frame)
{
    if (on == item.autoSize)
        return;
    item.autoSize = on;
    measureAgain(item, frame);
}

void moveItem(TDesignItem &item, QPoint to, const TItemFrame &frame)
{
    if (to == item.box.topLeft())
        return;
    // For a curved auto-size text this only sets where its middle lies; the measuring below may
    // leave the corner elsewhere than at to.
    item.box.moveTo(to);
    if (item.curve != TTextCurve::Straight)
        measureAgain(item, frame);
}

std::vector<int> freeSlots(const TDesign &d)
{
    std::vector<bool> taken(size_t(kItemSlotCount), false);
    for (const TDesignItem &item : d.items) {
        // A slot number out of range is passed over, which keeps the index inside taken; two items
        // in one slot mark it once.
        if (item.slot >= 0 && item.slot < kItemSlotCount)
            taken[size_t(item.slot)] = true;
    }
    std::vector<int> free;
    for (int slot = 0; slot < kItemSlotCount; ++slot) {
        if (!taken[size_t(slot)])
            free.push_back(slot);
    }
    return free;
}

int newItemTop(const TDesign &d, int ppi)
{
    // Starting from 0 makes items that end above the label count as no items at all.
    int lowestBottom = 0;
    for (const TDesignItem &item : d.items)
        lowestBottom = std::max(lowestBottom, item.box.y() + item.box.height());
    const TLabelGeometry g = labelGeometry(d.type, ppi);
    return newItemTop(lowestBottom, g.size.height(),
                      {g.hasHole, g.holeOutline.box.y(), g.holeOutline.box.height()});
}

TDesignItem insertedItem(const TDesign &d, int slot, const QString &text, bool rule, const TFont &font,
                         TColor color, int ppi)
{
    TDesignItem item;
    item.slot = slot;

    // 4. The top edge: below the lowest item.
    const int y = newItemTop(d, ppi);

    // 5. Measured in the slot's own font, the window's.
    const TItemFrame frame = itemFrame(d.type, ppi);
    setItemText(item, text, frame);

    // 6. A rule: 100 wide, two lines high.
    if (rule) {
        const int lineHeight = item.box.height();
        setItemAutoSize(item, false, frame);
        item.box.setSize(QSize(100, 2 * lineHeight));
    }

    // 7. Centred by its width so far.
    moveItem(item, QPoint((labelSize(d.type, ppi).width() - item.box.width()) / 2, y), frame);

    // 8.-9. The font and colour the dialogs hold.
    setItemFont(item, font, frame);
    // Comes after the font, so color wins over the colour that font carries.
    setItemColor(item, color, frame);
    return item;
}

std::optional<QPoint> nudgeStep(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's arrows count as the arrows.
    modifiers &= ~Qt::KeypadModifier;
    // The match is exact: Ctrl+Shift with an arrow gives no step, though Shift alone does.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return std::nullopt;
    const int n = modifiers == Qt::ShiftModifier ? 10 : 1;
    switch (key) {
    case Qt::Key_Left:
        return QPoint(-n, 0);
    case Qt::Key_Right:
        return QPoint(n, 0);
    case Qt::Key_Up:
        return QPoint(0, -n);
    case Qt::Key_Down:
        return QPoint(0, n);
    default:
        return std::nullopt;
    }
}

// The entries must be valid indexes into the design's items; they are not checked here. The first
// one is the reference that the others line up with.
void alignItems(TDesign &d, const std::vector<int> &entries, AlignChoice choice, Qt::Orientation axis, int ppi)
{
    const bool horizontal = axis == Qt::Horizontal;
    std::vector<Span> spans;
    spans.reserve(entries.size());
    for (int entry : entries) {
        const QRect &box = d.items[size_t(entry)].box;
        spans.push_back(horizontal ? Span{box.x(), box.width()} : Span{box.y(), box.height()});
    }
    // All positions are worked out before any item moves, so the result doesn't depend on boxes
    // already shifted. positions[k] belongs to entries[k].
    const std::vector<int> positions = alignedPositions(choice, spans);
    const TItemFrame frame = itemFrame(d.type, ppi);
    for (size_t k = 0; k < entries.size(); ++k) {
        TDesignItem &item = d.items[size_t(entries[k])];
        moveItem(item, horizontal ? QPoint(positions[k], item.box.y()) : QPoint(item.box.x(), positions[k]),
                 frame);
    }
}

void changeLabelType(TDesign &d, int type, int ppi)
{
    // The old centre must be read before the type is overwritten; when both labels share a centre,
    // no curved text needs laying again.
    const QPointF from = itemFrame(d.type, ppi).centre;
    d.type = type;
    const TItemFrame frame = itemFrame(type, ppi);
    if (frame.centre == from)
        return;
    for (TDesignItem &item : d.items) {
        if (item.curve != TTextCurve::Straight)
            measureAgain(item, frame);
    }
}

} // namespace sleevo
