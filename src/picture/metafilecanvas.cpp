/*
 * Turns metafile drawing primitives into QPainter calls and keeps the device context they depend
 * on. Coordinates go through mLogical, which apply() builds from the map mode and the world
 * transform, and then through mDevice onto the picture; a change of mapping takes effect only once
 * apply() has run. While a path is open, lines and shapes are added to mPath instead of being
 * painted, and drawPath() or clipToPath() uses it up. The clip is kept in reference-device pixels
 * and laid down inside one saved painter state, which applyClip() replaces and the destructor
 * drops.
 */
#include "picture/metafilecanvas.h"

#include "picture/apperror.h"
#include "picture/imagecodecs.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace sleevo::metafile {

[[noreturn]] void damaged()
{
    throw AppError(QStringLiteral("Metafile is not valid"));
}

namespace {

// save() ignores requests beyond this depth, so a file full of save records cannot grow the stack
// without bound.
constexpr size_t kMaxSavedStates = 1024;

// Somewhere far outside any picture: what "everywhere" means to a clip.
const QRectF kEverywhere(-1e7, -1e7, 2e7, 2e7);

// How a block transfer's raster operation is drawn: not at all, as a plain
// fill of one colour, or blended. The label's surface is white where the
// picture draws nothing, so the bitwise operations become the blends that give
// the same result on white and on what the picture drew: "and" multiplies,
// "or" screens, "exclusive or" takes the difference. A source colour that
// leaves the destination as it is (white for "and", black for the others)
// is not drawn at all.
struct RasterOp {
    bool draws = true;
    QColor fill; // a colour regardless of the source, when valid
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QColor neutral; // the source colour that changes nothing, when valid
    bool invertSource = false;
};

RasterOp rasterOp(uint32_t rop)
{
    RasterOp r;
    auto blend = [&](QPainter::CompositionMode mode, QColor neutral) {
        r.mode = mode;
        r.neutral = neutral;
    };
    switch (rop) {
    case 0x00AA0029: r.draws = false; break;                                    // leave the destination
    case 0x00000042: r.fill = Qt::black; break;                                 // black
    case 0x00FF0062: r.fill = Qt::white; break;                                 // white
    case 0x00550009:                                                            // invert
        // The difference with white is 255 minus each channel: a destination of 200 becomes 55.
        r.fill = Qt::white;
        r.mode = QPainter::CompositionMode_Difference;
        break;
    case 0x005A0049:                                                            // pattern invert
    case 0x00660046: blend(QPainter::CompositionMode_Difference, Qt::black); break; // source invert
    case 0x008800C6: blend(QPainter::CompositionMode_Multiply, Qt::white); break;   // source and
    case 0x00EE0086: blend(QPainter::CompositionMode_Screen, Qt::black); break;     // source paint
    case 0x00330008: r.invertSource = true; break;                              // not source
    case 0x00BB0226:                                                            // merge paint: not source or
        r.invertSource = true;
        blend(QPainter::CompositionMode_Screen, Qt::black);
        break;
    // A code not listed keeps the defaults, so image() copies the source and fillRect() uses the
    // selected brush.
    default: break;                                                             // copy
    }
    return r;
}

// The source as the operation uses it.
QImage sourceFor(const RasterOp &op, const QImage &img)
{
    if (!op.invertSource && !op.neutral.isValid())
        return img;
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    // Inversion comes before the neutral test because the neutral colour is that of the value
    // finally blended: for merge paint a white source pixel turns black and is then dropped.
    if (op.invertSource)
        out.invertPixels(QImage::InvertRgb);
    if (op.neutral.isValid()) {
        // The comparison leaves alpha out. A matching pixel becomes 0, fully transparent, so the
        // blend does not touch the destination there.
        const QRgb neutral = op.neutral.rgb() & 0xFFFFFF;
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                if ((line[x] & 0xFFFFFF) == neutral)
                    line[x] = 0;
        }
    }
    return out;
}

} // namespace

QColor colorOf(U_COLORREF c)
{
    return QColor(c.Red, c.Green, c.Blue);
}

// 8-bit text in the code page of the font's character set.
QString textOf(const char *s, size_t length, uint8_t charset)
{
    // Stays null for a character set without a code page here, which leads to the Latin-1 fallback
    // at the end.
    const char *codec = nullptr;
    switch (charset) {
    case 0: codec = "windows-1252"; break;
    case 128: codec = "Shift_JIS"; break;
    case 129: codec = "windows-949"; break;
    case 134: codec = "GBK"; break;
    case 136: codec = "Big5"; break;
    case 161: codec = "windows-1253"; break;
    case 162: codec = "windows-1254"; break;
    case 163: codec = "windows-1258"; break;
    case 177: codec = "windows-1255"; break;
    case 178: codec = "windows-1256"; break;
    case 186: codec = "windows-1257"; break;
    case 204: codec = "windows-1251"; break;
    case 222: codec = "windows-874"; break;
    case 238: codec = "windows-1250"; break;
    default: break; // symbol and OEM fonts: the bytes are the glyphs
    }
    const QByteArray bytes(s, qsizetype(length));
    if (codec) {
        // Qt may not offer this codec, and the bytes may be malformed in it. Either way the text
        // falls back to Latin-1, which maps each byte to one character and cannot fail.
        QStringDecoder decoder(codec);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    return QString::fromLatin1(bytes);
}

// A device-independent bitmap as Qt's bitmap reader sees it: behind a file header.
QImage imageFromDib(const char *bmi, size_t bmiSize, const char *bits, size_t bitsSize)
{
    // A header shorter than the 40 bytes of BITMAPINFOHEADER gives a null image, which image()
    // does not copy.
    if (!bmi || !bits || bmiSize < 40 || bitsSize == 0)
        return {};
    QByteArray file;
    file.reserve(int(14 + bmiSize + bitsSize));
    // The file header takes 14 bytes: the letters BM, the total size, four zero bytes and the
    // offset of the pixels. A bare 40-byte info header puts the pixels at 54.
    const quint32 total = quint32(14 + bmiSize + bitsSize);
    const quint32 offset = quint32(14 + bmiSize);
    file.append("BM", 2);
    file.append(reinterpret_cast<const char *>(&total), 4);
    file.append(4, '\0');
    file.append(reinterpret_cast<const char *>(&offset), 4);
    file.append(bmi, qsizetype(bmiSize));
    file.append(bits, qsizetype(bitsSize));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The size comes from the header alone, so an oversized bitmap is turned away before its
    // pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || !pictureSizeAllowed(size.width(), size.height()))
        return {};
    return reader.read();
}

QPen penOf(uint32_t style, qreal width, U_COLORREF color)
{
    QPen pen(colorOf(color));
    pen.setWidthF(width); // 0: one device pixel
    // The style word packs line style, end cap and join into separate bit fields, each taken out
    // by its own mask. A value not listed leaves a solid line, a round cap or a round join.
    switch (style & U_PS_STYLE_MASK) {
    case U_PS_NULL: return QPen(Qt::NoPen);
    case U_PS_DASH: pen.setStyle(Qt::DashLine); break;
    case U_PS_DOT: pen.setStyle(Qt::DotLine); break;
    case U_PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case U_PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    switch (style & U_PS_ENDCAP_MASK) {
    case U_PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
    case U_PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (style & U_PS_JOIN_MASK) {
    case U_PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
    case U_PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

QBrush brushOf(uint32_t style, U_COLORREF color, uint32_t hatch)
{
    switch (style) {
    case U_BS_SOLID: return QBrush(colorOf(color));
    case U_BS_NULL: return QBrush(Qt::NoBrush);
    case U_BS_HATCHED: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch numbers 0 to 5 index the table; a larger one gives a solid brush of the same
        // colour.
        return QBrush(colorOf(color), hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    }
    // Other styles, pattern brushes among them, are drawn as a plain fill of the given colour.
    default: return QBrush(colorOf(color));
    }
}

QFont fontOf(int height, int weight, bool italic, bool underline, bool strikeOut, const QString &face)
{
    QFont f(face.isEmpty() ? QStringLiteral("Arial") : face);
    // Only the magnitude of the height counts, and 0 stands for 12: -16 gives 16 pixels. The lower
    // bound matters because setPixelSize() needs a positive size.
    f.setPixelSize(std::max(1, std::min(std::abs(height ? height : 12), 100000)));
    // A weight of 0 or less keeps the font's own default; others are held within the 1 to 1000
    // that Qt accepts.
    if (weight > 0)
        f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

// Copies the object's values into the state, so replacing or deleting the object later leaves the
// selection as it was.
void select(Canvas &c, const GdiObject &o)
{
    switch (o.kind) {
    case GdiObject::Pen: c.dc.pen = o.pen; break;
    case GdiObject::Brush: c.dc.brush = o.brush; break;
    // QFont holds neither escapement nor character set, so both travel beside it: text() turns the
    // glyphs by the first, and the second picks the code page for 8-bit text.
    case GdiObject::Font:
        c.dc.font = o.font;
        c.dc.fontEscapement = o.fontEscapement;
        c.dc.charset = o.charset;
        break;
    case GdiObject::None: break;
    }
}

// Paints with the pen alone. The save and restore keep this pen and brush from leaking into later
// drawing.
template <class F>
void Canvas::strokeOnly(F draw)
{
    p.save();
    p.setPen(dc.pen);
    p.setBrush(Qt::NoBrush);
    draw();
    p.restore();
}

template <class F>
void Canvas::filled(F draw)
{
    p.save();
    p.setPen(dc.pen);
    p.setBrush(dc.brush);
    draw();
    p.restore();
}

Canvas::Canvas(QPainter &painter, QTransform device, QSizeF devicePerMm)
    : p(painter), mDevice(device), mDevicePerMm(devicePerMm)
{
    // Until a font is selected, text is 12 logical units high; a pixel size does not depend on the
    // screen's resolution.
    dc.font.setPixelSize(12);
    // The clip is set inside a saved state, so that replaying the drawing
    // never widens the clip of whoever draws it.
    p.save();
    apply();
}

void Canvas::save()
{
    if (mStack.size() < kMaxSavedStates)
        mStack.push_back(dc);
}

void Canvas::restore(int relative)
{
    // Negative: that many states back; positive: the state at that depth.
    size_t n = 0;
    // n counts from the top of the stack. With three states saved, -1 gives 1, the newest, and 1
    // gives 3 - 1 + 1 = 3, the oldest. Widening to qint64 keeps the smallest int from overflowing
    // when negated.
    if (relative < 0)
        n = size_t(-qint64(relative));
    else if (relative > 0 && size_t(relative) <= mStack.size())
        n = mStack.size() - size_t(relative) + 1;
    // Zero, or a depth that was never saved, changes nothing.
    if (n == 0 || n > mStack.size())
        return;
    // Read before dc is overwritten: the painter's clip must be rebuilt if either the state being
    // left or the one returning has a clip.
    const bool clipChanged = dc.clipped || mStack[mStack.size() - n].clipped;
    dc = mStack[mStack.size() - n];
    mStack.resize(mStack.size() - n);
    // applyClip() still sets the old mLogical; the apply() after it rebuilds the mapping from the
    // restored state.
    if (clipChanged)
        applyClip();
    apply();
}

void Canvas::clipTo(const QPainterPath &deviceArea, ClipMode mode)
{
    // Without a clip this is a huge rectangle, so Diff on an unclipped canvas leaves everything
    // but the given area.
    const QPainterPath current = clipArea();
    switch (mode) {
    case ClipMode::And: dc.clip = current.intersected(deviceArea); break;
    case ClipMode::Or: dc.clip = current.united(deviceArea); break;
    case ClipMode::Xor: dc.clip = current.united(deviceArea).subtracted(current.intersected(deviceArea)); break;
    case ClipMode::Diff: dc.clip = current.subtracted(deviceArea); break;
    case ClipMode::Copy: dc.clip = deviceArea; break;
    }
    dc.clipped = true;
    applyClip();
}

void Canvas::clipRect(const QRectF &logicalRect, bool exclude)
{
    QPainterPath area;
    // Mapped as a polygon, since a rotating world transform tilts the rectangle. The result is in
    // reference-device pixels, so later changes of mapping do not move the clip.
    area.addPolygon(mLogical.map(QPolygonF(logicalRect.normalized())));
    area.closeSubpath();
    clipTo(area, exclude ? ClipMode::Diff : ClipMode::And);
}

void Canvas::unclip()
{
    dc.clipped = false;
    dc.clip = QPainterPath();
    applyClip();
}

void Canvas::offsetClip(QPointF logicalOffset)
{
    if (!dc.clipped)
        return;
    // An offset is a vector, so the mapped origin is subtracted to cancel the translation. With a
    // scale of 2 and a shift of 100, an offset of 5 gives 110 - 100 = 10.
    dc.clip.translate(mLogical.map(logicalOffset) - mLogical.map(QPointF()));
    applyClip();
}

void Canvas::clipToPath(ClipMode mode)
{
    // The fill rule in force now, not the one when the path was begun, decides which overlapping
    // parts count as inside.
    mPath.setFillRule(dc.fillRule);
    const QPainterPath area = mLogical.map(mPath);
    mPath = QPainterPath();
    mInPath = false;
    clipTo(area, mode);
}

void Canvas::apply()
{
    QTransform page;
    switch (dc.mapMode) {
    case U_MM_ANISOTROPIC:
    case U_MM_ISOTROPIC: {
        // A window extent of 0 cannot be divided by, so that axis keeps a scale of 1. A window
        // 1000 wide shown on a viewport of 500 gives 0.5.
        qreal sx = dc.windowExt.width() ? dc.viewportExt.width() / dc.windowExt.width() : 1;
        qreal sy = dc.windowExt.height() ? dc.viewportExt.height() / dc.windowExt.height() : 1;
        if (dc.mapMode == U_MM_ISOTROPIC) { // one scale for both axes, each keeping its direction
            // The smaller scale wins, so the window still fits on both axes: 0.5 and -0.25 become
            // 0.25 and -0.25.
            const qreal scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        // QTransform applies the last of these calls first: a point loses the window origin, is
        // scaled, then gains the viewport origin. With window origin 10, scale 2 and viewport
        // origin 5, x = 12 lands at (12 - 10) * 2 + 5 = 9.
        page.translate(dc.viewportOrg.x(), dc.viewportOrg.y());
        page.scale(sx, sy);
        page.translate(-dc.windowOrg.x(), -dc.windowOrg.y());
        break;
    }
    default: {
        // Millimetres per logical unit, on the reference device.
        qreal mm = 0;
        switch (dc.mapMode) {
        case U_MM_LOMETRIC: mm = 0.1; break;
        case U_MM_HIMETRIC: mm = 0.01; break;
        case U_MM_LOENGLISH: mm = 0.254; break;
        case U_MM_HIENGLISH: mm = 0.0254; break;
        case U_MM_TWIPS: mm = 25.4 / 1440; break;
        default: break;
        }
        // mm stays 0 for text mode and unknown modes, where one unit is one pixel. At the default
        // 96 / 25.4 pixels per millimetre, 100 units of U_MM_LOMETRIC are 10 mm, about 37.8
        // pixels.
        const qreal ux = mm ? mm * mDevicePerMm.width() : 1, uy = mm ? mm * mDevicePerMm.height() : 1;
        // Outside text mode the logical y axis points up, while the painter's points down.
        const qreal yDir = dc.mapMode == U_MM_TEXT ? 1 : -1;
        page.translate(dc.viewportOrg.x(), dc.viewportOrg.y());
        page.scale(ux, uy * yDir);
        page.translate(-dc.windowOrg.x(), -dc.windowOrg.y());
        break;
    }
    }
    // World applies first, then page, then device. mLogical is kept apart from mDevice because
    // clips are stored between those last two steps.
    mLogical = dc.world * page;
    p.setWorldTransform(mLogical * mDevice);
}

void Canvas::beginPath()
{
    mPath = QPainterPath();
    mInPath = true;
}

void Canvas::closeFigure()
{
    if (mInPath)
        mPath.closeSubpath();
}

void Canvas::drawPath(bool fill, bool stroke)
{
    // Set only now, because the figures were added to mPath without regard to the state's fill
    // rule.
    mPath.setFillRule(dc.fillRule);
    p.save();
    p.setPen(stroke ? dc.pen : QPen(Qt::NoPen));
    p.setBrush(fill ? dc.brush : QBrush(Qt::NoBrush));
    p.drawPath(mPath);
    p.restore();
    mPath = QPainterPath();
}

void Canvas::moveTo(QPointF pt)
{
    dc.current = pt;
    if (mInPath)
        mPath.moveTo(pt);
}

void Canvas::lineTo(QPointF pt)
{
    if (mInPath) {
        // A path begun without a move starts at the current position; QPainterPath would otherwise
        // start the line at its origin.
        if (mPath.elementCount() == 0)
            mPath.moveTo(dc.current);
        mPath.lineTo(pt);
    } else {
        strokeOnly([&] { p.drawLine(dc.current, pt); });
    }
    dc.current = pt;
}

void Canvas::polyline(const QPolygonF &pts, bool fromCurrent)
{
    if (pts.isEmpty())
        return;
    QPolygonF line = pts;
    if (fromCurrent)
        line.prepend(dc.current);
    if (mInPath) {
        // Points that do not continue from the current position open a new figure. Those that do
        // go on from the path's end, and need a move only while the path is empty.
        if (!fromCurrent || mPath.elementCount() == 0)
            mPath.moveTo(line.first());
        for (qsizetype i = 1; i < line.size(); ++i)
            mPath.lineTo(line[i]);
    } else {
        strokeOnly([&] { p.drawPolyline(line); });
    }
    if (fromCurrent)
        dc.current = pts.last();
}

void Canvas::bezier(const QPolygonF &pts, bool fromCurrent)
{
    QPainterPath curve;
    qsizetype i = 0;
    if (fromCurrent) {
        curve.moveTo(dc.current);
    } else {
        if (pts.isEmpty())
            return;
        curve.moveTo(pts[0]);
        i = 1;
    }
    // Each curve takes two control points and an end point. Four points without a current position
    // give one curve; one or two left over are ignored.
    for (; i + 2 < pts.size(); i += 3)
        curve.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    // Updated only after the curve has taken the old position as its start.
    if (fromCurrent && !pts.isEmpty())
        dc.current = pts.last();
    if (mInPath && fromCurrent && mPath.elementCount() > 0)
        mPath.connectPath(curve); // the figure goes on from the current position
    else if (mInPath)
        mPath.addPath(curve);
    else
        strokeOnly([&] { p.drawPath(curve); });
}

void Canvas::polyPolygon(const std::vector<QPolygonF> &polys)
{
    // All polygons share one path so that the fill rule sees them together: under the odd-even
    // rule a polygon inside another is a hole.
    QPainterPath path;
    path.setFillRule(dc.fillRule);
    for (const QPolygonF &poly : polys) {
        path.addPolygon(poly);
        path.closeSubpath();
    }
    if (mInPath)
        mPath.addPath(path);
    else
        filled([&] { p.drawPath(path); });
}

void Canvas::rectangle(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    shape(path);
}

void Canvas::roundRect(const QRectF &r, QSizeF corner)
{
    QPainterPath path;
    // The corner is given as a whole ellipse and Qt wants radii: 20 by 10 becomes 10 and 5.
    path.addRoundedRect(r, corner.width() / 2, corner.height() / 2);
    shape(path);
}

void Canvas::ellipse(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r);
    shape(path);
}

void Canvas::arc(const QRectF &box, QPointF start, QPointF end, int kind)
{
    const QPointF c = box.center();
    const qreal rx = box.width() / 2, ry = box.height() / 2;
    // A flat box would make the angle computation divide by zero.
    if (rx == 0 || ry == 0)
        return;
    auto angle = [&](QPointF pt) {
        // Dividing by the radii turns the ellipse into a unit circle, and y is negated because Qt
        // measures angles counter-clockwise while y grows downwards. A point straight above the
        // centre gives 90 degrees.
        return std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180 / M_PI;
    };
    const qreal a0 = angle(start);
    qreal span = angle(end) - a0;
    // Keeps the sweep counter-clockwise: from 90 to 0 degrees the difference is -90, so the span
    // becomes 270. Equal angles give the whole ellipse.
    if (span <= 0)
        span += 360;
    QPainterPath path;
    if (kind == 2)
        path.moveTo(c); // a pie starts at the centre; arcTo draws the first radius
    else
        path.arcMoveTo(box, a0);
    path.arcTo(box, a0, span);
    // An arc stays open and is only stroked; chords and pies are closed below and filled by
    // shape().
    if (kind == 0) {
        if (mInPath)
            mPath.addPath(path);
        else
            strokeOnly([&] { p.drawPath(path); });
        return;
    }
    path.closeSubpath();
    shape(path);
}

void Canvas::text(QPointF at, const QString &s, const std::vector<qreal> *dx)
{
    if (s.isEmpty())
        return;
    // With "update the current position" the text starts there and moves it on.
    const bool fromCurrent = dc.textAlign & U_TA_UPDATECP;
    if (fromCurrent)
        at = dc.current;
    p.save();
    p.setFont(dc.font);
    p.setPen(dc.textColor);
    const QFontMetricsF m(dc.font);
    // The file's own advances count only when there is one for each UTF-16 unit; otherwise the
    // font's metrics give the width.
    const qreal width = dx && dx->size() >= size_t(s.size())
        ? std::accumulate(dx->begin(), dx->begin() + s.size(), qreal(0))
        : m.horizontalAdvance(s);
    qreal x = 0, y = 0;
    switch (dc.textAlign & 6) {
    case U_TA_CENTER: x = -width / 2; break;
    case U_TA_RIGHT: x = -width; break;
    default: break;
    }
    switch (dc.textAlign & 24) {
    case U_TA_BASELINE: break;
    case U_TA_BOTTOM: y = -m.descent(); break;
    // drawText() places the baseline, so text aligned to its top moves down by the ascent: 12
    // units for an ascent of 12.
    default: y = m.ascent(); break;
    }
    // The position is mapped; the glyphs stand upright whatever the mapping
    // and turn only by the font's escapement, counter-clockwise as the
    // logical axes run (so the other way round when the mapping mirrors).
    const QTransform full = mLogical * mDevice;
    const QPointF origin = full.map(at);
    QTransform upright;
    upright.translate(origin.x(), origin.y());
    // The escapement is in tenths of a degree, and a positive QTransform rotation looks clockwise
    // on the painter. Without mirroring, 900 becomes -90 and the text runs upwards.
    if (dc.fontEscapement)
        upright.rotate((full.determinant() < 0 ? 1 : -1) * dc.fontEscapement / 10.0);
    // The lengths of the mapped unit vectors give scale without turn or sign: a mapping that
    // scales by 2 and -3 yields 2 and 3.
    upright.scale(std::hypot(full.m11(), full.m12()), std::hypot(full.m21(), full.m22()));
    p.setWorldTransform(upright);
    const QRectF cell(x, y - m.ascent(), width, m.height());
    if (dc.opaqueBackground)
        p.fillRect(cell, dc.backgroundColor);
    if (dx && dx->size() >= size_t(s.size())) {
        qreal pos = x;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // Drawn one unit at a time, so that each starts where the file's advances put it.
            p.drawText(QPointF(pos, y), QString(s[i]));
            pos += (*dx)[size_t(i)];
        }
    } else {
        p.drawText(QPointF(x, y), s);
    }
    mTextBounds |= upright.mapRect(cell);
    p.restore();
    if (fromCurrent)
        dc.current = at + QPointF(width, 0);
}

void Canvas::image(const QRectF &target, const QImage &img, const QRectF &source, uint32_t rop)
{
    const RasterOp op = rasterOp(rop);
    if (!op.draws || target.isEmpty())
        return;
    // Such an operation ignores the source, so it is carried out even when the image is null.
    if (op.fill.isValid()) {
        fillRect(target, rop);
        return;
    }
    if (img.isNull())
        return;
    p.save();
    p.setCompositionMode(op.mode);
    // An empty source rectangle stands for the whole image.
    p.drawImage(target.normalized(), sourceFor(op, img), source.isEmpty() ? QRectF(img.rect()) : source);
    p.restore();
}

void Canvas::fillRect(const QRectF &r, uint32_t rop)
{
    const RasterOp op = rasterOp(rop);
    if (!op.draws)
        return;
    p.save();
    p.setCompositionMode(op.mode);
    p.fillRect(r.normalized(), op.fill.isValid() ? QBrush(op.fill) : dc.brush);
    p.restore();
}

void Canvas::shape(QPainterPath path)
{
    path.setFillRule(dc.fillRule);
    if (mInPath)
        mPath.addPath(path);
    else
        filled([&] { p.drawPath(path); });
}

QPainterPath Canvas::clipArea() const
{
    if (dc.clipped)
        return dc.clip;
    QPainterPath all;
    all.addRect(kEverywhere);
    return all;
}

// Replaces the painter's clip. Restoring drops the old clip together with its saved state, and the
// new save leaves one state for the next call or the destructor, so drawing methods must balance
// their own saves. Intersecting keeps the result within the clip of whoever supplied the painter.
void Canvas::applyClip()
{
    p.restore();
    p.save();
    if (dc.clipped) {
        // The stored clip is already past the logical mapping, so only mDevice may apply while it
        // is set.
        p.setWorldTransform(mDevice);
        p.setClipPath(dc.clip, Qt::IntersectClip);
    }
    p.setWorldTransform(mLogical * mDevice);
}

} // namespace sleevo::metafile
