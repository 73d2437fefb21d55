// Public sample files of the newer formats, made by other encoders than the
// ones the module tests use (sources and licences in
// picture-samples/PROVENANCE.md): each decodes to the upright size and the
// colours the formats' own tools and reference images show, and draws at any
// size; a damaged one gives its format's message.

#include "picture/apperror.h"
#include "picture/graphic.h"
#include "support/printers.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace sleevo;

namespace {

QString sample(const char *name)
{
    return QStringLiteral(SLEEVO_SAMPLES_DIR "/") + QLatin1String(name);
}

// The picture at its natural size with straight alpha: a raster as decoded,
// a drawing rendered.
QImage pixelsOf(const TGraphic &g)
{
    if (!g.isDrawing())
        return g.image().convertToFormat(QImage::Format_ARGB32);
    QImage image(g.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    g.draw(p, image.rect());
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Channels within tolerance. A faint pixel's colour is known only to 255 / alpha
// once premultiplied, and a transparent one has none.
::testing::AssertionResult near(QRgb got, QRgb want, int tolerance)
{
    const int slack = qAlpha(want) == 0 ? 256 : tolerance + (255 + qAlpha(want) - 1) / qAlpha(want) - 1;
    const bool alike = std::abs(qAlpha(got) - qAlpha(want)) <= tolerance
                       && std::abs(qRed(got) - qRed(want)) <= slack && std::abs(qGreen(got) - qGreen(want)) <= slack
                       && std::abs(qBlue(got) - qBlue(want)) <= slack;
    if (alike)
        return ::testing::AssertionSuccess();
    auto hex = [](QRgb c) { return QString::number(c, 16).rightJustified(8, u'0').toStdString(); };
    return ::testing::AssertionFailure() << hex(got) << ", expected " << hex(want);
}

bool everyPixelOpaque(const QImage &argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        if (!std::all_of(row, row + argb.width(), [](QRgb p) { return qAlpha(p) == 255; }))
            return false;
    }
    return true;
}

struct Probe {
    QPoint at;
    QRgb colour; // straight alpha
};

enum class Alpha { Opaque, Translucent };

struct Sample {
    const char *file;
    QSize size; // upright
    Alpha alpha;
    int tolerance;
    std::vector<Probe> probes;
};

} // namespace

// Sizes from webpinfo, heif-info, tiffinfo, djxl and rsvg-convert; colours
// from dwebp, heif-convert, ImageMagick, the JPEG XL suite's reference images,
// the TIFF generator's formulas and rsvg-convert; the lossy ones within a
// few steps of them.
TEST(PublicSamples, DecodeToTheSizeAndColoursOfTheirReferences)
{
    const Sample samples[] = {
        // A plain lossy file; lossy with an alpha chunk; lossless with alpha; a
        // two-colour palette packed eight pixels a byte; the first of three frames.
        {"webp/test.webp", {128, 128}, Alpha::Opaque, 4, {{{64, 64}, qRgb(162, 161, 166)}}},
        {"webp/yellow_rose.lossy-with-alpha.webp", {400, 301}, Alpha::Translucent, 4,
         {{{0, 0}, qRgba(0, 0, 0, 0)}, {{200, 150}, qRgb(153, 76, 2)}}},
        {"webp/yellow_rose.lossless.webp", {400, 301}, Alpha::Translucent, 0,
         {{{0, 0}, qRgba(0, 0, 0, 0)}, {{200, 150}, qRgb(153, 75, 1)}}},
        {"webp/lossless_indexed_1bit_palette.webp", {230, 128}, Alpha::Opaque, 0,
         {{{6, 31}, qRgb(0, 0, 0)}, {{0, 0}, qRgb(255, 255, 255)}}},
        {"webp/random_lossless.webp", {64, 63}, Alpha::Opaque, 0,
         {{{0, 0}, qRgb(104, 133, 73)}, {{63, 62}, qRgb(55, 178, 156)}}},

        // Turned a quarter with its alpha; stored in the item data box; one
        // pixel; a sequence whose still item is shown; cropped, turned and
        // mirrored back to the original artwork; ten bits a sample.
        {"avif/abc_color_irot_alpha_irot.avif", {256, 512}, Alpha::Translucent, 3,
         {{{10, 10}, qRgba(255, 255, 255, 128)}, {{120, 420}, qRgb(0, 0, 0)}}},
        {"avif/draw_points_idat.avif", {33, 11}, Alpha::Translucent, 3,
         {{{5, 5}, qRgb(255, 0, 0)}, {{16, 5}, qRgb(119, 0, 136)}, {{27, 5}, qRgba(0, 0, 255, 136)}}},
        {"avif/white_1x1.avif", {1, 1}, Alpha::Opaque, 3, {{{0, 0}, qRgb(253, 253, 253)}}},
        {"avif/colors-animated-8bpc.avif", {150, 150}, Alpha::Opaque, 3, {{{75, 75}, qRgb(0, 0, 0)}}},
        {"avif/kimono.mirror-vertical.rotate270.crop.avif", {385, 330}, Alpha::Opaque, 8,
         {{{20, 300}, qRgb(213, 222, 167)}, {{370, 20}, qRgb(177, 215, 223)}, {{200, 150}, qRgb(228, 217, 195)}}},
        {"avif/fox.profile0.10bpc.yuv420.avif", {1204, 800}, Alpha::Opaque, 4,
         {{{600, 400}, qRgb(74, 104, 136)}, {{300, 300}, qRgb(126, 164, 205)}}},

        // Eight and ten bits with an odd width, grey, and a file of three
        // pictures whose primary is the second (the first is lighter there).
        {"heic/RGB_8__29x100.heif", {29, 100}, Alpha::Opaque, 6,
         {{{0, 0}, qRgb(0, 6, 252)}, {{28, 99}, qRgb(252, 251, 2)}}},
        {"heic/RGBA_10__29x100.heif", {29, 100}, Alpha::Translucent, 6,
         {{{0, 0}, qRgba(6, 0, 244, 254)}, {{14, 50}, qRgba(129, 128, 121, 127)}}},
        {"heic/L_8__29x100.heif", {29, 100}, Alpha::Opaque, 4,
         {{{0, 99}, qRgb(255, 255, 255)}, {{14, 50}, qRgb(128, 128, 128)}}},
        {"heic/zPug_3.heic", {64, 64}, Alpha::Opaque, 12, {{{10, 50}, qRgb(136, 136, 136)}}},

        // JPEG-compressed tiles; then 16 × 16 pictures whose samples count up
        // from 0 in reading order: a palette, 16-bit grey (its samples all
        // below 256, so black), white as zero, RGB in strips of four rows, CMYK,
        // unassociated alpha, and the first of three pages.
        {"tiff/quad-tile.jpg.tiff", {512, 384}, Alpha::Opaque, 3,
         {{{200, 75}, qRgb(193, 75, 151)}, {{270, 230}, qRgb(84, 238, 152)}}},
        {"tiff/seq-1c-8b-palette-89b39bc3.tiff", {16, 16}, Alpha::Opaque, 0, {{{5, 5}, qRgb(85, 170, 73)}}},
        {"tiff/seq-1c-16b-multistrip-68f373a0.tiff", {16, 16}, Alpha::Opaque, 1, {{{15, 15}, qRgb(0, 0, 0)}}},
        {"tiff/seq-1c-1b-miniswhite-71f6a21a.tiff", {16, 16}, Alpha::Opaque, 0,
         {{{0, 0}, qRgb(0, 0, 0)}, {{1, 0}, qRgb(255, 255, 255)}}},
        {"tiff/seq-3c-8b-multistrip-8743c999.tiff", {16, 16}, Alpha::Opaque, 0,
         {{{5, 2}, qRgb(111, 112, 113)}, {{5, 13}, qRgb(127, 128, 129)}}},
        // The same in one uncompressed tile smaller than libtiff's read buffer.
        {"tiff/seq-3c-8b-tiled-8743c999.tiff", {16, 16}, Alpha::Opaque, 0,
         {{{5, 2}, qRgb(111, 112, 113)}, {{5, 13}, qRgb(127, 128, 129)}}},
        {"tiff/seq-4c-8b-cmyk-352ac1da.tiff", {16, 16}, Alpha::Opaque, 1, {{{5, 5}, qRgb(112, 112, 111)}}},
        {"tiff/seq-4c-8b-rgba-unassoc-50969cda.tiff", {16, 16}, Alpha::Translucent, 2,
         {{{12, 2}, qRgba(176, 177, 178, 179)}, {{15, 3}, qRgb(252, 253, 254)}}},
        {"tiff/seq-1c-8b-multipage-adeefdcc.tiff", {16, 16}, Alpha::Opaque, 0, {{{5, 5}, qRgb(85, 85, 85)}}},

        // Straight and premultiplied alpha of 12 bits; a recompressed JPEG;
        // turned upright from orientation 7; the first frame of an animation;
        // squeezed lossy modular.
        {"jxl/alpha_nonpremultiplied.jxl", {1024, 1024}, Alpha::Translucent, 3,
         {{{700, 300}, qRgba(255, 174, 174, 75)}, {{0, 1023}, qRgb(0, 0, 0)}}},
        {"jxl/alpha_premultiplied.jxl", {1024, 1024}, Alpha::Translucent, 3,
         {{{700, 300}, qRgba(255, 174, 172, 75)}, {{1023, 1023}, qRgb(255, 255, 255)}}},
        {"jxl/grayscale_jpeg.jxl", {200, 200}, Alpha::Opaque, 3,
         {{{100, 100}, qRgb(0, 0, 0)}, {{20, 20}, qRgb(255, 255, 255)}}},
        {"jxl/sunset_logo.jxl", {924, 1386}, Alpha::Opaque, 3,
         {{{923, 0}, qRgb(50, 219, 255)}, {{0, 1385}, qRgb(0, 0, 109)}}},
        {"jxl/animation_spline.jxl", {320, 320}, Alpha::Opaque, 4,
         {{{108, 19}, qRgb(242, 126, 131)}, {{10, 10}, qRgb(0, 0, 0)}}},
        {"jxl/bicycles.jxl", {1024, 631}, Alpha::Opaque, 3,
         {{{512, 315}, qRgb(173, 186, 196)}, {{100, 100}, qRgb(63, 51, 40)}}},

        // Their size from the view box. A gradient that takes its stops from
        // another, linear and radial stops, the elementary transforms (the
        // rotated arm), and a dot beside anchored text; the background stays
        // clear.
        {"svg/pservers-grad-01-b-manual.svg", {480, 360}, Alpha::Translucent, 12,
         {{{30, 60}, qRgb(0, 6, 249)}, {{450, 190}, qRgb(0, 250, 5)}, {{240, 190}, qRgb(0, 128, 127)},
          {{240, 300}, qRgba(0, 0, 0, 0)}}},
        {"svg/pservers-grad-04-b-manual.svg", {480, 360}, Alpha::Translucent, 12,
         {{{240, 210}, qRgb(4, 4, 0)}, {{25, 25}, qRgb(190, 104, 241)}, {{455, 95}, qRgb(42, 134, 0)}}},
        {"svg/coords-trans-01-b-manual.svg", {480, 360}, Alpha::Translucent, 12,
         {{{165, 109}, qRgb(255, 0, 0)}, {{151, 95}, qRgb(0, 0, 255)}, {{211, 190}, qRgb(255, 0, 0)}}},
        {"svg/text-align-01-b-manual.svg", {480, 360}, Alpha::Translucent, 12,
         {{{228, 130}, qRgb(0, 0, 0)}, {{240, 300}, qRgba(0, 0, 0, 0)}}},
    };
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.file);
        TGraphic g;
        try {
            g = loadPicture(sample(s.file));
        } catch (const AppError &e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(g.size(), s.size);
        if (g.size() != s.size)
            continue;
        const QImage pixels = pixelsOf(g);
        EXPECT_EQ(everyPixelOpaque(pixels), s.alpha == Alpha::Opaque);
        for (const Probe &p : s.probes)
            EXPECT_TRUE(near(pixels.pixel(p.at), p.colour, s.tolerance)) << "at " << p.at.x() << "," << p.at.y();

        // Drawn small, an opaque picture covers its whole place.
        QImage small(32, 32, QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        QPainter painter(&small);
        g.draw(painter, small.rect());
        painter.end();
        if (s.alpha == Alpha::Opaque) {
            EXPECT_TRUE(everyPixelOpaque(small.convertToFormat(QImage::Format_ARGB32)));
        }
    }
}

// Whose data ends before the item locations say, and whose boxes are damaged:
// heif-info refuses both.
TEST(PublicSamples, DamagedFilesGiveTheFormatsMessage)
{
    for (const char *file : {"heic/truncated.heic", "heic/corrupted.heic"}) {
        SCOPED_TRACE(file);
        try {
            loadPicture(sample(file));
            ADD_FAILURE() << "decoded";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("HEIF image is not valid"));
        }
    }
}

// The suite's text-anchor test, its lines anchored at x = 230: magenta text
// starts there, green is centred on it and blue ends there, whatever the font.
TEST(PublicSamples, SvgTextIsAnchoredAsItsAttributeSays)
{
    const QImage pixels = pixelsOf(loadPicture(sample("svg/text-align-01-b-manual.svg")));
    ASSERT_EQ(pixels.size(), QSize(480, 360));
    struct Ink {
        int left = 0;
        int right = 0;
    };
    // Solid pixels of the colour between two rows, either side of the anchor
    // (the edges of glyphs touching it left out).
    auto inkOf = [&](int top, int bottom, QRgb colour) {
        Ink ink;
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb p = pixels.pixel(x, y);
                if (qAlpha(p) < 200 || std::abs(qRed(p) - qRed(colour)) > 60
                    || std::abs(qGreen(p) - qGreen(colour)) > 60 || std::abs(qBlue(p) - qBlue(colour)) > 60)
                    continue;
                if (x < 228)
                    ++ink.left;
                else if (x > 232)
                    ++ink.right;
            }
        }
        return ink;
    };
    const Ink start = inkOf(100, 190, qRgb(255, 0, 255));
    EXPECT_EQ(start.left, 0);
    EXPECT_GT(start.right, 0);
    const Ink middle = inkOf(200, 240, qRgb(0, 128, 0));
    EXPECT_GT(middle.left, middle.right / 2);
    EXPECT_GT(middle.right, middle.left / 2);
    const Ink end = inkOf(250, 290, qRgb(0, 0, 255));
    EXPECT_GT(end.left, 0);
    EXPECT_EQ(end.right, 0);
}
