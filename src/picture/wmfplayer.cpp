// Windows metafiles, record by record.

#include "picture/metafile.h"

#include "picture/imagecodecs.h"
#include "picture/metafilecanvas.h"

#include <QPicture>

#include <array>
#include <iterator>

extern "C" {
#include <uwmf.h>
}

namespace sleevo {

using namespace metafile;

namespace {

QPolygonF points16(const char *data, uint32_t count)
{
    return pointsOf<U_POINT16>(data, count);
}

QRectF rect16(const U_RECT16 &r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// WMF objects take the lowest free slot of the table.
uint32_t wmfSlot(std::vector<bool> &used)
{
    for (uint32_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            used[i] = true;
            return i;
        }
    }
    if (used.size() >= kMaxObjects)
        damaged();
    used.push_back(true);
    return uint32_t(used.size() - 1);
}

// A device-independent bitmap that runs to the end of its record.
QImage wmfDib(const char *dib, const char *rec, size_t size)
{
    if (dib < rec || dib > rec + size)
        damaged();
    const size_t rest = size_t(rec + size - dib);
    if (rest < 40)
        damaged();
    const uint32_t headerSize = readAt<uint32_t>(dib);
    const uint16_t bitCount = readAt<uint16_t>(dib + 14);
    uint32_t colors = readAt<uint32_t>(dib + 32);
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    const size_t bmiSize = size_t(headerSize) + size_t(colors) * 4
        + (readAt<uint32_t>(dib + 16) == 3 && headerSize == 40 ? 12 : 0);
    if (headerSize < 40 || bmiSize >= rest)
        damaged();
    return imageFromDib(dib, bmiSize, dib + bmiSize, rest - bmiSize);
}

// The old device-dependent pattern of a pattern brush: only one-bit patterns
// have a meaning without the device, black on white.
QImage wmfPattern(const char *rec, size_t size)
{
    if (size < 6 + 14 + 18)
        return {};
    const int width = readAt<int16_t>(rec + 8), height = readAt<int16_t>(rec + 10);
    const int rowBytes = readAt<int16_t>(rec + 12);
    const uint8_t planes = uint8_t(rec[14]), bits = uint8_t(rec[15]);
    const char *data = rec + 6 + 14 + 18;
    if (planes != 1 || bits != 1 || width <= 0 || height <= 0 || width > 64 || height > 64
        || rowBytes * 8 < width || size_t(rowBytes) * size_t(height) > size_t(rec + size - data))
        return {};
    QImage img(width, height, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), data + size_t(y) * size_t(rowBytes), size_t((width + 7) / 8));
    return img;
}

// What the players of one file share: the canvas, and which slots of the
// object table are taken.
struct WmfPlayer {
    Canvas &c;
    std::vector<bool> used;

    void keep(const GdiObject &o) { c.objects[wmfSlot(used)] = o; }
};

// ---- The mapping

void playWindowOrg(WmfPlayer &w, const char *rec, size_t)
{
    U_POINT16 pt;
    if (U_WMRSETWINDOWORG_get(rec, &pt))
        w.c.dc.windowOrg = QPointF(pt.x, pt.y);
    w.c.apply();
}

void playWindowExt(WmfPlayer &w, const char *rec, size_t)
{
    U_POINT16 pt;
    if (U_WMRSETWINDOWEXT_get(rec, &pt))
        w.c.dc.windowExt = QSizeF(pt.x, pt.y);
    w.c.apply();
}

// The viewport stays the picture; a fixed mode counts its units on a device of
// 96 pixels per inch, the picture's own.
void playMapMode(WmfPlayer &w, const char *rec, size_t)
{
    uint16_t mode = 0;
    if (U_WMRSETMAPMODE_get(rec, &mode) && mode >= U_MM_TEXT && mode <= U_MM_ANISOTROPIC)
        w.c.dc.mapMode = mode;
    w.c.apply();
}

// ---- The rest of the device context

void playPolyFillMode(WmfPlayer &w, const char *rec, size_t)
{
    uint16_t mode = 0;
    if (U_WMRSETPOLYFILLMODE_get(rec, &mode))
        w.c.dc.fillRule = mode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

void playTextColor(WmfPlayer &w, const char *rec, size_t)
{
    U_COLORREF color;
    if (U_WMRSETTEXTCOLOR_get(rec, &color))
        w.c.dc.textColor = colorOf(color);
}

void playBackgroundMode(WmfPlayer &w, const char *rec, size_t)
{
    uint16_t mode = 0;
    if (U_WMRSETBKMODE_get(rec, &mode))
        w.c.dc.opaqueBackground = mode == U_OPAQUE;
}

void playBackgroundColor(WmfPlayer &w, const char *rec, size_t)
{
    U_COLORREF color;
    if (U_WMRSETBKCOLOR_get(rec, &color))
        w.c.dc.backgroundColor = colorOf(color);
}

void playTextAlign(WmfPlayer &w, const char *rec, size_t)
{
    uint16_t mode = 0;
    if (U_WMRSETTEXTALIGN_get(rec, &mode))
        w.c.dc.textAlign = mode;
}

void playSaveDc(WmfPlayer &w, const char *, size_t)
{
    w.c.save();
}

void playRestoreDc(WmfPlayer &w, const char *rec, size_t)
{
    int16_t dc = -1;
    if (U_WMRRESTOREDC_get(rec, &dc))
        w.c.restore(dc);
}

// ---- Objects

void playCreatePen(WmfPlayer &w, const char *rec, size_t)
{
    U_PEN pen;
    if (!U_WMRCREATEPENINDIRECT_get(rec, &pen))
        damaged();
    GdiObject o;
    o.kind = GdiObject::Pen;
    o.pen = penOf(pen.Style, pen.Widthw[0], pen.Color);
    w.keep(o);
}

void playCreateBrush(WmfPlayer &w, const char *rec, size_t)
{
    const char *brush = nullptr;
    if (!U_WMRCREATEBRUSHINDIRECT_get(rec, &brush) || !brush)
        damaged();
    U_WLOGBRUSH lb;
    std::memcpy(&lb, brush, sizeof lb);
    GdiObject o;
    o.kind = GdiObject::Brush;
    o.brush = brushOf(lb.Style, lb.Color, lb.Hatch);
    w.keep(o);
}

void playCreateFont(WmfPlayer &w, const char *rec, size_t size)
{
    const char *font = nullptr;
    if (!U_WMRCREATEFONTINDIRECT_get(rec, &font) || !font)
        damaged();
    U_FONT f;
    std::memcpy(&f, font, std::min(sizeof f, size_t(rec + size - font)));
    const char *face = font + offsetof(U_FONT, FaceName);
    size_t len = 0;
    while (face + len < rec + size && len < 32 && face[len])
        ++len;
    GdiObject o;
    o.kind = GdiObject::Font;
    o.font = fontOf(f.Height, f.Weight, f.Italic, f.Underline, f.StrikeOut, QString::fromLatin1(face, qsizetype(len)));
    o.fontEscapement = f.Escapement;
    o.charset = f.CharSet;
    w.keep(o);
}

// CREATEPATTERNBRUSH has the old device-dependent pattern; DIBCREATEPATTERNBRUSH
// a device-independent bitmap, or that old pattern when too short for one.
template <bool dib>
void playCreatePatternBrush(WmfPlayer &w, const char *rec, size_t size)
{
    const QImage pattern = !dib || size < 10 + 40 ? wmfPattern(rec, size) : wmfDib(rec + 10, rec, size);
    GdiObject o;
    o.kind = GdiObject::Brush;
    o.brush = pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(pattern);
    w.keep(o);
}

// Palettes and regions take a slot of the table; the program draws them as nothing.
void playCreateUnused(WmfPlayer &w, const char *, size_t)
{
    w.keep(GdiObject{});
}

void playSelectObject(WmfPlayer &w, const char *rec, size_t)
{
    uint16_t index = 0;
    if (U_WMRSELECTOBJECT_get(rec, &index))
        if (auto it = w.c.objects.find(index); it != w.c.objects.end())
            select(w.c, it->second);
}

void playDeleteObject(WmfPlayer &w, const char *rec, size_t)
{
    uint16_t index = 0;
    if (U_WMRDELETEOBJECT_get(rec, &index)) {
        w.c.objects.erase(index);
        if (index < w.used.size())
            w.used[index] = false;
    }
}

// ---- The clip

template <bool exclude>
void playClipRect(WmfPlayer &w, const char *rec, size_t)
{
    U_RECT16 r;
    if (exclude ? U_WMREXCLUDECLIPRECT_get(rec, &r) : U_WMRINTERSECTCLIPRECT_get(rec, &r))
        w.c.clipRect(rect16(r), exclude);
}

void playOffsetClip(WmfPlayer &w, const char *rec, size_t)
{
    U_POINT16 d;
    if (U_WMROFFSETCLIPRGN_get(rec, &d))
        w.c.offsetClip(QPointF(d.x, d.y));
}

// ---- Lines and shapes

void playMoveTo(WmfPlayer &w, const char *rec, size_t)
{
    U_POINT16 pt;
    if (U_WMRMOVETO_get(rec, &pt))
        w.c.moveTo(QPointF(pt.x, pt.y));
}

void playLineTo(WmfPlayer &w, const char *rec, size_t)
{
    U_POINT16 pt;
    if (U_WMRLINETO_get(rec, &pt))
        w.c.lineTo(QPointF(pt.x, pt.y));
}

// POLYLINE and POLYGON: a count, then the points.
bool polyFits(const char *rec, size_t size)
{
    return 8 + 4 * size_t(readAt<uint16_t>(rec + 6)) <= size;
}

template <bool polygon>
void playPoly(WmfPlayer &w, const char *rec, size_t size)
{
    uint16_t n = 0;
    const char *data = nullptr;
    const int ok = polygon ? U_WMRPOLYGON_get(rec, &n, &data) : U_WMRPOLYLINE_get(rec, &n, &data);
    if (!ok || !data || size_t(n) * 4 > size)
        damaged();
    if (polygon)
        w.c.polyPolygon({points16(data, n)});
    else
        w.c.polyline(points16(data, n), false);
}

// POLYPOLYGON: the number of polygons, their counts, then all the points.
bool polyPolygonFits(const char *rec, size_t size)
{
    const size_t polys = readAt<uint16_t>(rec + 6);
    if (8 + 2 * polys > size)
        return false;
    size_t points = 0;
    for (size_t i = 0; i < polys; ++i)
        points += readAt<uint16_t>(rec + 8 + 2 * i);
    return 8 + 2 * polys + 4 * points <= size;
}

void playPolyPolygon(WmfPlayer &w, const char *rec, size_t size)
{
    uint16_t nPolys = 0;
    const uint16_t *counts = nullptr;
    const char *data = nullptr;
    if (!U_WMRPOLYPOLYGON_get(rec, &nPolys, &counts, &data) || !counts || !data)
        damaged();
    std::vector<QPolygonF> polys;
    size_t used = 0;
    for (uint16_t i = 0; i < nPolys; ++i) {
        const uint16_t n = readAt<uint16_t>(reinterpret_cast<const char *>(counts) + size_t(i) * 2);
        if (data + (used + n) * 4 > rec + size)
            damaged();
        polys.push_back(points16(data + used * 4, n));
        used += n;
    }
    w.c.polyPolygon(polys);
}

void playRectangle(WmfPlayer &w, const char *rec, size_t)
{
    U_RECT16 r;
    if (U_WMRRECTANGLE_get(rec, &r))
        w.c.rectangle(rect16(r));
}

void playEllipse(WmfPlayer &w, const char *rec, size_t)
{
    U_RECT16 r;
    if (U_WMRELLIPSE_get(rec, &r))
        w.c.ellipse(rect16(r));
}

void playRoundRect(WmfPlayer &w, const char *rec, size_t)
{
    U_RECT16 r;
    int16_t width = 0, height = 0;
    if (U_WMRROUNDRECT_get(rec, &width, &height, &r))
        w.c.roundRect(rect16(r), QSizeF(width, height));
}

// ARC, CHORD and PIE: kind 0, 1 and 2 of the canvas's arc.
template <int (*get)(const char *, U_POINT16 *, U_POINT16 *, U_RECT16 *), int kind>
void playArc(WmfPlayer &w, const char *rec, size_t)
{
    U_POINT16 a, b;
    U_RECT16 r;
    if (get(rec, &a, &b, &r))
        w.c.arc(rect16(r), QPointF(a.x, a.y), QPointF(b.x, b.y), kind);
}

// ---- Text

size_t evenLength(size_t n)
{
    return (n + 1) & ~size_t(1);
}

// TEXTOUT: the length, the text padded to a whole word, then the point.
bool textOutFits(const char *rec, size_t size)
{
    return 8 + evenLength(readAt<uint16_t>(rec + 6)) + 4 <= size;
}

void playTextOut(WmfPlayer &w, const char *rec, size_t size)
{
    U_POINT16 at;
    int16_t length = 0;
    const char *s = nullptr;
    if (U_WMRTEXTOUT_get(rec, &at, &length, &s) && s && length > 0 && s + length <= rec + size)
        w.c.text(QPointF(at.x, at.y), textOf(s, size_t(length), w.c.dc.charset), nullptr);
}

// EXTTEXTOUT: the point, the length, the options, a rectangle when they
// ask for one, then the text.
bool extTextOutFits(const char *rec, size_t size)
{
    const size_t length = readAt<uint16_t>(rec + 10);
    const size_t rect = (readAt<uint16_t>(rec + 12) & (U_ETO_OPAQUE | U_ETO_CLIPPED)) ? 8 : 0;
    return 14 + rect + evenLength(length) <= size;
}

void playExtTextOut(WmfPlayer &w, const char *rec, size_t size)
{
    U_POINT16 at;
    int16_t length = 0;
    uint16_t opts = 0;
    const char *s = nullptr;
    const int16_t *dx = nullptr;
    U_RECT16 r;
    if (!U_WMREXTTEXTOUT_get(rec, &at, &length, &opts, &s, &dx, &r) || !s || length <= 0
        || s + length > rec + size)
        return;
    std::vector<qreal> advances;
    const char *dxp = reinterpret_cast<const char *>(dx);
    if (dx && dxp + size_t(length) * 2 <= rec + size)
        for (int16_t i = 0; i < length; ++i)
            advances.push_back(readAt<int16_t>(dxp + size_t(i) * 2));
    const QString text = textOf(s, size_t(length), w.c.dc.charset);
    w.c.text(QPointF(at.x, at.y), text, advances.empty() || text.size() != length ? nullptr : &advances);
}

// ---- Bitmaps

// A bitmap from the record onto the target, or without one a fill by the
// raster operation.
void blit(WmfPlayer &w, const char *rec, size_t size, U_POINT16 dst, U_POINT16 cDst, U_POINT16 src,
          U_POINT16 cSrc, uint32_t rop, const char *dib)
{
    const QRectF target(dst.x, dst.y, cDst.x, cDst.y);
    if (!dib)
        w.c.fillRect(target, rop);
    else
        w.c.image(target, wmfDib(dib, rec, size), QRectF(src.x, src.y, cSrc.x, cSrc.y), rop);
}

void playStretchDib(WmfPlayer &w, const char *rec, size_t size)
{
    U_POINT16 dst{}, cDst{}, src{}, cSrc{};
    uint32_t rop = 0;
    uint16_t usage = 0;
    const char *dib = nullptr;
    if (!U_WMRSTRETCHDIB_get(rec, &dst, &cDst, &src, &cSrc, &usage, &rop, &dib))
        damaged();
    blit(w, rec, size, dst, cDst, src, cSrc, rop, dib);
}

void playDibStretchBlt(WmfPlayer &w, const char *rec, size_t size)
{
    U_POINT16 dst{}, cDst{}, src{}, cSrc{};
    uint32_t rop = 0;
    const char *dib = nullptr;
    if (!U_WMRDIBSTRETCHBLT_get(rec, &dst, &cDst, &src, &cSrc, &rop, &dib))
        damaged();
    blit(w, rec, size, dst, cDst, src, cSrc, rop, dib);
}

void playDibBitBlt(WmfPlayer &w, const char *rec, size_t size)
{
    U_POINT16 dst{}, cDst{}, src{};
    uint32_t rop = 0;
    const char *dib = nullptr;
    if (!U_WMRDIBBITBLT_get(rec, &dst, &cDst, &src, &rop, &dib))
        damaged();
    blit(w, rec, size, dst, cDst, src, cDst, rop, dib);
}

void playPatBlt(WmfPlayer &w, const char *rec, size_t)
{
    U_POINT16 dst, cwh;
    uint32_t rop = 0;
    if (U_WMRPATBLT_get(rec, &dst, &cwh, &rop))
        w.c.fillRect(QRectF(dst.x, dst.y, cwh.x, cwh.y), rop);
}

// Each record the player draws: its type (the low byte of its function
// number), the bytes of its fixed part with the six of the record's head,
// where the record has one the check that its variable part lies inside it,
// and its player. libuemf's readers trust a record's own counts and lengths,
// so each record is measured here before it is read. Records not listed draw
// nothing here.
struct WmfRecord {
    uint8_t type;
    uint8_t minSize;
    bool (*fits)(const char *rec, size_t size);
    void (*play)(WmfPlayer &, const char *rec, size_t size);
};

constexpr WmfRecord kWmfRecords[] = {
    {U_WMR_SETWINDOWORG, 10, nullptr, playWindowOrg},
    {U_WMR_SETWINDOWEXT, 10, nullptr, playWindowExt},
    {U_WMR_SETMAPMODE, 8, nullptr, playMapMode},

    {U_WMR_SETPOLYFILLMODE, 8, nullptr, playPolyFillMode},
    {U_WMR_SETTEXTCOLOR, 10, nullptr, playTextColor},
    {U_WMR_SETBKMODE, 8, nullptr, playBackgroundMode},
    {U_WMR_SETBKCOLOR, 10, nullptr, playBackgroundColor},
    {U_WMR_SETTEXTALIGN, 8, nullptr, playTextAlign},
    {U_WMR_SAVEDC, 6, nullptr, playSaveDc},
    {U_WMR_RESTOREDC, 8, nullptr, playRestoreDc},

    {U_WMR_CREATEPENINDIRECT, 16, nullptr, playCreatePen},
    {U_WMR_CREATEBRUSHINDIRECT, 14, nullptr, playCreateBrush},
    {U_WMR_CREATEFONTINDIRECT, 24, nullptr, playCreateFont},
    {U_WMR_CREATEPATTERNBRUSH, 6, nullptr, playCreatePatternBrush<false>},
    {U_WMR_DIBCREATEPATTERNBRUSH, 10, nullptr, playCreatePatternBrush<true>},
    {U_WMR_CREATEPALETTE, 6, nullptr, playCreateUnused},
    {U_WMR_CREATEREGION, 6, nullptr, playCreateUnused},
    {U_WMR_SELECTOBJECT, 8, nullptr, playSelectObject},
    {U_WMR_DELETEOBJECT, 8, nullptr, playDeleteObject},

    {U_WMR_INTERSECTCLIPRECT, 14, nullptr, playClipRect<false>},
    {U_WMR_EXCLUDECLIPRECT, 14, nullptr, playClipRect<true>},
    {U_WMR_OFFSETCLIPRGN, 10, nullptr, playOffsetClip},

    {U_WMR_MOVETO, 10, nullptr, playMoveTo},
    {U_WMR_LINETO, 10, nullptr, playLineTo},
    {U_WMR_POLYLINE, 8, polyFits, playPoly<false>},
    {U_WMR_POLYGON, 8, polyFits, playPoly<true>},
    {U_WMR_POLYPOLYGON, 8, polyPolygonFits, playPolyPolygon},
    {U_WMR_RECTANGLE, 14, nullptr, playRectangle},
    {U_WMR_ELLIPSE, 14, nullptr, playEllipse},
    {U_WMR_ROUNDRECT, 18, nullptr, playRoundRect},
    {U_WMR_ARC, 22, nullptr, playArc<U_WMRARC_get, 0>},
    {U_WMR_CHORD, 22, nullptr, playArc<U_WMRCHORD_get, 1>},
    {U_WMR_PIE, 22, nullptr, playArc<U_WMRPIE_get, 2>},

    {U_WMR_TEXTOUT, 8, textOutFits, playTextOut},
    {U_WMR_EXTTEXTOUT, 14, extTextOutFits, playExtTextOut},

    {U_WMR_STRETCHDIB, 28, nullptr, playStretchDib},
    {U_WMR_DIBSTRETCHBLT, 26, nullptr, playDibStretchBlt},
    {U_WMR_DIBBITBLT, 22, nullptr, playDibBitBlt},
    {U_WMR_PATBLT, 18, nullptr, playPatBlt},
};

constexpr bool typesDistinct()
{
    for (size_t i = 0; i < std::size(kWmfRecords); ++i)
        for (size_t j = i + 1; j < std::size(kWmfRecords); ++j)
            if (kWmfRecords[i].type == kWmfRecords[j].type)
                return false;
    return true;
}
static_assert(typesDistinct(), "one row per record type");

// The table's row of a record type, or none.
const WmfRecord *wmfRecord(uint8_t type)
{
    static const auto rows = [] {
        std::array<const WmfRecord *, 256> byType{};
        for (const WmfRecord &row : kWmfRecords)
            byType[row.type] = &row;
        return byType;
    }();
    return rows[type];
}

// Whether a record holds all that its player reads.
bool wmfRecordFits(const char *rec, size_t size)
{
    const WmfRecord *row = wmfRecord(uint8_t(rec[4]));
    return !row || (size >= row->minSize && (!row->fits || row->fits(rec, size)));
}

void playWmfRecord(WmfPlayer &w, const char *rec, size_t size)
{
    if (!wmfRecordFits(rec, size))
        damaged();
    if (const WmfRecord *row = wmfRecord(uint8_t(rec[4])))
        row->play(w, rec, size);
}

// Plays the records after the header; the window records move the window,
// which maps onto the whole picture.
void playWmf(Canvas &canvas, const char *rec, const char *limit)
{
    WmfPlayer player{canvas, {}};
    while (rec + 6 <= limit) {
        const size_t recSize = U_WMRRECSAFE_get(rec, limit);
        if (!recSize)
            damaged();
        const uint8_t type = uint8_t(rec[4]);
        if (type == U_WMR_EOF)
            break;
        playWmfRecord(player, rec, recSize);
        rec += recSize;
    }
}

// The window of a file without a placeable header: the first one its records
// set; empty when they set none.
QRectF wmfWindow(const char *rec, const char *limit)
{
    QPointF org;
    for (; rec + 6 <= limit;) {
        const size_t recSize = U_WMRRECSAFE_get(rec, limit);
        if (!recSize)
            break;
        U_POINT16 pt;
        if (!wmfRecordFits(rec, recSize))
            damaged();
        if (uint8_t(rec[4]) == U_WMR_SETWINDOWORG && U_WMRSETWINDOWORG_get(rec, &pt))
            org = QPointF(pt.x, pt.y);
        if (uint8_t(rec[4]) == U_WMR_SETWINDOWEXT && U_WMRSETWINDOWEXT_get(rec, &pt))
            return QRectF(org, QSizeF(pt.x, pt.y));
        rec += recSize;
    }
    return {};
}

} // namespace

TGraphic decodeWmf(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const char *limit = data + bytes.size();
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    std::memset(&placeable, 0, sizeof placeable);
    const int headerSize = bytes.size() >= 18 ? wmfheader_get(data, limit, &placeable, &header) : 0;
    if (headerSize <= 0 || headerSize > bytes.size())
        damaged();
    const char *records = data + headerSize;

    // The picture's frame in logical units: the placeable box, or the window
    // the records set up, or, with neither, what the records draw in units of
    // one pixel. The window starts as the frame.
    QRectF window;
    qreal unitsPerInch = 96;
    if (placeable.Key == 0x9AC6CDD7) {
        window = QRectF(QPointF(placeable.Dst.left, placeable.Dst.top),
                        QPointF(placeable.Dst.right, placeable.Dst.bottom));
        if (placeable.Inch)
            unitsPerInch = placeable.Inch;
    } else {
        window = wmfWindow(records, limit);
        if (window.isNull()) {
            QPicture probe;
            QPainter painter(&probe);
            QRect drawn;
            {
                Canvas canvas(painter, QTransform());
                playWmf(canvas, records, limit);
                drawn = canvas.textBounds().toAlignedRect(); // the recording leaves text out of its bounds
            }
            painter.end();
            drawn |= probe.boundingRect();
            window = QRectF(QPointF(std::min(drawn.left(), 0), std::min(drawn.top(), 0)),
                            QPointF(drawn.right() + 1, drawn.bottom() + 1));
        }
    }
    const QRectF frame = window.normalized();
    const QSize size(qRound(frame.width() * 96 / unitsPerInch), qRound(frame.height() * 96 / unitsPerInch));
    if (!pictureSizeAllowed(size.width(), size.height()))
        damaged();

    QPicture drawing;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter, QTransform());
        canvas.dc.mapMode = U_MM_ANISOTROPIC;
        canvas.dc.windowOrg = window.topLeft();
        canvas.dc.windowExt = window.size();
        canvas.dc.viewportOrg = QPointF();
        canvas.dc.viewportExt = QSizeF(size);
        canvas.apply();
        playWmf(canvas, records, limit);
    }
    painter.end();
    return TGraphic::fromDrawing(drawing, size);
}

} // namespace sleevo
