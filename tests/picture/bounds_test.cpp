#include "picture/apperror.h"
#include "picture/graphic.h"
#include "support/picturefixtures.h"
#include "support/printers.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

QString messageOf(const QString &format, const QByteArray &bytes)
{
    try {
        decodePicture(format, bytes);
    } catch (const AppError &e) {
        return e.message();
    }
    return QStringLiteral("(decoded)");
}

template <class T>
void poke(QByteArray &bytes, qsizetype at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

// Declared sizes far beyond what any label needs are refused at once, before
// anything is allocated for them.
TEST(Bounds, GiantDeclaredPictureSizes)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::blue);

    QByteArray jpeg = encodeWithQt(small, "JPG");
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    poke<quint16>(jpeg, sof + 5, qToBigEndian<quint16>(60000)); // height
    poke<quint16>(jpeg, sof + 7, qToBigEndian<quint16>(60000)); // width

    QByteArray bmp = encodeWithQt(small, "BMP");
    poke<qint32>(bmp, 18, 15000); // within the side limit, far beyond the file's bytes
    poke<qint32>(bmp, 22, 10000);

    QByteArray gif = makeGif(small, -1);
    poke<quint16>(gif, 6, 20000); // logical screen
    poke<quint16>(gif, 8, 20000);

    QByteArray emf = makeEmf(40, QRect(1, 1, 4, 4), Qt::red);
    poke<qint32>(emf, 8, -2000000000);  // bounds left
    poke<qint32>(emf, 16, 2000000000);  // bounds right
    QByteArray wmf = makeWmf(40, QRect(1, 1, 4, 4), Qt::red);
    poke<qint16>(wmf, 10, 32767); // placeable right
    poke<qint16>(wmf, 12, 32767); // placeable bottom
    poke<quint16>(wmf, 14, 1);    // one unit an inch: 3 million pixels a side

    struct Case {
        const char *format;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"jpg", jpeg, "JPEG error #"},
        {"gif", gif, "GIF image is not valid"},
        {"bmp", bmp, "Bitmap image is not valid"},
        {"emf", emf, "Metafile is not valid"},
        {"wmf", wmf, "Metafile is not valid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_TRUE(messageOf(c.format, c.bytes).startsWith(c.message)) << messageOf(c.format, c.bytes).toStdString();
    }
}

TEST(Bounds, MetafileRecordsWithHugeCounts)
{
    // A polygon record that claims a billion points in a few bytes.
    QByteArray wmf = makeWmf(40, QRect(1, 1, 4, 4), Qt::red);
    const qsizetype end = wmf.size() - 6; // before the end record
    QByteArray polygon;
    const quint32 words = 4;
    polygon.append(reinterpret_cast<const char *>(&words), 4);
    polygon.append("\x24\x03", 2);      // Polygon
    polygon.append("\xFF\xFF", 2);      // 65535 points
    wmf.insert(end, polygon);
    EXPECT_EQ(messageOf("wmf", wmf), "Metafile is not valid");

    QByteArray emf = makeEmf(40, QRect(1, 1, 4, 4), Qt::red);
    QByteArray poly(28, '\0');
    poke<quint32>(poly, 0, 86);           // Polygon16
    poke<quint32>(poly, 4, 28);           // record size
    poke<quint32>(poly, 24, 1000000000);  // points
    emf.insert(emf.size() - 20, poly);
    EXPECT_EQ(messageOf("emf", emf), "Metafile is not valid");
}
