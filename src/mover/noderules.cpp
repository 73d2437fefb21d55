/*
 * Places the eight nodes round an element's box and works out what dragging one does to that box.
 * A fixed table gives each node its edges, cursor and place. For a drag, nodeEdges supplies the
 * edge flags that nodeLimit and nodeDragBox take. Nothing here keeps state.
 */
#include "mover/noderules.h"

namespace sleevo {

namespace {

struct NodeRule {
    int edges;
    Qt::CursorShape cursor;
    int column; // 0 left edge, 1 middle, 2 right edge
    int row;    // 0 top edge, 1 middle, 2 bottom edge
};

constexpr NodeRule kNodes[kNodeCount] = {
    {neLeft | neTop, Qt::SizeFDiagCursor, 0, 0},
    {neTop, Qt::SizeVerCursor, 1, 0},
    {neRight | neTop, Qt::SizeBDiagCursor, 2, 0},
    {neRight, Qt::SizeHorCursor, 2, 1},
    {neRight | neBottom, Qt::SizeFDiagCursor, 2, 2},
    {neBottom, Qt::SizeVerCursor, 1, 2},
    {neLeft | neBottom, Qt::SizeBDiagCursor, 0, 2},
    {neLeft, Qt::SizeHorCursor, 0, 1},
};

// Subtracting 2, half of kNodeSize rounded down, centres the node: start 10 and size 100 give 8,
// 58 and 108.
int along(int start, int size, int place)
{
    switch (place) {
    case 0: return start - 2;
    case 1: return start + size / 2 - 2;
    default: return start + size - 2;
    }
}

} // namespace

int nodeEdges(int node)
{
    return node >= 0 && node < kNodeCount ? kNodes[node].edges : 0;
}

Qt::CursorShape nodeCursor(int node)
{
    return node >= 0 && node < kNodeCount ? kNodes[node].cursor : Qt::ArrowCursor;
}

QPoint nodeCorner(int node, const QRect &box)
{
    // Unlike nodeEdges and nodeCursor, this does not check the index, so node must be 0 to 7.
    const NodeRule &r = kNodes[node];
    return QPoint(along(box.x(), box.width(), r.column), along(box.y(), box.height(), r.row));
}

std::optional<QPoint> nodeLimit(int edges, QPoint p, const QRect &box)
{
    const int l = box.x(), t = box.y(), w = box.width(), h = box.height();
    // One call corrects one coordinate: for box (0, 0, 100, 50), right and bottom edges and p (5,
    // 5), the result is (10, 5), with y still under its limit.
    if ((edges & neRight) && p.x() < l + 10)
        return QPoint(l + 10, p.y());
    if ((edges & neLeft) && p.x() > l + w - 10)
        return QPoint(l + w - 10, p.y());
    if ((edges & neBottom) && p.y() < t + 10)
        return QPoint(p.x(), t + 10);
    if ((edges & neTop) && p.y() > t + h - 10)
        return QPoint(p.x(), t + h - 10);
    return std::nullopt;
}

QRect nodeDragBox(int edges, QPoint p, const QRect &box)
{
    int left = box.x(), top = box.y();
    // These are exclusive edges, one more than QRect::right() and bottom(), so the subtraction
    // below gives the true size. Box x 10, width 100, with its left edge dragged to 30 becomes
    // width 80. A p past the opposite edge would give a negative size.
    int right = box.x() + box.width(), bottom = box.y() + box.height();
    if (edges & neLeft)
        left = p.x();
    if (edges & neRight)
        right = p.x();
    if (edges & neTop)
        top = p.y();
    if (edges & neBottom)
        bottom = p.y();
    return QRect(left, top, right - left, bottom - top);
}

} // namespace sleevo
