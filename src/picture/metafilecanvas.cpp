#include "platform/metafile.h"

#include "platform/dispatch.h"
#include "platform/imagecodecs.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <numeric>
#include <cstring>
#include <map>
#include <vector>

extern "C" {
#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>
}

namespace sleevo {

namespace {

[[noreturn]] void damaged()
{
    throw AppError(QStringLiteral("Metafile is not valid"));
}

constexpr size_t kMaxSavedStates = 1024;
constexpr uint32_t kMaxObjects = 65536;
constexpr size_t kMaxPoints = 4'000'000;

QColor colorOf(U_COLORREF c)
{
    return QColor(c.Red, c.Green, c.Blue);
}

// 8-bit text in the code page of the font's character set.
QString textOf(const char *s, size_t length, uint8_t charset)
{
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
        QStringDecoder decoder(codec);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    return QString::fromLatin1(bytes);
}

template <class T>
T readAt(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A device-independent bitmap as Qt's bitmap reader sees it: behind a file header.
QImage imageFromDib(const char *bmi, size_t bmiSize, const char *bits, size_t bitsSize)
{
    if (!bmi || !bits || bmiSize < 40 || bitsSize == 0)
        return {};
    QByteArray file;
    file.reserve(int(14 + bmiSize + bitsSize));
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
    const QSize size = reader.size();
    if (!size.isValid() || !pictureSizeAllowed(size.width(), size.height()))
        return {};
    return reader.read();
}

// ---- The drawing state and the primitives both formats share

struct GdiObject {
    enum Kind { None, Pen, Brush, Font } kind = None;
    QPen pen;
    QBrush brush;
    QFont font;
    int fontEscapement = 0;
    uint8_t charset = 0;
};

struct DcState {
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    QFont font;
    int fontEscapement = 0;
    uint8_t charset = 0;
    QColor textColor{Qt::black};
    uint32_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF current;
    uint32_t mapMode = U_MM_TEXT;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    // The clip in the reference device's pixels; none when not clipped.
    bool clipped = false;
    QPainterPath clip;
};

enum class ClipMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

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
    if (op.invertSource)
        out.invertPixels(QImage::InvertRgb);
    if (op.neutral.isValid()) {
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

class Canvas {
public:
    // devicePerMm: the reference device's pixels per millimetre, for the fixed
    // map modes.
    Canvas(QPainter &painter, QTransform device, QSizeF devicePerMm = QSizeF(96 / 25.4, 96 / 25.4))
        : p(painter), mDevice(device), mDevicePerMm(devicePerMm)
    {
        dc.font.setPixelSize(12);
        // The clip is set inside a saved state, so that replaying the drawing
        // never widens the clip of whoever draws it.
        p.save();
        apply();
    }
    ~Canvas() { p.restore(); }

    DcState dc;
    std::map<uint32_t, GdiObject> objects;

    void save()
    {
        if (mStack.size() < kMaxSavedStates)
            mStack.push_back(dc);
    }
    void restore(int relative)
    {
        // Negative: that many states back; positive: the state at that depth.
        size_t n = 0;
        if (relative < 0)
            n = size_t(-qint64(relative));
        else if (relative > 0 && size_t(relative) <= mStack.size())
            n = mStack.size() - size_t(relative) + 1;
        if (n == 0 || n > mStack.size())
            return;
        const bool clipChanged = dc.clipped || mStack[mStack.size() - n].clipped;
        dc = mStack[mStack.size() - n];
        mStack.resize(mStack.size() - n);
        if (clipChanged)
            applyClip();
        apply();
    }

    // Where the text drawn so far lies on the picture.
    QRectF textBounds() const { return mTextBounds; }

    void clipTo(const QPainterPath &deviceArea, ClipMode mode)
    {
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
    void clipRect(const QRectF &logicalRect, bool exclude)
    {
        QPainterPath area;
        area.addPolygon(mLogical.map(QPolygonF(logicalRect.normalized())));
        area.closeSubpath();
        clipTo(area, exclude ? ClipMode::Diff : ClipMode::And);
    }
    void unclip()
    {
        dc.clipped = false;
        dc.clip = QPainterPath();
        applyClip();
    }
    void offsetClip(QPointF logicalOffset)
    {
        if (!dc.clipped)
            return;
        dc.clip.translate(mLogical.map(logicalOffset) - mLogical.map(QPointF()));
        applyClip();
    }
    // The path under construction becomes the clip, and is used up.
    void clipToPath(ClipMode mode)
    {
        mPath.setFillRule(dc.fillRule);
        const QPainterPath area = mLogical.map(mPath);
        mPath = QPainterPath();
        mInPath = false;
        clipTo(area, mode);
    }

    // The page transform: logical units to the reference device, then the picture.
    void apply()
    {
        QTransform page;
        switch (dc.mapMode) {
        case U_MM_ANISOTROPIC:
        case U_MM_ISOTROPIC: {
            qreal sx = dc.windowExt.width() ? dc.viewportExt.width() / dc.windowExt.width() : 1;
            qreal sy = dc.windowExt.height() ? dc.viewportExt.height() / dc.windowExt.height() : 1;
            if (dc.mapMode == U_MM_ISOTROPIC) { // one scale for both axes, each keeping its direction
                const qreal scale = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(scale, sx);
                sy = std::copysign(scale, sy);
            }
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
            const qreal ux = mm ? mm * mDevicePerMm.width() : 1, uy = mm ? mm * mDevicePerMm.height() : 1;
            const qreal yDir = dc.mapMode == U_MM_TEXT ? 1 : -1;
            page.translate(dc.viewportOrg.x(), dc.viewportOrg.y());
            page.scale(ux, uy * yDir);
            page.translate(-dc.windowOrg.x(), -dc.windowOrg.y());
            break;
        }
        }
        mLogical = dc.world * page;
        p.setWorldTransform(mLogical * mDevice);
    }

    void beginPath()
    {
        mPath = QPainterPath();
        mInPath = true;
    }
    void endPath() { mInPath = false; }
    void closeFigure()
    {
        if (mInPath)
            mPath.closeSubpath();
    }
    void drawPath(bool fill, bool stroke)
    {
        mPath.setFillRule(dc.fillRule);
        p.save();
        p.setPen(stroke ? dc.pen : QPen(Qt::NoPen));
        p.setBrush(fill ? dc.brush : QBrush(Qt::NoBrush));
        p.drawPath(mPath);
        p.restore();
        mPath = QPainterPath();
    }

    void moveTo(QPointF pt)
    {
        dc.current = pt;
        if (mInPath)
            mPath.moveTo(pt);
    }
    void lineTo(QPointF pt)
    {
        if (mInPath) {
            if (mPath.elementCount() == 0)
                mPath.moveTo(dc.current);
            mPath.lineTo(pt);
        } else {
            strokeOnly([&] { p.drawLine(dc.current, pt); });
        }
        dc.current = pt;
    }
    void polyline(const QPolygonF &pts, bool fromCurrent)
    {
        if (pts.isEmpty())
            return;
        QPolygonF line = pts;
        if (fromCurrent)
            line.prepend(dc.current);
        if (mInPath) {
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
    void bezier(const QPolygonF &pts, bool fromCurrent)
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
        for (; i + 2 < pts.size(); i += 3)
            curve.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        if (fromCurrent && !pts.isEmpty())
            dc.current = pts.last();
        if (mInPath && fromCurrent && mPath.elementCount() > 0)
            mPath.connectPath(curve); // the figure goes on from the current position
        else if (mInPath)
            mPath.addPath(curve);
        else
            strokeOnly([&] { p.drawPath(curve); });
    }
    void polyPolygon(const std::vector<QPolygonF> &polys)
    {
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
    void rectangle(const QRectF &r)
    {
        QPainterPath path;
        path.addRect(r);
        shape(path);
    }
    void roundRect(const QRectF &r, QSizeF corner)
    {
        QPainterPath path;
        path.addRoundedRect(r, corner.width() / 2, corner.height() / 2);
        shape(path);
    }
    void ellipse(const QRectF &r)
    {
        QPainterPath path;
        path.addEllipse(r);
        shape(path);
    }
    // kind: 0 arc, 1 chord, 2 pie; drawn counter-clockwise from start to end.
    void arc(const QRectF &box, QPointF start, QPointF end, int kind)
    {
        const QPointF c = box.center();
        const qreal rx = box.width() / 2, ry = box.height() / 2;
        if (rx == 0 || ry == 0)
            return;
        auto angle = [&](QPointF pt) {
            return std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180 / M_PI;
        };
        const qreal a0 = angle(start);
        qreal span = angle(end) - a0;
        if (span <= 0)
            span += 360;
        QPainterPath path;
        if (kind == 2)
            path.moveTo(c); // a pie starts at the centre; arcTo draws the first radius
        else
            path.arcMoveTo(box, a0);
        path.arcTo(box, a0, span);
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
    void text(QPointF at, const QString &s, const std::vector<qreal> *dx)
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
        default: y = m.ascent(); break;
        }
        // The position is mapped; the glyphs stand upright whatever the mapping
        // and turn only by the font's escapement, counter-clockwise as the
        // logical axes run (so the other way round when the mapping mirrors).
        const QTransform full = mLogical * mDevice;
        const QPointF origin = full.map(at);
        QTransform upright;
        upright.translate(origin.x(), origin.y());
        if (dc.fontEscapement)
            upright.rotate((full.determinant() < 0 ? 1 : -1) * dc.fontEscapement / 10.0);
        upright.scale(std::hypot(full.m11(), full.m12()), std::hypot(full.m21(), full.m22()));
        p.setWorldTransform(upright);
        if (dx && dx->size() >= size_t(s.size())) {
            qreal pos = x;
            for (qsizetype i = 0; i < s.size(); ++i) {
                p.drawText(QPointF(pos, y), QString(s[i]));
                pos += (*dx)[size_t(i)];
            }
        } else {
            p.drawText(QPointF(x, y), s);
        }
        mTextBounds |= upright.mapRect(QRectF(x, y - m.ascent(), width, m.height()));
        p.restore();
        if (fromCurrent)
            dc.current = at + QPointF(width, 0);
    }
    void image(const QRectF &target, const QImage &img, const QRectF &source, uint32_t rop = 0x00CC0020)
    {
        const RasterOp op = rasterOp(rop);
        if (!op.draws || target.isEmpty())
            return;
        if (op.fill.isValid()) {
            fillRect(target, rop);
            return;
        }
        if (img.isNull())
            return;
        p.save();
        p.setCompositionMode(op.mode);
        p.drawImage(target.normalized(), sourceFor(op, img), source.isEmpty() ? QRectF(img.rect()) : source);
        p.restore();
    }
    // A block transfer without a source: the brush, or what the operation says.
    void fillRect(const QRectF &r, uint32_t rop)
    {
        const RasterOp op = rasterOp(rop);
        if (!op.draws)
            return;
        p.save();
        p.setCompositionMode(op.mode);
        p.fillRect(r.normalized(), op.fill.isValid() ? QBrush(op.fill) : dc.brush);
        p.restore();
    }

private:
    template <class F>
    void strokeOnly(F draw)
    {
        p.save();
        p.setPen(dc.pen);
        p.setBrush(Qt::NoBrush);
        draw();
        p.restore();
    }
    template <class F>
    void filled(F draw)
    {
        p.save();
        p.setPen(dc.pen);
        p.setBrush(dc.brush);
        draw();
        p.restore();
    }
    void shape(QPainterPath path)
    {
        path.setFillRule(dc.fillRule);
        if (mInPath)
            mPath.addPath(path);
        else
            filled([&] { p.drawPath(path); });
    }

    QPainterPath clipArea() const
    {
        if (dc.clipped)
            return dc.clip;
        QPainterPath all;
        all.addRect(kEverywhere);
        return all;
    }
    void applyClip()
    {
        p.restore();
        p.save();
        if (dc.clipped) {
            p.setWorldTransform(mDevice);
            p.setClipPath(dc.clip, Qt::IntersectClip);
        }
        p.setWorldTransform(mLogical * mDevice);
    }

    QPainter &p;
    QTransform mDevice;
    QSizeF mDevicePerMm;
    QTransform mLogical;
    QRectF mTextBounds;
    std::vector<DcState> mStack;
    QPainterPath mPath;
    bool mInPath = false;
};

QPen penOf(uint32_t style, qreal width, U_COLORREF color)
{
    QPen pen(colorOf(color));
    pen.setWidthF(width); // 0: one device pixel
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


QBrush brushOf(uint32_t style, U_COLORREF color, uint32_t hatch)
{
    switch (style) {
    case U_BS_SOLID: return QBrush(colorOf(color));
    case U_BS_NULL: return QBrush(Qt::NoBrush);
    case U_BS_HATCHED: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(colorOf(color), hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    }
    default: return QBrush(colorOf(color));
    }
}

QFont fontOf(int height, int weight, bool italic, bool underline, bool strikeOut, const QString &face)
{
    QFont f(face.isEmpty() ? QStringLiteral("Arial") : face);
    f.setPixelSize(std::max(1, std::min(std::abs(height ? height : 12), 100000)));
    if (weight > 0)
        f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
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

void select(Canvas &c, const GdiObject &o)
{
    switch (o.kind) {
    case GdiObject::Pen: c.dc.pen = o.pen; break;
    case GdiObject::Brush: c.dc.brush = o.brush; break;
    case GdiObject::Font:
        c.dc.font = o.font;
        c.dc.fontEscapement = o.fontEscapement;
        c.dc.charset = o.charset;
        break;
    case GdiObject::None: break;
    }
}

QRectF rectOf(const U_RECTL &r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// ---- EMF

template <class Point>
QPolygonF pointsOf(const char *data, uint32_t count)
{
    QPolygonF poly;
    poly.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const Point pt = readAt<Point>(data + size_t(i) * sizeof(Point));
        poly << QPointF(pt.x, pt.y);
    }
    return poly;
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

// ---- WMF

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
    case U_WMR_SELECTOBJECT: case U_WMR_DELETEOBJECT: case U_WMR_POLYLINE: case U_WMR_POLYGON:
    case U_WMR_POLYPOLYGON: case U_WMR_TEXTOUT:
        return 8;
    case U_WMR_SETWINDOWORG: case U_WMR_SETWINDOWEXT: case U_WMR_SETTEXTCOLOR:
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

} // namespace

namespace {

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

namespace {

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
