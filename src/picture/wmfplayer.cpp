// Windows metafiles, record by record.

#include "picture/metafile.h"

#include "picture/imagecodecs.h"
#include "picture/metafilecanvas.h"

#include <QPicture>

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

// libuemf's readers trust a record's own counts and lengths: each record is
// measured here first. The fixed part of every record the player reads, in bytes
// with the six of the record's head.
size_t wmfFixedSize(uint8_t type)
{
    switch (type) {
    case U_WMR_SETPOLYFILLMODE: case U_WMR_SETTEXTALIGN: case U_WMR_RESTOREDC: case U_WMR_SETMAPMODE:
    case U_WMR_SETBKMODE:
    case U_WMR_SELECTOBJECT: case U_WMR_DELETEOBJECT: case U_WMR_POLYLINE: case U_WMR_POLYGON:
    case U_WMR_POLYPOLYGON: case U_WMR_TEXTOUT:
        return 8;
    case U_WMR_SETWINDOWORG: case U_WMR_SETWINDOWEXT: case U_WMR_SETTEXTCOLOR: case U_WMR_SETBKCOLOR:
    case U_WMR_MOVETO: case U_WMR_LINETO: case U_WMR_OFFSETCLIPRGN: case U_WMR_DIBCREATEPATTERNBRUSH:
        return 10;
    case U_WMR_CREATEBRUSHINDIRECT: case U_WMR_RECTANGLE: case U_WMR_ELLIPSE: case U_WMR_EXTTEXTOUT:
    case U_WMR_INTERSECTCLIPRECT: case U_WMR_EXCLUDECLIPRECT:
        return 14;
    case U_WMR_CREATEPENINDIRECT:
        return 16;
    case U_WMR_ROUNDRECT: case U_WMR_PATBLT:
        return 18;
    case U_WMR_ARC: case U_WMR_CHORD: case U_WMR_PIE: case U_WMR_DIBBITBLT:
        return 22;
    case U_WMR_CREATEFONTINDIRECT:
        return 24;
    case U_WMR_DIBSTRETCHBLT:
        return 26;
    case U_WMR_STRETCHDIB:
        return 28;
    default:
        return 6;
    }
}

// Whether the variable part of a record lies inside it.
bool wmfRecordFits(uint8_t type, const char *rec, size_t size)
{
    if (size < wmfFixedSize(type))
        return false;
    auto u16 = [&](size_t at) { return size_t(readAt<uint16_t>(rec + at)); };
    auto even = [](size_t n) { return (n + 1) & ~size_t(1); };
    switch (type) {
    case U_WMR_POLYLINE:
    case U_WMR_POLYGON:
        return 8 + 4 * u16(6) <= size;
    case U_WMR_POLYPOLYGON: {
        const size_t polys = u16(6);
        if (8 + 2 * polys > size)
            return false;
        size_t points = 0;
        for (size_t i = 0; i < polys; ++i)
            points += u16(8 + 2 * i);
        return 8 + 2 * polys + 4 * points <= size;
    }
    case U_WMR_TEXTOUT:
        return 8 + even(u16(6)) + 4 <= size;
    case U_WMR_EXTTEXTOUT: {
        const size_t length = u16(10);
        const size_t rect = (u16(12) & (U_ETO_OPAQUE | U_ETO_CLIPPED)) ? 8 : 0;
        return 14 + rect + even(length) <= size;
    }
    default:
        return true;
    }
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

void playWmfRecord(Canvas &c, std::vector<bool> &used, const char *rec, size_t size)
{
    const uint8_t type = uint8_t(rec[4]);
    if (!wmfRecordFits(type, rec, size))
        damaged();
    switch (type) {
    case U_WMR_SETWINDOWORG: {
        U_POINT16 pt;
        if (U_WMRSETWINDOWORG_get(rec, &pt))
            c.dc.windowOrg = QPointF(pt.x, pt.y);
        c.apply();
        break;
    }
    case U_WMR_SETMAPMODE: {
        // The viewport stays the picture; a fixed mode counts its units on a
        // device of 96 pixels per inch, the picture's own.
        uint16_t mode = 0;
        if (U_WMRSETMAPMODE_get(rec, &mode) && mode >= U_MM_TEXT && mode <= U_MM_ANISOTROPIC)
            c.dc.mapMode = mode;
        c.apply();
        break;
    }
    case U_WMR_SETWINDOWEXT: {
        U_POINT16 pt;
        if (U_WMRSETWINDOWEXT_get(rec, &pt))
            c.dc.windowExt = QSizeF(pt.x, pt.y);
        c.apply();
        break;
    }
    case U_WMR_SETPOLYFILLMODE: {
        uint16_t mode = 0;
        if (U_WMRSETPOLYFILLMODE_get(rec, &mode))
            c.dc.fillRule = mode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    }
    case U_WMR_SETTEXTCOLOR: {
        U_COLORREF color;
        if (U_WMRSETTEXTCOLOR_get(rec, &color))
            c.dc.textColor = colorOf(color);
        break;
    }
    case U_WMR_SETBKMODE: {
        uint16_t mode = 0;
        if (U_WMRSETBKMODE_get(rec, &mode))
            c.dc.opaqueBackground = mode == U_OPAQUE;
        break;
    }
    case U_WMR_SETBKCOLOR: {
        U_COLORREF color;
        if (U_WMRSETBKCOLOR_get(rec, &color))
            c.dc.backgroundColor = colorOf(color);
        break;
    }
    case U_WMR_SETTEXTALIGN: {
        uint16_t mode = 0;
        if (U_WMRSETTEXTALIGN_get(rec, &mode))
            c.dc.textAlign = mode;
        break;
    }
    case U_WMR_SAVEDC: c.save(); break;
    case U_WMR_RESTOREDC: {
        int16_t dc = -1;
        if (U_WMRRESTOREDC_get(rec, &dc))
            c.restore(dc);
        break;
    }
    case U_WMR_CREATEPENINDIRECT: {
        U_PEN pen;
        if (!U_WMRCREATEPENINDIRECT_get(rec, &pen))
            damaged();
        GdiObject o;
        o.kind = GdiObject::Pen;
        o.pen = penOf(pen.Style, pen.Widthw[0], pen.Color);
        c.objects[wmfSlot(used)] = o;
        break;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
        const char *brush = nullptr;
        if (!U_WMRCREATEBRUSHINDIRECT_get(rec, &brush) || !brush)
            damaged();
        U_WLOGBRUSH lb;
        std::memcpy(&lb, brush, sizeof lb);
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush = brushOf(lb.Style, lb.Color, lb.Hatch);
        c.objects[wmfSlot(used)] = o;
        break;
    }
    case U_WMR_CREATEFONTINDIRECT: {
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
        o.font = fontOf(f.Height, f.Weight, f.Italic, f.Underline, f.StrikeOut,
                        QString::fromLatin1(face, qsizetype(len)));
        o.fontEscapement = f.Escapement;
        o.charset = f.CharSet;
        c.objects[wmfSlot(used)] = o;
        break;
    }
    case U_WMR_CREATEPATTERNBRUSH:
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        const QImage pattern = type == U_WMR_CREATEPATTERNBRUSH || size < 10 + 40
            ? wmfPattern(rec, size)
            : wmfDib(rec + 10, rec, size);
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush = pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(pattern);
        c.objects[wmfSlot(used)] = o;
        break;
    }
    case U_WMR_CREATEPALETTE:
    case U_WMR_CREATEREGION:
        // They take a slot of the table; the program draws them as nothing.
        c.objects[wmfSlot(used)] = GdiObject{};
        break;
    case U_WMR_INTERSECTCLIPRECT:
    case U_WMR_EXCLUDECLIPRECT: {
        U_RECT16 r;
        if (type == U_WMR_INTERSECTCLIPRECT ? U_WMRINTERSECTCLIPRECT_get(rec, &r) : U_WMREXCLUDECLIPRECT_get(rec, &r))
            c.clipRect(rect16(r), type == U_WMR_EXCLUDECLIPRECT);
        break;
    }
    case U_WMR_OFFSETCLIPRGN: {
        U_POINT16 d;
        if (U_WMROFFSETCLIPRGN_get(rec, &d))
            c.offsetClip(QPointF(d.x, d.y));
        break;
    }
    case U_WMR_SELECTOBJECT: {
        uint16_t index = 0;
        if (U_WMRSELECTOBJECT_get(rec, &index))
            if (auto it = c.objects.find(index); it != c.objects.end())
                select(c, it->second);
        break;
    }
    case U_WMR_DELETEOBJECT: {
        uint16_t index = 0;
        if (U_WMRDELETEOBJECT_get(rec, &index)) {
            c.objects.erase(index);
            if (index < used.size())
                used[index] = false;
        }
        break;
    }
    case U_WMR_MOVETO: {
        U_POINT16 pt;
        if (U_WMRMOVETO_get(rec, &pt))
            c.moveTo(QPointF(pt.x, pt.y));
        break;
    }
    case U_WMR_LINETO: {
        U_POINT16 pt;
        if (U_WMRLINETO_get(rec, &pt))
            c.lineTo(QPointF(pt.x, pt.y));
        break;
    }
    case U_WMR_POLYLINE:
    case U_WMR_POLYGON: {
        uint16_t n = 0;
        const char *data = nullptr;
        const int ok = type == U_WMR_POLYGON ? U_WMRPOLYGON_get(rec, &n, &data) : U_WMRPOLYLINE_get(rec, &n, &data);
        if (!ok || !data || size_t(n) * 4 > size)
            damaged();
        if (type == U_WMR_POLYGON)
            c.polyPolygon({points16(data, n)});
        else
            c.polyline(points16(data, n), false);
        break;
    }
    case U_WMR_POLYPOLYGON: {
        uint16_t nPolys = 0;
        const uint16_t *counts = nullptr;
        const char *data = nullptr;
        if (!U_WMRPOLYPOLYGON_get(rec, &nPolys, &counts, &data) || !counts || !data)
            damaged();
        std::vector<QPolygonF> polys;
        size_t used16 = 0;
        for (uint16_t i = 0; i < nPolys; ++i) {
            const uint16_t n = readAt<uint16_t>(reinterpret_cast<const char *>(counts) + size_t(i) * 2);
            if (data + (used16 + n) * 4 > rec + size)
                damaged();
            polys.push_back(points16(data + used16 * 4, n));
            used16 += n;
        }
        c.polyPolygon(polys);
        break;
    }
    case U_WMR_RECTANGLE: {
        U_RECT16 r;
        if (U_WMRRECTANGLE_get(rec, &r))
            c.rectangle(rect16(r));
        break;
    }
    case U_WMR_ELLIPSE: {
        U_RECT16 r;
        if (U_WMRELLIPSE_get(rec, &r))
            c.ellipse(rect16(r));
        break;
    }
    case U_WMR_ROUNDRECT: {
        U_RECT16 r;
        int16_t w = 0, h = 0;
        if (U_WMRROUNDRECT_get(rec, &w, &h, &r))
            c.roundRect(rect16(r), QSizeF(w, h));
        break;
    }
    case U_WMR_ARC:
    case U_WMR_CHORD:
    case U_WMR_PIE: {
        U_POINT16 a, b;
        U_RECT16 r;
        int ok = 0;
        if (type == U_WMR_ARC)
            ok = U_WMRARC_get(rec, &a, &b, &r);
        else if (type == U_WMR_CHORD)
            ok = U_WMRCHORD_get(rec, &a, &b, &r);
        else
            ok = U_WMRPIE_get(rec, &a, &b, &r);
        if (ok)
            c.arc(rect16(r), QPointF(a.x, a.y), QPointF(b.x, b.y),
                  type == U_WMR_ARC ? 0 : type == U_WMR_CHORD ? 1 : 2);
        break;
    }
    case U_WMR_TEXTOUT: {
        U_POINT16 at;
        int16_t length = 0;
        const char *s = nullptr;
        if (U_WMRTEXTOUT_get(rec, &at, &length, &s) && s && length > 0 && s + length <= rec + size)
            c.text(QPointF(at.x, at.y), textOf(s, size_t(length), c.dc.charset), nullptr);
        break;
    }
    case U_WMR_EXTTEXTOUT: {
        U_POINT16 at;
        int16_t length = 0;
        uint16_t opts = 0;
        const char *s = nullptr;
        const int16_t *dx = nullptr;
        U_RECT16 r;
        if (U_WMREXTTEXTOUT_get(rec, &at, &length, &opts, &s, &dx, &r) && s && length > 0
            && s + length <= rec + size) {
            std::vector<qreal> advances;
            const char *dxp = reinterpret_cast<const char *>(dx);
            if (dx && dxp + size_t(length) * 2 <= rec + size)
                for (int16_t i = 0; i < length; ++i)
                    advances.push_back(readAt<int16_t>(dxp + size_t(i) * 2));
            const QString text = textOf(s, size_t(length), c.dc.charset);
            c.text(QPointF(at.x, at.y), text,
                   advances.empty() || text.size() != length ? nullptr : &advances);
        }
        break;
    }
    case U_WMR_STRETCHDIB:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_DIBBITBLT: {
        U_POINT16 dst{}, cDst{}, src{}, cSrc{};
        uint32_t rop = 0;
        uint16_t usage = 0;
        const char *dib = nullptr;
        int ok = 0;
        if (type == U_WMR_STRETCHDIB)
            ok = U_WMRSTRETCHDIB_get(rec, &dst, &cDst, &src, &cSrc, &usage, &rop, &dib);
        else if (type == U_WMR_DIBSTRETCHBLT)
            ok = U_WMRDIBSTRETCHBLT_get(rec, &dst, &cDst, &src, &cSrc, &rop, &dib);
        else {
            ok = U_WMRDIBBITBLT_get(rec, &dst, &cDst, &src, &rop, &dib);
            cSrc = cDst;
        }
        if (!ok)
            damaged();
        const QRectF target(dst.x, dst.y, cDst.x, cDst.y);
        if (!dib)
            c.fillRect(target, rop);
        else
            c.image(target, wmfDib(dib, rec, size), QRectF(src.x, src.y, cSrc.x, cSrc.y), rop);
        break;
    }
    case U_WMR_PATBLT: {
        U_POINT16 dst, cwh;
        uint32_t rop = 0;
        if (U_WMRPATBLT_get(rec, &dst, &cwh, &rop))
            c.fillRect(QRectF(dst.x, dst.y, cwh.x, cwh.y), rop);
        break;
    }
    default:
        break;
    }
}

// Plays the records after the header; the window records move the window,
// which maps onto the whole picture.
void playWmf(Canvas &canvas, const char *rec, const char *limit)
{
    std::vector<bool> used;
    while (rec + 6 <= limit) {
        const size_t recSize = U_WMRRECSAFE_get(rec, limit);
        if (!recSize)
            damaged();
        const uint8_t type = uint8_t(rec[4]);
        if (type == U_WMR_EOF)
            break;
        playWmfRecord(canvas, used, rec, recSize);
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
        if (!wmfRecordFits(uint8_t(rec[4]), rec, recSize))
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
