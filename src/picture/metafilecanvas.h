#pragma once

// What the enhanced and the Windows metafile players share: the device
// context's state, the objects records create and select, and the canvas that
// plays drawing primitives onto a QPainter in the file's logical units.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <cstring>
#include <map>
#include <vector>

extern "C" {
#include <uemf.h>
}

namespace sleevo::metafile {

// Raises the damaged-file error.
[[noreturn]] void damaged();

constexpr uint32_t kMaxObjects = 65536;

QColor colorOf(U_COLORREF c);
// 8-bit text in the code page of the font's character set.
QString textOf(const char *s, size_t length, uint8_t charset);

template <class T>
T readAt(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Points of a record, of either size.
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

// A device-independent bitmap as Qt's bitmap reader sees it: behind a file header.
QImage imageFromDib(const char *bmi, size_t bmiSize, const char *bits, size_t bitsSize);

// What a record creates and another selects: a pen, a brush or a font.
struct GdiObject {
    enum Kind { None, Pen, Brush, Font } kind = None;
    QPen pen;
    QBrush brush;
    QFont font;
    int fontEscapement = 0;
    uint8_t charset = 0;
};

QPen penOf(uint32_t style, qreal width, U_COLORREF color);
QBrush brushOf(uint32_t style, U_COLORREF color, uint32_t hatch);
QFont fontOf(int height, int weight, bool italic, bool underline, bool strikeOut, const QString &face);

// The device context: what is selected, the mapping and the clip; the save
// and restore records keep a stack of these.
struct DcState {
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    QFont font;
    int fontEscapement = 0;
    uint8_t charset = 0;
    QColor textColor{Qt::black};
    uint32_t textAlign = 0;
    // With an opaque background the text's cell is filled first.
    bool opaqueBackground = false;
    QColor backgroundColor{Qt::white};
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

// Plays the primitives of either format onto a painter: coordinates are in the
// file's logical units, mapped by the state's map mode and world transform
// onto the reference device, and that onto the picture.
class Canvas {
public:
    // devicePerMm: the reference device's pixels per millimetre, for the fixed
    // map modes.
    Canvas(QPainter &painter, QTransform device, QSizeF devicePerMm = QSizeF(96 / 25.4, 96 / 25.4));
    ~Canvas() { p.restore(); }

    DcState dc;
    std::map<uint32_t, GdiObject> objects;

    void save();
    void restore(int relative);

    // Where the text drawn so far lies on the picture.
    QRectF textBounds() const { return mTextBounds; }

    void clipTo(const QPainterPath &deviceArea, ClipMode mode);
    void clipRect(const QRectF &logicalRect, bool exclude);
    void unclip();
    void offsetClip(QPointF logicalOffset);
    // The path under construction becomes the clip, and is used up.
    void clipToPath(ClipMode mode);

    // The page transform: logical units to the reference device, then the picture.
    void apply();

    void beginPath();
    void endPath() { mInPath = false; }
    void closeFigure();
    void drawPath(bool fill, bool stroke);

    void moveTo(QPointF pt);
    void lineTo(QPointF pt);
    void polyline(const QPolygonF &pts, bool fromCurrent);
    void bezier(const QPolygonF &pts, bool fromCurrent);
    void polyPolygon(const std::vector<QPolygonF> &polys);
    void rectangle(const QRectF &r);
    void roundRect(const QRectF &r, QSizeF corner);
    void ellipse(const QRectF &r);
    // kind: 0 arc, 1 chord, 2 pie; drawn counter-clockwise from start to end.
    void arc(const QRectF &box, QPointF start, QPointF end, int kind);
    void text(QPointF at, const QString &s, const std::vector<qreal> *dx);
    void image(const QRectF &target, const QImage &img, const QRectF &source, uint32_t rop = 0x00CC0020);
    // A block transfer without a source: the brush, or what the operation says.
    void fillRect(const QRectF &r, uint32_t rop);

private:
    template <class F>
    void strokeOnly(F draw);
    template <class F>
    void filled(F draw);
    void shape(QPainterPath path);

    QPainterPath clipArea() const;
    void applyClip();

    QPainter &p;
    QTransform mDevice;
    QSizeF mDevicePerMm;
    QTransform mLogical;
    QRectF mTextBounds;
    std::vector<DcState> mStack;
    QPainterPath mPath;
    bool mInPath = false;
};

void select(Canvas &c, const GdiObject &o);

} // namespace sleevo::metafile
