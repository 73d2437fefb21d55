#include "app/programicon.h"

#include <QPainter>
#include <QPixmap>

namespace sleevo {

void drawDiscMark(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal d = box.width();
    painter.setPen(QPen(QColor(40, 40, 40), std::max<qreal>(1.5, d * 0.075)));
    painter.setBrush(QColor(200, 215, 235));
    painter.drawEllipse(box);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(box.x() + d * 0.38, box.y() + d * 0.38, d * 0.24, d * 0.24));
    painter.restore();
}

// Every size is handed to the window system when the window is shown; larger
// ones cost start-up time (startup_bench) and desktops take their large icons
// from the installed scalable one.
QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        const qreal margin = size / 32.0;
        drawDiscMark(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace sleevo
