/*
 * Plays EMF and WMF metafiles record by record into a QPicture and returns it as a TGraphic with
 * its natural size. decodeEmf and decodeWmf check the header, work out the frame and walk the
 * records; playEmfRecord and playWmfRecord turn them into calls on one Canvas. The Canvas holds
 * the drawing state, the object table and the open path, and paints through the QPainter that
 * records the picture. Broken structure raises the AppError of damaged(), while a bitmap that
 * cannot be decoded is merely left out of the drawing.
 */
#include "platform/metafile.h"

#include "platform/dispatch.h"
#include "platform/imagecodecs.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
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

// Since this never returns, callers use it as a plain guard: the code after such a check may rely
// on the condition having been false.
[[noreturn]] void damaged()
{
    throw AppError(QStringLiteral("Metafile is not valid"));
}

// Bounds the memory a run of save records can take; Canvas::save ignores those beyond it.
constexpr size_t kMaxSavedStates = 1024;
// An EMF handle at or above this, or a WMF table that would have to grow past it, counts as
// damage.
constexpr uint32_t kMaxObjects = 65536;
// Bounds the points of one EMF poly record, and both the polygon count and the point total of a
// poly-poly record. WMF counts are 16-bit fields measured against the record instead.
constexpr size_t kMaxPoints = 4'000'000;

QColor colorOf(U_COLORREF c)
{
    return QColor(c.Red, c.Green, c.Blue);
}

// Copies the value out byte by byte, because a field in the file may lie at an address not aligned
// for T. T must be trivially copyable, and the caller must have made sure that sizeof(T) bytes can
// be read at p.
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
    // A header shorter than 40 bytes is not handled. The null image returned here and below is
    // skipped by Canvas::image, so the rest of the metafile is still drawn.
    if (!bmi || !bits || bmiSize < 40 || bitsSize == 0)
        return {};
    QByteArray file;
    file.reserve(int(14 + bmiSize + bitsSize));
    // The file header is 14 bytes: "BM", the total size, four reserved bytes and the offset of the
    // pixels. With 40 bytes of bitmap header and 100 of pixels the total is 154 and the offset 54.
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
    // The declared size is tested before read(), so an oversized bitmap is refused before its
    // pixels are decoded.
    if (!size.isValid() || !pictureSizeAllowed(size.width(), size.height()))
        return {};
    return reader.read();
}

// ---- The drawing state and the primitives both formats share

struct GdiObject {
    // Tells which of the members below counts; select copies only that one. None marks a table
    // entry that leaves the drawing state as it was.
    enum Kind { None, Pen, Brush, Font } kind = None;
    QPen pen;
    QBrush brush;
    QFont font;
    int fontEscapement = 0;
};

// Everything a save record keeps and a restore record brings back, copied as a whole. The object
// table and the open path are not part of it and stay in Canvas. The mapping members, from mapMode
// to world, take effect only when Canvas::apply is called after a change.
struct DcState {
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    QFont font;
    int fontEscapement = 0;
    QColor textColor{Qt::black};
    uint32_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF current;
    uint32_t mapMode = U_MM_TEXT;
    QPointF windowOrg, viewportOrg;
    // Equal extents give a scale of 1 until a record sets others.
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
};

// Takes coordinates in logical units; the painter's world transform, set by apply, maps them to
// the picture. Lines, curves and shapes are added to mPath while a path is open and painted at
// once otherwise, whereas text, images and fillRect are painted in both cases. It keeps a
// reference to the painter, which must outlive it.
class Canvas {
public:
    Canvas(QPainter &painter, QTransform device) : p(painter), mDevice(device)
    {
        // The same 12 that fontOf uses for a height of 0, for text drawn before any font is
        // selected.
        dc.font.setPixelSize(12);
        apply();
    }

    DcState dc;
    // Objects by handle: an EMF record names its own, a WMF object gets its number from wmfSlot.
    std::map<uint32_t, GdiObject> objects;

    void save()
    {
        if (mStack.size() < kMaxSavedStates)
            mStack.push_back(dc);
    }
    // Works out n, the number of states to take off the stack, then copies the deepest of them
    // into dc before dropping all n. With three states saved, -1 gives n = 1, the latest, and 1
    // gives n = 3 - 1 + 1 = 3, the first. Zero or a depth that is not there changes nothing.
    void restore(int relative)
    {
        // Negative: that many states back; positive: the state at that depth.
        size_t n = 0;
        // Widened before the sign is turned, since the lowest int has no positive counterpart in
        // an int.
        if (relative < 0)
            n = size_t(-qint64(relative));
        else if (relative > 0 && size_t(relative) <= mStack.size())
            n = mStack.size() - size_t(relative) + 1;
        if (n == 0 || n > mStack.size())
            return;
        dc = mStack[mStack.size() - n];
        mStack.resize(mStack.size() - n);
        apply();
    }

    // The page transform: logical units to the reference device, then the picture.
    void apply()
    {
        QTransform page;
        switch (dc.mapMode) {
        case U_MM_ANISOTROPIC:
        case U_MM_ISOTROPIC: {
            // Together with the calls below this maps x to (x - windowOrg) * viewportExt /
            // windowExt + viewportOrg; Qt applies the transform added last to the point first.
            // With a window origin of 100, extents of 200 and 400 and a viewport origin of 0, x =
            // 150 lands on 100. A window extent of 0 would divide by zero, so the scale is then 1.
            const qreal sx = dc.windowExt.width() ? dc.viewportExt.width() / dc.windowExt.width() : 1;
            const qreal sy = dc.windowExt.height() ? dc.viewportExt.height() / dc.windowExt.height() : 1;
            page.translate(dc.viewportOrg.x(), dc.viewportOrg.y());
            page.scale(sx, sy);
            page.translate(-dc.windowOrg.x(), -dc.windowOrg.y());
            break;
        }
        default: {
            qreal unit = 1; // device pixels per logical unit at 96 pixels per inch
            switch (dc.mapMode) {
            // The divisor is the number of logical units in an inch: 254 tenths of a millimetre
            // become 96 pixels, as do 1440 twips.
            case U_MM_LOMETRIC: unit = 96.0 / 254; break;
            case U_MM_HIMETRIC: unit = 96.0 / 2540; break;
            case U_MM_LOENGLISH: unit = 96.0 / 100; break;
            case U_MM_HIENGLISH: unit = 96.0 / 1000; break;
            case U_MM_TWIPS: unit = 96.0 / 1440; break;
            default: break;
            }
            // In the metric and English modes y grows upwards, while the painter's y grows
            // downwards: 254 units up in U_MM_LOMETRIC become y = -96.
            const qreal yDir = dc.mapMode == U_MM_TEXT ? 1 : -1;
            page.translate(dc.viewportOrg.x(), dc.viewportOrg.y());
            page.scale(unit, unit * yDir);
            page.translate(-dc.windowOrg.x(), -dc.windowOrg.y());
            break;
        }
        }
        // Qt applies the left factor first: world, then page, then the shift to the picture. The
        // painter's transform is replaced, not added to, so apply may be called any number of
        // times.
        p.setWorldTransform(dc.world * page * mDevice);
    }

    // Starts afresh: a path that was built but never drawn is dropped.
    void beginPath()
    {
        mPath = QPainterPath();
        mInPath = true;
    }
    // Only stops the collecting. mPath is kept for the fill or stroke record that follows.
    void endPath() { mInPath = false; }
    void closeFigure()
    {
        if (mInPath)
            mPath.closeSubpath();
    }
    // Paints with the pen, brush and fill rule in force now, not those at the time the path was
    // built. The path is used up by it, so a second call without new figures paints nothing.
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
            // A path may begin with a line and no move before it. It then has to start at the
            // current position, as QPainterPath would otherwise start at its origin.
            if (mPath.elementCount() == 0)
                mPath.moveTo(dc.current);
            mPath.lineTo(pt);
        } else {
            strokeOnly([&] { p.drawLine(dc.current, pt); });
        }
        dc.current = pt;
    }
    // With fromCurrent the line starts at the current position and moves it to the last point, so
    // three points give three segments; without it they give two and the position stays.
    void polyline(const QPolygonF &pts, bool fromCurrent)
    {
        if (pts.isEmpty())
            return;
        QPolygonF line = pts;
        if (fromCurrent)
            line.prepend(dc.current);
        if (mInPath) {
            // A line from the current position carries on the figure being built; any other starts
            // a new one.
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
    // Each curve takes three points: two controls and an end. Without fromCurrent the first point
    // is the start, so seven points make two curves. Points left over that do not fill a group of
    // three add no curve.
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
        if (mInPath)
            mPath.addPath(curve);
        else
            strokeOnly([&] { p.drawPath(curve); });
    }
    // All polygons go into one path, so the fill rule sees them together: under the odd-even rule
    // a square inside another becomes a hole, which would be painted over if each were filled on
    // its own. Closing each one gives its outline the last side.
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
        // The record gives the full width and height of the corner's ellipse, Qt wants the radii:
        // a corner of 20 by 10 becomes 10 and 5.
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
        // A box without width or height would make the angle below divide by zero.
        if (rx == 0 || ry == 0)
            return;
        auto angle = [&](QPointF pt) {
            // Dividing by the radii turns the ellipse into a circle, and the minus turns y
            // upwards, which gives Qt's angles. In a box from 0,0 to 100,100 the point 100,50 is
            // at 0 degrees and 50,0 at 90.
            return std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180 / M_PI;
        };
        const qreal a0 = angle(start);
        qreal span = angle(end) - a0;
        // Keeps the sweep counter-clockwise: from 0 to -90 degrees becomes 270. Start and end at
        // the same angle give the full ellipse.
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
        // For a chord this joins the end to the start of the arc, for a pie it draws the second
        // radius back to the centre.
        path.closeSubpath();
        shape(path);
    }
    // Draws s at the reference point, placed by the alignment bits and turned by the font's
    // escapement. dx holds the advance of each character; when it is null or shorter than s, the
    // font's own advances are used for both the measuring and the drawing.
    void text(QPointF at, const QString &s, const std::vector<qreal> *dx)
    {
        if (s.isEmpty())
            return;
        p.save();
        p.setFont(dc.font);
        p.setPen(dc.textColor);
        const QFontMetricsF m(dc.font);
        const qreal width = dx && dx->size() >= size_t(s.size())
            ? std::accumulate(dx->begin(), dx->begin() + s.size(), qreal(0))
            : m.horizontalAdvance(s);
        qreal x = 0, y = 0;
        // Bits 2 and 4 hold the horizontal alignment, bits 8 and 16 the vertical one. A value of
        // 30 is 24 + 6: centred on the reference point, with the baseline on it.
        switch (dc.textAlign & 6) {
        case U_TA_CENTER: x = -width / 2; break;
        case U_TA_RIGHT: x = -width; break;
        default: break;
        }
        // drawText takes the y of the baseline, so text aligned by its top is moved down by the
        // ascent and text aligned by its bottom up by the descent.
        switch (dc.textAlign & 24) {
        case U_TA_BASELINE: break;
        case U_TA_BOTTOM: y = -m.descent(); break;
        default: y = m.ascent(); break;
        }
        p.translate(at);
        // The escapement is in tenths of a degree counter-clockwise, while rotate turns clockwise:
        // 900 makes text run upwards. Moving the origin to the reference point first makes that
        // point the pivot.
        if (dc.fontEscapement)
            p.rotate(-dc.fontEscapement / 10.0);
        if (dx && dx->size() >= size_t(s.size())) {
            qreal pos = x;
            for (qsizetype i = 0; i < s.size(); ++i) {
                p.drawText(QPointF(pos, y), QString(s[i]));
                pos += (*dx)[size_t(i)];
            }
        } else {
            p.drawText(QPointF(x, y), s);
        }
        p.restore();
    }
    void image(const QRectF &target, const QImage &img, const QRectF &source)
    {
        if (img.isNull() || target.isEmpty())
            return;
        // A source rectangle without area stands for the whole bitmap.
        p.drawImage(target.normalized(), img, source.isEmpty() ? QRectF(img.rect()) : source);
    }
    void fillRect(const QRectF &r)
    {
        // A record may give a negative extent: x = 10 with a width of -5 covers 5 to 10.
        p.fillRect(r.normalized(), dc.brush);
    }

private:
    // For open figures: without the brush taken away, drawPath would also fill the area a curve
    // spans. The save and restore keep pen and brush from reaching later calls.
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
    // The common end of the closed shapes. The fill rule is set on the path itself, as
    // QPainter::drawPath takes it from there.
    void shape(QPainterPath path)
    {
        path.setFillRule(dc.fillRule);
        if (mInPath)
            mPath.addPath(path);
        else
            filled([&] { p.drawPath(path); });
    }

    QPainter &p;
    // Fixed for the whole replay: it brings the corner of the picture's frame to 0,0.
    QTransform mDevice;
    std::vector<DcState> mStack;
    QPainterPath mPath;
    // True between the begin-path and end-path records; it decides whether a figure is collected
    // or painted.
    bool mInPath = false;
};

QPen penOf(uint32_t style, qreal width, U_COLORREF color)
{
    QPen pen(colorOf(color));
    pen.setWidthF(width); // 0: one device pixel
    // The mask leaves the dash style and drops the other bits of the style word. Styles not listed
    // draw a solid line, and the null pen drops colour and width as well.
    switch (style & U_PS_STYLE_MASK) {
    case U_PS_NULL: return QPen(Qt::NoPen);
    case U_PS_DASH: pen.setStyle(Qt::DashLine); break;
    case U_PS_DOT: pen.setStyle(Qt::DotLine); break;
    case U_PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case U_PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return pen;
}

QBrush brushOf(uint32_t style, U_COLORREF color, uint32_t hatch)
{
    switch (style) {
    case U_BS_SOLID: return QBrush(colorOf(color));
    case U_BS_NULL: return QBrush(Qt::NoBrush);
    case U_BS_HATCHED: {
        // Indexed by the hatch number from the file, in the order of the Windows hatch styles; the
        // test against 6 below keeps larger numbers out of the table and gives them a solid fill.
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(colorOf(color), hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    }
    // Other brush styles, such as patterns, are drawn as a solid fill in the record's colour.
    default: return QBrush(colorOf(color));
    }
}

QFont fontOf(int height, int weight, bool italic, bool underline, bool strikeOut, const QString &face)
{
    QFont f(face.isEmpty() ? QStringLiteral("Arial") : face);
    // The sign of the height only tells which height is meant, and both kinds are taken as pixels
    // here: -16 and 16 give 16, and 0 gives 12. setPixelSize needs a value above 0.
    f.setPixelSize(std::max(1, std::min(std::abs(height ? height : 12), 100000)));
    // A weight of 0 leaves the font's default. Qt accepts 1 to 1000 on the same scale, where 700
    // is bold.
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
    // The high bit only marks a stock handle and is taken off: 0x80000005 becomes 5, the hollow
    // brush. An index not listed keeps the kind None, so selecting it changes nothing.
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

// Copies the object into the state, so deleting it from the table later does not affect what is
// drawn with it.
void select(Canvas &c, const GdiObject &o)
{
    switch (o.kind) {
    case GdiObject::Pen: c.dc.pen = o.pen; break;
    case GdiObject::Brush: c.dc.brush = o.brush; break;
    case GdiObject::Font:
        c.dc.font = o.font;
        c.dc.fontEscapement = o.fontEscapement;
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
    // The caller has to bound count beforehand, as memory for all the points is taken at once.
    poly.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const Point pt = readAt<Point>(data + size_t(i) * sizeof(Point));
        poly << QPointF(pt.x, pt.y);
    }
    return poly;
}

// Cuts one run of points into polygons by their counts. used never passes total, so total - used
// cannot wrap around. With a total of 7 and counts of 3 and 4 the second polygon starts at point
// 3; a second count of 5 would exceed the 4 points left and is damage.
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

// What a poly record draws, apart from whether its points have 16 or 32 bits, so that playPoly
// serves both.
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
    // The product is formed in size_t and the count is limited first, so a huge count cannot pass
    // by overflowing.
    if (count > kMaxPoints || size_t(count) * sizeof(Point) > size)
        damaged();
    const QPolygonF pts = pointsOf<Point>(points, count);
    switch (shape) {
    // A single polygon goes the way of many, which gives it the same closing, fill rule and path
    // handling.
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
    // The points follow directly after the counts of four bytes each: with three polygons they
    // begin 12 bytes further on.
    const auto polys = polysOf<Point>(counts, nPolys, counts + size_t(nPolys) * 4, total);
    if (polygons)
        c.polyPolygon(polys);
    else
        for (const QPolygonF &poly : polys)
            c.polyline(poly, false);
}

// Applies one record to the canvas; size is the length of the whole record, its head included.
// Records that change the mapping call apply at once, because the painter holds the resulting
// transform. Those that set colours, modes or objects only store into dc, which the drawing
// methods read when they paint.
void playEmfRecord(Canvas &c, const char *rec, uint32_t type, uint32_t size)
{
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
        // The mode is read only from the modify record; the set record ends with its transform and
        // has no such field.
        const uint32_t mode = type == U_EMR_SETWORLDTRANSFORM
            ? kSet
            : reinterpret_cast<const U_EMRMODIFYWORLDTRANSFORM *>(rec)->iMode;
        // The left factor acts on a point first. With a world that doubles and a t that moves by
        // 10, x = 1 goes to 22 after a left multiplication and to 12 after a right one.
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
        // A handle that is still in use gets the new object in place of the old one.
        c.objects[r->ihPen] = o;
        break;
    }
    case U_EMR_EXTCREATEPEN: {
        const auto *r = reinterpret_cast<const U_EMREXTCREATEPEN *>(rec);
        if (r->ihPen >= kMaxObjects)
            damaged();
        GdiObject o;
        o.kind = GdiObject::Pen;
        // A null brush makes the pen invisible whatever its line style says.
        o.pen = r->elp.elpBrushStyle == U_BS_NULL
            ? QPen(Qt::NoPen)
            : penOf(r->elp.elpPenStyle, r->elp.elpWidth, r->elp.elpColor);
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
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        const auto *r = reinterpret_cast<const U_EMREXTCREATEFONTINDIRECTW *>(rec);
        if (r->ihFont >= kMaxObjects)
            damaged();
        const U_LOGFONT &lf = r->elfw.elfLogFont;
        int len = 0;
        // A face name that fills the whole field has no terminator, so the length of the field
        // ends the search too.
        while (len < U_LF_FACESIZE && lf.lfFaceName[len])
            ++len;
        GdiObject o;
        o.kind = GdiObject::Font;
        o.font = fontOf(lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut,
                        QString::fromUtf16(reinterpret_cast<const char16_t *>(lf.lfFaceName), len));
        o.fontEscapement = lf.lfEscapement;
        c.objects[r->ihFont] = o;
        break;
    }
    case U_EMR_SELECTOBJECT: {
        const uint32_t index = reinterpret_cast<const U_EMRSELECTOBJECT *>(rec)->ihObject;
        // The high bit separates stock objects from those of the file. A handle that is not in the
        // table is ignored.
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
        // The five record types share one layout, so one cast serves them all and polyShape tells
        // them apart.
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
        // The polyline and polygon records have the same layout; only the last argument differs.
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
        // Chord and pie records are laid out like the arc's; only the kind passed on differs.
        const auto *r = reinterpret_cast<const U_EMRARC *>(rec);
        c.arc(rectOf(r->rclBox), QPointF(r->ptlStart.x, r->ptlStart.y), QPointF(r->ptlEnd.x, r->ptlEnd.y),
              type == U_EMR_ARC ? 0 : type == U_EMR_CHORD ? 1 : 2);
        break;
    }
    case U_EMR_BEGINPATH: c.beginPath(); break;
    case U_EMR_ENDPATH: c.endPath(); break;
    case U_EMR_CLOSEFIGURE: c.closeFigure(); break;
    case U_EMR_FILLPATH: c.drawPath(true, false); break;
    case U_EMR_STROKEPATH: c.drawPath(false, true); break;
    case U_EMR_STROKEANDFILLPATH: c.drawPath(true, true); break;
    case U_EMR_EXTTEXTOUTW: {
        const auto *r = reinterpret_cast<const U_EMREXTTEXTOUTW *>(rec);
        const U_EMRTEXT &t = r->emrtext;
        const size_t textOffset = size_t(t.offString);
        // The offset counts from the start of the record and a character takes two bytes. In a
        // record of 100 bytes, 4 characters at 76 end at 84 and fit. nChars is tested alone first,
        // which bounds the string allocated below.
        if (t.nChars > size / 2 || textOffset > size || textOffset + size_t(t.nChars) * 2 > size)
            damaged();
        QString s(qsizetype(t.nChars), Qt::Uninitialized);
        std::memcpy(s.data(), rec + textOffset, size_t(t.nChars) * 2);
        std::vector<qreal> dx;
        const auto *options = reinterpret_cast<const char *>(&t.fOptions);
        // After the options comes a rectangle of 16 bytes, unless the flag says it was left out,
        // and then the offset of the advances. Its place therefore has to be worked out from the
        // options field.
        const size_t dxField = size_t(options - rec) + 4 + ((t.fOptions & U_ETO_NO_RECT) ? 0 : 16);
        if (dxField + 4 <= size) {
            const uint32_t offDx = readAt<uint32_t>(rec + dxField);
            // If the advances are absent or reach past the record, dx stays empty and the text is
            // spaced by the font.
            if (offDx && offDx <= size && offDx + size_t(t.nChars) * 4 <= size)
                for (uint32_t i = 0; i < t.nChars; ++i)
                    dx.push_back(readAt<int32_t>(rec + offDx + size_t(i) * 4));
        }
        c.text(QPointF(t.ptlReference.x, t.ptlReference.y), s, dx.empty() ? nullptr : &dx);
        break;
    }
    case U_EMR_STRETCHDIBITS: {
        const auto *r = reinterpret_cast<const U_EMRSTRETCHDIBITS *>(rec);
        // The sums are formed in size_t, so an offset and a length near the 32-bit limit do not
        // wrap to a small number.
        if (size_t(r->offBmiSrc) + r->cbBmiSrc > size || size_t(r->offBitsSrc) + r->cbBitsSrc > size)
            damaged();
        const QImage img = imageFromDib(rec + r->offBmiSrc, r->cbBmiSrc, rec + r->offBitsSrc, r->cbBitsSrc);
        c.image(QRectF(r->Dest.x, r->Dest.y, r->cDest.x, r->cDest.y), img,
                QRectF(r->Src.x, r->Src.y, r->cSrc.x, r->cSrc.y));
        break;
    }
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT: {
        const auto *r = reinterpret_cast<const U_EMRBITBLT *>(rec);
        const QRectF target(r->Dest.x, r->Dest.y, r->cDest.x, r->cDest.y);
        if (r->cbBmiSrc == 0) {
            c.fillRect(target); // a pattern fill with the brush
            break;
        }
        if (size_t(r->offBmiSrc) + r->cbBmiSrc > size || size_t(r->offBitsSrc) + r->cbBitsSrc > size)
            damaged();
        const QImage img = imageFromDib(rec + r->offBmiSrc, r->cbBmiSrc, rec + r->offBitsSrc, r->cbBitsSrc);
        // A plain copy has no source size of its own: it takes as much from the bitmap as it
        // covers in the target. The stretching record starts with the same fields and adds the
        // source size, read below.
        QRectF source(r->Src.x, r->Src.y, r->cDest.x, r->cDest.y);
        if (type == U_EMR_STRETCHBLT) {
            const auto *s = reinterpret_cast<const U_EMRSTRETCHBLT *>(rec);
            source.setSize(QSizeF(s->cSrc.x, s->cSrc.y));
        }
        c.image(target, img, source);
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
    // A WMF create record carries no handle: later records refer to the object by the slot it gets
    // here, so each create record must take one, even for an object that is not drawn. With slots
    // 0 to 2 taken and 1 deleted, the next object gets 1 and the one after it 3.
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
    // A move record, for example, has the head and two 16-bit coordinates: 6 + 4 = 10. Types not
    // listed are only asked for the head, so a record newly read by playWmfRecord needs its size
    // entered here.
    switch (type) {
    case U_WMR_SETPOLYFILLMODE: case U_WMR_SETTEXTALIGN: case U_WMR_RESTOREDC:
    case U_WMR_SELECTOBJECT: case U_WMR_DELETEOBJECT: case U_WMR_POLYLINE: case U_WMR_POLYGON:
    case U_WMR_POLYPOLYGON: case U_WMR_TEXTOUT:
        return 8;
    case U_WMR_SETWINDOWORG: case U_WMR_SETWINDOWEXT: case U_WMR_SETTEXTCOLOR:
    case U_WMR_MOVETO: case U_WMR_LINETO:
        return 10;
    case U_WMR_CREATEBRUSHINDIRECT: case U_WMR_RECTANGLE: case U_WMR_ELLIPSE: case U_WMR_EXTTEXTOUT:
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
    // This test comes first because the counts read below lie in the fixed part.
    if (size < wmfFixedSize(type))
        return false;
    auto u16 = [&](size_t at) { return size_t(readAt<uint16_t>(rec + at)); };
    // Strings are padded to whole 16-bit words: 5 characters take 6 bytes.
    auto even = [](size_t n) { return (n + 1) & ~size_t(1); };
    switch (type) {
    case U_WMR_POLYLINE:
    case U_WMR_POLYGON:
        // A point takes four bytes, so three points need 8 + 12 = 20.
        return 8 + 4 * u16(6) <= size;
    case U_WMR_POLYPOLYGON: {
        const size_t polys = u16(6);
        // The array of counts must lie in the record before it is summed. Two polygons of 3 and 4
        // points then need 8 + 4 + 28 = 40 bytes.
        if (8 + 2 * polys > size)
            return false;
        size_t points = 0;
        for (size_t i = 0; i < polys; ++i)
            points += u16(8 + 2 * i);
        return 8 + 2 * polys + 4 * points <= size;
    }
    case U_WMR_TEXTOUT:
        // The last four bytes are the position, which this record stores after the string.
        return 8 + even(u16(6)) + 4 <= size;
    case U_WMR_EXTTEXTOUT: {
        const size_t length = u16(10);
        // The rectangle is present only when one of these two options is set. The advances after
        // the string are optional and are not measured here; playWmfRecord checks them when it
        // reads them.
        const size_t rect = (u16(12) & (U_ETO_OPAQUE | U_ETO_CLIPPED)) ? 8 : 0;
        return 14 + rect + even(length) <= size;
    }
    default:
        return true;
    }
}

void playWmfRecord(Canvas &c, std::vector<bool> &used, const char *rec, size_t size)
{
    // The head is a four-byte size and a two-byte function number, whose low byte tells the
    // records apart.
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
        // Copied into a local, since the pointer leads into the file's bytes and may not be
        // aligned for the structure.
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
        // The record may end inside the face name. The 24 bytes asked for by wmfFixedSize are the
        // head's 6 and the 18 of the fields before the name, so those are always there.
        std::memcpy(&f, font, std::min(sizeof f, size_t(rec + size - font)));
        const char *face = font + offsetof(U_FONT, FaceName);
        size_t len = 0;
        // The name is read from the record, not from the copy, and ends at a zero, at 32
        // characters or at the record's end, whichever comes first.
        while (face + len < rec + size && len < 32 && face[len])
            ++len;
        GdiObject o;
        o.kind = GdiObject::Font;
        o.font = fontOf(f.Height, f.Weight, f.Italic, f.Underline, f.StrikeOut,
                        QString::fromLatin1(face, qsizetype(len)));
        o.fontEscapement = f.Escapement;
        c.objects[wmfSlot(used)] = o;
        break;
    }
    case U_WMR_CREATEPALETTE:
    case U_WMR_CREATEREGION:
    case U_WMR_CREATEPATTERNBRUSH:
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        // They take a slot of the table; the program draws them as nothing.
        const uint32_t slot = wmfSlot(used);
        c.objects[slot] = GdiObject{};
        // A brush made from a bitmap is replaced by plain grey. The other three keep the kind
        // None, and selecting them leaves the current brush and pen in place.
        if (type == U_WMR_DIBCREATEPATTERNBRUSH) {
            c.objects[slot].kind = GdiObject::Brush;
            c.objects[slot].brush = QBrush(Qt::gray);
        }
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
            // Frees the number for the next create record. The index comes from the file and may
            // lie beyond the table.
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
        // Counts points, not bytes; each takes four bytes in the record.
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
        // a is the point the arc starts at and b the one it ends at.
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
        // The length is signed in the record, so zero and negative values are turned away before
        // it is used as a size. Such a text is skipped without ending the picture.
        if (U_WMRTEXTOUT_get(rec, &at, &length, &s) && s && length > 0 && s + length <= rec + size)
            c.text(QPointF(at.x, at.y), QString::fromLatin1(s, length), nullptr);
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
            // The advances are taken only if there is one for each character inside the record;
            // otherwise the list stays empty and the font's own are used.
            if (dx && dxp + size_t(length) * 2 <= rec + size)
                for (int16_t i = 0; i < length; ++i)
                    advances.push_back(readAt<int16_t>(dxp + size_t(i) * 2));
            c.text(QPointF(at.x, at.y), QString::fromLatin1(s, length),
                   advances.empty() ? nullptr : &advances);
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
            // This record has no source size, so the copy is made without scaling.
            cSrc = cDst;
        }
        if (!ok)
            damaged();
        const QRectF target(dst.x, dst.y, cDst.x, cDst.y);
        // Without a bitmap the record only fills its target with the current brush.
        if (!dib) {
            c.fillRect(target);
            break;
        }
        if (dib < rec || dib > rec + size)
            damaged();
        // The bytes from the bitmap to the end of the record. The 40 asked for next cover the
        // header fields read at 0, 14, 16 and 32.
        const size_t rest = size_t(rec + size - dib);
        if (rest < 40)
            damaged();
        const uint32_t headerSize = readAt<uint32_t>(dib);
        const uint16_t bitCount = readAt<uint16_t>(dib + 14);
        uint32_t colors = readAt<uint32_t>(dib + 32);
        // A colour count of 0 stands for the full palette at up to 8 bits a pixel: 256 entries at
        // 8 bits, 16 at 4.
        if (colors == 0 && bitCount <= 8)
            colors = 1u << bitCount;
        // The record does not say where the pixels begin, so the size of what precedes them is
        // worked out: an 8-bit bitmap has 40 + 256 * 4 = 1064 bytes. With compression 3 a 40-byte
        // header is followed by three colour masks of four bytes each.
        const size_t bmiSize = size_t(headerSize) + size_t(colors) * 4
            + (readAt<uint32_t>(dib + 16) == 3 && headerSize == 40 ? 12 : 0);
        // Equality is refused too, since it would leave no pixel data.
        if (headerSize < 40 || bmiSize >= rest)
            damaged();
        c.image(target, imageFromDib(dib, bmiSize, dib + bmiSize, rest - bmiSize),
                QRectF(src.x, src.y, cSrc.x, cSrc.y));
        break;
    }
    case U_WMR_PATBLT: {
        U_POINT16 dst, cwh;
        uint32_t rop = 0;
        if (U_WMRPATBLT_get(rec, &dst, &cwh, &rop))
            c.fillRect(QRectF(dst.x, dst.y, cwh.x, cwh.y));
        break;
    }
    default:
        break;
    }
}

} // namespace

TGraphic decodeEmf(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const size_t size = size_t(bytes.size());
    // Leaves out the optional fields at the end of the header. What remains is the 88 bytes that
    // nSize must also reach below.
    if (size < sizeof(U_EMRHEADER) - sizeof(U_SIZEL) * 1 - 12)
        damaged();
    const auto *header = reinterpret_cast<const U_EMRHEADER *>(data);
    if (header->emr.iType != U_EMR_HEADER || header->dSignature != U_ENHMETA_SIGNATURE
        || header->emr.nSize < 88 || header->emr.nSize > size)
        damaged();

    // Measured in 64 bits: the bounds of a damaged file may span more than an int.
    const U_RECTL &b = header->rclBounds;
    // The bounds include their last row and column, so 0 to 99 is 100 pixels. QRect built from two
    // corners counts the same way, which makes bounds.size() the size tested here.
    if (!pictureSizeAllowed(qint64(b.right) - b.left + 1, qint64(b.bottom) - b.top + 1))
        damaged();
    const QRect bounds(QPoint(b.left, b.top), QPoint(b.right, b.bottom));

    QPicture drawing;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter, QTransform::fromTranslate(-bounds.left(), -bounds.top()));
    size_t offset = 0;
    bool ended = false;
    // Each round needs the eight bytes of type and size. A record size of at least 8 guarantees
    // that the loop moves on, and comparing with size - offset avoids a sum that could overflow.
    // The loop also ends without an end record once the bytes run out.
    while (offset + 8 <= size && !ended) {
        const char *rec = data + offset;
        const uint32_t type = readAt<uint32_t>(rec);
        const uint32_t recSize = readAt<uint32_t>(rec + 4);
        if (recSize < 8 || recSize % 4 || recSize > size - offset || !U_emf_record_safe(rec))
            damaged();
        if (type == U_EMR_EOF)
            ended = true;
        else if (offset > 0)
            playEmfRecord(canvas, rec, type, recSize);
        offset += recSize;
    }
    // The recording is complete only once the painter has ended, so this must come before the
    // drawing is handed over.
    painter.end();
    return TGraphic::fromDrawing(drawing, bounds.size());
}

TGraphic decodeWmf(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const char *limit = data + bytes.size();
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    std::memset(&placeable, 0, sizeof placeable);
    // 18 bytes is the length of the standard WMF header. The result is the offset at which the
    // records begin.
    const int headerSize = bytes.size() >= 18 ? wmfheader_get(data, limit, &placeable, &header) : 0;
    if (headerSize <= 0 || headerSize > bytes.size())
        damaged();

    // The picture's frame in logical units: the placeable bounds, or the window
    // the records set up.
    QRectF frame;
    qreal unitsPerInch = 96;
    if (placeable.Key == 0x9AC6CDD7) {
        frame = QRectF(QPointF(placeable.Dst.left, placeable.Dst.top),
                       QPointF(placeable.Dst.right, placeable.Dst.bottom)).normalized();
        // Units per inch turn the frame into pixels at 96 an inch: 2880 units at 1440 an inch are
        // 2 inches, or 192 pixels. With 0 the default stays and a unit is a pixel.
        if (placeable.Inch)
            unitsPerInch = placeable.Inch;
    } else {
        QPointF org;
        // A first walk that draws nothing and stops at the first window extent, using the last
        // origin set before it. Without an extent record the frame stays empty and the size check
        // below refuses the file.
        for (const char *rec = data + headerSize; rec + 6 <= limit;) {
            const size_t recSize = U_WMRRECSAFE_get(rec, limit);
            if (!recSize)
                break;
            U_POINT16 pt;
            if (!wmfRecordFits(uint8_t(rec[4]), rec, recSize))
                damaged();
            if (uint8_t(rec[4]) == U_WMR_SETWINDOWORG && U_WMRSETWINDOWORG_get(rec, &pt))
                org = QPointF(pt.x, pt.y);
            if (uint8_t(rec[4]) == U_WMR_SETWINDOWEXT && U_WMRSETWINDOWEXT_get(rec, &pt)) {
                // Extents may be negative when y grows upwards: an origin of 0,0 with 200 by -100
                // becomes a frame from y = -100 to 0.
                frame = QRectF(org, QSizeF(pt.x, pt.y)).normalized();
                break;
            }
            rec += recSize;
        }
    }
    const QSize size(qRound(frame.width() * 96 / unitsPerInch), qRound(frame.height() * 96 / unitsPerInch));
    // This also refuses an empty frame, which the scale below would divide by.
    if (!pictureSizeAllowed(size.width(), size.height()))
        damaged();

    QPicture drawing;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    QTransform device;
    // Computed from the rounded size, so the frame fills whole pixels exactly. The translation
    // acts first: the frame's corner goes to 0,0 and is then scaled.
    device.scale(size.width() / frame.width(), size.height() / frame.height());
    device.translate(-frame.left(), -frame.top());
    Canvas canvas(painter, device);
    // Logical units map onto the frame; the window records only describe it.
    canvas.dc.mapMode = U_MM_ANISOTROPIC;
    // With zero origins and both extents still 1 by 1 the page transform changes nothing, and
    // device alone does the mapping. apply is needed again, as the constructor ran it with the
    // default mode.
    canvas.dc.windowOrg = canvas.dc.viewportOrg = QPointF();
    canvas.apply();
    std::vector<bool> used;
    for (const char *rec = data + headerSize; rec + 6 <= limit;) {
        const size_t recSize = U_WMRRECSAFE_get(rec, limit);
        // Unlike in the first walk, a record that cannot be measured ends the decoding with an
        // error.
        if (!recSize)
            damaged();
        const uint8_t type = uint8_t(rec[4]);
        if (type == U_WMR_EOF)
            break;
        // The window is already part of device; playing these two records would shift and scale
        // the drawing a second time.
        if (type != U_WMR_SETWINDOWORG && type != U_WMR_SETWINDOWEXT)
            playWmfRecord(canvas, used, rec, recSize);
        rec += recSize;
    }
    painter.end();
    return TGraphic::fromDrawing(drawing, size);
}

} // namespace sleevo
