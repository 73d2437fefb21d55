// Item slots whose box is huge keep pixels only for what shows on the surface
// and around it, while the screen still shows what Export writes.

#include "support/formfixture.h"
#include "output/painting.h"
#include "output/render.h"
#include "support/filelimits.h"

#include <optional>

using namespace sleevo;
using namespace sleevo::test;

namespace {

class HugeItemTest : public FormFixture {
protected:
    TItemLabel *item(const QString &text, TTextCurve curve, const QRect &box, bool lined)
    {
        TItemLabel *slot = insertText(text);
        TFont f = slot->itemFont();
        f.name = "DejaVu Sans";
        f.size = 14;
        f.set(fsUnderline, lined);
        slot->setItemFont(f);
        slot->setAutoSize(false);
        slot->setCurve(curve);
        slot->setGeometry(box);
        state(form).takeShown();
        return slot;
    }

    // The screen against the rendering, inside the label and off the hole.
    void expectScreenIsTheExport()
    {
        const QImage screen = state(form).Panel3->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage out = renderLabelImage(form->labelView());
        for (const QRect &r : state(form).Panel3->mask() - state(form).Panel5->geometry())
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ASSERT_EQ(screen.pixel(x, y), out.pixel(x, y)) << x << "," << y;
    }
};

constexpr int kHuge = 1000000;

} // namespace

TEST_F(HugeItemTest, HugeBoxKeepsAtMostTheSurfaceAndAroundItAndFollowsMoves)
{
    TItemLabel *ordinary = item("Ordinary", TTextCurve::Straight, QRect(150, 300, 200, 40), true);
    const struct {
        const char *name;
        TTextCurve curve;
        QRect box;
        bool lined;
    } cases[] = {
        {"straight", TTextCurve::Straight, QRect(226 - 8000, 40, 16000, 16000), false},
        {"along the top", TTextCurve::AlongTop, QRect(226 - 8000, 26 - 8000, 16000, 16000), true},
        {"underlined, far larger", TTextCurve::Straight, QRect(200 - kHuge / 2, 250, kHuge, kHuge), true},
        {"along the bottom, far larger", TTextCurve::AlongBottom,
         QRect(226 - kHuge / 2, 430 - kHuge / 2, kHuge, kHuge), false},
    };
    std::vector<TItemLabel *> huge;
    for (const auto &c : cases)
        huge.push_back(item(QString::fromLatin1(c.name), c.curve, c.box, c.lined));
    form->show();

    std::optional<AddressSpaceLimit> limit;
    if (AddressSpaceLimit::available())
        limit.emplace(512 << 20); // one 16000 x 16000 box drawn whole takes 1 GB
    const QSize surface = state(form).Panel3->size();
    qint64 ordinaryKey = 0;
    std::vector<qint64> keys(huge.size());
    // Small steps stay within what is kept; the last ones go past it.
    const QPoint steps[] = {{0, 0}, {3, -2}, {-40, 25}, {250, 0}, {0, -60}, {-400, 200}};
    for (const QPoint &by : steps) {
        SCOPED_TRACE(testing::Message() << "moved by " << by.x() << "," << by.y());
        for (TItemLabel *slot : huge)
            slot->move(slot->pos() + by);
        ordinary->move(ordinary->pos() + QPoint(by.x() % 50, by.y() % 50));
        state(form).takeShown();
        expectScreenIsTheExport();
        for (size_t i = 0; i < huge.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const TBoxPixels &kept = huge[i]->drawing();
            const QRect shown = QRect(-huge[i]->pos(), surface) & huge[i]->rect();
            EXPECT_TRUE(kept.part.contains(shown));
            EXPECT_EQ(kept.pixels.size(), kept.part.size());
            // The surface, and half of it (rounded) either side.
            EXPECT_LE(kept.pixels.width(), 2 * surface.width() + 1);
            EXPECT_LE(kept.pixels.height(), 2 * surface.height() + 1);
            // A straight text stays where it is in its box: a small step finds
            // its pixels kept.
            if (&by == &steps[1] && cases[i].curve == TTextCurve::Straight) {
                EXPECT_EQ(kept.pixels.cacheKey(), keys[i]);
            }
            keys[i] = kept.pixels.cacheKey();
        }
        // An ordinary item is drawn whole, once: its moves only copy pixels.
        const TBoxPixels &whole = ordinary->drawing();
        EXPECT_EQ(whole.part, ordinary->rect());
        if (ordinaryKey == 0)
            ordinaryKey = whole.pixels.cacheKey();
        EXPECT_EQ(whole.pixels.cacheKey(), ordinaryKey);
    }
}
