// The track list's layout on each label type: inside the label's area, clear of
// each other and the hole, at the largest size that fits, and as many as fit when
// not all do.

#include "document/curvedtext.h"
#include "document/fonts.h"
#include "document/labeltypes.h"
#include "document/itemrules.h"
#include "tracklist/layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sleevo;

namespace {

constexpr int kPpi = 96;

double mm(double millimetres)
{
    return millimetres * kPpi / 25.4;
}

QStringList titles(int count, const QString &stem)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("%1. %2 %1 (4:%3)").arg(i).arg(stem).arg(i % 60, 2, 10, QChar(u'0'));
    return list;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The box, as the real pixels it covers, lies in the label type's area as the
// labels define it: 3 mm in from a disc's edge and out from its hole, 5 mm in
// from a case's edges.
void expectInside(int type, const QRect &box)
{
    const int side = pixelsFromHundredthsMm(kPpi, labelTypeInfo(type).width);
    const QRectF r(box);
    const Band panel = labelTypeInfo(type).tracks;
    if (!panel.empty()) {
        // A cover: its track panel, 3 mm clear of the folds and edges.
        const int height = pixelsFromHundredthsMm(kPpi, labelTypeInfo(type).height);
        EXPECT_GE(r.left(), panel.left * kPpi / 2540.0 + mm(3) - 1e-9);
        EXPECT_LE(r.left() + r.width(), panel.right * kPpi / 2540.0 - mm(3) + 1e-9);
        EXPECT_GE(r.top(), mm(3) - 1e-9);
        EXPECT_LE(r.top() + r.height(), height - mm(3) + 1e-9);
        return;
    }
    if (isCaseType(type)) {
        EXPECT_GE(r.left(), mm(5));
        EXPECT_GE(r.top(), mm(5));
        EXPECT_LE(r.left() + r.width(), side - mm(5));
        EXPECT_LE(r.top() + r.height(), side - mm(5));
        return;
    }
    const QPointF centre(side / 2.0, side / 2.0);
    for (const QPointF corner : {r.topLeft(), QPointF(r.left() + r.width(), r.top()),
                                 QPointF(r.left(), r.top() + r.height()),
                                 QPointF(r.left() + r.width(), r.top() + r.height())})
        EXPECT_LE(distance(corner, centre), side / 2.0 - mm(3) + 1e-9);
    const int holeSide = pixelsFromHundredthsMm(kPpi, labelTypeInfo(type).holeSize);
    const double hole = (side - holeSide) / 2 + holeSide / 2.0;
    const QPointF nearest(std::clamp(hole, r.left(), r.left() + r.width()),
                          std::clamp(hole, r.top(), r.top() + r.height()));
    EXPECT_GE(distance(nearest, QPointF(hole, hole)), holeSide / 2.0 + mm(3) - 1e-9);
}

struct LayoutCase {
    const char *name;
    int type;
    int tracks;
    const char *stem;
};

const LayoutCase kCases[] = {
    {"StandardShort", ltStandard, 6, "Song"},
    {"StandardAlbum", ltStandard, 14, "A Rather Longer Song Title"},
    {"StandardFull", ltStandard, 60, "Track"},
    {"JewelCaseAlbum", ltJewelCase, 20, "A Rather Longer Song Title"},
    {"JewelCaseFull", ltJewelCase, 80, "Track"},
    {"MiniDiskShort", ltMiniDisk, 8, "Song"},
    {"MiniDiskAlbum", ltMiniDisk, 24, "Song Title"},
    {"MiniCaseAlbum", ltMiniCase, 30, "Song Title"},
    {"BackCardAlbum", ltBackCard, 20, "A Rather Longer Song Title"},
    {"BackCardFull", ltBackCard, 60, "Track"},
    {"BookletAlbum", ltBooklet, 24, "A Rather Longer Song Title"},
    {"DvdCaseAlbum", ltDvdCase, 30, "A Rather Longer Song Title"},
    {"SlimDvdCaseFull", ltSlimDvdCase, 90, "Track"},
};

class TrackLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

TEST_P(TrackLayoutTest, InsideClearAndAsLargeAsFits)
{
    const LayoutCase &c = GetParam();
    const QString heading = QStringLiteral("The Album - The Band");
    const QStringList tracks = titles(c.tracks, QString::fromLatin1(c.stem));
    const LabelArea area = labelAreaOf(c.type, kPpi);
    const TFont font;

    const TrackLayout layout = layoutTrackList(heading, tracks, font, area, kPpi, 100);
    ASSERT_EQ(layout.tracks, c.tracks);
    ASSERT_EQ(layout.boxes.size(), size_t(c.tracks) + 1);
    EXPECT_GE(layout.points, kSmallestTrackPoints);
    EXPECT_LE(layout.points, kLargestTrackPoints);

    TFont sized = font;
    sized.size = layout.points;
    const QFont drawn = toQFont(sized, kPpi);
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect &box = layout.boxes[i];
        EXPECT_EQ(box.size(), measureItemText(i == 0 ? heading : tracks[qsizetype(i) - 1], drawn))
            << "the box an auto-sized item takes";
        expectInside(c.type, box);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(box.intersects(layout.boxes[j])) << "overlaps box " << j;
    }
    EXPECT_LT(layout.boxes[0].top(), layout.boxes[1].top()) << "the heading is above the tracks";

    // One point larger, not everything fits.
    if (layout.points < kLargestTrackPoints) {
        EXPECT_LT(layoutAtSize(heading, tracks, font, area, kPpi, layout.points + 1).size(),
                  layout.boxes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(LabelTypes, TrackLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TrackLayoutLimitsTest, AsManyAsSlotsOrRoomAllow)
{
    const TFont font;
    const QStringList few = titles(10, QStringLiteral("Song"));
    const QStringList crowd = titles(99, QStringLiteral("A Very Long Song Title That Takes Room"));
    const struct {
        const char *name;
        int type;
        QString heading;
        const QStringList &tracks;
        int freeSlots;
        int placed;
    } cases[] = {
        {"slots for all", ltStandard, "Heading", few, 11, 10},
        {"one slot short", ltStandard, "Heading", few, 10, 9},
        {"no heading", ltJewelCase, "", few, 4, 4},
        {"no slot", ltJewelCase, "Heading", few, 0, 0},
        {"only the heading's slot", ltJewelCase, "Heading", few, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TrackLayout layout = layoutTrackList(c.heading, c.tracks, font, labelAreaOf(c.type, kPpi), kPpi, c.freeSlots);
        EXPECT_EQ(layout.tracks, c.placed);
        EXPECT_EQ(int(layout.boxes.size()), c.placed + (c.heading.isEmpty() || c.freeSlots == 0 ? 0 : 1));
    }

    // Too much for a mini disc at the smallest size: those that fit, in order.
    const LabelArea mini = labelAreaOf(ltMiniDisk, kPpi);
    const TrackLayout full = layoutTrackList(QStringLiteral("Heading"), crowd, font, mini, kPpi, 100);
    EXPECT_EQ(full.points, kSmallestTrackPoints);
    EXPECT_GT(full.tracks, 3);
    EXPECT_LT(full.tracks, 99);
    for (size_t i = 0; i < full.boxes.size(); ++i) {
        expectInside(ltMiniDisk, full.boxes[i]);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(full.boxes[i].intersects(full.boxes[j]));
    }
}

// The heading along the top of a disc's ring: inside the ring, clear of the
// tracks, its box the one an auto-size curved item takes; straight where that
// does not fit cleanly.
TEST(TrackLayoutHeadingTest, AlongTheTopOfADiscWhereItFitsCleanly)
{
    const QString heading = QStringLiteral("Greatest Hits - The Band");
    struct Case {
        const char *name;
        int type;
        QString heading;
        int tracks;
        bool curved;
    } const cases[] = {
        {"disc", 0, heading, 8, true},
        {"mini disc", 2, heading, 4, true},
        {"case", 1, heading, 8, false},
        {"a long heading low on the disc", 0, heading.repeated(4), 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LabelArea area = labelAreaOf(c.type, kPpi);
        TFont font;
        font.name = QStringLiteral("DejaVu Sans");
        const TrackLayout layout = layoutTrackList(c.heading, titles(c.tracks, "Song"), font, area, kPpi, 100);
        const std::optional<QRect> box = headingAlongTheTop(c.heading, layout, font, area, kPpi);
        ASSERT_EQ(box.has_value(), c.curved);
        if (!box)
            continue;
        font.size = layout.points;
        const QFont drawn = toQFont(font, kPpi);
        const QPointF centre = labelCentre(area.surface);
        EXPECT_EQ(*box, measuredItemBox(c.heading, drawn, TTextCurve::AlongTop, centre, *box));
        EXPECT_NEAR(boxMiddle(*box).x(), centre.x(), 0.5) << "straight above the centre";
        const TArcText arc = layoutArcText(c.heading, drawn, TTextCurve::AlongTop, centre, boxMiddle(*box));
        for (const TArcGlyph &g : arc.glyphs) {
            // Each letter's cell within the ring's outer edge, and clear of every track.
            const QPolygonF cell = g.place.map(QPolygonF(g.cell));
            for (const QPointF &corner : cell)
                EXPECT_LE(distance(corner, centre), area.outerRadius() + 1);
            for (size_t i = 1; i < layout.boxes.size(); ++i)
                EXPECT_FALSE(cell.boundingRect().intersects(QRectF(layout.boxes[i]))) << i;
        }
    }

    // Unclean: round more than half the circle, or a letter over a track.
    const LabelArea disc = labelAreaOf(0, kPpi);
    TrackLayout layout;
    layout.points = 12;
    layout.boxes = {QRect(100, 50, 200, 18)};
    EXPECT_FALSE(headingAlongTheTop(heading.repeated(5), layout, TFont(), disc, kPpi));
    EXPECT_TRUE(headingAlongTheTop(heading, layout, TFont(), disc, kPpi));
    layout.boxes.push_back(QRect(120, 35, 60, 16)); // under the heading's left end
    EXPECT_FALSE(headingAlongTheTop(heading, layout, TFont(), disc, kPpi));
}

// A cover's spines: the heading turned along each, up the back card's left
// spine and down its right one (a shelf's way), down a DVD case's spine, inside
// the spine and clear of the track panel.
TEST(SpineLayoutTest, HeadingTurnedAlongEachSpine)
{
    const QString heading = QStringLiteral("The Album - The Band");
    const struct {
        int type;
        std::vector<TItemTurn> turns;
    } cases[] = {
        {ltBackCard, {TItemTurn::Left, TItemTurn::Right}},
        {ltDvdCase, {TItemTurn::Right}},
        {ltSlimDvdCase, {TItemTurn::Right}},
        {ltBooklet, {}},
        {ltStandard, {}},
        {ltJewelCase, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<SpineLine> lines = layoutSpines(heading, TFont(), c.type, kPpi);
        ASSERT_EQ(lines.size(), c.turns.size());
        const LabelTypeInfo &info = labelTypeInfo(c.type);
        const int height = pixelsFromHundredthsMm(kPpi, info.height);
        const LabelArea area = labelAreaOf(c.type, kPpi);
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const SpineLine &line = lines[i];
            EXPECT_EQ(line.turn, c.turns[i]);
            EXPECT_GT(line.box.height(), line.box.width()) << "turned along the spine";
            EXPECT_GE(line.points, 4);
            const Band band = info.spines[i].band;
            EXPECT_GE(line.box.left(), band.left * kPpi / 2540.0);
            EXPECT_LE(line.box.left() + line.box.width(), band.right * kPpi / 2540.0);
            EXPECT_GE(line.box.top(), mm(3) - 1);
            EXPECT_LE(line.box.top() + line.box.height(), height - mm(3) + 1);
            EXPECT_FALSE(QRectF(line.box).intersects(area.inside)) << "clear of the tracks";
            // The text's own size, turned: what an auto-size item turned so takes.
            TFont sized;
            sized.size = line.points;
            EXPECT_EQ(line.box.size(), turnedSize(measureItemText(heading, toQFont(sized, kPpi)), line.turn));
        }
    }
    // A heading too long for the spine at any size leaves it empty.
    EXPECT_TRUE(layoutSpines(QString(400, u'W'), TFont(), ltBackCard, kPpi).empty());
}
