/*
 * Makes the test material for labels: a picture and the text of a label file that names it.
 * Everything is computed from indices, so the same arguments give the same result on each run.
 */
#include "support/labelfixtures.h"

#include <QPainter>

namespace sleevo::test {

QImage photoLike(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y) % 256));
    }
    QPainter p(&image);
    p.setBrush(QColor(200, 40, 90));
    p.drawEllipse(w / 4, h / 4, w / 2, h / 3);
    return image;
}

namespace {
const char *const kFonts[] = {"DejaVu Sans", "DejaVu Serif", "Tahoma", "DejaVu Sans Mono"};
} // namespace

QByteArray richLabelText(int type, const QString &picture, int stretch)
{
    QByteArray t;
    t += "[type]\ntype=" + QByteArray::number(type) + "\n";
    // The left edge moves with the type: -20 for type 0, 6 for type 2.
    t += "[background]\nvisible=1\nimage=" + picture.toUtf8() + "\nstretch=" + QByteArray::number(stretch)
        + "\nzoom=7\nleft=" + QByteArray::number(-20 + 13 * type) + "\ntop=35\nwidth=300\nheight=260\nautosize=0\n";
    t += "[textline]\ncount=100\n";
    for (int i = 0; i < 100; ++i) {
        t += "[textline" + QByteArray::number(i) + "]\n";
        // Items 4, 13 and so on up to 94 are lines, 11 in all; the rest are texts with accented
        // UTF-8 letters and an ampersand.
        t += i % 9 == 4 ? QByteArray("text=!LINE\n") : "text=Track " + QByteArray::number(i) + " \xc3\xa9t\xc3\xa9 & co\n";
        // The remainders spread left over -30 to 389 and top over -10 to 459; item 0 lies at -30,
        // -10.
        t += "left=" + QByteArray::number((i * 37) % 420 - 30) + "\ntop=" + QByteArray::number((i * 53) % 470 - 10)
            + "\nwidth=" + QByteArray::number(60 + i % 90) + "\nheight=" + QByteArray::number(12 + i % 20)
            + "\nautosize=" + QByteArray::number(i % 3 != 0) + "\nfontcolor=" + QByteArray::number((i * 2654435) & 0xFFFFFF)
            + "\nfontname=" + kFonts[i % 4] + "\nfontsize=" + QByteArray::number(6 + i % 19)
            + "\nfontbold=" + QByteArray::number(i % 2) + "\nfontitalic=" + QByteArray::number(i / 2 % 2)
            + "\nfontunderline=" + QByteArray::number(i % 5 == 0) + "\nfontstrikeout=" + QByteArray::number(i % 7 == 0)
            + "\n";
    }
    return t;
}

} // namespace sleevo::test
