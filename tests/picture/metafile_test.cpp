// The metafile player on small hand-made record sequences, one behaviour each.

#include "picture/apperror.h"
#include "picture/graphic.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

extern "C" {
#include <uemf.h>
}

using namespace sleevo;

namespace {

template <class T>
void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// An enhanced metafile of size × size device pixels at 96 per inch (or at the
// given resolution), built record by record.
class Emf {
public:
    explicit Emf(int size, int dotsPerInch = 96)
    {
        const int32_t mm = 100;
        const U_SIZEL device{int32_t(std::lround(mm / 25.4 * dotsPerInch)), int32_t(std::lround(mm / 25.4 * dotsPerInch))};
        const U_RECTL frame{0, 0, int32_t(size * 2540 / dotsPerInch), int32_t(size * 2540 / dotsPerInch)};
        take(U_EMRHEADER_set(U_RECTL{0, 0, size - 1, size - 1}, frame, nullptr, 0, nullptr, device,
                             U_SIZEL{mm, mm}, 0));
    }
    // A record of 32-bit fields after its type and size.
    Emf &rec(uint32_t type, std::initializer_list<int32_t> fields, const QByteArray &tail = {})
    {
        put<uint32_t>(mBytes, type);
        put<uint32_t>(mBytes, uint32_t(8 + fields.size() * 4 + size_t(tail.size())));
        for (int32_t f : fields)
            put<int32_t>(mBytes, f);
        mBytes.append(tail);
        return *this;
    }
    Emf &take(char *record)
    {
        mBytes.append(record, int(reinterpret_cast<const U_EMR *>(record)->nSize));
        std::free(record);
        return *this;
    }
    Emf &solidBrush(uint32_t index, QRgb c) { return rec(U_EMR_CREATEBRUSHINDIRECT, {int32_t(index), U_BS_SOLID, rgb(c), 0}); }
    Emf &select(uint32_t index) { return rec(U_EMR_SELECTOBJECT, {int32_t(index)}); }
    Emf &rectangle(QRect r) { return rec(U_EMR_RECTANGLE, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}); }
    // A font of the given pixel height, and character set.
    Emf &font(uint32_t index, int height, uint8_t charset = 0, int32_t escapement = 0)
    {
        QByteArray lf(332 - 12, '\0'); // the logical font with its full name and style
        const int32_t h = -height;
        std::memcpy(lf.data(), &h, 4);
        std::memcpy(lf.data() + 8, &escapement, 4);
        const int32_t weight = 400;
        std::memcpy(lf.data() + 16, &weight, 4);
        lf[23] = char(charset);
        const char16_t face[] = u"DejaVu Sans";
        std::memcpy(lf.data() + 28, face, sizeof face);
        return rec(U_EMR_EXTCREATEFONTINDIRECTW, {int32_t(index)}, lf);
    }
    // EXTTEXTOUTA or EXTTEXTOUTW at a point, with an empty rectangle and no advances.
    Emf &text(uint32_t type, QPoint at, const QByteArray &chars, int count)
    {
        QByteArray padded = chars;
        while (padded.size() % 4)
            padded.append('\0');
        return rec(type, {0, 0, 0, 0, U_GM_COMPATIBLE, 0, 0, at.x(), at.y(), count, 76, 0, 0, 0, 0, 0, 0}, padded);
    }
    QByteArray end()
    {
        rec(U_EMR_EOF, {0, 16, 20});
        return mBytes;
    }
    static int32_t rgb(QRgb c) { return int32_t(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16); }

private:
    QByteArray mBytes;
};

// A Windows metafile with a placeable box (or none), built record by record.
class Wmf {
public:
    explicit Wmf(QRect box = {}, uint16_t unitsPerInch = 96)
    {
        if (!box.isNull()) {
            put<uint32_t>(mBytes, 0x9AC6CDD7);
            put<uint16_t>(mBytes, 0);
            for (int v : {box.left(), box.top(), box.right() + 1, box.bottom() + 1})
                put<int16_t>(mBytes, int16_t(v));
            put<uint16_t>(mBytes, unitsPerInch);
            put<uint32_t>(mBytes, 0);
            uint16_t sum = 0;
            for (int i = 0; i < 20; i += 2)
                sum ^= uint16_t(uint8_t(mBytes[i]) | uint8_t(mBytes[i + 1]) << 8);
            put<uint16_t>(mBytes, sum);
        }
        mStart = int(mBytes.size());
        for (uint16_t v : {1, 9, 0x0300})
            put<uint16_t>(mBytes, v);
        put<uint32_t>(mBytes, 0);
        put<uint16_t>(mBytes, 8);
        put<uint32_t>(mBytes, 64);
        put<uint16_t>(mBytes, 0);
    }
    // A record of 16-bit parameters, as the file stores them (last first).
    Wmf &rec(uint16_t function, std::initializer_list<int> params, const QByteArray &tail = {})
    {
        put<uint32_t>(mBytes, uint32_t(3 + params.size() + size_t(tail.size() + 1) / 2));
        put<uint16_t>(mBytes, function);
        for (int p : params)
            put<int16_t>(mBytes, int16_t(p));
        mBytes.append(tail);
        if (tail.size() % 2)
            mBytes.append('\0');
        return *this;
    }
    Wmf &solidBrush(QRgb c) { return rec(0x02FC, {0, qRed(c) | qGreen(c) << 8, qBlue(c), 0}); }
    Wmf &select(int index) { return rec(0x012D, {index}); }
    Wmf &rectangle(QRect r) { return rec(0x041B, {r.bottom() + 1, r.right() + 1, r.top(), r.left()}); }
    Wmf &nullPen() { return rec(0x02FA, {5, 0, 0, 0, 0}); }
    QByteArray end()
    {
        rec(0, {});
        const uint32_t words = uint32_t((mBytes.size() - mStart) / 2);
        std::memcpy(mBytes.data() + mStart + 6, &words, 4);
        return mBytes;
    }

private:
    QByteArray mBytes;
    int mStart = 0;
};

// The picture at its natural size over a transparent background.
QImage drawn(const QByteArray &bytes, const char *format = "emf", QSize size = {})
{
    const TGraphic g = decodePicture(format, bytes);
    QImage out(size.isValid() ? size : g.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    g.draw(p, out.rect());
    return out;
}

bool inked(const QImage &img, int x, int y)
{
    return qAlpha(img.pixel(x, y)) > 128;
}

// The rows and columns that have ink.
QRect inkBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (inked(img, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

int inkInRow(const QImage &img, int y)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += inked(img, x, y);
    return n;
}

int inkInColumn(const QImage &img, int x)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += inked(img, x, y);
    return n;
}

constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

} // namespace

// Clip records narrow what later records draw; a restored state brings the
// earlier clip back; copying no region removes the clip.
TEST(MetafilePlayer, ClipRecordsLimitTheDrawing)
{
    struct Case {
        const char *name;
        std::function<void(Emf &)> clip;
        std::vector<std::pair<QPoint, bool>> inkAt;
    } cases[] = {
        {"intersect", [](Emf &e) { e.rec(U_EMR_INTERSECTCLIPRECT, {10, 10, 30, 30}); },
         {{{20, 20}, true}, {{5, 5}, false}, {{35, 20}, false}}},
        {"exclude", [](Emf &e) { e.rec(U_EMR_EXCLUDECLIPRECT, {10, 10, 30, 30}); },
         {{{20, 20}, false}, {{5, 5}, true}}},
        {"intersect twice", [](Emf &e) {
             e.rec(U_EMR_INTERSECTCLIPRECT, {0, 0, 20, 20}).rec(U_EMR_INTERSECTCLIPRECT, {10, 10, 40, 40});
         },
         {{{15, 15}, true}, {{5, 5}, false}, {{25, 25}, false}}},
        {"offset", [](Emf &e) { e.rec(U_EMR_INTERSECTCLIPRECT, {0, 0, 10, 10}).rec(U_EMR_OFFSETCLIPRGN, {20, 20}); },
         {{{25, 25}, true}, {{5, 5}, false}}},
        {"restored", [](Emf &e) {
             e.rec(U_EMR_SAVEDC, {}).rec(U_EMR_INTERSECTCLIPRECT, {0, 0, 5, 5}).rec(U_EMR_RESTOREDC, {-1});
         },
         {{{20, 20}, true}, {{35, 35}, true}}},
        {"region copied, then none", [](Emf &e) {
             e.rec(U_EMR_EXTSELECTCLIPRGN, {48, U_RGN_COPY, 32, 1, 1, 16, 0, 0, 10, 10, 0, 0, 10, 10});
             e.rec(U_EMR_EXTSELECTCLIPRGN, {0, U_RGN_COPY});
         },
         {{{20, 20}, true}}},
        {"region", [](Emf &e) { e.rec(U_EMR_EXTSELECTCLIPRGN, {48, U_RGN_COPY, 32, 1, 1, 16, 0, 0, 10, 10, 0, 0, 10, 10}); },
         {{{5, 5}, true}, {{20, 20}, false}}},
        {"path", [](Emf &e) {
             e.rec(U_EMR_BEGINPATH, {}).rectangle(QRect(20, 20, 20, 20)).rec(U_EMR_ENDPATH, {});
             e.rec(U_EMR_SELECTCLIPPATH, {U_RGN_COPY});
         },
         {{{30, 30}, true}, {{10, 10}, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Emf emf(40);
        emf.solidBrush(1, kRed).select(1).select(U_NULL_PEN);
        c.clip(emf);
        const QImage img = drawn(emf.rectangle(QRect(0, 0, 40, 40)).end());
        for (const auto &[at, ink] : c.inkAt)
            EXPECT_EQ(inked(img, at.x(), at.y()), ink) << at.x() << "," << at.y();
    }

    Wmf wmf(QRect(0, 0, 40, 40));
    wmf.solidBrush(kRed).select(0).nullPen().rec(0x0416, {30, 30, 10, 10}); // intersect
    const QImage img = drawn(wmf.rectangle(QRect(0, 0, 40, 40)).end(), "wmf");
    EXPECT_TRUE(inked(img, 20, 20));
    EXPECT_FALSE(inked(img, 5, 5));
}

// Whoever draws the picture keeps its own clip: the picture's clip never widens it.
TEST(MetafilePlayer, ClipNeverWidensTheCallersClip)
{
    Emf emf(40);
    emf.solidBrush(1, kRed).select(1).select(U_NULL_PEN);
    emf.rec(U_EMR_EXTSELECTCLIPRGN, {48, U_RGN_COPY, 32, 1, 1, 16, 0, 0, 40, 40, 0, 0, 40, 40});
    const TGraphic g = decodePicture("emf", emf.rectangle(QRect(0, 0, 40, 40)).end());
    QImage out(40, 40, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setClipRect(QRect(0, 0, 20, 40));
    g.draw(p, out.rect());
    p.end();
    EXPECT_TRUE(inked(out, 10, 20));
    EXPECT_FALSE(inked(out, 30, 20));
}

// Under a mapping whose y axis points up, text sits at its mapped position and
// stands upright: a "T" has its bar at the top. Turned by a quarter with that
// mapping (escapement 270°, as charts write their axis titles), it reads
// upwards: the bar is on the left.
TEST(MetafilePlayer, TextStandsUprightUnderAFlippedMapping)
{
    auto drawT = [](int escapement, QPoint at) {
        Emf emf(100);
        emf.rec(U_EMR_SETMAPMODE, {U_MM_ANISOTROPIC})
            .rec(U_EMR_SETWINDOWORGEX, {0, 100})
            .rec(U_EMR_SETWINDOWEXTEX, {100, -100})
            .rec(U_EMR_SETVIEWPORTEXTEX, {100, 100})
            .rec(U_EMR_SETTEXTALIGN, {U_TA_BASELINE})
            .font(1, 60, 0, escapement)
            .select(1);
        return drawn(emf.text(U_EMR_EXTTEXTOUTW, at, QByteArray("T\0", 2), 1).end());
    };
    const QImage img = drawT(0, QPoint(20, 30));
    const QRect box = inkBox(img);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.bottom(), 70, 3) << "the baseline at y = 30 counted upwards";
    EXPECT_GT(inkInRow(img, box.top() + 1), 3 * inkInRow(img, box.bottom() - 1)) << "the bar is at the top";

    const QImage turned = drawT(2700, QPoint(80, 30));
    const QRect tbox = inkBox(turned);
    ASSERT_FALSE(tbox.isEmpty());
    EXPECT_GT(inkInColumn(turned, tbox.left() + 1), 3 * inkInColumn(turned, tbox.right() - 1));
}

// 8-bit and small text records draw, in the code page of the font's character set.
TEST(MetafilePlayer, EightBitTextUsesTheFontsCodePage)
{
    auto withFont = [](uint8_t charset) {
        Emf emf(100);
        emf.font(1, 40, charset).select(1);
        return emf;
    };
    const QByteArray cyrillicA("\xC0", 1);              // windows-1251
    const QByteArray wideA(QByteArray::fromHex("1004")); // U+0410
    const QImage eightBit = drawn(withFont(204).text(U_EMR_EXTTEXTOUTA, QPoint(10, 10), cyrillicA, 1).end());
    const QImage wide = drawn(withFont(204).text(U_EMR_EXTTEXTOUTW, QPoint(10, 10), wideA, 1).end());
    EXPECT_FALSE(inkBox(eightBit).isEmpty());
    EXPECT_EQ(eightBit, wide);

    // SMALLTEXTOUT with 8-bit characters: Dest, count, options, mode, scales,
    // the rectangle unless left out, the text.
    Emf small = withFont(0);
    small.rec(U_EMR_SMALLTEXTOUT, {10, 10, 2, U_ETO_SMALL_CHARS, U_GM_COMPATIBLE, 0, 0, 0, 0, 0, 0},
              QByteArray("WW\0\0", 4));
    EXPECT_FALSE(inkBox(drawn(small.end())).isEmpty());
    Emf noRect = withFont(0);
    noRect.rec(U_EMR_SMALLTEXTOUT, {10, 10, 2, U_ETO_SMALL_CHARS | U_ETO_NO_RECT, U_GM_COMPATIBLE, 0, 0},
               QByteArray("WW\0\0", 4));
    EXPECT_FALSE(inkBox(drawn(noRect.end())).isEmpty());
}

// Pattern brushes fill with their bitmap's colours.
TEST(MetafilePlayer, PatternBrushesFillWithTheirBitmap)
{
    // A 2 × 2 DIB, 32 bits per pixel: red and blue on each row, in turn.
    QByteArray dib;
    for (int32_t v : {40, 2, 2})
        put<int32_t>(dib, v);
    put<uint16_t>(dib, 1);
    put<uint16_t>(dib, 32);
    for (int i = 0; i < 6; ++i)
        put<int32_t>(dib, 0);
    for (QRgb c : {kRed, kBlue, kBlue, kRed})
        put<uint32_t>(dib, c);

    Emf emf(40);
    // ihBrush, usage, offBmi, cbBmi, offBits, cbBits
    emf.rec(U_EMR_CREATEDIBPATTERNBRUSHPT, {1, 0, 32, 40, 72, 16}, dib).select(1).select(U_NULL_PEN);
    Wmf wmf(QRect(0, 0, 40, 40));
    wmf.rec(0x0142, {U_BS_DIBPATTERNPT, 0}, dib).select(0).nullPen();

    for (const QImage &img : {drawn(emf.rectangle(QRect(0, 0, 40, 40)).end()),
                              drawn(wmf.rectangle(QRect(0, 0, 40, 40)).end(), "wmf")}) {
        QSet<QRgb> colours;
        for (int x = 10; x < 14; ++x)
            colours << img.pixel(x, 10);
        EXPECT_TRUE(colours.contains(kRed));
        EXPECT_TRUE(colours.contains(kBlue));
    }
}

// A block transfer without a source follows its raster operation.
TEST(MetafilePlayer, BlockTransfersFollowTheirRasterOperation)
{
    struct Case {
        uint32_t rop;
        QRgb centre; // 0: transparent
    } cases[] = {
        {0x00AA0029, kRed},       // leave the destination
        {0x00F00021, 0xFF00FF00}, // the brush
        {0x00000042, 0xFF000000}, // black
        {0x00FF0062, 0xFFFFFFFF}, // white
        {0x00550009, 0xFF00FFFF}, // invert
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rop);
        Emf emf(40);
        emf.solidBrush(1, kRed).select(1).select(U_NULL_PEN).rectangle(QRect(10, 10, 20, 20));
        emf.solidBrush(2, 0xFF00FF00).select(2);
        // bounds, Dest, cDest, rop, Src, xform, background, usage, no bitmap
        emf.rec(U_EMR_BITBLT, {0, 0, 39, 39, 0, 0, 40, 40, int32_t(c.rop), 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0,
                               0, 0, 0, 0, 0, 0});
        const QImage img = drawn(emf.end());
        EXPECT_EQ(img.pixel(20, 20), c.centre);
    }
}

// The WMF window maps onto the picture: a negative height turns y upwards, and
// a window other than the placeable box still fills the picture.
TEST(MetafilePlayer, WmfWindowMapsOntoThePicture)
{
    Wmf flipped(QRect(0, 0, 40, 40));
    flipped.rec(0x020B, {40, 0}).rec(0x020C, {-40, 40}); // origin (0, 40), extent (40, −40)
    flipped.solidBrush(kRed).select(0).nullPen().rectangle(QRect(0, 0, 40, 10));
    const QImage up = drawn(flipped.end(), "wmf");
    EXPECT_TRUE(inked(up, 20, 35));
    EXPECT_FALSE(inked(up, 20, 5));

    Wmf scaled(QRect(0, 0, 40, 40));
    scaled.rec(0x020B, {0, 0}).rec(0x020C, {400, 400});
    scaled.solidBrush(kRed).select(0).nullPen().rectangle(QRect(0, 0, 200, 200));
    const QImage quarter = drawn(scaled.end(), "wmf");
    EXPECT_TRUE(inked(quarter, 15, 15));
    EXPECT_FALSE(inked(quarter, 25, 25));

    // Isotropic: the window's wider side sets one scale for both axes.
    Wmf isotropic(QRect(0, 0, 40, 40));
    isotropic.rec(0x0103, {U_MM_ISOTROPIC}).rec(0x020B, {0, 0}).rec(0x020C, {200, 400});
    isotropic.solidBrush(kRed).select(0).nullPen().rectangle(QRect(0, 0, 200, 200));
    const QImage square = drawn(isotropic.end(), "wmf");
    EXPECT_TRUE(inked(square, 15, 15));
    EXPECT_FALSE(inked(square, 15, 30));
}

// Fixed map modes count in the reference device's pixels per millimetre.
TEST(MetafilePlayer, FixedMapModesUseTheReferenceDevicesResolution)
{
    Emf emf(120, 1200); // a tenth of an inch at 1200 dots per inch
    emf.rec(U_EMR_SETMAPMODE, {U_MM_LOMETRIC}).solidBrush(1, kRed).select(1).select(U_NULL_PEN);
    emf.rec(U_EMR_RECTANGLE, {0, 0, 25, -25}); // 2.5 mm square
    const QImage img = drawn(emf.end());
    EXPECT_TRUE(inked(img, 100, 100));
}

// Files without anything in them, or without any window, are pictures.
TEST(MetafilePlayer, EmptyAndWindowlessFilesAreValid)
{
    QByteArray empty;
    Emf none(1);
    empty = none.end();
    reinterpret_cast<U_EMRHEADER *>(empty.data())->rclBounds = U_RECTL{0, 0, -1, -1};
    EXPECT_TRUE(decodePicture("emf", empty).isEmpty());

    Wmf windowless;
    windowless.solidBrush(kRed).select(0).nullPen().rectangle(QRect(10, 10, 30, 20));
    const TGraphic g = decodePicture("wmf", windowless.end());
    EXPECT_EQ(g.size(), QSize(40, 30));

    Wmf onlyText; // TextOut: length, text, y, x
    onlyText.rec(0x0521, {4}, QByteArray("text\x0A\0\x05\0", 8));
    EXPECT_GT(decodePicture("wmf", onlyText.end()).size().height(), 5);
}

// User dash patterns leave gaps; flat caps end the line at its end.
TEST(MetafilePlayer, PensKeepDashesCapsAndJoins)
{
    auto line = [](uint32_t style, uint32_t width, std::initializer_list<int32_t> dashes) {
        Emf emf(100);
        std::initializer_list<int32_t> head = {1, 52 + int32_t(dashes.size()) * 4, 0, 52 + int32_t(dashes.size()) * 4, 0,
                                               int32_t(style), int32_t(width), U_BS_SOLID, 0, 0,
                                               int32_t(dashes.size())};
        QByteArray tail;
        for (int32_t d : dashes)
            put<int32_t>(tail, d);
        emf.rec(U_EMR_EXTCREATEPEN, head, tail).select(1);
        emf.rec(U_EMR_MOVETOEX, {20, 50}).rec(U_EMR_LINETO, {80, 50});
        return drawn(emf.end());
    };
    const QImage dashed = line(U_PS_GEOMETRIC | U_PS_USERSTYLE | U_PS_ENDCAP_FLAT, 2, {10, 10});
    EXPECT_TRUE(inked(dashed, 25, 50));
    EXPECT_FALSE(inked(dashed, 35, 50));
    EXPECT_TRUE(inked(dashed, 45, 50));

    const QImage flat = line(U_PS_GEOMETRIC | U_PS_SOLID | U_PS_ENDCAP_FLAT, 10, {});
    EXPECT_FALSE(inked(flat, 17, 50));
    const QImage round = line(U_PS_GEOMETRIC | U_PS_SOLID, 10, {});
    EXPECT_TRUE(inked(round, 17, 50));
}

// WMF text that updates the current position starts at it, whatever point the
// record names.
TEST(MetafilePlayer, TextFromTheCurrentPosition)
{
    Wmf wmf;
    wmf.rec(0x020B, {0, 0}).rec(0x020C, {100, 200});
    wmf.rec(0x02FB, {-30, 0, 0, 0, 400, 0, 0, 0, 0}, QByteArray("DejaVu Sans\0", 12)).select(0);
    wmf.rec(0x012E, {U_TA_UPDATECP | U_TA_BASELINE}).rec(0x0214, {60, 120}); // SetTextAlign; MoveTo (120, 60)
    wmf.rec(0x0A32, {0, 0, 2, 0}, QByteArray("WW", 2));                      // ExtTextOut at (0, 0)
    const QRect box = inkBox(drawn(wmf.end(), "wmf"));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.left(), 118);
    EXPECT_LE(box.bottom(), 62);
}

// A figure that goes on from the current position with Béziers stays one
// figure: a frame drawn as two figures keeps its hole under a winding fill.
TEST(MetafilePlayer, PathFiguresGoOnFromTheCurrentPosition)
{
    Emf emf(100);
    emf.solidBrush(1, kRed).select(1).select(U_NULL_PEN).rec(U_EMR_SETPOLYFILLMODE, {U_WINDING});
    emf.rec(U_EMR_BEGINPATH, {}).rec(U_EMR_MOVETOEX, {10, 20});
    // Outer, clockwise: two corners as Béziers from the current position.
    emf.rec(U_EMR_POLYBEZIERTO, {0, 0, 0, 0, 3, 10, 10, 10, 10, 20, 10}).rec(U_EMR_LINETO, {80, 10});
    emf.rec(U_EMR_POLYBEZIERTO, {0, 0, 0, 0, 3, 90, 10, 90, 10, 90, 20});
    emf.rec(U_EMR_LINETO, {90, 90}).rec(U_EMR_LINETO, {10, 90});
    emf.rec(U_EMR_CLOSEFIGURE, {});
    // Inner, counter-clockwise.
    emf.rec(U_EMR_MOVETOEX, {20, 20});
    emf.rec(U_EMR_POLYLINETO, {0, 0, 0, 0, 3, 20, 80, 80, 80, 80, 20});
    emf.rec(U_EMR_CLOSEFIGURE, {}).rec(U_EMR_ENDPATH, {}).rec(U_EMR_FILLPATH, {0, 0, 99, 99});
    const QImage img = drawn(emf.end());
    EXPECT_TRUE(inked(img, 15, 50));
    EXPECT_FALSE(inked(img, 50, 50));
}

// Text drawn after the opaque background mode stands on a box of the
// background colour as large as its cell, in both formats; the transparent
// mode leaves the box out. The fixture draws ".." 40 pixels high at (10, 10),
// top aligned: a cell of about 25 × 47 pixels whose top left has no ink.
TEST(MetafilePlayer, OpaqueBackgroundFillsTheTextCell)
{
    constexpr QRgb kWhite = 0xFFFFFFFF, kNone = 0;
    auto emf = [](std::initializer_list<int> modes, QRgb background) {
        Emf e(100);
        e.font(1, 40).select(1);
        if (background != kWhite)
            e.rec(U_EMR_SETBKCOLOR, {Emf::rgb(background)});
        for (int mode : modes)
            e.rec(U_EMR_SETBKMODE, {mode});
        return e.text(U_EMR_EXTTEXTOUTA, QPoint(10, 10), "..", 2).end();
    };
    auto wmf = [](std::initializer_list<int> modes, QRgb background) {
        Wmf w;
        w.rec(0x020B, {0, 0}).rec(0x020C, {100, 100}); // window (0, 0), 100 × 100
        w.rec(0x02FB, {-40, 0, 0, 0, 400, 0, 0, 0, 0}, QByteArray("DejaVu Sans\0", 12)).select(0);
        if (background != kWhite)
            w.rec(0x0201, {qRed(background) | qGreen(background) << 8, qBlue(background)}); // SetBkColor
        for (int mode : modes)
            w.rec(0x0102, {mode}); // SetBkMode
        return w.rec(0x0A32, {10, 10, 2, 0}, QByteArray("..", 2)).end(); // ExtTextOut at (10, 10)
    };
    struct Case {
        const char *name;
        const char *format;
        QByteArray bytes;
        QRgb box;
    };
    const Case cases[] = {
        {"emf opaque in blue", "emf", emf({U_OPAQUE}, kBlue), kBlue},
        {"emf opaque in the default white", "emf", emf({U_OPAQUE}, kWhite), kWhite},
        {"emf transparent again", "emf", emf({U_OPAQUE, U_TRANSPARENT}, kBlue), kNone},
        {"emf mode never set", "emf", emf({}, kBlue), kNone},
        {"wmf opaque in red", "wmf", wmf({U_OPAQUE}, kRed), kRed},
        {"wmf opaque in the default white", "wmf", wmf({U_OPAQUE}, kWhite), kWhite},
        {"wmf transparent again", "wmf", wmf({U_OPAQUE, U_TRANSPARENT}, kRed), kNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = drawn(c.bytes, c.format, QSize(100, 100));
        for (QPoint inCell : {QPoint(12, 12), QPoint(32, 12), QPoint(12, 54)})
            EXPECT_EQ(img.pixel(inCell), c.box) << inCell.x() << ", " << inCell.y();
        for (QPoint outside : {QPoint(7, 30), QPoint(40, 30), QPoint(20, 62)})
            EXPECT_EQ(img.pixel(outside), kNone) << outside.x() << ", " << outside.y();
        int ink = 0; // the dots are still drawn over the box
        for (int y = 10; y < 57; ++y)
            for (int x = 10; x < 35; ++x)
                ink += qGray(img.pixel(x, y)) < 64 && qAlpha(img.pixel(x, y)) > 192;
        EXPECT_GT(ink, 20);
    }
}
