// Text along the label's circle: where the glyphs go, and the box of an auto-size
// curved item.

#include "document/curvedtext.h"
#include "document/fonts.h"
#include "document/itemrules.h"
#include "document/labelgeometry.h"

#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <gtest/gtest.h>

namespace sleevo::test {

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// The point at radius from centre, angle turned clockwise from straight up.
QPointF onCircle(QPointF centre, qreal radius, qreal degrees)
{
    const qreal a = degrees * kPi / 180;
    return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

// A glyph's outline box on the label.
QPolygonF inkBox(const TArcGlyph &g)
{
    const QRectF own = g.run.rawFont().pathForGlyph(g.run.glyphIndexes().front()).boundingRect();
    return g.place.map(QPolygonF(own));
}

TFont font(const char *face, int points, int style = 0)
{
    TFont f;
    f.name = QString::fromLatin1(face);
    f.size = points;
    f.style = style;
    return f;
}

struct ArcCase {
    const char *name;
    int type;
    TTextCurve curve;
    qreal radius;
    qreal degrees; // where the text's middle is
    TFont font;
    const char *text;
};

const ArcCase kArcCases[] = {
    {"disc, title over the top", 0, TTextCurve::AlongTop, 200, 0, font("Tahoma", 14), "Summer Sessions"},
    {"disc, near the hole", 0, TTextCurve::AlongTop, 50, 20, font("Tahoma", 8), "side one"},
    {"disc, under the bottom", 0, TTextCurve::AlongBottom, 190, 180, font("DejaVu Serif", 12, fsBold),
     "Recorded live"},
    {"case, to the right", 1, TTextCurve::AlongBottom, 120, 120, font("DejaVu Sans", 10, fsItalic), "Volume II"},
    {"mini disc, top left", 2, TTextCurve::AlongTop, 120, -40, font("Tahoma", 10), "Mini mix 2024"},
    {"mini case, underlined", 3, TTextCurve::AlongTop, 100, 0, font("DejaVu Sans", 9, fsUnderline), "Notes"},
};

} // namespace

TEST(CurvedText, GlyphsFollowTheCircleInReadingOrderWithoutOverlapping)
{
    for (const ArcCase &c : kArcCases) {
        SCOPED_TRACE(c.name);
        const QPointF centre = labelCentre(labelGeometry(c.type, 96).size);
        const QPointF middle = onCircle(centre, c.radius, c.degrees);
        const TArcText arc = layoutArcText(c.text, toQFont(c.font, 96), c.curve, centre, middle);
        ASSERT_EQ(arc.glyphs.size(), size_t(QString::fromLatin1(c.text).size()));
        // On a circle this large the text is as good as straight: the font's own gaps.
        const TArcText straight = layoutArcText(c.text, toQFont(c.font, 96), TTextCurve::AlongTop, QPointF(0, 1e7),
                                                QPointF(0, 0));

        const qreal up = c.curve == TTextCurve::AlongTop ? 1 : -1; // outward or inward
        for (size_t i = 0; i < arc.glyphs.size(); ++i) {
            const TArcGlyph &g = arc.glyphs[i];
            // Each cell's centre on the circle through the text's middle.
            const QPointF at = g.place.map(g.cell.center());
            EXPECT_NEAR(std::hypot(at.x() - centre.x(), at.y() - centre.y()), c.radius, 1.0) << i;
            // Standing on it: the glyph's up points away from (or toward) the centre.
            const QPointF head = g.place.map(g.cell.center() + QPointF(0, -10)) - at;
            const QPointF outward = (at - centre) / c.radius;
            EXPECT_GT(up * (head.x() * outward.x() + head.y() * outward.y()), 9.9) << i;
            if (i + 1 == arc.glyphs.size())
                continue;
            // The next glyph lies ahead along this one's line of reading.
            const QPointF next = arc.glyphs[i + 1].place.map(arc.glyphs[i + 1].cell.center()) - at;
            const QPointF forward = g.place.map(g.cell.center() + QPointF(1, 0)) - at;
            EXPECT_GT(next.x() * forward.x() + next.y() * forward.y(), 0) << i;
            // Letters apart on a straight line stay apart on the arc.
            if (inkBox(straight.glyphs[i + 1]).boundingRect().left() - inkBox(straight.glyphs[i]).boundingRect().right()
                < 1)
                continue;
            QPainterPath a, b;
            a.addPolygon(inkBox(g));
            b.addPolygon(inkBox(arc.glyphs[i + 1]));
            EXPECT_FALSE(a.intersects(b)) << i;
        }

        // The text's middle is the middle of its run of cells.
        const QPointF first = arc.glyphs.front().place.map(QPointF(0, arc.glyphs.front().cell.center().y()));
        const TArcGlyph &lastGlyph = arc.glyphs.back();
        const QPointF last = lastGlyph.place.map(QPointF(lastGlyph.cell.right(), lastGlyph.cell.center().y()));
        const qreal angleFirst = std::atan2(first.x() - centre.x(), centre.y() - first.y());
        const qreal angleLast = std::atan2(last.x() - centre.x(), centre.y() - last.y());
        const qreal mid = std::atan2(middle.x() - centre.x(), centre.y() - middle.y());
        EXPECT_NEAR(std::remainder(angleFirst - mid, 2 * kPi), -std::remainder(angleLast - mid, 2 * kPi), 0.01);
    }
}

TEST(CurvedText, UprightAtTheTopAndAtTheBottom)
{
    const QPointF centre(226.5, 226.5);
    const QFont f = toQFont(font("Tahoma", 12), 96);
    const struct {
        TTextCurve curve;
        qreal degrees;
    } cases[] = {{TTextCurve::AlongTop, 0}, {TTextCurve::AlongBottom, 180}};
    for (const auto &c : cases) {
        const TArcText arc = layoutArcText("ABCDE", f, c.curve, centre, onCircle(centre, 180, c.degrees));
        ASSERT_EQ(arc.glyphs.size(), 5u);
        const TArcGlyph &mid = arc.glyphs[2];
        // The middle letter reads as on a straight line: right is right, up is up.
        const QPointF right = mid.place.map(QPointF(1, 0)) - mid.place.map(QPointF(0, 0));
        const QPointF up = mid.place.map(QPointF(0, -1)) - mid.place.map(QPointF(0, 0));
        EXPECT_NEAR(right.x(), 1, 0.01);
        EXPECT_NEAR(up.y(), -1, 0.01);
        // The first letter is left of the last.
        EXPECT_LT(arc.glyphs.front().centre.x(), arc.glyphs.back().centre.x());
    }
}

TEST(CurvedText, KerningIsKeptAlongTheArc)
{
    // With kerning off the pair "AV" moves apart; the arc follows the font's own
    // spacing, so its glyphs stand closer together with kerning on.
    const QPointF centre(226.5, 226.5);
    QFont kerned = toQFont(font("DejaVu Sans", 20), 96);
    QFont plain = kerned;
    plain.setKerning(false);
    const auto gap = [&](const QFont &f) {
        const TArcText arc = layoutArcText("AV", f, TTextCurve::AlongTop, centre, onCircle(centre, 200, 0));
        const QPointF d = arc.glyphs[1].centre - arc.glyphs[0].centre;
        return std::hypot(d.x(), d.y());
    };
    EXPECT_LT(gap(kerned), gap(plain) - 0.5);
}

TEST(CurvedText, ATextLongerThanItsCircleStopsBeforeItMeetsItself)
{
    const QPointF centre(226.5, 226.5);
    const QFont f = toQFont(font("Tahoma", 12), 96);
    const QString text = QString("abcdefghij").repeated(10);
    const TArcText arc = layoutArcText(text, f, TTextCurve::AlongTop, centre, onCircle(centre, 30, 0));
    ASSERT_GT(arc.glyphs.size(), 5u);
    EXPECT_LT(arc.glyphs.size(), size_t(text.size()));
    // The cells' advances add up to no more than the circle.
    qreal along = 0;
    for (const TArcGlyph &g : arc.glyphs)
        along += g.cell.width();
    EXPECT_LE(along, 2 * kPi * 30 + 1e-6);
    // The last letter does not reach onto the first.
    QPainterPath first, last;
    first.addPolygon(inkBox(arc.glyphs.front()));
    last.addPolygon(inkBox(arc.glyphs.back()));
    EXPECT_FALSE(first.intersects(last));
}

// A file's long text on a circle far off the label: what is laid is bounded, so
// opening such a label cannot take minutes.
TEST(CurvedText, ATextOnAHugeCircleLaysAtMostTheBound)
{
    const QFont f = toQFont(font("DejaVu Sans", 8), 96);
    const QString text(int(kMaxArcGlyphs) + 1000, u'W');
    const TArcText arc = layoutArcText(text, f, TTextCurve::AlongTop, QPointF(226.5, 226.5),
                                       QPointF(2e9, -2e9));
    EXPECT_EQ(arc.glyphs.size(), kMaxArcGlyphs);
    EXPECT_FALSE(arc.ink.isEmpty());
}

TEST(CurvedText, AnAutoSizeBoxIsTheSmallestCentredOnTheMiddleThatHoldsTheInk)
{
    for (const ArcCase &c : kArcCases) {
        SCOPED_TRACE(c.name);
        const QPointF centre = labelCentre(labelGeometry(c.type, 96).size);
        const QPointF middle = onCircle(centre, c.radius, c.degrees);
        const QFont f = toQFont(c.font, 96);
        // Any box with that middle, of either parity.
        for (const QSize start : {QSize(10, 10), QSize(11, 7)}) {
            const QRect given(int(std::floor(middle.x() - start.width() / 2.0)),
                              int(std::floor(middle.y() - start.height() / 2.0)), start.width(),
                              start.height());
            const QRect box = measuredItemBox(c.text, f, c.curve, centre, given);
            EXPECT_EQ(boxMiddle(box), boxMiddle(given));
            EXPECT_EQ(measuredItemBox(c.text, f, c.curve, centre, box), box) << "measured again";

            const QRectF drawn = layoutArcText(c.text, f, c.curve, centre, boxMiddle(box)).ink;
            EXPECT_TRUE(QRectF(box).contains(drawn));
            // Shrunk by a pixel on each side it would cut the ink.
            const qreal spareX = std::min(drawn.left() - box.left(), box.left() + box.width() - drawn.right());
            const qreal spareY = std::min(drawn.top() - box.top(), box.top() + box.height() - drawn.bottom());
            EXPECT_LT(spareX, 1.0);
            EXPECT_LT(spareY, 1.0);
        }
    }
}

TEST(CurvedText, FileNumbersAndStraightText)
{
    EXPECT_EQ(textCurveOf(0), TTextCurve::Straight);
    EXPECT_EQ(textCurveOf(1), TTextCurve::AlongTop);
    EXPECT_EQ(textCurveOf(2), TTextCurve::AlongBottom);
    EXPECT_EQ(textCurveOf(3), TTextCurve::Straight);
    EXPECT_EQ(textCurveOf(-1), TTextCurve::Straight);

    // A straight item measures from its corner as it always has.
    const QFont f = toQFont(windowFont(), 96);
    EXPECT_EQ(measuredItemBox("Side A", f, TTextCurve::Straight, QPointF(226.5, 226.5), QRect(5, 6, 1, 1)),
              QRect(QPoint(5, 6), measureItemText("Side A", f)));
    EXPECT_TRUE(layoutArcText("Side A", f, TTextCurve::Straight, QPointF(), QPointF(0, -100)).glyphs.empty());
    // "&" marks are dropped as a straight item drops them.
    EXPECT_EQ(layoutArcText("R&&B &x", f, TTextCurve::AlongTop, QPointF(), QPointF(0, -100)).glyphs.size(), 5u);
}

} // namespace sleevo::test
