#include "tracklist/layout.h"

#include "document/curvedtext.h"
#include "document/labeltypes.h"
#include "document/itemrules.h"

#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace sleevo {

namespace {

constexpr double kDiscMarginMm = 3;
constexpr double kCaseMarginMm = 5;
constexpr double kCoverMarginMm = 3;
// Across a spine: a little room each side of the text.
constexpr double kSpineSideMm = 0.5;
constexpr int kSmallestSpinePoints = 4;
// Between the two columns.
constexpr double kColumnGapMm = 2;

double pixelsOfMm(double mm, int ppi)
{
    return mm * ppi / 25.4;
}

// A run of the label across one band of text, [left, right] in real pixels.
struct Cell {
    int top;
    double left, right;
};

// The runs of the area across the band [top, top + height): one, or two beside a
// disc's hole; none where the band leaves the area.
std::vector<Cell> bandCells(const LabelArea &area, int top, int height)
{
    const double y0 = top, y1 = top + height;
    if (!area.disc()) {
        const double lo = area.inside.left(), hi = area.inside.right();
        if (y0 < area.inside.top() || y1 > area.inside.bottom())
            return {};
        return {{top, lo, hi}};
    }
    const double cx = area.surface.width() / 2.0, cy = area.surface.height() / 2.0;
    const double outer = area.outerRadius();
    const double far = std::max(std::abs(y0 - cy), std::abs(y1 - cy));
    if (far >= outer)
        return {};
    const double half = std::sqrt(outer * outer - far * far);
    const QRectF hole(area.hole);
    const double hx = hole.center().x(), hy = hole.center().y(), inner = area.innerRadius();
    const double near = y0 <= hy && hy <= y1 ? 0 : std::min(std::abs(y0 - hy), std::abs(y1 - hy));
    if (near >= inner)
        return {{top, cx - half, cx + half}};
    const double around = std::sqrt(inner * inner - near * near);
    return {{top, cx - half, hx - around}, {top, hx + around, cx + half}};
}

// Places the boxes of sizes[from] up to sizes[to], in order, each centred in
// the next cell from cells[cell] on that is wide enough; stops at the first that
// finds none. Returns boxes with those placed added.
std::vector<QRect> fill(const std::vector<QSize> &sizes, size_t from, size_t to,
                        const std::vector<Cell> &cells, size_t &cell, std::vector<QRect> boxes)
{
    for (size_t i = from; i < to; ++i) {
        const int w = sizes[i].width();
        bool placed = false;
        while (!placed && cell < cells.size()) {
            const Cell &c = cells[cell++];
            const int left = int(std::ceil(c.left)), right = int(std::floor(c.right));
            if (right - left >= w) {
                boxes.emplace_back(QPoint(left + (right - left - w) / 2, c.top), sizes[i]);
                placed = true;
            }
        }
        if (!placed)
            break;
    }
    return boxes;
}

// The layout at one size in one or two columns; hasHeading puts sizes[0] alone
// across the label above the columns.
std::vector<QRect> place(const std::vector<QSize> &sizes, bool hasHeading, int columns,
                         const LabelArea &area, int ppi)
{
    if (sizes.empty())
        return {};
    const int height = sizes.front().height();
    const double top = area.disc() ? area.surface.height() / 2.0 - area.outerRadius() : area.inside.top();
    int y = int(std::ceil(top));
    std::vector<QRect> boxes;

    // Across the whole label: the heading, then with one column the tracks.
    std::vector<Cell> across;
    for (int band = y; band + height <= area.surface.height(); band += height) {
        for (const Cell &c : bandCells(area, band, height))
            across.push_back(c);
    }
    size_t cell = 0;
    if (hasHeading) {
        boxes = fill(sizes, 0, 1, across, cell, {});
        if (boxes.empty())
            return {};
        // Whatever follows starts below it.
        while (cell < across.size() && across[cell].top <= boxes.front().top())
            ++cell;
    }
    const size_t placed = boxes.size();
    if (columns == 1)
        return fill(sizes, placed, sizes.size(), across, cell, std::move(boxes));

    // Two columns below the heading: down the left half, then down the right.
    const double middle = area.disc() ? area.surface.width() / 2.0 : area.inside.center().x(), gap = pixelsOfMm(kColumnGapMm, ppi) / 2;
    std::vector<Cell> halves;
    for (int side = 0; side < 2; ++side) {
        for (size_t i = cell; i < across.size(); ++i) {
            Cell c = across[i];
            if (side == 0)
                c.right = std::min(c.right, middle - gap);
            else
                c.left = std::max(c.left, middle + gap);
            if (c.right > c.left)
                halves.push_back(c);
        }
    }
    size_t half = 0;
    return fill(sizes, placed, sizes.size(), halves, half, std::move(boxes));
}

} // namespace

LabelArea labelAreaOf(int type, int ppi)
{
    const LabelTypeInfo &info = labelTypeInfo(type);
    const int side = pixelsFromHundredthsMm(ppi, info.width);
    LabelArea area;
    area.surface = QSize(side, pixelsFromHundredthsMm(ppi, info.height));
    if (info.holeSize > 0) {
        const int hole = pixelsFromHundredthsMm(ppi, info.holeSize);
        area.hole = QRect((side - hole) / 2, (side - hole) / 2, hole, hole);
        area.margin = pixelsOfMm(kDiscMarginMm, ppi);
        return area;
    }
    const bool cover = !info.tracks.empty();
    area.margin = pixelsOfMm(cover ? kCoverMarginMm : kCaseMarginMm, ppi);
    const double left = cover ? info.tracks.left * ppi / 2540.0 : 0;
    const double right = cover ? info.tracks.right * ppi / 2540.0 : area.surface.width();
    area.inside = QRectF(left, 0, right - left, area.surface.height())
                      .adjusted(area.margin, area.margin, -area.margin, -area.margin);
    return area;
}

std::vector<QRect> layoutAtSize(const QString &heading, const QStringList &tracks, TFont font,
                                const LabelArea &area, int ppi, int points)
{
    font.size = points;
    const QFont drawn = toQFont(font, ppi);
    std::vector<QSize> sizes;
    sizes.reserve(size_t(tracks.size()) + 1);
    if (!heading.isEmpty())
        sizes.push_back(measureItemText(heading, drawn));
    for (const QString &line : tracks)
        sizes.push_back(measureItemText(line, drawn));
    // One column where it fits; else two; else whichever holds more.
    std::vector<QRect> one = place(sizes, !heading.isEmpty(), 1, area, ppi);
    if (one.size() == sizes.size())
        return one;
    std::vector<QRect> two = place(sizes, !heading.isEmpty(), 2, area, ppi);
    return two.size() > one.size() ? two : one;
}

TrackLayout layoutTrackList(const QString &heading, const QStringList &tracks, TFont font,
                            const LabelArea &area, int ppi, int freeSlots)
{
    // The heading takes the first free slot, the tracks as many of the rest.
    const QString head = freeSlots > 0 ? heading : QString();
    const int trackSlots = std::max(0, freeSlots - (head.isEmpty() ? 0 : 1));
    const QStringList offered = tracks.mid(0, std::min(int(tracks.size()), trackSlots));
    const size_t wanted = size_t(offered.size()) + (head.isEmpty() ? 0 : 1);

    // The largest size at which every offered line fits; else the most lines at
    // the smallest size.
    TrackLayout best;
    best.points = kSmallestTrackPoints;
    for (int points = kLargestTrackPoints; wanted > 0 && points >= kSmallestTrackPoints; --points) {
        std::vector<QRect> boxes = layoutAtSize(head, offered, font, area, ppi, points);
        if (boxes.size() == wanted || points == kSmallestTrackPoints) {
            best.points = points;
            best.boxes = std::move(boxes);
            break;
        }
    }
    best.tracks = std::max(0, int(best.boxes.size()) - (head.isEmpty() ? 0 : 1));
    return best;
}

std::optional<QRect> headingAlongTheTop(const QString &heading, const TrackLayout &layout, TFont font,
                                        const LabelArea &area, int ppi)
{
    if (!area.disc() || heading.isEmpty() || layout.boxes.empty())
        return std::nullopt;
    font.size = layout.points;
    const QFont drawn = toQFont(font, ppi);
    const QSize straight = measureItemText(heading, drawn);
    const QPointF centre = labelCentre(area.surface);
    const double radius = area.outerRadius() - straight.height() / 2.0;
    if (radius <= 0 || straight.width() > M_PI * radius)
        return std::nullopt;

    // A box's middle lies on whole or half pixels: the nearest one inward.
    const double middleX = std::round(2 * centre.x()) / 2;
    const double middleY = std::ceil(2 * (centre.y() - radius)) / 2;
    const int w = std::fmod(2 * middleX, 2) != 0 ? 1 : 2, h = std::fmod(2 * middleY, 2) != 0 ? 1 : 2;
    const QRect given(int(middleX - w / 2.0), int(middleY - h / 2.0), w, h);

    const TArcText arc = layoutArcText(heading, drawn, TTextCurve::AlongTop, centre, boxMiddle(given));
    for (const TArcGlyph &g : arc.glyphs) {
        const QPainterPath ink = g.place.map(g.run.rawFont().pathForGlyph(g.run.glyphIndexes().front()));
        for (size_t i = 1; i < layout.boxes.size(); ++i) {
            if (ink.intersects(QRectF(layout.boxes[i])))
                return std::nullopt;
        }
    }
    return arcTextBox(heading, drawn, TTextCurve::AlongTop, centre, given);
}

std::vector<SpineLine> layoutSpines(const QString &text, TFont font, int type, int ppi)
{
    std::vector<SpineLine> lines;
    if (text.isEmpty())
        return lines;
    const LabelTypeInfo &info = labelTypeInfo(type);
    const int height = pixelsFromHundredthsMm(ppi, info.height);
    for (const Spine &spine : info.spines) {
        if (spine.band.empty())
            continue;
        const double left = spine.band.left * ppi / 2540.0, right = spine.band.right * ppi / 2540.0;
        // Along the spine: its length less 3 mm at each end; across: its width
        // less a little each side.
        const double length = height - 2 * pixelsOfMm(kCoverMarginMm, ppi);
        const double across = right - left - 2 * pixelsOfMm(kSpineSideMm, ppi);
        const TItemTurn turn = itemTurnOf(spine.angle);
        for (int points = kLargestTrackPoints; points >= kSmallestSpinePoints; --points) {
            font.size = points;
            const QSize straight = measureItemText(text, toQFont(font, ppi));
            if (straight.width() > length || straight.height() > across)
                continue;
            const QSize covered = turnedSize(straight, turn);
            const QPoint corner(int(std::lround((left + right - covered.width()) / 2)),
                                (height - covered.height()) / 2);
            lines.push_back({QRect(corner, covered), points, turn});
            break;
        }
    }
    return lines;
}

} // namespace sleevo
