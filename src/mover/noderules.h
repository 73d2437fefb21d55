#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>
#include <optional>

namespace sleevo {

constexpr int kNodeCount = 8;
constexpr int kNodeSize = 5;

// The edges a node stands on and moves.
enum NodeEdge : int { neLeft = 1, neTop = 2, neRight = 4, neBottom = 8 };

// Nodes 0 to 7 run clockwise from the top-left corner.
int nodeEdges(int node);
Qt::CursorShape nodeCursor(int node);

// The node's top-left corner for an element box (L, T, W, H): centred on the box's
// corners and edge midpoints, with W div 2 and H div 2 truncating.
QPoint nodeCorner(int node, const QRect &box);

// The first limit a node drag at p breaks, in the order right, left, bottom, top:
// an edge stops 10 pixels short of the opposite one. Returns where the cursor is
// held instead, or nothing when p is within the limits.
std::optional<QPoint> nodeLimit(int edges, QPoint p, const QRect &box);

// The box after the node's edges follow p.
QRect nodeDragBox(int edges, QPoint p, const QRect &box);

} // namespace sleevo
