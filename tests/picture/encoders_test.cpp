/*
 * Checks the picture encoders against outside judges rather than stored files: the cjpeg program,
 * zlib, giflib, Qt's own readers and fixed header bytes. The tests share no state; they build
 * their images in memory, mostly with colourful(), and call it or the encoder again when they need
 * the same input twice. The GIF test leans on the octree palette and the dithering giving the same
 * result on a second run, since it recomputes both and compares them with what the encoder wrote.
 */
#include "picture/encoders.h"
#include "picture/graphic.h"
#include "support/picturefixtures.h"
#include "support/printers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

using namespace sleevo;
using namespace sleevo::test;

TEST(Encoders, TableNamesEachExportFormatOnceAndItsDecoderReadsItBack)
{
    const QImage img = colourful(37, 23);
    QStringList extensions;
    for (const PictureEncoder &e : pictureEncoders()) {
        SCOPED_TRACE(e.extension);
        extensions << e.extension;
        // Compares addresses, so the lookup must hand out the table's own entry, not a copy or the
        // entry of an alias such as jpg for jpeg.
        EXPECT_EQ(pictureEncoder(e.extension), &e);
        const TGraphic back = decodePicture(e.extension, e.encode(img));
        // Only the size is compared because JPEG is lossy and GIF has at most 256 colours.
        EXPECT_EQ(back.size(), img.size());
    }
    EXPECT_EQ(extensions, (QStringList{"png", "gif", "jpg", "jpeg", "bmp"}));
    EXPECT_EQ(pictureEncoder("JPG"), nullptr) << "the caller lowers the case";
    EXPECT_EQ(pictureEncoder("pdf"), nullptr) << "not a picture encoder";
    EXPECT_EQ(pictureEncoder("tif"), nullptr);
}

TEST(Encoders, JpegEqualsCjpegAtQuality90)
{
    const QImage img = colourful(97, 61);
    QTemporaryDir dir;
    QByteArray ppm = "P6\n97 61\n255\n";
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    // Rows are copied one at a time because QImage pads scan lines to 4 bytes: 97 pixels take 291
    // bytes but the stride is 292, and PPM allows no padding.
    for (int y = 0; y < rgb.height(); ++y)
        ppm.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    writeFile(dir.filePath("in.ppm"), ppm);
    QProcess cjpeg;
    cjpeg.start("cjpeg", {"-quality", "90", "-outfile", dir.filePath("out.jpg"), dir.filePath("in.ppm")});
    ASSERT_TRUE(cjpeg.waitForFinished()) << "cjpeg from libjpeg-turbo-progs";
    QFile f(dir.filePath("out.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(encodeJpeg(img), f.readAll());
}

TEST(Encoders, BmpHeader)
{
    const QByteArray bmp = encodeBmp(colourful(5, 3));
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bmp.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bmp.constData() + at); };
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(u32(2), quint32(bmp.size()));
    EXPECT_EQ(u32(6), 0u);
    // The pixels start after the 14-byte file header and the 40-byte info header: 14 + 40 = 54.
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 5u);
    EXPECT_EQ(qint32(u32(22)), 3) << "positive: bottom-up";
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 32);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 5u * 4 * 3);
    for (int at : {38, 42, 46, 50})
        EXPECT_EQ(u32(at), 0u);
    const QImage back = QImage::fromData(bmp, "BMP");
    EXPECT_EQ(back.pixel(4, 0), colourful(5, 3).pixel(4, 0)) << "the first row stored is the bottom one";
}

TEST(Encoders, PngStructure)
{
    const QImage img = colourful(400, 300);
    const QByteArray png = encodePng(img);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    QStringList chunks;
    QByteArray idat;
    // Starts after the 8-byte signature. A chunk is length, type, data and CRC, so it takes 12
    // bytes plus its data; the condition keeps the length and type reads inside the buffer.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        chunks << QString::fromLatin1(type);
        if (type == "IHDR") {
            const QByteArray h = png.mid(at + 8, 13);
            EXPECT_EQ(qFromBigEndian<quint32>(h.constData()), 400u);
            EXPECT_EQ(qFromBigEndian<quint32>(h.constData() + 4), 300u);
            // Bit depth 8, colour type 2 (RGB without alpha), then default compression, default
            // filtering and no interlacing. The explicit 5 is needed because the literal contains
            // zero bytes.
            EXPECT_EQ(h.mid(8), QByteArray("\x08\x02\x00\x00\x00", 5));
        }
        if (type == "IDAT") {
            EXPECT_LE(length, 65535u);
            idat += png.mid(at + 8, length);
        }
        at += 12 + length;
    }
    // Folds repeated IDAT chunks into one entry, so the comparison also fails on any additional
    // chunk type.
    chunks.removeDuplicates();
    EXPECT_EQ(chunks, (QStringList{"IHDR", "IDAT", "IEND"}));
    ASSERT_GE(idat.size(), 2);
    EXPECT_EQ(uchar(idat[0]), 0x78);
    // zlib writes 3 in these two bits for levels 7 to 9 and 2 for level 6, so this tells 7 from
    // the default but not from 9.
    EXPECT_EQ(uchar(idat[1]) >> 6, 3) << "the header of compression level 7";
    // A row is one filter byte and 400 RGB pixels, 1201 bytes, which makes 360300 for the picture.
    std::vector<uchar> raw(size_t(300 * (1 + 400 * 3)));
    uLongf rawSize = uLongf(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef *>(idat.constData()), uLong(idat.size())),
              Z_OK);
    ASSERT_EQ(rawSize, raw.size()) << "one zlib stream";
    for (int y = 0; y < 300; ++y)
        ASSERT_EQ(raw[size_t(y) * (1 + 400 * 3)], 1) << "row " << y << " filtered Sub";
    // QImage equality also compares the format, hence the conversion.
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_RGB32), img);
}

TEST(Encoders, OctreePaletteKeepsFewColoursInDepthFirstOrder)
{
    QImage img(4, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    img.setPixel(2, 0, qRgb(255, 0, 0));
    img.setPixel(3, 0, qRgb(0, 0, 0));
    // Black appears twice in the image but once in the palette.
    EXPECT_EQ(octreePalette(img), (std::vector<QRgb>{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_LE(octreePalette(colourful(300, 200)).size(), 256u);
    EXPECT_EQ(octreePalette(colourful(300, 200), 8).size() <= 8, true);
}

namespace {
struct GifBuffer {
    QByteArray bytes;
    int pos = 0;
};
// giflib's read callback: copies up to n bytes from the cursor and returns how many it delivered,
// fewer than n near the end and 0 once the buffer is used up.
int gifRead(GifFileType *gif, GifByteType *out, int n)
{
    auto *b = static_cast<GifBuffer *>(gif->UserData);
    const int k = std::min<int>(n, int(b->bytes.size()) - b->pos);
    memcpy(out, b->bytes.constData() + b->pos, size_t(k));
    b->pos += k;
    return k;
}
} // namespace

TEST(Encoders, GifHoldsTheDitheredIndexesWithoutExtensions)
{
    const QImage img = colourful(300, 200);
    const QByteArray gif = encodeGif(img);
    ASSERT_TRUE(gif.startsWith("GIF87a"));
    EXPECT_EQ(uchar(gif[10]) & 0x80, 0) << "no global table";
    // The signature takes 6 bytes and the screen descriptor 7, so offset 13 is the first block
    // only because there is no global table.
    EXPECT_EQ(gif[13], ',') << "the image follows the screen: no extension block";

    GifBuffer buffer{gif};
    int error = 0;
    GifFileType *file = DGifOpen(&buffer, gifRead, &error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    ASSERT_EQ(file->ImageCount, 1);
    const SavedImage &frame = file->SavedImages[0];
    ASSERT_NE(frame.ImageDesc.ColorMap, nullptr);
    const std::vector<QRgb> palette = octreePalette(img);
    // GIF colour tables have a power of two entries, so a palette of 201 to 256 colours is stored
    // as 256.
    EXPECT_EQ(frame.ImageDesc.ColorMap->ColorCount, 256);
    EXPECT_GT(palette.size(), 200u);
    const std::vector<uchar> expected = ditherToPalette(img, palette);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.RasterBits));
    DGifCloseFile(file, &error);
}
