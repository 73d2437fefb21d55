#pragma once

// Items turned by quarter turns. A turned item's box is the rectangle it covers
// on the label; its text is laid in its own straight frame (for a quarter turn
// the box's height wide and its width high) and turned about the box's centre.

#include <QRect>
#include <QSize>
#include <QTransform>

namespace sleevo {

// The numbers are the label file's "angle" values: degrees counter-clockwise.
enum class TItemTurn : int {
    None = 0,
    Left = 90,   // reads from bottom to top
    Half = 180,  // upside down
    Right = 270, // reads from top to bottom
};

// A file's number as a turn; anything else is straight.
TItemTurn itemTurnOf(int angle);
// The turn after a further turn by: Left or Right for a quarter turn that way.
TItemTurn turnedBy(TItemTurn turn, TItemTurn by);

// A quarter turn swaps the sides: the box a straight frame covers when turned,
// and the straight frame of a turned box, alike.
QSize turnedSize(QSize size, TItemTurn turn);

// The box turned from one turn to another about its centre. A side that changes
// parity cannot keep the centre exactly; the corner moves by half the difference,
// truncated toward zero, so turning back gives the box it was.
QRect turnedBox(const QRect &box, TItemTurn from, TItemTurn to);

// The map from the item's straight frame, its corner at (0, 0), onto box: whole
// pixels onto whole pixels.
QTransform turnPlacement(const QRect &box, TItemTurn turn);

} // namespace sleevo
