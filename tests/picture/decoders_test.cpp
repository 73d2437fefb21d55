/*
 * Tests how encoded pictures are decoded, drawn and refused, with small images built in memory so
 * that no outside files are needed. Most tests encode a sample, pass it to decodePicture with a
 * format name and read the pixels back, either from the decoded image or through drawn(), which
 * paints the graphic as its user would see it. Damaged input goes through messageOf, which turns a
 * failure into text to compare. The last tests write files to a temporary folder and use
 * loadPicture, where the path decides which decoder runs.
 */
#include "picture/apperror.h"
#include "picture/graphic.h"
#include "picture/imagecodecs.h"
#include "support/picturefixtures.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// The picture as the element draws it, over a transparent background.
QImage drawn(const TGraphic &g)
{
    QImage out(g.size(), QImage::Format_ARGB32);
    // A QImage created from a size holds uninitialised memory. Without this fill the tests for
    // alpha 0 would read leftovers instead of what the graphic left unpainted.
    out.fill(Qt::transparent);
    QPainter p(&out);
    g.draw(p, out.rect());
    return out;
}

// Red stands both in the bottom-left corner and in the opposite one. A decoder that drops the
// bottom-left colour must therefore clear both pixels, while blue and green show that other
// colours stay.
QImage sample()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    image.setPixelColor(0, 5, QColor(255, 0, 0));  // bottom-left
    image.setPixelColor(7, 0, QColor(255, 0, 0));
    image.setPixelColor(3, 3, QColor(0, 255, 0));
    return image;
}

} // namespace

TEST(PictureFormats, FilterListsEveryFormatInOrder)
{
    // Each entry is a description and its patterns, parted by a bar, and the first entry joins all
    // patterns. The whole string is compared, so a new format changes the joined list, which
    // stands there twice, as well as adding its own entry.
    EXPECT_EQ(pictureFilter(),
              "All (*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.webp;*.avif;*.heic;*.heif;*.tif;*.tiff;*.svg;*.jxl)"
              "|*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.webp;*.avif;*.heic;*.heif;*.tif;*.tiff;*.svg;*.jxl"
              "|GIF Image (*.gif)|*.gif|Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg"
              "|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico"
              "|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"
              "|WebP Image (*.webp)|*.webp|AVIF Image (*.avif)|*.avif|HEIF Image (*.heic)|*.heic"
              "|HEIF Image (*.heif)|*.heif|TIFF Image (*.tif)|*.tif|TIFF Image (*.tiff)|*.tiff"
              "|Scalable Vector Graphics (*.svg)|*.svg|JPEG XL Image (*.jxl)|*.jxl");
}

TEST(Decoders, BitmapDropsTheBottomLeftColour)
{
    const QImage img = drawn(decodePicture("bmp", encodeWithQt(sample(), "BMP")));
    // Asserted, not just expected, because the pixel reads below are only valid inside an image of
    // this size.
    ASSERT_EQ(img.size(), QSize(8, 6));
    EXPECT_EQ(qAlpha(img.pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(img.pixel(7, 0)), 0) << "every pixel of that colour";
    EXPECT_EQ(img.pixelColor(3, 3), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(1, 1), QColor(0, 0, 255));
}

TEST(Decoders, GifFirstFrameWithoutItsTransparentColour)
{
    // Palette order: blue (0), red (1), green (2).
    const QImage img = drawn(decodePicture("gif", makeGif(sample(), 1)));
    ASSERT_EQ(img.size(), QSize(8, 6));
    EXPECT_EQ(qAlpha(img.pixel(7, 0)), 0);
    EXPECT_EQ(img.pixelColor(3, 3), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 255));
    // With -1 no palette index is transparent, so the red that index 1 hid above must now be
    // drawn.
    const QImage opaque = drawn(decodePicture("gif", makeGif(sample(), -1)));
    EXPECT_EQ(opaque.pixelColor(7, 0), QColor(255, 0, 0));
}

TEST(Decoders, PngKeepsItsAlpha)
{
    QImage image = sample();
    image.setPixelColor(2, 2, QColor(255, 255, 255, 0));
    image.setPixelColor(4, 4, QColor(0, 0, 0, 128));
    const TGraphic g = decodePicture("png", encodeWithQt(image, "PNG"));
    // Read from the decoded image itself, not through drawn(), so the stored alpha is checked
    // without any painting in between.
    const QImage px = g.image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(px.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(px.pixel(4, 4)), 128);
    EXPECT_EQ(px.pixelColor(0, 5), QColor(255, 0, 0)) << "png draws every colour";
}

TEST(Decoders, JpegIsOpaque)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QImage px = decodePicture("jpg", encodeWithQt(image, "JPG")).image();
    ASSERT_EQ(px.size(), QSize(16, 16));
    const QColor c = px.pixelColor(8, 8);
    EXPECT_EQ(c.alpha(), 255);
    // JPEG is lossy, so a flat colour may come back slightly changed: red may lie between 194 and
    // 206.
    EXPECT_NEAR(c.red(), 200, 6);
    EXPECT_NEAR(c.green(), 40, 6);
}

TEST(Decoders, IconUsesItsMask)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 10));
    image.setPixelColor(0, 0, Qt::transparent);
    const QImage px = drawn(decodePicture("ico", encodeWithQt(image, "ICO")));
    EXPECT_EQ(qAlpha(px.pixel(0, 0)), 0);
    EXPECT_EQ(px.pixelColor(8, 8), QColor(10, 120, 10));
}

TEST(Decoders, MetafilesDrawOnlyWhatTheyDraw)
{
    struct Case {
        const char *format;
        QByteArray bytes;
    } cases[] = {
        {"emf", makeEmf(40, QRect(10, 10, 20, 20), QColor(0, 128, 255))},
        {"wmf", makeWmf(40, QRect(10, 10, 20, 20), QColor(0, 128, 255))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const TGraphic g = decodePicture(c.format, c.bytes);
        ASSERT_TRUE(g.isDrawing());
        // One pixel of slack either way is allowed for the metafile's size, so 39 to 41 pass.
        EXPECT_NEAR(g.size().width(), 40, 1);
        const QImage img = drawn(g);
        // The rectangle covers pixels 10 to 29 in both directions, so (20, 20) lies inside it, and
        // (3, 3) and (36, 36) lie outside on opposite sides.
        EXPECT_EQ(img.pixelColor(20, 20), QColor(0, 128, 255));
        EXPECT_EQ(qAlpha(img.pixel(3, 3)), 0) << "the background is not filled";
        EXPECT_EQ(qAlpha(img.pixel(36, 36)), 0);
    }
}

TEST(Decoders, DamagedContentGivesTheFormatsMessage)
{
    const QByteArray png = encodeWithQt(sample(), "PNG");
    const QByteArray bmp = encodeWithQt(sample(), "BMP");
    QImage big(64, 64, QImage::Format_RGB32);
    big.fill(Qt::gray);
    const QByteArray jpg = encodeWithQt(big, "JPG");
    const QByteArray gif = makeGif(sample(), -1);
    const QByteArray ico = encodeWithQt(sample(), "ICO");
    const QByteArray emf = makeEmf(40, QRect(1, 1, 5, 5), Qt::red);
    const QByteArray wmf = makeWmf(40, QRect(1, 1, 5, 5), Qt::red);

    QByteArray hugePng = png; // IHDR width and height at bytes 16 to 23
    const char side[4] = {0, 0, char(0x75), char(0x30)}; // 30000
    hugePng.replace(16, 4, QByteArray(side, 4));
    hugePng.replace(20, 4, QByteArray(side, 4));
    // Bitmap fields are little-endian, with width at byte 18 and height at 22. A side of 60000
    // gives 3.6 billion pixels, more than a signed 32-bit count can hold, though the data is still
    // that of an 8 x 6 picture.
    QByteArray hugeBmp = bmp;
    const qint32 hugeSide = 60000;
    hugeBmp.replace(18, 4, QByteArray(reinterpret_cast<const char *>(&hugeSide), 4));
    hugeBmp.replace(22, 4, QByteArray(reinterpret_cast<const char *>(&hugeSide), 4));

    struct Case {
        const char *name;
        const char *format;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"png truncated", "png", png.left(png.size() / 2), "PNG image is not valid"},
        {"png garbage", "png", QByteArray(300, 'x'), "PNG image is not valid"},
        {"png huge", "png", hugePng, "PNG image is not valid"},
        {"bmp truncated", "bmp", bmp.left(30), "Bitmap image is not valid"},
        {"bmp holding png", "bmp", png, "Bitmap image is not valid"},
        {"bmp huge", "bmp", hugeBmp, "Bitmap image is not valid"},
        {"jpeg truncated", "jpg", jpg.left(jpg.size() / 2), QString()},
        {"jpeg empty", "jpeg", QByteArray(), QString()},
        {"gif truncated", "gif", gif.left(gif.size() - 8), "GIF image is not valid"},
        {"gif garbage", "gif", QByteArray(100, 'G'), "GIF image is not valid"},
        {"ico garbage", "ico", QByteArray(50, '\1'), "Icon image is not valid"},
        {"ico truncated", "ico", ico.left(10), "Icon image is not valid"},
        {"emf truncated", "emf", emf.left(60), "Metafile is not valid"},
        {"emf garbage", "emf", QByteArray(200, 'E'), "Metafile is not valid"},
        {"wmf truncated", "wmf", wmf.left(30), "Metafile is not valid"},
        {"wmf garbage", "wmf", QByteArray(200, 'W'), "Metafile is not valid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = messageOf([&] { decodePicture(c.format, c.bytes); });
        // An empty expected message marks the JPEG cases, whose text carries an error number; only
        // its beginning is compared.
        if (c.message.isEmpty())
            EXPECT_TRUE(message.startsWith("JPEG error #")) << message.toStdString();
        else
            EXPECT_EQ(message, c.message);
    }
}

namespace {

// A 2 x 2 bitmap of 16 bits a pixel, bottom row black (the colour not drawn),
// top row the two given pixels; with masks, they follow the 40-byte header.
QByteArray bitmap16(std::initializer_list<quint32> masks, quint16 left, quint16 right)
{
    // 14 bytes of file header and 40 of picture header, zeroed so that fields not set below read
    // as 0.
    QByteArray b(54, '\0');
    // Takes b by reference and asks for its data on each call, so it still writes to the right
    // place after an append has moved the buffer.
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    b[26] = 1;
    b[28] = 16;
    // Compression 3 says that channel masks follow the header; 0 means the default 5-5-5 layout.
    put32(30, masks.size() ? 3 : 0);
    for (quint32 m : masks)
        b.append(reinterpret_cast<const char *>(&m), 4); // little-endian host
    // Written once the masks are in, since the pixels start right after them: at 54 without masks,
    // at 66 with three.
    put32(10, quint32(b.size()));
    // A positive height stores the bottom row first. Two pixels of 2 bytes fill the 4 bytes that
    // rows are aligned to, so no padding is needed.
    b.append(QByteArray(4, '\0'));
    for (quint16 p : {left, right})
        b.append(char(p & 0xFF)).append(char(p >> 8));
    put32(2, quint32(b.size()));
    return b;
}

} // namespace

// Narrow channels are widened with their high bits repeated, so full scale is 255.
TEST(Decoders, SixteenBitBitmapsReachFullScale)
{
    // In 5-6-5, 0x8410 holds 16, 32 and 16. Five bits give 16 * 8 + 16 / 4 = 132, six bits give 32
    // * 4 + 32 / 16 = 130. In 4-4-4, 0x0851 holds 8, 5 and 1, and each digit is doubled: 0x88,
    // 0x55, 0x11, or 136, 85, 17.
    const struct {
        const char *name;
        QByteArray bytes;
        QRgb white, mid;
    } cases[] = {
        {"5-5-5", bitmap16({}, 0x7FFF, 0x4210), qRgb(255, 255, 255), qRgb(132, 132, 132)},
        {"5-6-5", bitmap16({0xF800, 0x07E0, 0x001F}, 0xFFFF, 0x8410), qRgb(255, 255, 255), qRgb(132, 130, 132)},
        {"4-4-4", bitmap16({0x0F00, 0x00F0, 0x000F}, 0x0FFF, 0x0851), qRgb(255, 255, 255), qRgb(136, 85, 17)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = decodeBmp(c.bytes);
        ASSERT_EQ(img.size(), QSize(2, 2));
        // qRgb sets alpha to 255, so these comparisons also require the pixels to be opaque.
        EXPECT_EQ(img.pixel(0, 0), c.white);
        EXPECT_EQ(img.pixel(1, 0), c.mid);
        EXPECT_EQ(qAlpha(img.pixel(0, 1)), 0) << "the bottom-left colour is not drawn";
    }
}

TEST(LoadPicture, ChoosesTheDecoderByExtensionOnly)
{
    QTemporaryDir dir;
    const QByteArray png = encodeWithQt(sample(), "PNG");
    const QString upper = writeFile(dir.filePath("photo.BMP"), encodeWithQt(sample(), "BMP"));
    // Valid PNG bytes under other extensions: if the content were looked at, these files would
    // load instead of giving the messages below.
    const QString pngAsBmp = writeFile(dir.filePath("disguised.bmp"), png);
    const QString tif = writeFile(dir.filePath("photo.TIF"), png);
    const QString psd = writeFile(dir.filePath("photo.PSD"), png);
    const QString bare = writeFile(dir.filePath("photo"), png);
    const QString missing = dir.filePath("gone.png");

    EXPECT_EQ(loadPicture(upper).size(), QSize(8, 6));
    EXPECT_EQ(messageOf([&] { loadPicture(pngAsBmp); }), "Bitmap image is not valid");
    EXPECT_EQ(messageOf([&] { loadPicture(tif); }), "TIFF image is not valid");
    // The message repeats the extension as written, in capitals, and shows a lone dot when there
    // is none.
    EXPECT_EQ(messageOf([&] { loadPicture(psd); }), "Unknown picture file extension (.PSD)");
    EXPECT_EQ(messageOf([&] { loadPicture(bare); }), "Unknown picture file extension (.)");
    EXPECT_EQ(messageOf([&] { loadPicture(missing); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
    // Only the first 16 characters, the length of "Cannot open file", are compared, leaving out
    // the path and the system's reason.
    EXPECT_EQ(messageOf([&] { loadPicture(dir.path() + "/folder.png"); }).left(16), "Cannot open file");
}

// Paths to things that are not picture files answer at once with their message,
// without reading anything from them.
TEST(LoadPicture, RefusesWhatIsNoRegularFileOrTooLarge)
{
    // The folder is deleted when this object goes out of scope, so it has to outlive the loop that
    // loads from it.
    QTemporaryDir dir;
    for (const HostilePicture &h : makeHostilePictures(dir.path())) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(messageOf([&] { loadPicture(h.path); }), h.message);
    }
}
