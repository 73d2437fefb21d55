// A picture decoder fed any bytes: it decodes them or raises the format's message.

#include "picture/apperror.h"
#include "picture/graphic.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    try {
        const sleevo::TGraphic g = sleevo::decodePicture(QStringLiteral(PICTURE_FORMAT),
                                                         QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        // Play it too: a metafile's drawing runs only when drawn.
        QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&target);
        g.draw(p, target.rect());
    } catch (const sleevo::AppError &) {
    }
    return 0;
}
