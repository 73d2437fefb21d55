// The newer picture formats, read through their modules: each variant a
// reader must take, lossless ones exactly as the same picture in PNG, and
// what hostile files get.

#include "picture/apperror.h"
#include "picture/graphic.h"
#include "picture/moduledecoders.h"
#include "picture/modules.h"
#include "support/modernpictures.h"
#include "support/picturefixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// Quadrants of four colours and a gradient with partial alpha along the bottom.
QImage picture(int w = 48, int h = 32, bool alpha = true)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb c = x < w / 2 ? (y < h / 2 ? qRgb(220, 20, 20) : qRgb(20, 200, 40))
                               : (y < h / 2 ? qRgb(30, 40, 210) : qRgb(240, 230, 30));
            // Alpha climbs from 0 at x = 0 to 255 at the right edge, so this branch needs w > 1.
            // At w = 64, column 2 gets 2 * 255 / 63 = 8 and column 62 gets 250. The green term 255
            // - x * 3 stays in range up to x = 85.
            if (alpha && y >= h - 4)
                c = qRgba(x * 5 % 256, 255 - x * 3, y * 7 % 256, x * 255 / (w - 1));
            image.setPixel(x, y, c);
        }
    }
    return image;
}

QImage pixelsOf(const TGraphic &g)
{
    // Two QImages of different formats never compare equal, so pictures are brought to one
    // straight-alpha format before their pixels are compared.
    return g.image().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of any channel between two pictures of one size.
int maxDifference(const QImage &a, const QImage &b)
{
    // The loops take their bounds from a alone, so b must be at least as large; callers check the
    // sizes first.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// Each quadrant's middle pixel, where a lossy coder keeps the colour.
void expectQuadrants(const QImage &got, const QImage &want, int tolerance)
{
    // A failed ASSERT here leaves only this helper, not the test that called it; it keeps pixel()
    // below from reading outside the smaller picture.
    ASSERT_EQ(got.size(), want.size());
    // For 64 × 64 these are (16, 16), (48, 16), (16, 48) and (48, 48), well away from the colour
    // edges and from the gradient in the last four rows.
    for (const QPoint p : {QPoint(got.width() / 4, got.height() / 4), QPoint(got.width() * 3 / 4, got.height() / 4),
                           QPoint(got.width() / 4, got.height() * 3 / 4),
                           QPoint(got.width() * 3 / 4, got.height() * 3 / 4)}) {
        const QRgb a = got.pixel(p);
        const QRgb b = want.pixel(p);
        // The tolerance bounds the sum over red, green and blue: 24 allows 8 in each channel or 24
        // in one. Alpha is not compared here.
        EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)),
                  tolerance)
            << "at " << p.x() << "," << p.y();
    }
}

} // namespace

TEST(ModuleFormats, LosslessPicturesAreThePngsPixelsExactly)
{
    const QImage image = picture();
    const QImage opaque = picture(48, 32, false);
    // The reference goes through decodePicture as well, so the cases below can demand the same
    // image format as PNG gives, not just the same colours.
    const QImage png = decodePicture("png", encodeWithQt(image, "PNG")).image();
    const QImage opaquePng = decodePicture("png", encodeWithQt(opaque, "PNG")).image();
    struct Case {
        const char *name;
        const char *extension;
        QByteArray bytes;
        // A reference to one of the locals above, which must therefore be declared before the
        // cases and outlive them.
        const QImage &want;
    } cases[] = {
        {"lossless WebP with alpha", "webp", makeWebp(image, true), png},
        {"lossless WebP, opaque", "webp", makeWebp(opaque, true), opaquePng},
        {"TIFF, tiles, unassociated alpha", "tif", makeTiff(image, TiffKind::Rgba8Tiles), png},
        {"TIFF, strips of RGB", "tiff", makeTiff(opaque, TiffKind::Rgb8Strips), opaquePng},
        {"TIFF, 16-bit RGB", "tiff", makeTiff(opaque, TiffKind::Rgb16), opaquePng},
        {"lossless JPEG XL", "jxl", makeJxl(image), png},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TGraphic g = decodePicture(c.extension, c.bytes);
        // Checked apart from the pixels because == is also false for differing formats, and this
        // way the failure says which of the two it was.
        ASSERT_EQ(g.image().format(), c.want.format());
        EXPECT_TRUE(g.image() == c.want);
    }
}

TEST(ModuleFormats, WebpLossyAndTheFirstFrameOfAnAnimation)
{
    const QImage image = picture(64, 64, false);
    expectQuadrants(pixelsOf(decodePicture("webp", makeWebp(image, false))), image, 24);

    QImage red(16, 12, QImage::Format_ARGB32);
    red.fill(qRgba(255, 0, 0, 255));
    // One clear pixel in an otherwise opaque red frame: it shows that the first frame keeps its
    // own alpha, while the red at (0, 0) shows that the blue frame was not the one returned.
    red.setPixel(3, 3, qRgba(0, 0, 0, 0));
    QImage blue(16, 12, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    const QImage first = pixelsOf(decodePicture("webp", makeAnimatedWebp(red, blue, 3)));
    ASSERT_EQ(first.size(), QSize(16, 12));
    EXPECT_EQ(first.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(first.pixel(3, 3)), 0);
    // 100,000 frames: one is decoded, the rest only indexed.
    const QImage many = pixelsOf(decodePicture("webp", makeAnimatedWebp(red, blue, 100'000)));
    EXPECT_EQ(many.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(ModuleFormats, HeifPrimaryImageAlphaAndDepth)
{
    const QImage image = picture(64, 64, true);
    const QImage heic = pixelsOf(decodePicture("heic", makeHeic(image)));
    expectQuadrants(heic, image, 24);
    EXPECT_GE(qAlpha(heic.pixel(2, 63)), 0);
    // The source alpha is 8 in column 2 and 250 in column 62 of the bottom row, so the bounds of
    // 12 and 240 leave room for lossy coding but fail if alpha is dropped or made uniform.
    EXPECT_LE(qAlpha(heic.pixel(2, 63)), 12) << "its alpha is kept";
    EXPECT_GE(qAlpha(heic.pixel(62, 63)), 240);

    // Ten bits a sample come out as the 8-bit picture they were made from.
    const QImage opaque = picture(64, 64, false);
    // The arguments after the picture are the orientation, 1 for upright, and the bits a sample.
    const QImage deep = pixelsOf(decodePicture("heif", makeHeic(opaque, 1, 10)));
    expectQuadrants(deep, opaque, 12);

    const QImage avif = pixelsOf(decodePicture("avif", makeAvif(opaque)));
    expectQuadrants(avif, opaque, 24);
}

TEST(ModuleFormats, OrientationsShowThePictureUpright)
{
    // Four different corner colours make all eight orientations distinguishable, and unequal sides
    // expose a quarter turn that forgets to swap width and height.
    const QImage upright = picture(48, 32, false);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // makeTiff takes the upright picture together with the orientation, whereas makeHeic below
        // is handed pixels already rearranged by stored(). Either way the decoded result must be
        // the upright picture, exactly for the uncompressed TIFF and within a tolerance for HEIC.
        const TGraphic tiff = decodePicture("tif", makeTiff(upright, TiffKind::Rgb8Strips, orientation));
        EXPECT_TRUE(pixelsOf(tiff) == upright);
        const TGraphic heic = decodePicture("heic", makeHeic(stored(upright, orientation), orientation));
        expectQuadrants(pixelsOf(heic), upright, 30);
    }
}

TEST(ModuleFormats, TiffLayoutsAndColourModels)
{
    const QImage image = picture(40, 30, false);
    const struct {
        const char *name;
        TiffKind kind;
        int tolerance;
    } cases[] = {
        {"8-bit grey", TiffKind::Grey8, 0},     {"16-bit grey", TiffKind::Grey16, 0},
        {"bilevel", TiffKind::Bilevel, 0},      {"4-bit palette", TiffKind::Palette4, 0},
        {"CMYK", TiffKind::Cmyk8, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage got = pixelsOf(decodePicture("tiff", makeTiff(image, c.kind)));
        // Grey, bilevel, palette and CMYK files cannot all hold the original colours, so the
        // expectation is the picture as that kind can represent it, not the picture itself.
        const QImage want = tiffColours(image, c.kind);
        // maxDifference relies on equal sizes, so a mismatch has to end the test here.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_LE(maxDifference(got, want), c.tolerance);
    }
    // The first page of three; the others are in opposite colours.
    const QImage first = pixelsOf(decodePicture("tiff", makeTiff(image, TiffKind::Rgb8Strips, 1, 3)));
    EXPECT_TRUE(first == image.convertToFormat(QImage::Format_ARGB32));
}

TEST(ModuleFormats, SvgIsDrawnAsAVectorAtAnySize)
{
    const QByteArray svg = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="20">
  <defs><rect id="r" width="10" height="10" fill="#0000ff"/></defs>
  <rect x="20" y="0" width="20" height="20" fill="#ff0000"/>
  <use xlink:href="#r" x="0" y="10"/>
</svg>)";
    const TGraphic g = decodePicture("svg", svg);
    ASSERT_TRUE(g.isDrawing());
    EXPECT_EQ(g.size(), QSize(40, 20));
    // Drawn ten times larger: the edge at x = 20 falls between two pixels.
    QImage big(400, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the check for an untouched pixel
    // below would mean nothing.
    big.fill(Qt::transparent);
    QPainter p(&big);
    g.draw(p, big.rect());
    // Painting must be finished before the pixels are read.
    p.end();
    // At ten times the size, the square's left edge at x = 20 lands exactly on pixel column 200.
    // Column 199 must be empty and column 200 pure red, which smooth scaling of a 40 × 20 bitmap
    // would blur.
    EXPECT_EQ(big.pixel(199, 50), 0u) << "nothing drawn left of the red square";
    EXPECT_EQ(big.pixel(200, 50), qRgb(255, 0, 0));
    // Pixel (50, 150) is (5, 15) in the document, inside the 10 × 10 shape that the use element
    // moves down to y = 10.
    EXPECT_EQ(big.pixel(50, 150), qRgb(0, 0, 255)) << "the <use> of a shape in the document";
}

TEST(ModuleFormats, SvgNeverReadsAnotherFile)
{
    QTemporaryDir dir;
    // The files on disk are red, so a reference to them that is followed and painted shows up as
    // red in its row.
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray png = encodeWithQt(red, "PNG");
    writeFile(dir.filePath("red.png"), png);
    writeFile(dir.filePath("other.svg"),
              R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="x" width="10" height="10" fill="red"/></svg>)");
    const QString file = QUrl::fromLocalFile(dir.filePath("red.png")).toString();
    // Each reference has a band of its own, 10 units high, so the row number in a failure tells
    // which one was followed. Both values go into a single arg() call, so a percent sign in the
    // file URL is not taken for a placeholder. The raw string needs its own delimiter because the
    // text contains a parenthesis followed by a quote.
    const QByteArray outside = QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:xlink="http://www.w3.org/1999/xlink" width="10" height="60">
  <style>@import url("%1");</style>
  <image xlink:href="red.png" width="10" height="10"/>
  <image xlink:href="%1" y="10" width="10" height="10"/>
  <image href="http://127.0.0.1:9/red.png" y="20" width="10" height="10"/>
  <use xlink:href="other.svg#x" y="30"/>
  <rect y="40" width="10" height="10" style="fill:url(other.svg#g)"/>
  <image xlink:href="data:image/png;base64,%2" y="50" width="10" height="10"/>
</svg>)svg").arg(file, QString::fromLatin1(png.toBase64())).toUtf8();
    // Saved beside red.png and other.svg, so that the relative references would resolve if
    // anything tried them.
    const QString path = writeFile(dir.filePath("outside.svg"), outside);
    // The cleaned text is examined first, then the drawing. The embedded PNG cannot trip these
    // searches: base64 has neither a dot nor an at sign.
    const QByteArray clean = sanitizeSvg(outside);
    EXPECT_FALSE(clean.contains("red.png")) << clean.constData();
    EXPECT_FALSE(clean.contains("other.svg")) << clean.constData();
    EXPECT_FALSE(clean.contains("@import")) << clean.constData();

    const TGraphic g = loadPicture(path);
    QImage out(10, 60, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    g.draw(p, out.rect());
    p.end();
    // The document is drawn at its own size, so these are the middles of the first five bands; the
    // sixth, at row 55, holds the embedded picture that must survive the cleaning.
    for (int y : {5, 15, 25, 35, 45})
        EXPECT_NE(out.pixel(5, y), qRgb(255, 0, 0)) << "row " << y;
    EXPECT_EQ(out.pixel(5, 55), qRgb(255, 0, 0)) << "an embedded PNG is drawn";
}

TEST(ModuleFormats, HostileSvgIsRefused)
{
    QByteArray laughs = R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "ha!ha!ha!ha!ha!ha!ha!ha!ha!ha!">)";
    // Entity a is 30 bytes and each of the ten entities from b to k repeats the one before it ten
    // times, so expanding k would give 30 * 10^10 bytes, about 300 GB, from a document of under a
    // kilobyte.
    for (char e = 'b'; e <= 'k'; ++e)
        laughs += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">").arg(QChar(e), QChar(e - 1)).toUtf8();
    laughs += R"(]><svg xmlns="http://www.w3.org/2000/svg"><text>&k;</text></svg>)";

    QByteArray nested = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)";
    // The depth is the point: a reader that recursed once for each level could exhaust the stack
    // on a file of under a megabyte.
    nested += QByteArray("<g>").repeated(100'000) + "<rect width='5' height='5'/>" + QByteArray("</g>").repeated(100'000)
        + "</svg>";

    // Each level draws the one below ten times: 10^12 shapes from 14 elements.
    QByteArray uses = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><defs>)"
                      R"(<rect id="l0" width="1" height="1"/>)";
    for (int i = 1; i <= 12; ++i) {
        uses += QStringLiteral("<g id=\"l%1\">").arg(i).toUtf8();
        for (int k = 0; k < 10; ++k)
            uses += QStringLiteral("<use xlink:href=\"#l%1\"/>").arg(i - 1).toUtf8();
        uses += "</g>";
    }
    uses += R"(</defs><use xlink:href="#l12"/></svg>)";

    const QByteArray cycle = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
                             R"(<g id="a"><use xlink:href="#b"/></g><g id="b"><use xlink:href="#a"/></g></svg>)";
    // One link is spelled xlink:href and the other plain href, so the loop is found only if both
    // spellings are followed.
    const QByteArray gradients = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
                                 R"(<linearGradient id="a" xlink:href="#b"/><linearGradient id="b" href="#a"/>)"
                                 R"svg(<rect width="4" height="4" fill="url(#a)"/></svg>)svg";
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"entity expansion", laughs},
        {"gradients that inherit from each other", gradients},
        {"100,000 nested groups", nested},
        {"uses of uses", uses},
        {"a use of itself", cycle},
        {"no svg", "<html/>"},
        {"truncated", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="3")"},
        {"two roots", R"(<svg xmlns="http://www.w3.org/2000/svg"/><svg/>)"},
        {"huge size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="90000" height="10"/>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must end in the same message, whether the markup is malformed, is not SVG at
        // all, or is well formed but too costly to draw.
        EXPECT_EQ(messageOf([&] { decodePicture("svg", c.bytes); }), "SVG image is not valid");
    }
}

TEST(ModuleFormats, DamagedAndTruncatedFilesGetTheirMessage)
{
    const QImage image = picture(64, 64, false);
    const struct {
        const char *extension;
        QByteArray good;
        QString message;
    } formats[] = {
        {"webp", makeWebp(image, false), "WebP image is not valid"},
        {"heic", makeHeic(image), "HEIF image is not valid"},
        {"avif", makeAvif(image), "AVIF image is not valid"},
        {"tiff", makeTiff(image, TiffKind::Rgb8Strips), "TIFF image is not valid"},
        {"jxl", makeJxl(image), "JPEG XL image is not valid"},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.extension);
        // Three kinds of damage: a good file cut in half, 300 bytes of junk, and nothing at all.
        // Junk and empty input are the same for each format, so the message has to follow from the
        // extension rather than from the content.
        EXPECT_EQ(messageOf([&] { decodePicture(f.extension, f.good.left(f.good.size() / 2)); }), f.message);
        EXPECT_EQ(messageOf([&] { decodePicture(f.extension, QByteArray(300, 'x')); }), f.message);
        EXPECT_EQ(messageOf([&] { decodePicture(f.extension, QByteArray()); }), f.message);
    }
}

TEST(ModuleFormats, DeclaredSizesBeyondTheBoundsAreRefusedBeforeDecoding)
{
    // A lossless WebP's header holds width − 1 and height − 1 in 14 bits each.
    QByteArray webp = makeWebp(picture(16, 16, false), true);
    // The packed field starts at byte 21: 12 bytes of RIFF header, 8 of chunk header and one
    // signature byte, which holds only while the lossless chunk comes first. Both sizes become
    // 16383 + 1 = 16384; the top four bits, for alpha and version, are kept from the original so
    // that only the size is changed.
    const quint32 sizes = (16383u) | (16383u << 14) | (quint32(uchar(webp[21 + 3])) & 0xf0u) << 24;
    qToLittleEndian(sizes, webp.data() + 21);
    EXPECT_EQ(messageOf([&] { decodePicture("webp", webp); }), "WebP image is not valid");

    // A TIFF of 30,000 × 1 pixels (image width is its first tag, a short or long at offset 18).
    QByteArray tiff = makeTiff(picture(8, 8, false), TiffKind::Rgb8Strips);
    // Bytes 4 to 7 of a TIFF hold the offset of its first directory. That starts with a 2-byte
    // count, followed by 12-byte entries of tag, type, count and value, so the first value lies at
    // ifd + 10 and the second at ifd + 22.
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    // Guards the patch: were the first entry not the width, the write below would damage some
    // other field and the refusal would prove nothing about sizes.
    ASSERT_EQ(qFromLittleEndian<quint16>(tiff.constData() + ifd + 2), 256);
    // Writing two bytes serves a short and a long alike: the file is little-endian and the old
    // width of 8 leaves the upper half zero.
    qToLittleEndian<quint16>(30000, tiff.data() + ifd + 10);
    EXPECT_EQ(messageOf([&] { decodePicture("tiff", tiff); }), "TIFF image is not valid");
    // 16,000 × 12,000 within the bounds, but stored uncompressed in a few
    // hundred bytes: refused, not decoded from nothing into gigabytes.
    qToLittleEndian<quint16>(16000, tiff.data() + ifd + 10);
    ASSERT_EQ(qFromLittleEndian<quint16>(tiff.constData() + ifd + 14), 257);
    qToLittleEndian<quint16>(12000, tiff.data() + ifd + 22);
    EXPECT_EQ(messageOf([&] { decodePicture("tiff", tiff); }), "TIFF image is not valid");

    // 1.7 KB of HEIC (found by the fuzzer) whose grid says 4096 × 5632 pixels
    // where the picture declares 16 × 24: seconds of decoding, and refused.
    QFile grid(QStringLiteral(SLEEVO_REGRESSIONS_DIR "/heic-grid-larger-than-declared.heic"));
    // An unopened file would read as empty, and empty HEIC input gives the very message expected
    // below, so the test would pass without its file.
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly));
    EXPECT_EQ(messageOf([&] { decodePicture("heic", grid.readAll()); }), "HEIF image is not valid");
}

TEST(ModuleFormats, TiffDirectoryLoopsAndAMillionPagesReadTheFirst)
{
    const QImage image = picture(8, 8, false);
    const QByteArray base = makeTiff(image, TiffKind::Rgb8Strips);
    const quint32 ifd = qFromLittleEndian<quint32>(base.constData() + 4);
    const quint16 entries = qFromLittleEndian<quint16>(base.constData() + ifd);
    // The 4-byte offset of the next directory follows the 2-byte count and the 12-byte entries.
    const qsizetype next = qsizetype(ifd) + 2 + 12 * entries;

    QByteArray loop = base; // the first directory names itself as the next
    qToLittleEndian<quint32>(ifd, loop.data() + next);
    QByteArray pages = base; // then a million empty directories, each naming the next
    pages.reserve(base.size() + 6'000'004);
    // The current size is where the first appended directory will start, so this link has to be
    // written before anything is appended.
    qToLittleEndian<quint32>(quint32(pages.size()), pages.data() + next);
    for (int i = 0; i < 1'000'000; ++i) {
        // Taken before the append, so size + 6 is where the following directory will begin: one
        // placed at 500 names 506. The last gets 0, which ends the chain.
        const quint32 after = i + 1 < 1'000'000 ? quint32(pages.size() + 6) : 0u;
        char d[6];
        // An empty directory is a count of zero and the next offset, 2 + 4 = 6 bytes.
        qToLittleEndian<quint16>(0, d);
        qToLittleEndian<quint32>(after, d + 2);
        pages.append(d, 6);
    }
    for (const QByteArray &bytes : {loop, pages})
        EXPECT_TRUE(pixelsOf(decodePicture("tif", bytes)) == image.convertToFormat(QImage::Format_ARGB32));
}

// A missing module or library is said by the package to install. Modules stay
// loaded for the process, so this runs in a fresh one when any already is.
TEST(ModuleFormats, MissingModuleNamesItsPackage)
{
    const char *families[] = {"webp", "heif", "tiff", "svg", "jxl"};
    if (std::any_of(std::begin(families), std::end(families), [](const char *m) { return moduleLoaded(m); })) {
        // The filter runs this test alone, so the child starts with none of these modules loaded,
        // goes past this branch and does the real checks; its exit status carries the result back.
        const int status = QProcess::execute(QCoreApplication::applicationFilePath(),
                                             {"--gtest_filter=ModuleFormats.MissingModuleNamesItsPackage"});
        EXPECT_EQ(status, 0);
        return;
    }
    QTemporaryDir empty;
    setModuleFolderForTests(empty.path());
    const struct {
        const char *extension;
        const char *message;
    } cases[] = {
        {"heic", "HEIC pictures need the package libheif1"}, {"heif", "HEIF pictures need the package libheif1"},
        {"avif", "AVIF pictures need the package libheif1"}, {"webp", "WebP pictures need the package libwebpdemux2"},
        {"tif", "TIFF pictures need the package libtiff6"},  {"svg", "SVG pictures need the package libqt6svg6"},
        {"jxl", "JPEG XL pictures need the package libjxl0.7"},
    };
    // The same document is refused while the folder is empty and drawn once it is restored, so the
    // folder alone accounts for the difference.
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extension);
        // For the other formats a single byte is enough: the missing package has to be reported
        // before the content is judged, or the message would be that the image is not valid.
        EXPECT_EQ(messageOf([&] { decodePicture(c.extension, c.extension == QLatin1String("svg") ? svg : "x"); }),
                  c.message);
    }
    // Clears the override for whatever runs next in this process. The decode that follows also
    // shows that a failed lookup is not remembered.
    setModuleFolderForTests({});
    EXPECT_TRUE(decodePicture("svg", svg).isDrawing()) << "found again where it is";
}
