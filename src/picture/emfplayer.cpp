// Enhanced metafiles, record by record.

#include "picture/metafile.h"

#include "picture/imagecodecs.h"
#include "picture/metafilecanvas.h"

#include <QPicture>

#include <array>
#include <iterator>

extern "C" {
#include <uemf_safe.h>
}

namespace sleevo {

using namespace metafile;

namespace {

// The most points, or polygons, that a poly record may declare; a larger count is refused before
// any polygon is built.
constexpr size_t kMaxPoints = 4'000'000;

// A user-defined dash pattern: dash and gap lengths in logical units, which Qt
// counts in pen widths.
void setUserDashes(QPen &pen, const std::vector<qreal> &lengths)
{
    // With no lengths the pen keeps the style it came with.
    if (lengths.empty())
        return;
    // A pen of width 0 counts as 1 wide, since the lengths are divided by it. With width 2,
    // lengths 6 and 4 become 3 and 2.
    const qreal width = pen.widthF() > 0 ? pen.widthF() : 1;
    QList<qreal> pattern;
    for (qreal length : lengths)
        pattern << std::max(length, qreal(0.01)) / width;
    // Qt wants an even number of entries: 1 2 3 becomes 1 2 3 1 2 3, where the second 1 is a gap.
    if (pattern.size() % 2)
        pattern += pattern; // an odd pattern repeats with dashes and gaps swapped
    pen.setDashPattern(pattern);
}

// Stock objects: white, light grey, grey, dark grey, black and hollow brushes;
// white, black and null pens; fonts are the default.
GdiObject stockObject(uint32_t index)
{
    GdiObject o;
    // The top bit only marks the index as a stock object, so it is masked off before the choice.
    switch (index & 0x7FFFFFFF) {
    case 0: o.kind = GdiObject::Brush; o.brush = QBrush(Qt::white); break;
    case 1: o.kind = GdiObject::Brush; o.brush = QBrush(QColor(192, 192, 192)); break;
    case 2: o.kind = GdiObject::Brush; o.brush = QBrush(QColor(128, 128, 128)); break;
    case 3: o.kind = GdiObject::Brush; o.brush = QBrush(QColor(64, 64, 64)); break;
    case 4: o.kind = GdiObject::Brush; o.brush = QBrush(Qt::black); break;
    case 5: o.kind = GdiObject::Brush; o.brush = QBrush(Qt::NoBrush); break;
    case 6: o.kind = GdiObject::Pen; o.pen = QPen(Qt::white, 0); break;
    case 7: o.kind = GdiObject::Pen; o.pen = QPen(Qt::black, 0); break;
    case 8: o.kind = GdiObject::Pen; o.pen = QPen(Qt::NoPen); break;
    // Other indexes, the stock fonts among them, return the object as it was constructed.
    default: break;
    }
    return o;
}

QRectF rectOf(const U_RECTL &r)
{
    // Right and bottom are taken as edge coordinates, with nothing added. The corners are not put
    // in order, so a mirrored box gives a negative width or height.
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

template <class Point>
std::vector<QPolygonF> polysOf(const char *counts, uint32_t nPolys, const char *points, uint32_t total)
{
    std::vector<QPolygonF> polys;
    // Points handed out so far. It never passes total, so total - used below cannot wrap.
    uint32_t used = 0;
    for (uint32_t i = 0; i < nPolys; ++i) {
        const uint32_t n = readAt<uint32_t>(counts + size_t(i) * 4);
        // With 10 points in all and 7 used, a count of 4 is refused because only 3 are left.
        // Counts that add up to less than total leave the last points unused.
        if (n > total - used)
            damaged();
        polys.push_back(pointsOf<Point>(points + size_t(used) * sizeof(Point), n));
        used += n;
    }
    return polys;
}

// A record's fields, read in place: the record is at least as long as its
// table row says.
template <class Record>
const Record &as(const char *rec)
{
    // The reference points into the file's bytes and copies nothing. playEmfRecord() has compared
    // the size with the table row before a player gets here, and record sizes are multiples of
    // four, so records start at multiples of four from the file's start.
    return *reinterpret_cast<const Record *>(rec);
}

// ---- The mapping

void playWindowExt(Canvas &c, const char *rec, uint32_t)
{
    // Like the other mapping players, this stores the new value in the device context first and
    // calls apply() afterwards, so that apply() works from the changed state.
    const U_SIZEL e = as<U_EMRSETWINDOWEXTEX>(rec).szlExtent;
    c.dc.windowExt = QSizeF(e.cx, e.cy);
    c.apply();
}

void playWindowOrg(Canvas &c, const char *rec, uint32_t)
{
    const U_POINTL o = as<U_EMRSETWINDOWORGEX>(rec).ptlOrigin;
    c.dc.windowOrg = QPointF(o.x, o.y);
    c.apply();
}

void playViewportExt(Canvas &c, const char *rec, uint32_t)
{
    const U_SIZEL e = as<U_EMRSETVIEWPORTEXTEX>(rec).szlExtent;
    c.dc.viewportExt = QSizeF(e.cx, e.cy);
    c.apply();
}

void playViewportOrg(Canvas &c, const char *rec, uint32_t)
{
    const U_POINTL o = as<U_EMRSETVIEWPORTORGEX>(rec).ptlOrigin;
    c.dc.viewportOrg = QPointF(o.x, o.y);
    c.apply();
}

void playMapMode(Canvas &c, const char *rec, uint32_t)
{
    c.dc.mapMode = as<U_EMRSETMAPMODE>(rec).iMode;
    c.apply();
}

// SETWORLDTRANSFORM replaces the world transform; MODIFYWORLDTRANSFORM says how
// it combines.
template <bool modify>
void playWorldTransform(Canvas &c, const char *rec, uint32_t)
{
    // Both records begin with the same matrix, so one structure reads it; only the longer one has
    // a mode, which is read below when modify is set.
    const U_XFORM x = as<U_EMRSETWORLDTRANSFORM>(rec).xform;
    const QTransform t(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
    constexpr uint32_t kSet = 4; // the world transform replaced
    const uint32_t mode = modify ? as<U_EMRMODIFYWORLDTRANSFORM>(rec).iMode : kSet;
    // Identity resets the world transform and ignores the matrix in the record.
    if (mode == U_MWT_IDENTITY)
        c.dc.world = QTransform();
    else if (mode == U_MWT_LEFTMULTIPLY)
        c.dc.world = t * c.dc.world;
    else if (mode == U_MWT_RIGHTMULTIPLY)
        c.dc.world = c.dc.world * t;
    else
        c.dc.world = t;
    c.apply();
}

// ---- The rest of the device context

void playPolyFillMode(Canvas &c, const char *rec, uint32_t)
{
    // A mode other than winding counts as alternate filling.
    c.dc.fillRule = as<U_EMRSETPOLYFILLMODE>(rec).iMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

void playTextAlign(Canvas &c, const char *rec, uint32_t)
{
    c.dc.textAlign = as<U_EMRSETTEXTALIGN>(rec).iMode;
}

void playTextColor(Canvas &c, const char *rec, uint32_t)
{
    c.dc.textColor = colorOf(as<U_EMRSETTEXTCOLOR>(rec).crColor);
}

void playBackgroundMode(Canvas &c, const char *rec, uint32_t)
{
    // A mode other than opaque counts as transparent.
    c.dc.opaqueBackground = as<U_EMRSETBKMODE>(rec).iMode == U_OPAQUE;
}

void playBackgroundColor(Canvas &c, const char *rec, uint32_t)
{
    c.dc.backgroundColor = colorOf(as<U_EMRSETBKCOLOR>(rec).crColor);
}

void playSaveDc(Canvas &c, const char *, uint32_t)
{
    c.save();
}

void playRestoreDc(Canvas &c, const char *rec, uint32_t)
{
    c.restore(as<U_EMRRESTOREDC>(rec).iRelative);
}

// ---- Objects

void keep(Canvas &c, uint32_t index, const GdiObject &o)
{
    // The index comes from the file, so the cap also limits how many objects can be kept. An index
    // already in use gets the new object in place of the old.
    if (index >= kMaxObjects)
        damaged();
    c.objects[index] = o;
}

GdiObject penObject(const QPen &pen)
{
    GdiObject o;
    o.kind = GdiObject::Pen;
    o.pen = pen;
    return o;
}

GdiObject brushObject(const QBrush &brush)
{
    GdiObject o;
    o.kind = GdiObject::Brush;
    o.brush = brush;
    return o;
}

void playCreatePen(Canvas &c, const char *rec, uint32_t)
{
    const auto &r = as<U_EMRCREATEPEN>(rec);
    // The width is stored as a point, of which only x is used.
    keep(c, r.ihPen, penObject(penOf(r.lopn.lopnStyle, r.lopn.lopnWidth.x, r.lopn.lopnColor)));
}

void playExtCreatePen(Canvas &c, const char *rec, uint32_t size)
{
    const auto &r = as<U_EMREXTCREATEPEN>(rec);
    // A pen with a null brush draws nothing, so it becomes NoPen whatever its style says, and the
    // dash step below passes it over.
    QPen pen = r.elp.elpBrushStyle == U_BS_NULL ? QPen(Qt::NoPen)
                                                : penOf(r.elp.elpPenStyle, r.elp.elpWidth, r.elp.elpColor);
    if ((r.elp.elpPenStyle & U_PS_STYLE_MASK) == U_PS_USERSTYLE && pen.style() != Qt::NoPen) {
        // The dash lengths start where the fixed part ends, 4 bytes each; three of them need 12
        // bytes beyond this offset.
        const size_t entries = offsetof(U_EMREXTCREATEPEN, elp.elpStyleEntry);
        const uint32_t n = r.elp.elpNumEntries;
        // Checked before the lengths are read, because the table row covers only the fixed part of
        // this record.
        if (n > 16 || entries + size_t(n) * 4 > size)
            damaged();
        std::vector<qreal> lengths;
        for (uint32_t i = 0; i < n; ++i)
            lengths.push_back(readAt<uint32_t>(rec + entries + size_t(i) * 4));
        // This has to follow penOf(), since the dash pattern is worked out from the pen's final
        // width.
        setUserDashes(pen, lengths);
    }
    keep(c, r.ihPen, penObject(pen));
}

void playCreateBrush(Canvas &c, const char *rec, uint32_t)
{
    const auto &r = as<U_EMRCREATEBRUSHINDIRECT>(rec);
    keep(c, r.ihBrush, brushObject(brushOf(r.lb.lbStyle, r.lb.lbColor, r.lb.lbHatch)));
}

// CREATEMONOBRUSH and CREATEDIBPATTERNBRUSHPT: a brush of a bitmap.
void playCreatePatternBrush(Canvas &c, const char *rec, uint32_t size)
{
    // The two record types have the same layout, so one structure serves both.
    const auto &r = as<U_EMRCREATEDIBPATTERNBRUSHPT>(rec);
    // Offsets are widened to size_t before the addition, so on a 64-bit build two large 32-bit
    // values cannot wrap to a small sum. The index is tested here too, before any work goes into
    // decoding the bitmap.
    if (r.ihBrush >= kMaxObjects || size_t(r.offBmi) + r.cbBmi > size || size_t(r.offBits) + r.cbBits > size)
        damaged();
    const QImage pattern = imageFromDib(rec + r.offBmi, r.cbBmi, rec + r.offBits, r.cbBits);
    // A bitmap that gives no image still fills its index, with a hollow brush, so a later select
    // finds an object there instead of keeping the previous brush.
    keep(c, r.ihBrush, brushObject(pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(pattern)));
}

void playCreateFont(Canvas &c, const char *rec, uint32_t)
{
    const auto &r = as<U_EMREXTCREATEFONTINDIRECTW>(rec);
    const U_LOGFONT &lf = r.elfw.elfLogFont;
    // The face name may fill its whole field without a closing zero, so the length stops at the
    // first zero or at the field's end.
    int len = 0;
    while (len < U_LF_FACESIZE && lf.lfFaceName[len])
        ++len;
    GdiObject o;
    o.kind = GdiObject::Font;
    o.font = fontOf(lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut,
                    QString::fromUtf16(reinterpret_cast<const char16_t *>(lf.lfFaceName), len));
    // Escapement and character set are kept beside the font because QFont has no place for them.
    o.fontEscapement = lf.lfEscapement;
    o.charset = lf.lfCharSet;
    keep(c, r.ihFont, o);
}

void playSelectObject(Canvas &c, const char *rec, uint32_t)
{
    const uint32_t index = as<U_EMRSELECTOBJECT>(rec).ihObject;
    // A set top bit means a stock object, which is made on the spot and never looked up among the
    // file's own objects.
    if (index & 0x80000000)
        select(c, stockObject(index));
    else if (auto it = c.objects.find(index); it != c.objects.end())
        select(c, it->second);
}

void playDeleteObject(Canvas &c, const char *rec, uint32_t)
{
    // Deleting an index that holds nothing has no effect.
    c.objects.erase(as<U_EMRDELETEOBJECT>(rec).ihObject);
}

// ---- Lines and shapes

void playMoveTo(Canvas &c, const char *rec, uint32_t)
{
    const U_POINTL pt = as<U_EMRMOVETOEX>(rec).ptl;
    c.moveTo(QPointF(pt.x, pt.y));
}

void playLineTo(Canvas &c, const char *rec, uint32_t)
{
    const U_POINTL pt = as<U_EMRLINETO>(rec).ptl;
    c.lineTo(QPointF(pt.x, pt.y));
}

// The two To shapes carry on from the current position; playPoly() passes that on as the flag of
// polyline() and bezier().
enum class PolyShape { Line, LineTo, Polygon, Bezier, BezierTo };

// A poly record of either point size; its points must lie within the record.
template <class Point, PolyShape shape>
void playPoly(Canvas &c, const char *rec, uint32_t size)
{
    const uint32_t count = as<U_EMRPOLYLINE>(rec).cptl; // the 16-bit record has the same head
    if (count > kMaxPoints || size_t(count) * sizeof(Point) > size)
        damaged();
    // The points begin at the same offset in the 16-bit and 32-bit records, which a static_assert
    // further down checks; only the size of a point differs.
    const QPolygonF pts = pointsOf<Point>(rec + offsetof(U_EMRPOLYLINE, aptl), count);
    switch (shape) {
    // A single polygon is drawn as a list of one, so it takes the same route as the poly-polygon
    // records.
    case PolyShape::Polygon: c.polyPolygon({pts}); break;
    case PolyShape::Bezier:
    case PolyShape::BezierTo: c.bezier(pts, shape == PolyShape::BezierTo); break;
    default: c.polyline(pts, shape == PolyShape::LineTo);
    }
}

// A poly-poly record of either point size: the counts, then the points.
template <class Point, bool polygons>
void playPolyPoly(Canvas &c, const char *rec, uint32_t)
{
    const auto &r = as<U_EMRPOLYPOLYLINE>(rec); // the 16-bit record has the same head
    const uint32_t nPolys = r.nPolys, total = r.cptl;
    if (nPolys > kMaxPoints || total > kMaxPoints)
        damaged();
    // The counts are 32 bits wide for both point sizes, and the points follow straight after them:
    // with 3 polygons they begin 12 bytes past the counts.
    const char *counts = rec + offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
    const auto polys = polysOf<Point>(counts, nPolys, counts + size_t(nPolys) * 4, total);
    // Polygons go to the canvas in one call, so the fill rule sees them together and an inner one
    // can cut a hole. Polylines have no fill and are drawn one by one.
    if (polygons)
        c.polyPolygon(polys);
    else
        for (const QPolygonF &poly : polys)
            c.polyline(poly, false);
}

void playRectangle(Canvas &c, const char *rec, uint32_t)
{
    c.rectangle(rectOf(as<U_EMRRECTANGLE>(rec).rclBox));
}

void playEllipse(Canvas &c, const char *rec, uint32_t)
{
    c.ellipse(rectOf(as<U_EMRELLIPSE>(rec).rclBox));
}

void playRoundRect(Canvas &c, const char *rec, uint32_t)
{
    const auto &r = as<U_EMRROUNDRECT>(rec);
    c.roundRect(rectOf(r.rclBox), QSizeF(r.szlCorner.cx, r.szlCorner.cy));
}

// kind: 0 arc, 1 chord, 2 pie.
template <int kind>
void playArc(Canvas &c, const char *rec, uint32_t)
{
    // Arc, chord and pie records share this layout; kind alone tells them apart.
    const auto &r = as<U_EMRARC>(rec);
    // Start and end only give directions from the middle of the box, and need not lie on the
    // ellipse.
    c.arc(rectOf(r.rclBox), QPointF(r.ptlStart.x, r.ptlStart.y), QPointF(r.ptlEnd.x, r.ptlEnd.y), kind);
}

// ---- The clip

template <bool exclude>
void playClipRect(Canvas &c, const char *rec, uint32_t)
{
    // The intersect and exclude records have the same layout, so one structure reads both.
    c.clipRect(rectOf(as<U_EMRINTERSECTCLIPRECT>(rec).rclClip), exclude);
}

void playOffsetClip(Canvas &c, const char *rec, uint32_t)
{
    const U_POINTL d = as<U_EMROFFSETCLIPRGN>(rec).ptlOffset;
    c.offsetClip(QPointF(d.x, d.y));
}

void playClipPath(Canvas &c, const char *rec, uint32_t)
{
    const uint32_t mode = as<U_EMRSELECTCLIPPATH>(rec).iMode;
    // The cast relies on ClipMode having the same numbers as the record's region modes. A mode
    // outside the range leaves the clip alone.
    if (mode >= U_RGN_AND && mode <= U_RGN_COPY)
        c.clipToPath(ClipMode(mode));
}

// A region of device rectangles combined with the clip; copying no region
// removes the clip.
void playClipRegion(Canvas &c, const char *rec, uint32_t size)
{
    const auto &r = as<U_EMREXTSELECTCLIPRGN>(rec);
    const uint32_t mode = r.iMode;
    if (mode < U_RGN_AND || mode > U_RGN_COPY)
        return;
    const size_t data = offsetof(U_EMREXTSELECTCLIPRGN, RgnData);
    // Too few bytes for a region header means that there is no region. Modes other than copy then
    // change nothing.
    if (r.cbRgnData < sizeof(U_RGNDATAHEADER)) {
        if (mode == U_RGN_COPY)
            c.unclip();
        return;
    }
    // Must pass before the header is read, since the table row ends where the region data begins.
    if (data + r.cbRgnData > size)
        damaged();
    const auto header = readAt<U_RGNDATAHEADER>(rec + data);
    const size_t rects = data + sizeof(U_RGNDATAHEADER);
    // A rectangle takes 16 bytes. The division limits the count first, so the multiplication after
    // it stays small, and then the end of the list is held against the record's end.
    if (header.nCount > r.cbRgnData / 16 || rects + size_t(header.nCount) * 16 > size)
        damaged();
    QPainterPath area;
    for (uint32_t i = 0; i < header.nCount; ++i)
        area.addRect(rectOf(readAt<U_RECTL>(rec + rects + size_t(i) * 16)));
    // simplified() joins the rectangles into one path without crossing edges before it is combined
    // with the clip.
    c.clipTo(area.simplified(), ClipMode(mode));
}

// ---- Paths

void playBeginPath(Canvas &c, const char *, uint32_t)
{
    c.beginPath();
}

void playEndPath(Canvas &c, const char *, uint32_t)
{
    c.endPath();
}

void playCloseFigure(Canvas &c, const char *, uint32_t)
{
    c.closeFigure();
}

template <bool fill, bool stroke>
void playDrawPath(Canvas &c, const char *, uint32_t)
{
    // These records carry no data that is read; what to fill or stroke is fixed by the table row's
    // template arguments.
    c.drawPath(fill, stroke);
}

// ---- Text

// One text of a text record, 8-bit or wide, whose fixed part starts at the
// given offset; returns where the next one would start.
size_t playEmfText(Canvas &c, const char *rec, uint32_t size, size_t at, bool wide)
{
    // The extra 4 bytes are the field with the offset of the advances, which is there even when
    // the rectangle is left out.
    if (at + sizeof(U_EMRTEXT) + 4 > size)
        damaged();
    const U_EMRTEXT t = readAt<U_EMRTEXT>(rec + at);
    const size_t charSize = wide ? 2 : 1;
    // Counted from the start of the record, not from this text's fixed part; the same holds for
    // the offset of the advances.
    const size_t textOffset = t.offString;
    // Count and offset are each held against the size first, so the sum in the last test cannot
    // wrap.
    if (t.nChars > size || textOffset > size || textOffset + size_t(t.nChars) * charSize > size)
        damaged();
    QString s;
    if (wide) {
        // Left uninitialised because the copy fills all of it at once. The copy also works when
        // the text does not start on an even address.
        s = QString(qsizetype(t.nChars), Qt::Uninitialized);
        std::memcpy(s.data(), rec + textOffset, size_t(t.nChars) * 2);
    } else {
        s = textOf(rec + textOffset, t.nChars, c.dc.charset);
    }
    // Without the no-rectangle option, 16 bytes of rectangle stand between the fixed part and the
    // offset of the advances.
    const size_t dxField = at + sizeof(U_EMRTEXT) + ((t.fOptions & U_ETO_NO_RECT) ? 0 : 16);
    std::vector<qreal> dx;
    // When 4 bytes decode to 2 characters, the advances no longer match the characters one to one,
    // so they are dropped.
    if (dxField + 4 <= size && size_t(s.size()) == t.nChars) { // advances are per byte
        const uint32_t offDx = readAt<uint32_t>(rec + dxField);
        // A zero offset means no advances. One that leads outside the record is treated the same
        // way, so the text is still drawn.
        if (offDx && offDx <= size && offDx + size_t(t.nChars) * 4 <= size)
            for (uint32_t i = 0; i < t.nChars; ++i)
                dx.push_back(readAt<int32_t>(rec + offDx + size_t(i) * 4));
    }
    c.text(QPointF(t.ptlReference.x, t.ptlReference.y), s, dx.empty() ? nullptr : &dx);
    // The next text's fixed part follows this field: 40 bytes after this one began with a
    // rectangle, 24 without.
    return dxField + 4;
}

template <bool wide>
void playExtText(Canvas &c, const char *rec, uint32_t size)
{
    // The 8-bit and wide records have the same fixed part; only the size of a character differs.
    playEmfText(c, rec, size, offsetof(U_EMREXTTEXTOUTW, emrtext), wide);
}

template <bool wide>
void playPolyText(Canvas &c, const char *rec, uint32_t size)
{
    const uint32_t n = as<U_EMRPOLYTEXTOUTW>(rec).cStrings;
    size_t at = offsetof(U_EMRPOLYTEXTOUTW, emrtext);
    // Every pass moves forward by at least the fixed part of a text, so a huge count ends the loop
    // at the record's end at the latest.
    for (uint32_t i = 0; i < n && at < size; ++i)
        at = playEmfText(c, rec, size, at, wide);
}

void playSmallText(Canvas &c, const char *rec, uint32_t size)
{
    const auto &r = as<U_EMRSMALLTEXTOUT>(rec);
    // The characters follow the fixed part directly, or the 16-byte rectangle where there is one;
    // no offset in the record points to them.
    const size_t text = sizeof(U_EMRSMALLTEXTOUT) + ((r.fuOptions & U_ETO_NO_RECT) ? 0 : 16);
    const bool small = r.fuOptions & U_ETO_SMALL_CHARS;
    // This is the measuring that decodeEmf() leaves to this player when it skips the library's
    // check for small text.
    if (r.cChars > size || text + size_t(r.cChars) * (small ? 1 : 2) > size)
        damaged();
    QString s;
    if (small) {
        s = textOf(rec + text, r.cChars, c.dc.charset);
    } else {
        s = QString(qsizetype(r.cChars), Qt::Uninitialized);
        std::memcpy(s.data(), rec + text, size_t(r.cChars) * 2);
    }
    // This record type has no advances, hence the null.
    c.text(QPointF(r.Dest.x, r.Dest.y), s, nullptr);
}

// ---- Bitmaps

void playStretchDibits(Canvas &c, const char *rec, uint32_t size)
{
    const auto &r = as<U_EMRSTRETCHDIBITS>(rec);
    // Bitmap header and pixel bits are two separate blocks, and each must end inside the record.
    if (size_t(r.offBmiSrc) + r.cbBmiSrc > size || size_t(r.offBitsSrc) + r.cbBitsSrc > size)
        damaged();
    const QImage img = imageFromDib(rec + r.offBmiSrc, r.cbBmiSrc, rec + r.offBitsSrc, r.cbBitsSrc);
    c.image(QRectF(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y), img, QRectF(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y),
            r.dwRop);
}

// BITBLT and STRETCHBLT: a bitmap, or without one a fill by the raster operation.
template <bool stretch>
void playBlockTransfer(Canvas &c, const char *rec, uint32_t size)
{
    // BITBLT and STRETCHBLT begin with the same fields; the source size that STRETCHBLT adds is
    // read separately below.
    const auto &r = as<U_EMRBITBLT>(rec);
    const QRectF target(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y);
    // Returns before the bitmap offsets are looked at, since they mean nothing without a bitmap.
    if (r.cbBmiSrc == 0) {
        c.fillRect(target, r.dwRop);
        return;
    }
    if (size_t(r.offBmiSrc) + r.cbBmiSrc > size || size_t(r.offBitsSrc) + r.cbBitsSrc > size)
        damaged();
    const QImage img = imageFromDib(rec + r.offBmiSrc, r.cbBmiSrc, rec + r.offBitsSrc, r.cbBitsSrc);
    // BITBLT does not scale, so its source is as large as its target.
    QRectF source(r.Src.x, r.Src.y, r.cDest.x, r.cDest.y);
    if (stretch) {
        // Only the longer record has this field, and its table row asks for that record's full
        // size.
        const U_POINTL s = as<U_EMRSTRETCHBLT>(rec).cSrc;
        source.setSize(QSizeF(s.x, s.y));
    }
    c.image(target, img, source, r.dwRop);
}

// Each record the player draws: its type, the bytes it reads without
// measuring (the library's check has measured the rest, except for small
// text, which its player measures), and its player. Records not listed draw
// nothing here.
struct EmfRecord {
    // Used as an array index by emfRecord(), so it must not exceed U_EMR_MAX.
    uint32_t type;
    // A shorter record is refused before play is called, so a player may read its fixed fields
    // without a test of its own.
    uint32_t minSize;
    void (*play)(Canvas &, const char *rec, uint32_t size);
};

// Bytes before the first point, or before the first count in the poly-poly records. These are the
// minimum sizes in the table, which leave out the lists of variable length.
constexpr uint32_t kPolyHead = offsetof(U_EMRPOLYLINE, aptl);
constexpr uint32_t kPoly16Head = offsetof(U_EMRPOLYLINE16, apts);
constexpr uint32_t kPolyPolyHead = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
// playPoly() and playPolyPoly() read the 16-bit records through the 32-bit structures. That works
// only while the count and the data lie at the same offsets, so a difference stops the build.
static_assert(kPolyHead == kPoly16Head && offsetof(U_EMRPOLYLINE, cptl) == offsetof(U_EMRPOLYLINE16, cpts));
static_assert(kPolyPolyHead == offsetof(U_EMRPOLYPOLYLINE16, aPolyCounts)
              && offsetof(U_EMRPOLYPOLYLINE, cptl) == offsetof(U_EMRPOLYPOLYLINE16, cpts));

// The order of the rows does not matter, because they are found by type. A player that reads
// through as() needs a minimum size that covers each field it uses; lists of variable length are
// measured elsewhere.
constexpr EmfRecord kEmfRecords[] = {
    {U_EMR_SETWINDOWEXTEX, sizeof(U_EMRSETWINDOWEXTEX), playWindowExt},
    {U_EMR_SETWINDOWORGEX, sizeof(U_EMRSETWINDOWORGEX), playWindowOrg},
    {U_EMR_SETVIEWPORTEXTEX, sizeof(U_EMRSETVIEWPORTEXTEX), playViewportExt},
    {U_EMR_SETVIEWPORTORGEX, sizeof(U_EMRSETVIEWPORTORGEX), playViewportOrg},
    {U_EMR_SETMAPMODE, sizeof(U_EMRSETMAPMODE), playMapMode},
    {U_EMR_SETWORLDTRANSFORM, sizeof(U_EMRSETWORLDTRANSFORM), playWorldTransform<false>},
    {U_EMR_MODIFYWORLDTRANSFORM, sizeof(U_EMRMODIFYWORLDTRANSFORM), playWorldTransform<true>},

    {U_EMR_SETPOLYFILLMODE, sizeof(U_EMRSETPOLYFILLMODE), playPolyFillMode},
    {U_EMR_SETTEXTALIGN, sizeof(U_EMRSETTEXTALIGN), playTextAlign},
    {U_EMR_SETTEXTCOLOR, sizeof(U_EMRSETTEXTCOLOR), playTextColor},
    {U_EMR_SETBKMODE, sizeof(U_EMRSETBKMODE), playBackgroundMode},
    {U_EMR_SETBKCOLOR, sizeof(U_EMRSETBKCOLOR), playBackgroundColor},
    {U_EMR_SAVEDC, sizeof(U_EMR), playSaveDc},
    {U_EMR_RESTOREDC, sizeof(U_EMRRESTOREDC), playRestoreDc},

    {U_EMR_CREATEPEN, sizeof(U_EMRCREATEPEN), playCreatePen},
    {U_EMR_EXTCREATEPEN, offsetof(U_EMREXTCREATEPEN, elp.elpStyleEntry), playExtCreatePen},
    {U_EMR_CREATEBRUSHINDIRECT, sizeof(U_EMRCREATEBRUSHINDIRECT), playCreateBrush},
    {U_EMR_CREATEMONOBRUSH, sizeof(U_EMRCREATEMONOBRUSH), playCreatePatternBrush},
    {U_EMR_CREATEDIBPATTERNBRUSHPT, sizeof(U_EMRCREATEDIBPATTERNBRUSHPT), playCreatePatternBrush},
    {U_EMR_EXTCREATEFONTINDIRECTW, offsetof(U_EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(U_LOGFONT), playCreateFont},
    {U_EMR_SELECTOBJECT, sizeof(U_EMRSELECTOBJECT), playSelectObject},
    {U_EMR_DELETEOBJECT, sizeof(U_EMRDELETEOBJECT), playDeleteObject},

    {U_EMR_MOVETOEX, sizeof(U_EMRMOVETOEX), playMoveTo},
    {U_EMR_LINETO, sizeof(U_EMRLINETO), playLineTo},
    {U_EMR_POLYLINE, kPolyHead, playPoly<U_POINTL, PolyShape::Line>},
    {U_EMR_POLYLINETO, kPolyHead, playPoly<U_POINTL, PolyShape::LineTo>},
    {U_EMR_POLYGON, kPolyHead, playPoly<U_POINTL, PolyShape::Polygon>},
    {U_EMR_POLYBEZIER, kPolyHead, playPoly<U_POINTL, PolyShape::Bezier>},
    {U_EMR_POLYBEZIERTO, kPolyHead, playPoly<U_POINTL, PolyShape::BezierTo>},
    {U_EMR_POLYLINE16, kPoly16Head, playPoly<U_POINT16, PolyShape::Line>},
    {U_EMR_POLYLINETO16, kPoly16Head, playPoly<U_POINT16, PolyShape::LineTo>},
    {U_EMR_POLYGON16, kPoly16Head, playPoly<U_POINT16, PolyShape::Polygon>},
    {U_EMR_POLYBEZIER16, kPoly16Head, playPoly<U_POINT16, PolyShape::Bezier>},
    {U_EMR_POLYBEZIERTO16, kPoly16Head, playPoly<U_POINT16, PolyShape::BezierTo>},
    {U_EMR_POLYPOLYLINE, kPolyPolyHead, playPolyPoly<U_POINTL, false>},
    {U_EMR_POLYPOLYGON, kPolyPolyHead, playPolyPoly<U_POINTL, true>},
    {U_EMR_POLYPOLYLINE16, kPolyPolyHead, playPolyPoly<U_POINT16, false>},
    {U_EMR_POLYPOLYGON16, kPolyPolyHead, playPolyPoly<U_POINT16, true>},
    {U_EMR_RECTANGLE, sizeof(U_EMRRECTANGLE), playRectangle},
    {U_EMR_ELLIPSE, sizeof(U_EMRELLIPSE), playEllipse},
    {U_EMR_ROUNDRECT, sizeof(U_EMRROUNDRECT), playRoundRect},
    {U_EMR_ARC, sizeof(U_EMRARC), playArc<0>},
    {U_EMR_CHORD, sizeof(U_EMRCHORD), playArc<1>},
    {U_EMR_PIE, sizeof(U_EMRPIE), playArc<2>},

    {U_EMR_INTERSECTCLIPRECT, sizeof(U_EMRINTERSECTCLIPRECT), playClipRect<false>},
    {U_EMR_EXCLUDECLIPRECT, sizeof(U_EMREXCLUDECLIPRECT), playClipRect<true>},
    {U_EMR_OFFSETCLIPRGN, sizeof(U_EMROFFSETCLIPRGN), playOffsetClip},
    {U_EMR_SELECTCLIPPATH, sizeof(U_EMRSELECTCLIPPATH), playClipPath},
    {U_EMR_EXTSELECTCLIPRGN, offsetof(U_EMREXTSELECTCLIPRGN, RgnData), playClipRegion},

    {U_EMR_BEGINPATH, sizeof(U_EMR), playBeginPath},
    {U_EMR_ENDPATH, sizeof(U_EMR), playEndPath},
    {U_EMR_CLOSEFIGURE, sizeof(U_EMR), playCloseFigure},
    {U_EMR_FILLPATH, sizeof(U_EMR), playDrawPath<true, false>},
    {U_EMR_STROKEPATH, sizeof(U_EMR), playDrawPath<false, true>},
    {U_EMR_STROKEANDFILLPATH, sizeof(U_EMR), playDrawPath<true, true>},

    {U_EMR_EXTTEXTOUTA, offsetof(U_EMREXTTEXTOUTW, emrtext), playExtText<false>},
    {U_EMR_EXTTEXTOUTW, offsetof(U_EMREXTTEXTOUTW, emrtext), playExtText<true>},
    {U_EMR_POLYTEXTOUTA, offsetof(U_EMRPOLYTEXTOUTW, emrtext), playPolyText<false>},
    {U_EMR_POLYTEXTOUTW, offsetof(U_EMRPOLYTEXTOUTW, emrtext), playPolyText<true>},
    {U_EMR_SMALLTEXTOUT, sizeof(U_EMRSMALLTEXTOUT), playSmallText},

    {U_EMR_STRETCHDIBITS, sizeof(U_EMRSTRETCHDIBITS), playStretchDibits},
    {U_EMR_BITBLT, sizeof(U_EMRBITBLT), playBlockTransfer<false>},
    {U_EMR_STRETCHBLT, sizeof(U_EMRSTRETCHBLT), playBlockTransfer<true>},
};

// The table's row of a record type, or none.
const EmfRecord *emfRecord(uint32_t type)
{
    // Built once, on the first call: an array with one slot for each type number up to U_EMR_MAX,
    // null where the table has no row.
    static const auto rows = [] {
        std::array<const EmfRecord *, U_EMR_MAX + 1> byType{};
        for (const EmfRecord &row : kEmfRecords)
            byType[row.type] = &row;
        return byType;
    }();
    // The type comes from the file and may be any number, so it is compared with the array's
    // length first.
    return type < rows.size() ? rows[type] : nullptr;
}

constexpr bool typesDistinct()
{
    // Compares each row with those after it. Of two rows with one type, emfRecord() would keep the
    // later and silently lose the earlier.
    for (size_t i = 0; i < std::size(kEmfRecords); ++i)
        for (size_t j = i + 1; j < std::size(kEmfRecords); ++j)
            if (kEmfRecords[i].type == kEmfRecords[j].type || kEmfRecords[i].type > U_EMR_MAX)
                return false;
    return true;
}
static_assert(typesDistinct(), "one row per record type");

void playEmfRecord(Canvas &c, const char *rec, uint32_t type, uint32_t size)
{
    const EmfRecord *row = emfRecord(type);
    if (!row)
        return; // records that draw nothing here, or that the program does not know
    // Comes before the player runs, as as() itself checks nothing.
    if (size < row->minSize)
        damaged();
    row->play(c, rec, size);
}

// The reference device's resolution, for the fixed map modes: from its size in
// micrometres where the header has it, else in millimetres.
QSizeF devicePerMm(const U_EMRHEADER &h)
{
    // The micrometre fields exist only in a header of 108 bytes or more, so its size is tested
    // before they are read.
    const qreal w = h.emr.nSize >= 108 && h.szlMicrometers.cx > 0 ? h.szlMicrometers.cx / 1000.0
                                                                  : h.szlMillimeters.cx;
    const qreal ht = h.emr.nSize >= 108 && h.szlMicrometers.cy > 0 ? h.szlMicrometers.cy / 1000.0
                                                                   : h.szlMillimeters.cy;
    // Avoids a division by zero or a negative scale by assuming 96 dots per inch, about 3.78 per
    // millimetre.
    if (h.szlDevice.cx <= 0 || h.szlDevice.cy <= 0 || w <= 0 || ht <= 0)
        return QSizeF(96 / 25.4, 96 / 25.4);
    // A device 1920 pixels and 508 mm wide gives about 3.78 pixels per millimetre.
    return QSizeF(h.szlDevice.cx / w, h.szlDevice.cy / ht);
}

} // namespace

// Checks the header, takes the picture's size from its bounds, then walks the records in file
// order and plays each onto a canvas that paints into a QPicture. Order matters, since each record
// acts on the device context and objects that earlier ones left behind. The result is a drawing,
// not pixels, so it can still be scaled.
TGraphic decodeEmf(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const size_t size = size_t(bytes.size());
    // Subtracts the parts that later header versions added, the micrometre size and 12 bytes
    // before it, which leaves the 88 bytes of the shortest header.
    if (size < sizeof(U_EMRHEADER) - sizeof(U_SIZEL) * 1 - 12)
        damaged();
    const auto *header = reinterpret_cast<const U_EMRHEADER *>(data);
    if (header->emr.iType != U_EMR_HEADER || header->dSignature != U_ENHMETA_SIGNATURE
        || header->emr.nSize < 88 || header->emr.nSize > size)
        damaged();

    // Measured in 64 bits: the bounds of a damaged file may span more than an int.
    const U_RECTL &b = header->rclBounds;
    // The bounds include their last row and column, so a right edge one less than the left means a
    // width of 0.
    if (b.right == b.left - 1 && b.bottom == b.top - 1)
        return TGraphic::fromDrawing(QPicture(), QSize()); // a picture with nothing in it
    // Inclusive edges again: left 0 and right 99 make 100 pixels, hence the 1 added.
    if (!pictureSizeAllowed(qint64(b.right) - b.left + 1, qint64(b.bottom) - b.top + 1))
        damaged();
    // QRect built from two points counts both as inside, so its size agrees with the one just
    // checked.
    const QRect bounds(QPoint(b.left, b.top), QPoint(b.right, b.bottom));

    QPicture drawing;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    {
    // The translation brings the top-left corner of the bounds to 0,0. The block around the canvas
    // destroys it before painter.end(), while the painter it was given is still active.
    Canvas canvas(painter, QTransform::fromTranslate(-bounds.left(), -bounds.top()), devicePerMm(*header));
    size_t offset = 0;
    bool ended = false;
    // Eight bytes hold a record's type and size. The loop also ends when fewer remain, so a file
    // without an end record keeps what was drawn.
    while (offset + 8 <= size && !ended) {
        const char *rec = data + offset;
        const uint32_t type = readAt<uint32_t>(rec);
        // The check below refuses sizes under 8, so the walk always moves forward, and sizes that
        // are no multiple of four, so later records stay aligned.
        const uint32_t recSize = readAt<uint32_t>(rec + 4);
        // The library's check of small text counts a rectangle that the record
        // may leave out; the player measures that record itself.
        if (recSize < 8 || recSize % 4 || recSize > size - offset
            || (type != U_EMR_SMALLTEXTOUT && !U_emf_record_safe(rec)))
            damaged();
        // Whatever follows the end record is not read. The header, at offset 0, passes the checks
        // above like any record but is not played.
        if (type == U_EMR_EOF)
            ended = true;
        else if (offset > 0)
            playEmfRecord(canvas, rec, type, recSize);
        offset += recSize;
    }
    }
    // Finishes the recording; the picture is complete only after this.
    painter.end();
    return TGraphic::fromDrawing(drawing, bounds.size());
}

} // namespace sleevo
