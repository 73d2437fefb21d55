#include "document/curvedtext.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sleevo {

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// The text as a straight item shows it: "&&" is one "&", a single "&" only marks
// the next character (the underline of that mark is a straight item's alone).
QString drawnText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out += u'&';
            if (i + 1 < text.size())
                ++i;
            if (text[i] != u'&')
                out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// The unit vector at angle phi, turned clockwise from straight up (screen
// coordinates, y down).
QPointF direction(qreal phi)
{
    return QPointF(std::sin(phi), -std::cos(phi));
}

struct LaidGlyph {
    qreal x;       // pen position along the line, kerning included
    qreal advance; // the glyph's own advance
    QRawFont font;
    quint32 index;
    bool underline, strikeOut, overline;
};

// The line's glyphs from left to right.
std::vector<LaidGlyph> lineGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e7);
    layout.endLayout();

    std::vector<LaidGlyph> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QRawFont raw = run.rawFont();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            glyphs.push_back({positions[i].x(), i < advances.size() ? advances[i].x() : 0, raw, indexes[i],
                              run.underline(), run.strikeOut(), run.overline()});
        }
    }
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const LaidGlyph &a, const LaidGlyph &b) { return a.x < b.x; });
    return glyphs;
}

// The bars a glyph's decorations draw across its cell, in its own coordinates.
std::vector<QRectF> decorationBars(const LaidGlyph &g, const QRectF &cell, const QFontMetricsF &metrics)
{
    std::vector<QRectF> bars;
    const qreal thickness = std::max<qreal>(1, metrics.lineWidth());
    const auto bar = [&](bool on, qreal y) {
        if (on)
            bars.emplace_back(cell.left(), y - thickness / 2, cell.width(), thickness);
    };
    bar(g.underline, metrics.underlinePos());
    bar(g.strikeOut, -metrics.strikeOutPos());
    bar(g.overline, -metrics.overlinePos());
    return bars;
}

// Each letter's outline once, flattened: a text repeats its letters, and the
// outline is the dearest part of laying one.
class GlyphOutlines {
public:
    const QPolygonF &of(const QRawFont &font, quint32 index)
    {
        auto found = mOutlines.find(index);
        if (found == mOutlines.end())
            found = mOutlines.emplace(index, font.pathForGlyph(index).toFillPolygon()).first;
        return found->second;
    }

private:
    std::unordered_map<quint32, QPolygonF> mOutlines;
};

// The smallest length of the given parity that is at least need.
int sideOfParity(qreal need, int parity)
{
    int side = std::max(0, int(std::ceil(need - 1e-6)));
    if ((side & 1) != parity)
        ++side;
    return side == 0 ? 2 : side;
}

} // namespace

TTextCurve textCurveOf(int value)
{
    switch (value) {
    case int(TTextCurve::AlongTop): return TTextCurve::AlongTop;
    case int(TTextCurve::AlongBottom): return TTextCurve::AlongBottom;
    default: return TTextCurve::Straight;
    }
}

QPointF labelCentre(QSize size)
{
    return QPointF(size.width() / 2.0, size.height() / 2.0);
}

QPointF boxMiddle(const QRect &box)
{
    return QPointF(box.x() + box.width() / 2.0, box.y() + box.height() / 2.0);
}

TArcText layoutArcText(const QString &text, const QFont &font, TTextCurve curve, QPointF centre,
                       QPointF middle)
{
    TArcText out;
    if (curve == TTextCurve::Straight)
        return out;
    const bool top = curve == TTextCurve::AlongTop;

    // The radius and the angle of the text's middle; a middle on the centre
    // itself reads on a tiny circle at the top or the bottom.
    const QPointF d = middle - centre;
    const qreal distance = std::hypot(d.x(), d.y());
    const qreal radius = std::max<qreal>(distance, 1);
    const qreal middleAngle = distance > 0 ? std::atan2(d.x(), -d.y()) : (top ? 0 : kPi);

    std::vector<LaidGlyph> glyphs = lineGlyphs(drawnText(text), font);
    // Round the whole circle at most: the glyph that would reach onto the first
    // ends the text. No label's circle holds more than kMaxArcGlyphs letters,
    // so a longer text (a file's, on a circle far off the label) ends there.
    const qreal circumference = 2 * kPi * radius;
    const auto beyond = std::find_if(glyphs.begin(), glyphs.end(), [&](const LaidGlyph &g) {
        return g.x + g.advance > circumference + 1e-9;
    });
    glyphs.erase(beyond, glyphs.end());
    if (glyphs.size() > kMaxArcGlyphs)
        glyphs.resize(kMaxArcGlyphs);
    if (glyphs.empty())
        return out;
    const qreal length = glyphs.back().x + glyphs.back().advance - glyphs.front().x;
    const qreal start = glyphs.front().x;

    const QFontMetricsF metrics(font);
    const qreal ascent = metrics.ascent(), descent = metrics.descent();
    GlyphOutlines outlines;
    out.glyphs.reserve(glyphs.size());
    bool first = true;
    for (const LaidGlyph &g : glyphs) {
        TArcGlyph a;
        a.run.setRawFont(g.font);
        a.run.setGlyphIndexes({g.index});
        a.run.setPositions({QPointF(0, 0)});
        a.cell = QRectF(0, -ascent, g.advance, ascent + descent);
        a.lines = decorationBars(g, a.cell, metrics);
        // Along the arc from the text's middle to the cell's centre.
        const qreal along = g.x - start + g.advance / 2 - length / 2;
        const qreal phi = top ? middleAngle + along / radius : middleAngle - along / radius;
        a.centre = centre + radius * direction(phi);
        a.place.translate(a.centre.x(), a.centre.y());
        a.place.rotateRadians(top ? phi : phi - kPi);
        a.place.translate(-a.cell.center().x(), -a.cell.center().y());
        // What it inks: its outline and its decorations' bars.
        const auto addInk = [&](const QPolygonF &own) {
            if (own.isEmpty())
                return;
            const QRectF ink = a.place.map(own).boundingRect();
            out.ink = first ? ink : out.ink | ink;
            first = false;
        };
        addInk(outlines.of(g.font, g.index));
        for (const QRectF &bar : a.lines)
            addInk(QPolygonF(bar));
        out.glyphs.push_back(std::move(a));
    }
    return out;
}

QRect arcTextBox(const QString &text, const QFont &font, TTextCurve curve, QPointF centre, const QRect &box)
{
    const QPointF middle = boxMiddle(box);
    const QRectF ink = layoutArcText(text, font, curve, centre, middle).ink;
    qreal needW = 0, needH = 0;
    if (!ink.isNull()) {
        needW = 2 * std::max(middle.x() - ink.left(), ink.right() - middle.x());
        needH = 2 * std::max(middle.y() - ink.top(), ink.bottom() - middle.y());
    }
    const int w = sideOfParity(needW, std::abs(box.width()) & 1);
    const int h = sideOfParity(needH, std::abs(box.height()) & 1);
    return QRect(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
}

} // namespace sleevo
