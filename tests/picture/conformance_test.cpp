// The public conformance suites (PngSuite, the BMP Suite, metafile samples):
// every valid file decodes to its reference pixels, every bad one gives its
// format's message or draws what is sound, and nothing crashes or hangs; they
// skip where the suites are not. Bitmaps with the flaws found in the wild are
// made here.

#include "picture/apperror.h"
#include "picture/corpora.h"
#include "picture/graphic.h"
#include "picture/imagecodecs.h"
#include "support/picturefixtures.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <zlib.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

QFileInfoList filesOf(const QString &folder, const QString &pattern)
{
    const QDir dir(corpus(folder));
    const QFileInfoList files = dir.entryInfoList({pattern}, QDir::Files, QDir::Name);
    EXPECT_FALSE(files.isEmpty()) << "no " << pattern.toStdString() << " in " << dir.path().toStdString();
    return files;
}

QByteArray bytesOf(const QFileInfo &file)
{
    QFile f(file.filePath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Pixels compared as colours with alpha, each channel within tolerance; fully
// transparent ones match whatever their colour. Reports the first difference and
// how many there are.
::testing::AssertionResult samePixels(const QImage &decoded, const QImage &expected, int tolerance = 0)
{
    if (decoded.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << decoded.width() << "x" << decoded.height()
                                             << ", expected " << expected.width() << "x" << expected.height();
    const QImage a = decoded.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    int differences = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            auto near = [&](int (*channel)(QRgb)) { return std::abs(channel(p) - channel(q)) <= tolerance; };
            if ((near(qRed) && near(qGreen) && near(qBlue) && near(qAlpha)) || (qAlpha(p) == 0 && qAlpha(q) == 0))
                continue;
            if (differences++ == 0)
                first = QStringLiteral("(%1, %2): %3, expected %4")
                            .arg(x).arg(y).arg(p, 8, 16, QChar(u'0')).arg(q, 8, 16, QChar(u'0'));
        }
    }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences << " pixels differ, first at " << first.toStdString();
}

// Whether the file states a gamma other than sRGB's 1/2.2.
bool hasOwnGamma(const QByteArray &png)
{
    const qsizetype at = png.indexOf("gAMA");
    return at > 8 && qFromBigEndian<quint32>(png.constData() + at + 4) != 45455;
}

} // namespace

// Every colour type, depth, interlace and filter against the suite's expected
// decode. The expected images ignore gamma; a file with a gamma of its own is
// drawn with it, so there only the transparency must agree.
TEST(PngSuite, PrimaryFilesMatchTheirExpectedImages)
{
    if (const std::string missing = missingCorpus(QStringLiteral("pngsuite")); !missing.empty())
        GTEST_SKIP() << missing;
    for (const QFileInfo &file : filesOf(QStringLiteral("pngsuite/primary"), QStringLiteral("*.png"))) {
        SCOPED_TRACE(file.fileName().toStdString());
        const QByteArray bytes = bytesOf(file);
        const QImage expected(corpus(QStringLiteral("pngsuite/primary_check/")) + file.fileName());
        ASSERT_FALSE(expected.isNull());
        const QImage decoded = decodePng(bytes);
        if (hasOwnGamma(bytes)) {
            EXPECT_TRUE(samePixels(decoded.convertToFormat(QImage::Format_Alpha8),
                                   expected.convertToFormat(QImage::Format_Alpha8)));
            continue;
        }
        EXPECT_TRUE(samePixels(decoded, expected));
    }
}

namespace {

// The samples of a non-interlaced 16-bit PNG as they stand, read here with zlib
// alone, with its transparent colour made transparent: the reference of the
// 16-bit files.
QImage sixteenBitReference(const QByteArray &png)
{
    QByteArray compressed, transparent;
    int width = 0, height = 0, channels = 0;
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + pos);
        const QByteArray type = png.mid(pos + 4, 4), data = png.mid(pos + 8, length);
        if (type == "IHDR") {
            width = qFromBigEndian<qint32>(data.constData());
            height = qFromBigEndian<qint32>(data.constData() + 4);
            channels = QList<int>{1, 0, 3, 0, 2, 0, 4}.value(data[9]);
            EXPECT_EQ(data[8], 16);
            EXPECT_EQ(data[12], 0) << "interlaced";
        } else if (type == "IDAT") {
            compressed += data;
        } else if (type == "tRNS") {
            transparent = data;
        }
        pos += length + 12;
    }
    const int bpp = channels * 2, stride = width * bpp;
    QByteArray raw(qsizetype(stride + 1) * height, '\0');
    uLongf rawSize = uLongf(raw.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawSize,
                         reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size())),
              Z_OK);
    // Undo each row's filter in place.
    auto *bytes = reinterpret_cast<uchar *>(raw.data());
    for (int y = 0; y < height; ++y) {
        uchar *row = bytes + qsizetype(y) * (stride + 1) + 1;
        const uchar *up = y ? row - (stride + 1) : nullptr;
        for (int i = 0; i < stride; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predictors[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            row[i] = uchar(row[i] + predictors[row[-1]]);
        }
    }
    QImage out(width, height, QImage::Format_ARGB32);
    auto narrow = [](int v) { return int(std::lround(v * 255.0 / 65535.0)); };
    for (int y = 0; y < height; ++y) {
        const uchar *row = bytes + qsizetype(y) * (stride + 1) + 1;
        for (int x = 0; x < width; ++x) {
            const uchar *px = row + x * bpp;
            const bool grey = channels < 3;
            int v[4];
            for (int k = 0; k < channels; ++k)
                v[k] = qFromBigEndian<quint16>(px + 2 * k);
            const int alpha = channels % 2 == 0 ? v[channels - 1] : 65535;
            const bool hidden = !transparent.isEmpty()
                && std::memcmp(transparent.constData(), px, size_t(transparent.size())) == 0;
            out.setPixel(x, y, qRgba(narrow(v[0]), narrow(grey ? v[0] : v[1]), narrow(grey ? v[0] : v[2]),
                                     hidden ? 0 : narrow(alpha)));
        }
    }
    return out;
}

} // namespace

// 16-bit samples: each 8-bit channel is the 16-bit value scaled by 255/65535,
// whatever gamma the file states; an interlaced file decodes as its
// non-interlaced twin.
TEST(PngSuite, SixteenBitFilesKeepTheirValues)
{
    if (const std::string missing = missingCorpus(QStringLiteral("pngsuite")); !missing.empty())
        GTEST_SKIP() << missing;
    for (const QFileInfo &file : filesOf(QStringLiteral("pngsuite/16bit"), QStringLiteral("*.png"))) {
        SCOPED_TRACE(file.fileName().toStdString());
        const QByteArray bytes = bytesOf(file);
        const QString name = file.fileName();
        if (name.startsWith(u"basi") || name.startsWith(u"bgai")) {
            const QString twin = file.path() + "/basn" + name.mid(4);
            EXPECT_TRUE(samePixels(decodePng(bytes), sixteenBitReference(bytesOf(QFileInfo(twin)))));
            continue;
        }
        EXPECT_TRUE(samePixels(decodePng(bytes), sixteenBitReference(bytes)));
    }
}

TEST(PngSuite, CorruptFilesAreRefused)
{
    if (const std::string missing = missingCorpus(QStringLiteral("pngsuite")); !missing.empty())
        GTEST_SKIP() << missing;
    for (const QFileInfo &file : filesOf(QStringLiteral("pngsuite/corrupt"), QStringLiteral("*.png"))) {
        SCOPED_TRACE(file.fileName().toStdString());
        EXPECT_EQ(messageOf([&] { loadPicture(file.filePath()); }), "PNG image is not valid");
    }
}

// The good bitmaps decode, and match the suite's reference picture where it has
// one: pixels of the bottom-left pixel's colour are not drawn, the rest within 1
// (the references round some palette entries and 5-bit channels another way).
TEST(BmpSuite, GoodFilesMatchTheirReferences)
{
    if (const std::string missing = missingCorpus(QStringLiteral("bmpsuite")); !missing.empty())
        GTEST_SKIP() << missing;
    int compared = 0;
    for (const QFileInfo &file : filesOf(QStringLiteral("bmpsuite/g"), QStringLiteral("*.bmp"))) {
        SCOPED_TRACE(file.fileName().toStdString());
        QImage decoded;
        ASSERT_EQ(messageOf([&] { decoded = decodeBmp(bytesOf(file)); }), "(no error)");
        const QString reference = corpus(QStringLiteral("bmpsuite/html/")) + file.completeBaseName() + ".png";
        if (!QFileInfo::exists(reference))
            continue;
        QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull());
        const QRgb key = expected.pixel(0, expected.height() - 1);
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (expected.pixel(x, y) == key)
                    expected.setPixel(x, y, 0);
            }
        }
        EXPECT_TRUE(samePixels(decoded, expected, 1));
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

namespace {

// The message of decoding a bitmap and drawing it; "(no error)" when both went well.
QString drawnOrRefused(const QByteArray &bytes, QImage *decoded = nullptr)
{
    return messageOf([&] {
        const QImage image = decodeBmp(bytes);
        QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&target);
        p.drawImage(target.rect(), image);
        if (decoded)
            *decoded = image;
    });
}

} // namespace

// A bad bitmap is refused with the message or drawn; one whose only fault is a
// field that changes no pixel (file size, image size, resolution) draws as its
// good twin does.
TEST(BmpSuite, BadFilesAreRefusedOrDrawnAndQuestionableOnesAnswered)
{
    if (const std::string missing = missingCorpus(QStringLiteral("bmpsuite")); !missing.empty())
        GTEST_SKIP() << missing;
    const QStringList pixelsSound = {"badbitssize.bmp", "baddens1.bmp", "baddens2.bmp", "badfilesize.bmp"};
    const QImage twin = decodeBmp(bytesOf(QFileInfo(corpus(QStringLiteral("bmpsuite/g/pal1.bmp")))));
    for (const QFileInfo &file : filesOf(QStringLiteral("bmpsuite/b"), QStringLiteral("*.bmp"))) {
        SCOPED_TRACE(file.fileName().toStdString());
        QImage decoded;
        const QString message = drawnOrRefused(bytesOf(file), &decoded);
        if (pixelsSound.contains(file.fileName())) {
            EXPECT_EQ(message, "(no error)");
            EXPECT_TRUE(samePixels(decoded, twin));
        } else {
            EXPECT_TRUE(message == "(no error)" || message == "Bitmap image is not valid") << message.toStdString();
        }
    }
    // Valid or not depending on the reader: either answer, never a crash.
    for (const QFileInfo &file : filesOf(QStringLiteral("bmpsuite/q"), QStringLiteral("*.bmp"))) {
        SCOPED_TRACE(file.fileName().toStdString());
        const QString message = drawnOrRefused(bytesOf(file));
        EXPECT_TRUE(message == "(no error)" || message == "Bitmap image is not valid") << message.toStdString();
    }
}

namespace {

template <class T>
void poke(QByteArray &bytes, qsizetype at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A bitmap with a 40-byte header, written field by field: the masks and the
// palette follow the header, then the pixel data.
QByteArray bitmap(qint32 width, qint32 height, quint16 bits, quint32 compression, const QList<quint32> &masks,
                  const QList<QRgb> &palette, const QByteArray &pixels)
{
    QByteArray out(54, '\0');
    const qint32 offset = 54 + 4 * qint32(masks.size() + palette.size());
    out[0] = 'B';
    out[1] = 'M';
    poke<quint32>(out, 2, quint32(offset + pixels.size()));
    poke<quint32>(out, 10, quint32(offset));
    poke<quint32>(out, 14, 40);
    poke<qint32>(out, 18, width);
    poke<qint32>(out, 22, height);
    poke<quint16>(out, 26, 1);
    poke<quint16>(out, 28, bits);
    poke<quint32>(out, 30, compression);
    poke<quint32>(out, 34, quint32(pixels.size()));
    poke<quint32>(out, 46, quint32(palette.size()));
    for (quint32 m : masks)
        out.append(reinterpret_cast<const char *>(&m), 4);
    for (QRgb c : palette) {
        const quint32 bgr = c & 0xFFFFFF;
        out.append(reinterpret_cast<const char *>(&bgr), 4);
    }
    return out + pixels;
}

// 4 x 2, eight bits a pixel, run-length coded, palette: white, red, blue.
QByteArray rle8(const QByteArray &codes, qint32 height = 2)
{
    return bitmap(4, height, 8, 1, {}, {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)}, codes);
}

// 3 x 2, eight bits a pixel, palette: white, red; rows padded to 4 bytes.
QByteArray pal8(const QByteArray &pixels)
{
    return bitmap(3, 2, 8, 0, {}, {qRgb(255, 255, 255), qRgb(255, 0, 0)}, pixels);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// Flaws of bitmaps in the wild that change no pixel: each draws exactly as the
// same bitmap without the flaw.
TEST(BitmapFlaws, FieldsThatChangeNoPixelAreIgnored)
{
    const QImage picture = colourful(40, 30);
    const struct {
        const char *name;
        QByteArray bytes;
    } bitmaps[] = {
        {"24 bits", encodeWithQt(picture, "BMP")},
        {"palette", encodeWithQt(picture.convertToFormat(QImage::Format_Indexed8), "BMP")},
        {"run-length", rle8(bytes({4, 1, 0, 0, 2, 2, 2, 1, 0, 1}))},
    };
    const struct {
        const char *name;
        qsizetype at;
        qint32 value;
        bool relative;
    } flaws[] = {
        {"file size 1000 too large", 2, 1000, true},
        {"file size 0", 2, 0, false},
        {"file size far beyond the file", 2, 0x7EDCBA98, false},
        {"image size beyond the file", 34, 0x7EDCBA98, false},
        {"image size 1", 34, 1, false},
        {"image size 0", 34, 0, false},
        {"resolution -5", 38, -5, false},
        {"vertical resolution -5", 42, -5, false},
        {"resolution 30 million", 38, 30'000'000, false},
        {"vertical resolution the most negative", 42, std::numeric_limits<qint32>::min(), false},
    };
    for (const auto &b : bitmaps) {
        QImage expected;
        ASSERT_EQ(drawnOrRefused(b.bytes, &expected), "(no error)") << b.name;
        for (const auto &f : flaws) {
            SCOPED_TRACE(std::string(b.name) + ", " + f.name);
            QByteArray flawed = b.bytes;
            poke<qint32>(flawed, f.at, f.value + (f.relative ? qFromLittleEndian<qint32>(flawed.constData() + f.at) : 0));
            QImage decoded;
            ASSERT_EQ(drawnOrRefused(flawed, &decoded), "(no error)");
            EXPECT_TRUE(samePixels(decoded, expected));
        }
    }
}

// What no reader can decode safely is refused; what is sound draws.
TEST(BitmapFlaws, RefusedOnlyWhatCannotBeDecoded)
{
    const QByteArray indexed = pal8(bytes({1, 0, 1, 0, 0, 1, 0, 0}));
    auto with = [](QByteArray b, qsizetype at, auto value) {
        poke(b, at, value);
        return b;
    };
    const QByteArray rgb32 = bitmap(1, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF}, {}, bytes({1, 2, 3, 0}));
    const struct {
        const char *name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"bit count 30000", with(indexed, 28, quint16(30000)), true},
        {"bit count 0", with(indexed, 28, quint16(0)), true},
        {"two planes", with(indexed, 26, quint16(2)), true},
        {"header size 66", with(indexed, 14, quint32(66)), true},
        {"compression 7", with(indexed, 30, quint32(7)), true},
        {"run-length coding of 24 bits", with(with(indexed, 28, quint16(24)), 30, quint32(1)), true},
        {"negative width", with(indexed, 18, qint32(-4)), true},
        {"no rows", with(indexed, 22, qint32(0)), true},
        {"rows cut short", indexed.left(indexed.size() - 4), true},
        {"pixels before the header's end", with(indexed, 10, quint32(20)), true},
        {"masks not one run", bitmap(1, 1, 32, 3, {0xFF00FF, 0xFF00, 0xFF}, {}, bytes({1, 2, 3, 0})), true},
        {"masks beyond the file", rgb32.left(60), true},
        {"run past the row's end", rle8(bytes({5, 1, 0, 1})), true},
        {"run above the top row", rle8(bytes({4, 1, 0, 0, 4, 1, 0, 0, 1, 1, 0, 1})), true},
        {"move beyond the picture", rle8(bytes({0, 2, 0, 3, 0, 1})), true},
        {"literal run cut short", rle8(bytes({0, 4, 1, 2})), true},
        {"last row without its padding", indexed.left(indexed.size() - 1), false},
        {"masks of 32 bits", rgb32, false},
        {"index beyond the palette", pal8(bytes({1, 0, 7, 0, 0, 1, 0, 0})), false},
        {"run-length without its end code", rle8(bytes({4, 1, 0, 0, 4, 2})), false},
        {"run-length top-down", rle8(bytes({4, 1, 0, 0, 4, 2, 0, 1}), -2), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawnOrRefused(c.bytes), c.refused ? "Bitmap image is not valid" : "(no error)");
    }
}

// A sound flawed bitmap draws the pixels it holds: an index beyond the palette
// black, pixels no run-length code reaches not at all, rows in their order.
TEST(BitmapFlaws, SoundPartsDrawAsStored)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0), none = 0;
    const struct {
        const char *name;
        QByteArray bytes;
        QList<QRgb> pixels; // top row first; the bottom-left colour is not drawn
    } cases[] = {
        {"index beyond the palette", pal8(bytes({0, 0, 0, 0, 1, 7, 1, 0})), {red, black, red, none, none, none}},
        {"run-length without its end code", rle8(bytes({4, 1, 0, 0, 2, 2})), {blue, blue, none, none, none, none, none, none}},
        {"run-length top-down", rle8(bytes({4, 1, 0, 0, 1, 0, 3, 2, 0, 1}), -2), {red, red, red, red, none, blue, blue, blue}},
        {"masks of 32 bits", bitmap(2, 1, 32, 3, {0xFF, 0xFF00, 0xFF0000}, {}, bytes({1, 2, 3, 0, 9, 8, 7, 0})),
         {none, qRgb(9, 8, 7)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage decoded;
        ASSERT_EQ(drawnOrRefused(c.bytes, &decoded), "(no error)");
        QList<QRgb> pixels;
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x)
                pixels << (qAlpha(decoded.pixel(x, y)) ? decoded.pixel(x, y) : 0);
        EXPECT_EQ(pixels, c.pixels);
    }
}

// Real-world metafiles draw, also an empty one and one with no frame of its own;
// damaged ones draw what is sound or give the message.
TEST(MetafileSamples, DrawOrGiveTheirMessage)
{
    if (const std::string missing = missingCorpus(QStringLiteral("metafile")); !missing.empty())
        GTEST_SKIP() << missing;
    const struct {
        const char *folder;
        const char *pattern;
        bool mustDecode;
    } sets[] = {
        {"metafile/emf", "*.emf", true},
        {"metafile/emf-ea", "*.emf", true},
        {"metafile/wmf", "*.wmf", true},
        {"metafile/emf-corrupted", "*.emf", false},
    };
    for (const auto &set : sets) {
        for (const QFileInfo &file : filesOf(QLatin1String(set.folder), QLatin1String(set.pattern))) {
            SCOPED_TRACE(file.filePath().toStdString());
            const QString message = messageOf([&] {
                const TGraphic g = loadPicture(file.filePath());
                QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
                QPainter p(&target);
                g.draw(p, target.rect());
            });
            if (set.mustDecode)
                EXPECT_EQ(message, "(no error)");
            else
                EXPECT_TRUE(message == "(no error)" || message == "Metafile is not valid") << message.toStdString();
        }
    }
}
