#include "app/saveasicon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace sleevo {

namespace {

// Drawn on a grid of 16 units, the size of the style's small icons.
void drawSaveAs(QPainter &p, const QRectF &box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(box.width() / 16, box.height() / 16);

    // The disc: a blue case, its white label at the top, the metal shutter below.
    p.setPen(QPen(QColor(32, 74, 135), 1));
    p.setBrush(QColor(80, 130, 200));
    p.drawRoundedRect(QRectF(0.5, 0.5, 12, 13), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1, 7, 5.5));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(3.5, 9, 6, 4.5));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(4.5, 10, 1.5, 2.5));

    // The pencil, down from the right edge to its point at the bottom.
    p.translate(15.2, 7.2);
    p.rotate(45);
    QPainterPath body;
    body.addRect(QRectF(-1.6, 0, 3.2, 7.5));
    p.setPen(QPen(QColor(90, 60, 10), 0.8));
    p.setBrush(QColor(245, 190, 40));
    p.drawPath(body);
    QPainterPath point;
    point.moveTo(-1.6, 7.5);
    point.lineTo(1.6, 7.5);
    point.lineTo(0, 10.5);
    point.closeSubpath();
    p.setBrush(QColor(240, 215, 170));
    p.drawPath(point);
    p.restore();
}

class SaveAsEngine : public QIconEngine {
public:
    QIconEngine *clone() const override { return new SaveAsEngine; }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(rect.width(), rect.height());
        drawSaveAs(*painter, QRectF(rect.x() + (rect.width() - side) / 2,
                                    rect.y() + (rect.height() - side) / 2, side, side));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        if (mode == QIcon::Normal)
            return pixmap;
        // Disabled and selected looks as the style makes them for its own icons.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
};

} // namespace

QIcon saveAsIcon()
{
    return QIcon(new SaveAsEngine);
}

} // namespace sleevo
