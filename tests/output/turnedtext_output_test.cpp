// Turned items in output: the screen's pixels, the exported picture, a Sharp
// print, the PDF's text, and the straight text turned onto its box.

#include "document/itemrules.h"
#include "document/itemturn.h"
#include "output/painting.h"
#include "output/render.h"
#include "platform/dispatch.h"
#include "support/documentfixture.h"
#include "support/textchecks.h"

#include <QPainter>

using namespace sleevo;
using namespace sleevo::test;

namespace {

class TurnedOutputTest : public DocumentFixture {
protected:
    // A text at at, in a face with outlines on every machine, turned through the
    // item list's menu.
    TItemLabel *turnedText(const QString &text, QPoint at, TItemTurn by, int times = 1)
    {
        TItemLabel *item = insertText(text);
        TFont f = item->itemFont();
        f.name = "DejaVu Sans";
        f.size = 14;
        item->setItemFont(f);
        item->move(at);
        state(form).takeShown();
        turnChecked(by, times);
        return item;
    }
    // The last entry alone checked, then the menu's turn.
    void turnChecked(TItemTurn by, int times)
    {
        TCheckListBox *list = form->TextCheckListBox;
        for (int k = 0; k < list->count(); ++k)
            list->setChecked(k, k == list->count() - 1);
        for (int k = 0; k < times; ++k)
            dispatchEvent([&] { form->TurnClick(list, by); });
    }
    void addTurnedItems()
    {
        turnedText("Reads upward", QPoint(20, 130), TItemTurn::Left);
        turnedText("Upside down", QPoint(160, 60), TItemTurn::Left, 2);
        turnedText("Reads downward", QPoint(300, 150), TItemTurn::Right);
        insertLine()->move(60, 300);
        state(form).takeShown();
        turnChecked(TItemTurn::Right, 1);
        // Cut at a box the user gave it.
        TItemLabel *cut = turnedText("cut at its box", QPoint(300, 300), TItemTurn::None, 0);
        cut->setAutoSize(false);
        cut->resize(60, 22);
        state(form).takeShown();
        turnChecked(TItemTurn::Left, 1);
        insertText("straight");
    }
};

// The pixels whose alpha is above the threshold.
std::vector<QPoint> inked(const QImage &image, int threshold)
{
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > threshold)
                ink.emplace_back(x, y);
    return ink;
}

// The share of want's ink that image inks within a pixel.
double matched(const std::vector<QPoint> &want, const QImage &image)
{
    int found = 0;
    for (const QPoint &p : want) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = image.rect().contains(p + QPoint(dx, dy)) && qAlpha(image.pixel(p + QPoint(dx, dy))) > 64;
        found += near;
    }
    return want.empty() ? 0 : double(found) / double(want.size());
}

} // namespace

TEST_F(TurnedOutputTest, ExportEqualsTheScreenAtEveryTurn)
{
    addTurnedItems();
    const TDesign &d = form->CaptureDesign();
    ASSERT_EQ(d.items[0].turn, TItemTurn::Left);
    ASSERT_EQ(d.items[1].turn, TItemTurn::Half);
    ASSERT_EQ(d.items[2].turn, TItemTurn::Right);
    ASSERT_EQ(d.items[3].turn, TItemTurn::Right);
    EXPECT_GT(d.items[0].box.height(), d.items[0].box.width()) << "a quarter turn stands tall";
    for (int type : {0, 3}) {
        SCOPED_TRACE(type);
        form->TypeRadioGroup->setItemIndex(type);
        form->show();
        const QImage screen = state(form).Panel3->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString png = path(QStringLiteral("turned-%1.png").arg(type));
        dialogs->answerFile(png);
        dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
        const QImage out = QImage(png).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(out.size(), screen.size());
        EXPECT_EQ(firstDifference(screen, out, labelRegion(*form)), QPoint(-1, -1));
        int ink = 0;
        const QRect upward = d.items[0].box;
        for (int y = upward.top(); y <= upward.bottom(); ++y)
            for (int x = upward.left(); x <= upward.right(); ++x)
                ink += qGray(out.pixel(x, y)) < 128;
        EXPECT_GT(ink, 50) << "the upward text is drawn in its box";
    }
}

// Each turn draws the straight text's pixels turned onto the box, up to a pixel
// of hinting; the other way round does not match.
TEST(TurnedPainting, TheTextIsTheStraightOneTurned)
{
    TFont f;
    f.name = "DejaVu Sans";
    f.size = 16;
    f.set(fsUnderline, true);
    const QFont font = toQFont(f, 96);
    const QString text = QStringLiteral("Turn 42 &Left");
    const QSize straightSize = measureItemText(text, font);
    const QImage straight = itemImage(straightSize, text, font, Qt::black);
    const std::vector<QPoint> straightInk = inked(straight, 128);
    ASSERT_GT(straightInk.size(), 200u);

    const auto turnedInk = [&](TItemTurn turn) {
        const QTransform t = turnPlacement(QRect(QPoint(0, 0), turnedSize(straightSize, turn)), turn);
        std::vector<QPoint> ink;
        for (const QPoint &p : straightInk)
            ink.push_back(t.mapRect(QRectF(p, QSizeF(1, 1))).topLeft().toPoint());
        return ink;
    };
    struct Case {
        const char *name;
        TItemTurn turn, other;
    } const cases[] = {
        {"left", TItemTurn::Left, TItemTurn::Right},
        {"upside down", TItemTurn::Half, TItemTurn::None},
        {"right", TItemTurn::Right, TItemTurn::Left},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = itemImage(turnedSize(straightSize, c.turn), text, font, Qt::black,
                                       TTextCurve::Straight, {}, c.turn);
        ASSERT_EQ(image.size(), turnedSize(straightSize, c.turn));
        EXPECT_GT(matched(turnedInk(c.turn), image), 0.97);
        EXPECT_LT(matched(turnedInk(c.other), image), 0.7);
        // Nothing beyond the turned text: its ink is the straight text's, turned.
        EXPECT_GT(matched(inked(image, 128), [&] {
                      QImage back(image.size(), QImage::Format_ARGB32);
                      back.fill(Qt::transparent);
                      for (const QPoint &p : turnedInk(c.turn))
                          back.setPixel(p, qRgba(0, 0, 0, 255));
                      return back;
                  }()),
                  0.97);
    }
}

// A Sharp print draws as the PDF does, in vectors: the same turned texts as the
// pixels, up to the smoothing of edges; and the PDF keeps them as words.
TEST_F(TurnedOutputTest, SharpPrintAndThePdfTurnTheSameTexts)
{
    addTurnedItems();
    const TLabelView view = form->labelView();
    const QImage pixels = renderLabelImage(view);
    QImage sharp(pixels.size(), QImage::Format_RGB32);
    sharp.fill(Qt::white);
    QPainter p(&sharp);
    RenderLabelSharp(view, p, sharp.width(), sharp.height());
    p.end();
    const InkMatch m = sharpInkMatch(pixels, sharp);
    EXPECT_GT(m.ink, 300);
    EXPECT_LT(m.unmatched, m.ink / 50);

    const QString pdf = path("turned.pdf");
    dialogs->answerFile(pdf);
    dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
    const QString text = pdfWords(pdf);
    for (const char *words : {"Readsupward", "Upsidedown", "Readsdownward", "straight"})
        EXPECT_TRUE(text.contains(QLatin1String(words))) << words << " in " << text.toStdString();
}
