#include "document/itemturn.h"

namespace sleevo {

namespace {

bool isQuarter(TItemTurn turn)
{
    return turn == TItemTurn::Left || turn == TItemTurn::Right;
}

} // namespace

TItemTurn itemTurnOf(int angle)
{
    switch (angle) {
    case int(TItemTurn::Left): return TItemTurn::Left;
    case int(TItemTurn::Half): return TItemTurn::Half;
    case int(TItemTurn::Right): return TItemTurn::Right;
    default: return TItemTurn::None;
    }
}

TItemTurn turnedBy(TItemTurn turn, TItemTurn by)
{
    return itemTurnOf((int(turn) + int(by)) % 360);
}

QSize turnedSize(QSize size, TItemTurn turn)
{
    return isQuarter(turn) ? size.transposed() : size;
}

QRect turnedBox(const QRect &box, TItemTurn from, TItemTurn to)
{
    if (isQuarter(from) == isQuarter(to))
        return box;
    const int w = box.width(), h = box.height();
    return QRect(box.x() + (w - h) / 2, box.y() + (h - w) / 2, h, w);
}

QTransform turnPlacement(const QRect &box, TItemTurn turn)
{
    const qreal x = box.x(), y = box.y(), w = box.width(), h = box.height();
    // QTransform(m11, m12, m21, m22, dx, dy): (u, v) -> (m11 u + m21 v + dx, m12 u + m22 v + dy).
    switch (turn) {
    case TItemTurn::Left: return QTransform(0, -1, 1, 0, x, y + h);      // (u, v) -> (x + v, y + h - u)
    case TItemTurn::Half: return QTransform(-1, 0, 0, -1, x + w, y + h); // (u, v) -> (x + w - u, y + h - v)
    case TItemTurn::Right: return QTransform(0, 1, -1, 0, x + w, y);     // (u, v) -> (x + w - v, y + u)
    case TItemTurn::None: break;
    }
    return QTransform::fromTranslate(x, y);
}

} // namespace sleevo
