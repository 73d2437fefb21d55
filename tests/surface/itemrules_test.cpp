/*
 * Checks the rules for item text and placement on plain values, without a form, and then how item
 * text is painted and measured. Painting is judged by pixels: render() fills the same box either
 * through paintItemText() or through Qt's own drawText(), and the tests compare the two images.
 */
#include "document/itemrules.h"
#include "output/painting.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace sleevo;

TEST(ItemRules, TrimDropsCharactersOfCode32OrBelow)
{
    // Both ends are trimmed and blanks inside stay. QString::trimmed() follows another rule: it
    // would keep code 1 and strip code 160.
    struct Case {
        QString typed, kept;
    } cases[] = {
        {"  hello  ", "hello"},
        {QString("\t\x01 hi there\r\n"), "hi there"},
        {QString(" \x1f "), ""},
        {"a", "a"},
        {QString::fromUtf8("\u00a0nbsp\u00a0"), QString::fromUtf8("\u00a0nbsp\u00a0")}, // code 160 stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(trimText(c.typed), c.kept) << c.typed.toStdString();
}

TEST(ItemRules, LineTextIs126Underscores)
{
    EXPECT_EQ(LineText(), QString(126, u'_'));
}

TEST(ItemRules, NewItemTop)
{
    const HoleOutline standardHole{true, 197, 56}; // spans 197 to 253 at 96 ppi
    // The candidate is two below the lowest bottom. Strictly inside the outline it moves to two
    // below its end: 198 + 2 = 200 lies between 197 and 253, so the top is 253 + 2 = 255. From the
    // surface height 453 on it goes back to 10: 451 + 2 no longer fits, 450 + 2 does.
    struct Case {
        const char *name;
        int lowestBottom;
        HoleOutline hole;
        int top;
    } cases[] = {
        {"empty label", 0, standardHole, 10},
        {"below the lowest item", 40, standardHole, 42},
        {"into the hole outline", 198, standardHole, 255},
        {"exactly at the outline's top", 195, standardHole, 197},
        {"at the outline's last row", 250, standardHole, 255},
        {"past the outline", 251, standardHole, 253},
        {"no room left", 451, standardHole, 10},
        {"one row of room", 450, standardHole, 452},
        {"case label has no hole", 198, HoleOutline{}, 200},
        {"items above the label", -30, standardHole, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(newItemTop(c.lowestBottom, 453, c.hole), c.top);
    }
}

namespace {

// Without the mnemonic flag drawText() draws an ampersand as it stands, so that branch serves as
// the reference.
QImage render(const QString &text, bool mnemonics)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    if (mnemonics) {
        paintItemText(p, image.rect(), text, font, Qt::black);
    } else {
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    return image;
}

} // namespace

TEST(ItemPainting, DoubledAmpersandDrawsOneAmpersand)
{
    EXPECT_EQ(render("A&&B", true), render("A&B", false));
}

TEST(ItemPainting, SingleAmpersandIsNotDrawnAndUnderlinesTheNextCharacter)
{
    const QImage drawn = render("a& b", true);
    const QImage plain = render("a b", false);
    EXPECT_NE(drawn, plain) << "the blank is underlined";
    // The two differ only in the underline: below the letters' baseline area.
    int firstDifferentRow = -1;
    // The break leaves only the inner loop; the outer condition then ends the scan. Equal images
    // would leave -1, which fails the last check too.
    for (int y = 0; y < drawn.height() && firstDifferentRow < 0; ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != plain.pixel(x, y)) {
                firstDifferentRow = y;
                break;
            }
        }
    }
    EXPECT_GE(firstDifferentRow, 17);
}

TEST(ItemPainting, EmptyTextMeasuresAsOneSpace)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    EXPECT_EQ(measureItemText(QString(), font), measureItemText(" ", font));
    EXPECT_GT(measureItemText(" ", font).width(), 0);
    const QFontMetrics metrics(font);
    // Measuring agrees with painting: a doubled ampersand counts as one character, a single one
    // adds no width.
    EXPECT_EQ(measureItemText("a&&b", font).width(), metrics.size(Qt::TextSingleLine, "a&b").width());
    EXPECT_EQ(measureItemText("a&b", font).width(), metrics.size(Qt::TextSingleLine, "ab").width());
    EXPECT_EQ(measureItemText("a", font).height(), metrics.height());
}
