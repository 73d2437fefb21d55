// Items as pixels drawn a part at a time: a part holds the very pixels of the
// whole, so a huge box costs only what shows, in the output as on screen.

#include "document/curvedtext.h"
#include "document/fonts.h"
#include "document/labeltypes.h"
#include "output/painting.h"
#include "output/render.h"
#include "support/filelimits.h"

#include <gtest/gtest.h>

#include <optional>

using namespace sleevo;
using namespace sleevo::test;

namespace {

const QString kText = QStringLiteral("Part and Whole & 42");
constexpr QSize kSurface(453, 453);
constexpr int kHuge = 1000000;

QFont itemFont(bool lined)
{
    TFont f;
    f.name = "DejaVu Sans";
    f.size = 14;
    f.set(fsUnderline, lined);
    return toQFont(f, 96);
}

// An item's box, and a box small enough to draw whole whose drawing is the
// same where both lie on the surface: the box itself, or for a huge one a box
// round the same middle (the same top for a straight text) that still covers
// the surface.
struct Box {
    const char *name;
    TTextCurve curve;
    QRect box;
    bool lined = false;
    QRect whole = {};

    QRect reference() const { return whole.isNull() ? box : whole; }
};

const Box kBoxes[] = {
    {"straight inside", TTextCurve::Straight, QRect(100, 60, 250, 40)},
    {"straight off the left", TTextCurve::Straight, QRect(-120, 200, 261, 31)},
    {"straight off the right", TTextCurve::Straight, QRect(330, 150, 250, 30)},
    {"straight off the top", TTextCurve::Straight, QRect(150, -15, 161, 30)},
    {"straight off the bottom", TTextCurve::Straight, QRect(150, 440, 160, 30)},
    {"underlined off the top left", TTextCurve::Straight, QRect(-57, -9, 250, 40), true},
    {"along the top", TTextCurve::AlongTop, QRect(130, 5, 200, 40)},
    {"along the top, off the top", TTextCurve::AlongTop, QRect(131, -21, 200, 61)},
    {"along the top, off the right", TTextCurve::AlongTop, QRect(380, 180, 121, 80)},
    {"along the bottom, off the bottom", TTextCurve::AlongBottom, QRect(130, 420, 200, 60)},
    {"along the bottom, off the left", TTextCurve::AlongBottom, QRect(-60, 300, 200, 61)},
    {"underlined along the bottom", TTextCurve::AlongBottom, QRect(-33, 380, 300, 90), true},
    {"huge straight", TTextCurve::Straight, QRect(226 - 8000, 30, 16000, 16000), false,
     QRect(-374, 30, 1200, 1200)},
    {"huge underlined, far larger", TTextCurve::Straight, QRect(226 - kHuge / 2, 301, kHuge, kHuge), true,
     QRect(-374, 301, 1200, 1200)},
    {"huge along the top", TTextCurve::AlongTop, QRect(226 - 8000, 26 - 8000, 16000, 16000), false,
     QRect(-374, -574, 1200, 1200)},
    {"huge along the bottom, far larger", TTextCurve::AlongBottom,
     QRect(226 - kHuge / 2, 430 - kHuge / 2, kHuge, kHuge), true, QRect(-374, -170, 1200, 1200)},
};

QImage drawnPart(const Box &b, const QRect &part)
{
    return itemImage(b.box.size(), part, kText, itemFont(b.lined), Qt::darkBlue, b.curve,
                     labelCentre(kSurface) - b.box.topLeft());
}

QImage drawnWhole(const Box &b)
{
    const QRect whole = b.reference();
    return itemImage(whole.size(), kText, itemFont(b.lined), Qt::darkBlue, b.curve,
                     labelCentre(kSurface) - whole.topLeft());
}

} // namespace

// Parts at whole-pixel offsets hold the same pixels as the whole drawing has
// there: the part over the surface, the part the screen keeps round it, and an
// odd part within the box.
TEST(ItemPixels, PartIsThePixelsOfTheWhole)
{
    for (const Box &b : kBoxes) {
        SCOPED_TRACE(b.name);
        const QImage whole = drawnWhole(b);
        ASSERT_FALSE(whole.isNull());
        const QRect own(QPoint(0, 0), b.box.size());
        const QRect onSurface = QRect(-b.box.topLeft(), kSurface) & own;
        const QRect inner = own.adjusted(own.width() / 3, 1, 0, -own.height() / 3);
        const QRect parts[] = {onSurface, keptBoxPart(onSurface, b.box.size(), kSurface), inner};
        int ink = 0;
        for (const QRect &part : parts) {
            if (qint64(part.width()) * part.height() > 4 * qint64(kSurface.width()) * kSurface.height())
                continue; // only the huge box's inner part: not drawn at all on screen or in output
            const QImage drawn = drawnPart(b, part);
            ASSERT_EQ(drawn.size(), part.size());
            // Compared where the whole drawing has pixels.
            const QRect compared = part & b.reference().translated(-b.box.topLeft());
            const QPoint toWhole = b.box.topLeft() - b.reference().topLeft();
            for (int y = compared.top(); y <= compared.bottom(); ++y)
                for (int x = compared.left(); x <= compared.right(); ++x) {
                    const QRgb w = whole.pixel(QPoint(x, y) + toWhole);
                    ASSERT_EQ(drawn.pixel(x - part.x(), y - part.y()), w)
                        << "part " << part.x() << "," << part.y() << " at " << x << "," << y;
                    ink += qAlpha(w) > 0;
                }
        }
        EXPECT_GT(ink, 100) << "the text shows in the parts compared";
    }
}

// A label of 100 items in huge boxes is drawn within little memory, and as the
// label with boxes small enough to draw whole in their place.
TEST(ItemPixels, HugeBoxesCostOnlyWhatShows)
{
    TLabelView huge, small;
    huge.geometry = small.geometry = labelGeometry(0, 96);
    ASSERT_EQ(huge.geometry.size, kSurface);
    for (int i = 0; i < 100; ++i) {
        const Box &b = kBoxes[std::size(kBoxes) - 4 + i % 4];
        // Spread over the label, each by whole pixels both ways.
        const QPoint by((i % 9) * 7 - 28, (i / 9) * 3 - 15);
        const QFont font = itemFont(b.lined);
        const QColor colour = QColor::fromHsv(i * 36 % 360, 200, 160);
        huge.items.push_back({kText, b.box.translated(by), font, colour, b.curve});
        small.items.push_back({kText, b.reference().translated(by), font, colour, b.curve});
    }
    const QImage expected = renderLabelImage(small);

    std::optional<AddressSpaceLimit> limit;
    if (AddressSpaceLimit::available())
        limit.emplace(256 << 20); // one 16000 x 16000 box drawn whole takes 1 GB
    const QImage out = renderLabelImage(huge);
    limit.reset();
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);
    EXPECT_FALSE(expected == renderLabelImage(TLabelView{0, huge.geometry, {}, {}})) << "the items show";
}
