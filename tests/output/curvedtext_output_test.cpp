// Texts along the rim in output: the screen's pixels, the exported picture, the
// PDF's text, and the ink an auto-size box holds.

#include "document/curvedtext.h"
#include "document/itemrules.h"
#include "output/painting.h"
#include "output/render.h"
#include "support/documentfixture.h"
#include "support/textchecks.h"

#include <QPainter>
#include <cmath>

using namespace sleevo;
using namespace sleevo::test;

namespace {

class CurvedOutputTest : public DocumentFixture {
protected:
    // A text at at, laid that way, in a face with outlines on every machine.
    TItemLabel *curvedText(const QString &text, QPoint at, TTextCurve way, int points = 14)
    {
        TItemLabel *item = insertText(text);
        TFont f = item->itemFont();
        f.name = "DejaVu Sans";
        f.size = points;
        item->setItemFont(f);
        item->move(at);
        item->setCurve(way);
        state(form).takeShown();
        return item;
    }
};

// The box of the pixels that are not transparent.
QRect inkOf(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST_F(CurvedOutputTest, ExportEqualsTheScreenAndFollowsTheRim)
{
    curvedText("Along the top of the disc", QPoint(150, 15), TTextCurve::AlongTop);
    curvedText("and under its bottom", QPoint(160, 410), TTextCurve::AlongBottom);
    TItemLabel *cut = curvedText("cut at its box", QPoint(330, 300), TTextCurve::AlongBottom, 10);
    cut->setAutoSize(false);
    cut->resize(40, 30);
    state(form).takeShown();
    insertText("straight");
    for (int type : {0, 3}) {
        SCOPED_TRACE(type);
        form->TypeRadioGroup->setItemIndex(type);
        form->show();
        const QImage screen = state(form).Panel3->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage out = renderLabelImage(form->labelView());
        EXPECT_EQ(firstDifference(screen, out, labelRegion(*form)), QPoint(-1, -1));
    }

    // On the disc the title's ink bends with the rim: at its ends it stands lower
    // than at its middle, by what a circle of its radius drops.
    form->TypeRadioGroup->setItemIndex(0);
    const QImage out = renderLabelImage(form->labelView());
    const auto topInk = [&](int x) {
        for (int y = 0; y < 120; ++y)
            if (qGray(out.pixel(x, y)) < 128)
                return y;
        return -1;
    };
    int middleTop = 120, sideTop = -1;
    for (int x = 210; x < 245; ++x)
        if (topInk(x) >= 0)
            middleTop = std::min(middleTop, topInk(x));
    for (int x = 95; x < 125; ++x)
        sideTop = std::max(sideTop, topInk(x));
    EXPECT_GT(sideTop, middleTop + 15) << "bent, not straight";
}

// Sharp print draws as the PDF does, in vectors: the same arcs as the pixels, up
// to the smoothing of edges.
TEST_F(CurvedOutputTest, SharpPrintLaysTheSameArcs)
{
    curvedText("Over the top of it all", QPoint(150, 15), TTextCurve::AlongTop);
    curvedText("and round the bottom", QPoint(160, 410), TTextCurve::AlongBottom);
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
}

TEST_F(CurvedOutputTest, ThePdfKeepsTheWordsAsText)
{
    curvedText("Rimtext", QPoint(180, 15), TTextCurve::AlongTop);
    curvedText("Underneath", QPoint(170, 400), TTextCurve::AlongBottom);
    const QString pdf = path("rim.pdf");
    dialogs->answerFile(pdf);
    dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
    const QString text = pdfWords(pdf);
    EXPECT_TRUE(text.contains("Rimtext")) << text.toStdString();
    EXPECT_TRUE(text.contains("Underneath")) << text.toStdString();
}

// The drawn pixels of an auto-size curved item: all inside its box, and reaching
// within a pixel of one side of each pair.
TEST(CurvedPainting, AnAutoSizeBoxHoldsItsPaintedInk)
{
    const QPointF centre(226.5, 226.5);
    struct Case {
        const char *name;
        TTextCurve curve;
        QRect given;
        int points;
        bool lined = false; // underlined and struck out: the bars follow the arc too
    } const cases[] = {
        {"over the top", TTextCurve::AlongTop, QRect(180, 10, 60, 20), 14},
        {"on the right", TTextCurve::AlongTop, QRect(380, 200, 15, 31), 10},
        {"under the bottom", TTextCurve::AlongBottom, QRect(150, 400, 41, 16), 18},
        {"close to the hole", TTextCurve::AlongBottom, QRect(200, 270, 40, 12), 8},
        {"lined over the top", TTextCurve::AlongTop, QRect(180, 10, 60, 20), 14, true},
        {"lined under the bottom", TTextCurve::AlongBottom, QRect(150, 400, 41, 16), 18, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFont f;
        f.name = "DejaVu Sans";
        f.size = c.points;
        f.set(fsUnderline, c.lined);
        f.set(fsStrikeOut, c.lined);
        const QFont font = toQFont(f, 96);
        const QRect box = measuredItemBox("Curved Text 42", font, c.curve, centre, c.given);
        // Drawn unclipped in a box 20 pixels larger all round, with the same middle.
        const QRect wide = box.adjusted(-20, -20, 20, 20);
        const QImage image = itemImage(wide.size(), "Curved Text 42", font, Qt::black, c.curve,
                                       centre - wide.topLeft());
        const QRect ink = inkOf(image).translated(wide.topLeft());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink)) << "box " << box.x() << "," << box.y() << " "
                                                              << box.width() << "x" << box.height();
        EXPECT_LE(std::min(ink.left() - box.left(), box.right() - ink.right()), 1);
        EXPECT_LE(std::min(ink.top() - box.top(), box.bottom() - ink.bottom()), 1);
    }
}
