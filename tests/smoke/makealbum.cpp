// A folder of tagged FLAC files with an embedded front cover of one colour, for
// the real-window tests.
//
//   smoke_makealbum FOLDER RRGGBB

#include "support/audiofixtures.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

using namespace sleevo::test;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#") + QString::fromLatin1(argv[2])));
    QByteArray cover;
    QBuffer buffer(&cover);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const char *titles[] = {"Sunrise", "Noon", "Dusk"};
    for (int i = 0; i < 3; ++i) {
        const QString file = QStringLiteral("%1/%2.flac").arg(folder).arg(i + 1);
        writeTaggedAudio(file, AudioKind::Flac, 60000 * (i + 2), {titles[i], "The Band", "Day", i + 1, 0});
        embedPicture(file, cover, QStringLiteral("image/png"));
    }
    return 0;
}
