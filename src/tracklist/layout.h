#pragma once

// Where a track list's items go on the label: the largest font size at which the
// whole list fits in one column or two, inside the label's printable area and
// clear of the hole.

#include "document/fonts.h"
#include "document/itemturn.h"

#include <QRect>
#include <QSize>
#include <QStringList>

#include <optional>
#include <vector>

namespace sleevo {

// The part of a label's surface that texts may take, in surface pixels.
struct LabelArea {
    QSize surface;
    // A disc's hole as drawn; empty for a case.
    QRect hole;
    // Room kept free: inside a case's edges, or inside a disc's edge and around
    // its hole.
    double margin = 0;
    // A case's or cover's room for texts: its panel less the margin all round.
    QRectF inside;

    bool disc() const { return !hole.isEmpty(); }
    // A disc's outer and inner radius of the ring texts may take.
    double outerRadius() const { return surface.width() / 2.0 - margin; }
    double innerRadius() const { return hole.width() / 2.0 + margin; }
};

// The area of a label type at ppi: a disc's ring 3 mm from its edge and hole, a
// case 5 mm inside its edges, a cover's track panel 3 mm clear of its folds and
// edges.
LabelArea labelAreaOf(int type, int ppi);

// Font sizes tried, largest first.
constexpr int kLargestTrackPoints = 12;
constexpr int kSmallestTrackPoints = 6;

struct TrackLayout {
    int points = 0;
    // The heading's box first when there is one, then one per track that fits,
    // in list order.
    std::vector<QRect> boxes;
    // How many tracks fit (the heading not counted).
    int tracks = 0;
};

// The boxes of heading (may be empty) and tracks at one font size, in one column
// when they all fit so, else in two; those of the lines that fit, in order.
std::vector<QRect> layoutAtSize(const QString &heading, const QStringList &tracks, TFont font,
                                const LabelArea &area, int ppi, int points);

// Lays out heading (may be empty) and tracks in font at the largest size that
// fits them all; at most freeSlots items. When they do not all fit, as many
// tracks as fit at the smallest size. Boxes are the item boxes that
// measureItemText gives, so items placed there auto-size to exactly them.
TrackLayout layoutTrackList(const QString &heading, const QStringList &tracks, TFont font,
                            const LabelArea &area, int ppi, int freeSlots);

// On a disc, the heading laid along the top of the ring rather than straight above
// the tracks: the box of an auto-size item laid "Along the top", the text's middle
// straight above the centre and its line's top on the ring's outer edge. Nothing
// for a case, or where it would not fit cleanly: round more than half the circle,
// or a letter over a track's box.
std::optional<QRect> headingAlongTheTop(const QString &heading, const TrackLayout &layout, TFont font,
                                        const LabelArea &area, int ppi);

// A line of text along a cover's spine: its box on the label (the turned text's),
// its font size and its turn.
struct SpineLine {
    QRect box;
    int points = 0;
    TItemTurn turn = TItemTurn::None;
};

// The text on each of the type's spines, turned to read along it, at the largest
// size from 12 points down to 4 at which it fits the spine's length (3 mm clear
// of each end) and width; centred on the spine. None for a type without spines,
// or a spine it fits at no size.
std::vector<SpineLine> layoutSpines(const QString &text, TFont font, int type, int ppi);

} // namespace sleevo
