// Enhanced metafiles, record by record.

#include "picture/metafile.h"

#include "picture/imagecodecs.h"
#include "picture/metafilecanvas.h"

#include <QPicture>

extern "C" {
#include <uemf_safe.h>
}

namespace sleevo {

using namespace metafile;

namespace {

constexpr size_t kMaxPoints = 4'000'000;

// A user-defined dash pattern: dash and gap lengths in logical units, which Qt
// counts in pen widths.
void setUserDashes(QPen &pen, const std::vector<qreal> &lengths)
{
    if (lengths.empty())
        return;
    const qreal width = pen.widthF() > 0 ? pen.widthF() : 1;
    QList<qreal> pattern;
    for (qreal length : lengths)
        pattern << std::max(length, qreal(0.01)) / width;
    if (pattern.size() % 2)
        pattern += pattern; // an odd pattern repeats with dashes and gaps swapped
    pen.setDashPattern(pattern);
}

// Stock objects: white, light grey, grey, dark grey, black and hollow brushes;
// white, black and null pens; fonts are the default.
GdiObject stockObject(uint32_t index)
{
    GdiObject o;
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
    default: break;
    }
    return o;
}

QRectF rectOf(const U_RECTL &r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

template <class Point>
std::vector<QPolygonF> polysOf(const char *counts, uint32_t nPolys, const char *points, uint32_t total)
{
    std::vector<QPolygonF> polys;
    uint32_t used = 0;
    for (uint32_t i = 0; i < nPolys; ++i) {
        const uint32_t n = readAt<uint32_t>(counts + size_t(i) * 4);
        if (n > total - used)
            damaged();
        polys.push_back(pointsOf<Point>(points + size_t(used) * sizeof(Point), n));
        used += n;
    }
    return polys;
}

enum class PolyShape { Line, LineTo, Polygon, Bezier, BezierTo };

PolyShape polyShape(uint32_t type)
{
    switch (type) {
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16: return PolyShape::LineTo;
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16: return PolyShape::Polygon;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16: return PolyShape::Bezier;
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16: return PolyShape::BezierTo;
    default: return PolyShape::Line;
    }
}

// A poly record of either point size; its points must lie within the record.
template <class Point>
void playPoly(Canvas &c, const char *points, uint32_t count, uint32_t size, PolyShape shape)
{
    if (count > kMaxPoints || size_t(count) * sizeof(Point) > size)
        damaged();
    const QPolygonF pts = pointsOf<Point>(points, count);
    switch (shape) {
    case PolyShape::Polygon: c.polyPolygon({pts}); break;
    case PolyShape::Bezier:
    case PolyShape::BezierTo: c.bezier(pts, shape == PolyShape::BezierTo); break;
    default: c.polyline(pts, shape == PolyShape::LineTo);
    }
}

// A poly-poly record of either point size: the counts, then the points.
template <class Point>
void playPolyPoly(Canvas &c, const char *counts, uint32_t nPolys, uint32_t total, bool polygons)
{
    if (nPolys > kMaxPoints || total > kMaxPoints)
        damaged();
    const auto polys = polysOf<Point>(counts, nPolys, counts + size_t(nPolys) * 4, total);
    if (polygons)
        c.polyPolygon(polys);
    else
        for (const QPolygonF &poly : polys)
            c.polyline(poly, false);
}

// One text of a text record, 8-bit or wide, whose fixed part starts at the
// given offset; returns where the next one would start.
size_t playEmfText(Canvas &c, const char *rec, uint32_t size, size_t at, bool wide)
{
    if (at + sizeof(U_EMRTEXT) + 4 > size)
        damaged();
    const U_EMRTEXT t = readAt<U_EMRTEXT>(rec + at);
    const size_t charSize = wide ? 2 : 1;
    const size_t textOffset = t.offString;
    if (t.nChars > size || textOffset > size || textOffset + size_t(t.nChars) * charSize > size)
        damaged();
    QString s;
    if (wide) {
        s = QString(qsizetype(t.nChars), Qt::Uninitialized);
        std::memcpy(s.data(), rec + textOffset, size_t(t.nChars) * 2);
    } else {
        s = textOf(rec + textOffset, t.nChars, c.dc.charset);
    }
    const size_t dxField = at + sizeof(U_EMRTEXT) + ((t.fOptions & U_ETO_NO_RECT) ? 0 : 16);
    std::vector<qreal> dx;
    if (dxField + 4 <= size && size_t(s.size()) == t.nChars) { // advances are per byte
        const uint32_t offDx = readAt<uint32_t>(rec + dxField);
        if (offDx && offDx <= size && offDx + size_t(t.nChars) * 4 <= size)
            for (uint32_t i = 0; i < t.nChars; ++i)
                dx.push_back(readAt<int32_t>(rec + offDx + size_t(i) * 4));
    }
    c.text(QPointF(t.ptlReference.x, t.ptlReference.y), s, dx.empty() ? nullptr : &dx);
    return dxField + 4;
}

void playSmallText(Canvas &c, const char *rec, uint32_t size)
{
    const auto *r = reinterpret_cast<const U_EMRSMALLTEXTOUT *>(rec);
    const size_t text = sizeof(U_EMRSMALLTEXTOUT) + ((r->fuOptions & U_ETO_NO_RECT) ? 0 : 16);
    const bool small = r->fuOptions & U_ETO_SMALL_CHARS;
    if (r->cChars > size || text + size_t(r->cChars) * (small ? 1 : 2) > size)
        damaged();
    QString s;
    if (small) {
        s = textOf(rec + text, r->cChars, c.dc.charset);
    } else {
        s = QString(qsizetype(r->cChars), Qt::Uninitialized);
        std::memcpy(s.data(), rec + text, size_t(r->cChars) * 2);
    }
    c.text(QPointF(r->Dest.x, r->Dest.y), s, nullptr);
}

// A region of device rectangles combined with the clip; copying no region
// removes the clip.
void playClipRegion(Canvas &c, const char *rec, uint32_t size)
{
    const auto *r = reinterpret_cast<const U_EMREXTSELECTCLIPRGN *>(rec);
    const uint32_t mode = r->iMode;
    if (mode < U_RGN_AND || mode > U_RGN_COPY)
        return;
    const size_t data = offsetof(U_EMREXTSELECTCLIPRGN, RgnData);
    if (r->cbRgnData < sizeof(U_RGNDATAHEADER)) {
        if (mode == U_RGN_COPY)
            c.unclip();
        return;
    }
    if (data + r->cbRgnData > size)
        damaged();
    const auto header = readAt<U_RGNDATAHEADER>(rec + data);
    const size_t rects = data + sizeof(U_RGNDATAHEADER);
    if (header.nCount > r->cbRgnData / 16 || rects + size_t(header.nCount) * 16 > size)
        damaged();
    QPainterPath area;
    for (uint32_t i = 0; i < header.nCount; ++i)
        area.addRect(rectOf(readAt<U_RECTL>(rec + rects + size_t(i) * 16)));
    c.clipTo(area.simplified(), ClipMode(mode));
}

// The fixed part of the records that the library's check leaves unmeasured
// or that the player reads beyond it.
size_t emfFixedSize(uint32_t type)
{
    switch (type) {
    case U_EMR_SELECTCLIPPATH: return 12;
    case U_EMR_OFFSETCLIPRGN: case U_EMR_EXTSELECTCLIPRGN: return 16;
    case U_EMR_INTERSECTCLIPRECT: case U_EMR_EXCLUDECLIPRECT: return 24;
    case U_EMR_CREATEMONOBRUSH: case U_EMR_CREATEDIBPATTERNBRUSHPT: return 32;
    case U_EMR_SMALLTEXTOUT: return sizeof(U_EMRSMALLTEXTOUT);
    case U_EMR_POLYTEXTOUTA: case U_EMR_POLYTEXTOUTW: return offsetof(U_EMRPOLYTEXTOUTW, emrtext);
    case U_EMR_EXTTEXTOUTA: case U_EMR_EXTTEXTOUTW: return offsetof(U_EMREXTTEXTOUTW, emrtext);
    default: return 8;
    }
}

void playEmfRecord(Canvas &c, const char *rec, uint32_t type, uint32_t size)
{
    if (size < emfFixedSize(type))
        damaged();
    switch (type) {
    case U_EMR_SETWINDOWEXTEX: {
        const auto *r = reinterpret_cast<const U_EMRSETWINDOWEXTEX *>(rec);
        c.dc.windowExt = QSizeF(r->szlExtent.cx, r->szlExtent.cy);
        c.apply();
        break;
    }
    case U_EMR_SETWINDOWORGEX: {
        const auto *r = reinterpret_cast<const U_EMRSETWINDOWORGEX *>(rec);
        c.dc.windowOrg = QPointF(r->ptlOrigin.x, r->ptlOrigin.y);
        c.apply();
        break;
    }
    case U_EMR_SETVIEWPORTEXTEX: {
        const auto *r = reinterpret_cast<const U_EMRSETVIEWPORTEXTEX *>(rec);
        c.dc.viewportExt = QSizeF(r->szlExtent.cx, r->szlExtent.cy);
        c.apply();
        break;
    }
    case U_EMR_SETVIEWPORTORGEX: {
        const auto *r = reinterpret_cast<const U_EMRSETVIEWPORTORGEX *>(rec);
        c.dc.viewportOrg = QPointF(r->ptlOrigin.x, r->ptlOrigin.y);
        c.apply();
        break;
    }
    case U_EMR_SETMAPMODE:
        c.dc.mapMode = reinterpret_cast<const U_EMRSETMAPMODE *>(rec)->iMode;
        c.apply();
        break;
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        const U_XFORM x = reinterpret_cast<const U_EMRSETWORLDTRANSFORM *>(rec)->xform;
        const QTransform t(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
        constexpr uint32_t kSet = 4; // the world transform replaced
        const uint32_t mode = type == U_EMR_SETWORLDTRANSFORM
            ? kSet
            : reinterpret_cast<const U_EMRMODIFYWORLDTRANSFORM *>(rec)->iMode;
        if (mode == U_MWT_IDENTITY)
            c.dc.world = QTransform();
        else if (mode == U_MWT_LEFTMULTIPLY)
            c.dc.world = t * c.dc.world;
        else if (mode == U_MWT_RIGHTMULTIPLY)
            c.dc.world = c.dc.world * t;
        else
            c.dc.world = t;
        c.apply();
        break;
    }
    case U_EMR_SETPOLYFILLMODE:
        c.dc.fillRule = reinterpret_cast<const U_EMRSETPOLYFILLMODE *>(rec)->iMode == U_WINDING
            ? Qt::WindingFill
            : Qt::OddEvenFill;
        break;
    case U_EMR_SETTEXTALIGN:
        c.dc.textAlign = reinterpret_cast<const U_EMRSETTEXTALIGN *>(rec)->iMode;
        break;
    case U_EMR_SETBKMODE:
        c.dc.opaqueBackground = reinterpret_cast<const U_EMRSETBKMODE *>(rec)->iMode == U_OPAQUE;
        break;
    case U_EMR_SETBKCOLOR:
        c.dc.backgroundColor = colorOf(reinterpret_cast<const U_EMRSETBKCOLOR *>(rec)->crColor);
        break;
    case U_EMR_SETTEXTCOLOR:
        c.dc.textColor = colorOf(reinterpret_cast<const U_EMRSETTEXTCOLOR *>(rec)->crColor);
        break;
    case U_EMR_SAVEDC: c.save(); break;
    case U_EMR_RESTOREDC: c.restore(reinterpret_cast<const U_EMRRESTOREDC *>(rec)->iRelative); break;
    case U_EMR_CREATEPEN: {
        const auto *r = reinterpret_cast<const U_EMRCREATEPEN *>(rec);
        if (r->ihPen >= kMaxObjects)
            damaged();
        GdiObject o;
        o.kind = GdiObject::Pen;
        o.pen = penOf(r->lopn.lopnStyle, r->lopn.lopnWidth.x, r->lopn.lopnColor);
        c.objects[r->ihPen] = o;
        break;
    }
    case U_EMR_EXTCREATEPEN: {
        const auto *r = reinterpret_cast<const U_EMREXTCREATEPEN *>(rec);
        if (r->ihPen >= kMaxObjects)
            damaged();
        GdiObject o;
        o.kind = GdiObject::Pen;
        o.pen = r->elp.elpBrushStyle == U_BS_NULL
            ? QPen(Qt::NoPen)
            : penOf(r->elp.elpPenStyle, r->elp.elpWidth, r->elp.elpColor);
        if ((r->elp.elpPenStyle & U_PS_STYLE_MASK) == U_PS_USERSTYLE && o.pen.style() != Qt::NoPen) {
            const size_t entries = offsetof(U_EMREXTCREATEPEN, elp.elpStyleEntry);
            const uint32_t n = r->elp.elpNumEntries;
            if (n > 16 || entries + size_t(n) * 4 > size)
                damaged();
            std::vector<qreal> lengths;
            for (uint32_t i = 0; i < n; ++i)
                lengths.push_back(readAt<uint32_t>(rec + entries + size_t(i) * 4));
            setUserDashes(o.pen, lengths);
        }
        c.objects[r->ihPen] = o;
        break;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        const auto *r = reinterpret_cast<const U_EMRCREATEBRUSHINDIRECT *>(rec);
        if (r->ihBrush >= kMaxObjects)
            damaged();
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush = brushOf(r->lb.lbStyle, r->lb.lbColor, r->lb.lbHatch);
        c.objects[r->ihBrush] = o;
        break;
    }
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: {
        const auto *r = reinterpret_cast<const U_EMRCREATEDIBPATTERNBRUSHPT *>(rec);
        if (r->ihBrush >= kMaxObjects || size_t(r->offBmi) + r->cbBmi > size
            || size_t(r->offBits) + r->cbBits > size)
            damaged();
        const QImage pattern = imageFromDib(rec + r->offBmi, r->cbBmi, rec + r->offBits, r->cbBits);
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush = pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(pattern);
        c.objects[r->ihBrush] = o;
        break;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        const auto *r = reinterpret_cast<const U_EMREXTCREATEFONTINDIRECTW *>(rec);
        if (r->ihFont >= kMaxObjects)
            damaged();
        const U_LOGFONT &lf = r->elfw.elfLogFont;
        int len = 0;
        while (len < U_LF_FACESIZE && lf.lfFaceName[len])
            ++len;
        GdiObject o;
        o.kind = GdiObject::Font;
        o.font = fontOf(lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut,
                        QString::fromUtf16(reinterpret_cast<const char16_t *>(lf.lfFaceName), len));
        o.fontEscapement = lf.lfEscapement;
        o.charset = lf.lfCharSet;
        c.objects[r->ihFont] = o;
        break;
    }
    case U_EMR_SELECTOBJECT: {
        const uint32_t index = reinterpret_cast<const U_EMRSELECTOBJECT *>(rec)->ihObject;
        if (index & 0x80000000)
            select(c, stockObject(index));
        else if (auto it = c.objects.find(index); it != c.objects.end())
            select(c, it->second);
        break;
    }
    case U_EMR_DELETEOBJECT:
        c.objects.erase(reinterpret_cast<const U_EMRDELETEOBJECT *>(rec)->ihObject);
        break;
    case U_EMR_MOVETOEX: {
        const auto *r = reinterpret_cast<const U_EMRMOVETOEX *>(rec);
        c.moveTo(QPointF(r->ptl.x, r->ptl.y));
        break;
    }
    case U_EMR_LINETO: {
        const auto *r = reinterpret_cast<const U_EMRLINETO *>(rec);
        c.lineTo(QPointF(r->ptl.x, r->ptl.y));
        break;
    }
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYGON:
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIERTO: {
        const auto *r = reinterpret_cast<const U_EMRPOLYLINE *>(rec);
        playPoly<U_POINTL>(c, reinterpret_cast<const char *>(r->aptl), r->cptl, size, polyShape(type));
        break;
    }
    case U_EMR_POLYLINE16:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYBEZIERTO16: {
        const auto *r = reinterpret_cast<const U_EMRPOLYLINE16 *>(rec);
        playPoly<U_POINT16>(c, reinterpret_cast<const char *>(r->apts), r->cpts, size, polyShape(type));
        break;
    }
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON: {
        const auto *r = reinterpret_cast<const U_EMRPOLYPOLYLINE *>(rec);
        playPolyPoly<U_POINTL>(c, reinterpret_cast<const char *>(r->aPolyCounts), r->nPolys, r->cptl,
                               type == U_EMR_POLYPOLYGON);
        break;
    }
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: {
        const auto *r = reinterpret_cast<const U_EMRPOLYPOLYLINE16 *>(rec);
        playPolyPoly<U_POINT16>(c, reinterpret_cast<const char *>(r->aPolyCounts), r->nPolys, r->cpts,
                                type == U_EMR_POLYPOLYGON16);
        break;
    }
    case U_EMR_RECTANGLE:
        c.rectangle(rectOf(reinterpret_cast<const U_EMRRECTANGLE *>(rec)->rclBox));
        break;
    case U_EMR_ELLIPSE:
        c.ellipse(rectOf(reinterpret_cast<const U_EMRELLIPSE *>(rec)->rclBox));
        break;
    case U_EMR_ROUNDRECT: {
        const auto *r = reinterpret_cast<const U_EMRROUNDRECT *>(rec);
        c.roundRect(rectOf(r->rclBox), QSizeF(r->szlCorner.cx, r->szlCorner.cy));
        break;
    }
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE: {
        const auto *r = reinterpret_cast<const U_EMRARC *>(rec);
        c.arc(rectOf(r->rclBox), QPointF(r->ptlStart.x, r->ptlStart.y), QPointF(r->ptlEnd.x, r->ptlEnd.y),
              type == U_EMR_ARC ? 0 : type == U_EMR_CHORD ? 1 : 2);
        break;
    }
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_EXCLUDECLIPRECT:
        c.clipRect(rectOf(reinterpret_cast<const U_EMRINTERSECTCLIPRECT *>(rec)->rclClip),
                   type == U_EMR_EXCLUDECLIPRECT);
        break;
    case U_EMR_OFFSETCLIPRGN: {
        const U_POINTL d = reinterpret_cast<const U_EMROFFSETCLIPRGN *>(rec)->ptlOffset;
        c.offsetClip(QPointF(d.x, d.y));
        break;
    }
    case U_EMR_SELECTCLIPPATH: {
        const uint32_t mode = reinterpret_cast<const U_EMRSELECTCLIPPATH *>(rec)->iMode;
        if (mode >= U_RGN_AND && mode <= U_RGN_COPY)
            c.clipToPath(ClipMode(mode));
        break;
    }
    case U_EMR_EXTSELECTCLIPRGN: playClipRegion(c, rec, size); break;
    case U_EMR_BEGINPATH: c.beginPath(); break;
    case U_EMR_ENDPATH: c.endPath(); break;
    case U_EMR_CLOSEFIGURE: c.closeFigure(); break;
    case U_EMR_FILLPATH: c.drawPath(true, false); break;
    case U_EMR_STROKEPATH: c.drawPath(false, true); break;
    case U_EMR_STROKEANDFILLPATH: c.drawPath(true, true); break;
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        playEmfText(c, rec, size, offsetof(U_EMREXTTEXTOUTW, emrtext), type == U_EMR_EXTTEXTOUTW);
        break;
    case U_EMR_POLYTEXTOUTA:
    case U_EMR_POLYTEXTOUTW: {
        const uint32_t n = reinterpret_cast<const U_EMRPOLYTEXTOUTW *>(rec)->cStrings;
        size_t at = offsetof(U_EMRPOLYTEXTOUTW, emrtext);
        for (uint32_t i = 0; i < n && at < size; ++i)
            at = playEmfText(c, rec, size, at, type == U_EMR_POLYTEXTOUTW);
        break;
    }
    case U_EMR_SMALLTEXTOUT: playSmallText(c, rec, size); break;
    case U_EMR_STRETCHDIBITS: {
        const auto *r = reinterpret_cast<const U_EMRSTRETCHDIBITS *>(rec);
        if (size_t(r->offBmiSrc) + r->cbBmiSrc > size || size_t(r->offBitsSrc) + r->cbBitsSrc > size)
            damaged();
        const QImage img = imageFromDib(rec + r->offBmiSrc, r->cbBmiSrc, rec + r->offBitsSrc, r->cbBitsSrc);
        c.image(QRectF(r->Dest.x, r->Dest.y, r->cDest.x, r->cDest.y), img,
                QRectF(r->Src.x, r->Src.y, r->cSrc.x, r->cSrc.y), r->dwRop);
        break;
    }
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT: {
        const auto *r = reinterpret_cast<const U_EMRBITBLT *>(rec);
        const QRectF target(r->Dest.x, r->Dest.y, r->cDest.x, r->cDest.y);
        if (r->cbBmiSrc == 0) {
            c.fillRect(target, r->dwRop);
            break;
        }
        if (size_t(r->offBmiSrc) + r->cbBmiSrc > size || size_t(r->offBitsSrc) + r->cbBitsSrc > size)
            damaged();
        const QImage img = imageFromDib(rec + r->offBmiSrc, r->cbBmiSrc, rec + r->offBitsSrc, r->cbBitsSrc);
        QRectF source(r->Src.x, r->Src.y, r->cDest.x, r->cDest.y);
        if (type == U_EMR_STRETCHBLT) {
            const auto *s = reinterpret_cast<const U_EMRSTRETCHBLT *>(rec);
            source.setSize(QSizeF(s->cSrc.x, s->cSrc.y));
        }
        c.image(target, img, source, r->dwRop);
        break;
    }
    default:
        break; // records that draw nothing here, or that the program does not know
    }
}

// The reference device's resolution, for the fixed map modes: from its size in
// micrometres where the header has it, else in millimetres.
QSizeF devicePerMm(const U_EMRHEADER &h)
{
    const qreal w = h.emr.nSize >= 108 && h.szlMicrometers.cx > 0 ? h.szlMicrometers.cx / 1000.0
                                                                  : h.szlMillimeters.cx;
    const qreal ht = h.emr.nSize >= 108 && h.szlMicrometers.cy > 0 ? h.szlMicrometers.cy / 1000.0
                                                                   : h.szlMillimeters.cy;
    if (h.szlDevice.cx <= 0 || h.szlDevice.cy <= 0 || w <= 0 || ht <= 0)
        return QSizeF(96 / 25.4, 96 / 25.4);
    return QSizeF(h.szlDevice.cx / w, h.szlDevice.cy / ht);
}

} // namespace

TGraphic decodeEmf(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const size_t size = size_t(bytes.size());
    if (size < sizeof(U_EMRHEADER) - sizeof(U_SIZEL) * 1 - 12)
        damaged();
    const auto *header = reinterpret_cast<const U_EMRHEADER *>(data);
    if (header->emr.iType != U_EMR_HEADER || header->dSignature != U_ENHMETA_SIGNATURE
        || header->emr.nSize < 88 || header->emr.nSize > size)
        damaged();

    // Measured in 64 bits: the bounds of a damaged file may span more than an int.
    const U_RECTL &b = header->rclBounds;
    if (b.right == b.left - 1 && b.bottom == b.top - 1)
        return TGraphic::fromDrawing(QPicture(), QSize()); // a picture with nothing in it
    if (!pictureSizeAllowed(qint64(b.right) - b.left + 1, qint64(b.bottom) - b.top + 1))
        damaged();
    const QRect bounds(QPoint(b.left, b.top), QPoint(b.right, b.bottom));

    QPicture drawing;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    {
    Canvas canvas(painter, QTransform::fromTranslate(-bounds.left(), -bounds.top()), devicePerMm(*header));
    size_t offset = 0;
    bool ended = false;
    while (offset + 8 <= size && !ended) {
        const char *rec = data + offset;
        const uint32_t type = readAt<uint32_t>(rec);
        const uint32_t recSize = readAt<uint32_t>(rec + 4);
        // The library's check of small text counts a rectangle that the record
        // may leave out; the player measures that record itself.
        if (recSize < 8 || recSize % 4 || recSize > size - offset
            || (type != U_EMR_SMALLTEXTOUT && !U_emf_record_safe(rec)))
            damaged();
        if (type == U_EMR_EOF)
            ended = true;
        else if (offset > 0)
            playEmfRecord(canvas, rec, type, recSize);
        offset += recSize;
    }
    }
    painter.end();
    return TGraphic::fromDrawing(drawing, bounds.size());
}

} // namespace sleevo
