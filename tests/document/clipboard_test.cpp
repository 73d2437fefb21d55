/*
 * Checks how design items travel through the clipboard and how arrow keys move them. Items are
 * encoded as profile-style text, decoded under limits, and turned back into items; plain text
 * takes another path, through textLines to addTextItems. Both paths end in a TDesign whose slots
 * can run out, so the tests compare returned counts with the slots left. The expected boxes come
 * from the same insertion and measuring functions the editor code offers, at 96 dpi, rather than
 * from fixed pixel sizes.
 */
#include "document/clipboard.h"

#include "document/itemedits.h"
#include "document/itemrules.h"
#include "document/labelgeometry.h"

#include <gtest/gtest.h>

namespace sleevo::test {

namespace {

// Items as the commands make them: a text in the window's font, a rule, a bold
// red text resized by hand with auto-size off, and a text along the top.
std::vector<TDesignItem> sampleItems()
{
    // The design grows as items are pushed, because insertedItem takes it as input: a new item is
    // placed by what is already there.
    TDesign d;
    TFont bold = windowFont();
    bold.name = QStringLiteral("DejaVu Serif");
    bold.size = 14;
    bold.set(fsBold, true);
    const TItemFrame frame = itemFrame(d.type, 96);
    d.items.push_back(insertedItem(d, 0, QStringLiteral("Side A & B"), false, windowFont(), clWindowText, 96));
    d.items.push_back(insertedItem(d, 1, LineText(), true, windowFont(), 255, 96));
    // The accents, the equals sign and the brackets would all show an encoding that confuses text
    // with the syntax of keys and sections.
    TDesignItem fixed = insertedItem(d, 2, QStringLiteral("\u00e9t\u00e9 = [x]"), false, bold, 255, 96);
    setItemAutoSize(fixed, false, frame);
    // A negative left edge and a narrow, tall box that no measuring would give: both must survive
    // the round trip as stored numbers.
    fixed.box = QRect(-30, 400, 17, 60);
    d.items.push_back(fixed);
    TDesignItem curved = insertedItem(d, 3, QStringLiteral("Over the top"), false, bold, 0, 96);
    setItemCurve(curved, TTextCurve::AlongTop, frame);
    d.items.push_back(curved);
    return d.items;
}

// Pasted items carry slot 0 until they are added to a design, so the originals' slots are levelled
// before comparing whole items.
std::vector<TDesignItem> withoutSlots(std::vector<TDesignItem> items)
{
    for (TDesignItem &item : items)
        item.slot = 0;
    return items;
}

// One more item, in the lowest free slot.
void fillSlot(TDesign &d)
{
    // Needs a free slot, as front() on an empty list is undefined. The loops that call this stop
    // while the design is still below kItemSlotCount.
    TDesignItem item;
    item.slot = freeSlots(d).front();
    d.items.push_back(item);
}

// The announced count and the number of sections written are separate, so the header can lie:
// itemSections(2, 5) says count=2 but writes textline0 to textline4.
QByteArray itemSections(int count, int sections, const QByteArray &text = "x")
{
    QByteArray b = "[textline]\ncount=" + QByteArray::number(count) + '\n';
    for (int i = 0; i < sections; ++i)
        b += "[textline" + QByteArray::number(i) + "]\ntext=" + text + "\nleft=" + QByteArray::number(i) + '\n';
    return b;
}

} // namespace

TEST(Clipboard, ItemsComeBackAsTheyWereCopied)
{
    const std::vector<TDesignItem> items = sampleItems();
    const QByteArray encoded = encodeItems(items);
    EXPECT_TRUE(encoded.startsWith("[textline]\ncount=4\n[textline0]\ntext=Side A & B\nleft="));
    EXPECT_TRUE(encoded.contains("[textline1]\ntext=!LINE\n"));
    EXPECT_EQ(pastedItems(decodeItems(encoded), 0, 96), withoutSlots(items));
    EXPECT_EQ(itemsText(items), "Side A & B\n" + LineText() + "\n\u00e9t\u00e9 = [x]\nOver the top");
}

TEST(Clipboard, OutsideItemDataIsReadWithTheLabelFileReadersLimits)
{
    const QByteArray longText(3000, 'w');
    // The lone byte E9 is not valid UTF-8 and is expected to come back as é, its Latin-1 meaning.
    // The control character stays, and a font size that is no number does not lose the item.
    const QByteArray notUtf8 = "[textline]\ncount=1\n[textline0]\ntext=caf\xe9\x01!\nfontsize=banana\n";
    // The number of items is bounded by the count, the sections present and kItemSlotCount,
    // whichever is least: a count of 2000000000 over three sections gives 3. A section with empty
    // text is passed over without ending the read.
    struct Case {
        const char *name;
        QByteArray bytes;
        int items;
        QString firstText;
    } const cases[] = {
        {"nothing", {}, 0, {}},
        {"not a profile", QByteArray("\x00\xff\xfe garbage \x89PNG", 16), 0, {}},
        {"a far count over three sections", itemSections(2000000000, 3), 3, "x"},
        {"more sections than slots", itemSections(500, 150), kItemSlotCount, "x"},
        {"a count below the sections", itemSections(2, 5), 2, "x"},
        {"an empty text is skipped", "[textline]\ncount=2\n[textline0]\ntext=\n[textline1]\ntext=y\n", 1, "y"},
        {"a text past the value limit", itemSections(1, 1, longText), 1, QString(2047, u'w')},
        {"bytes that are not UTF-8", notUtf8, 1, QStringLiteral("caf\u00e9\u0001!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TLabelFileItem> entries = decodeItems(c.bytes);
        // Must stop the test on a mismatch, since front() below relies on the list not being
        // empty.
        ASSERT_EQ(int(entries.size()), c.items);
        if (c.items > 0) {
            EXPECT_EQ(entries.front().text, c.firstText);
        }
        // Whatever the keys say, each becomes an item as Open makes it.
        EXPECT_EQ(pastedItems(entries, 0, 96).size(), entries.size());
    }
}

// Lines are split, stripped of control characters, cut to 255 UTF-16 units and trimmed. The count
// covers the lines that still have text, even those beyond the number kept: "a", "b", "c", "d"
// with keep 2 gives two lines and a count of 4.
TEST(Clipboard, PlainTextBecomesCleanedLines)
{
    const QString tracklist = QStringLiteral("1\tOpening\t3:45\r\n\r\n  2\tSecond  \n\t \n3\tLast");
    // 254 letters plus a surrogate pair make 256 units before "tail". A cut at 255 would leave
    // half the pair, so the line ends at 254.
    const QString surrogates = QString(254, u'a') + QStringLiteral("\U0001F600tail");
    struct Case {
        const char *name;
        QString text;
        int keep;
        QStringList lines;
        int count;
    } const cases[] = {
        {"a track list's lines, tabs kept inside",
         tracklist, 10, {"1\tOpening\t3:45", "2\tSecond", "3\tLast"}, 3},
        {"no text", {}, 10, {}, 0},
        {"blank and control lines only", QStringLiteral(" \n\t\x01\n\x7f\u0085"), 10, {}, 0},
        {"control characters taken out", QStringLiteral("a\x01" "b\x1b[0m\u009bc"), 10, {"ab[0mc"}, 1},
        {"every kind of line break", QStringLiteral("a\rb\nc\r\nd\u2028e\u2029f"), 10,
         {"a", "b", "c", "d", "e", "f"}, 6},
        {"a long line cut at 255", QString(1 << 20, u'z'), 10, {QString(255, u'z')}, 1},
        {"blanks before the cut trimmed", QString(250, u'y') + QString(20, u' ') + u'y', 10,
         {QString(250, u'y')}, 1},
        {"a pair of surrogates not cut in two", surrogates, 10, {QString(254, u'a')}, 1},
        {"only as many lines as kept, all counted", QStringLiteral("a\n\nb\n \nc\nd"), 2, {"a", "b"}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TTextLines result = textLines(c.text, c.keep);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(result.count, c.count);
    }

    // Ten thousand lines: the first few kept, every one counted.
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QStringLiteral("Line %1").arg(i);
    const TTextLines result = textLines(many.join(u'\n'), 3);
    EXPECT_EQ(result.lines, QStringList({"Line 0", "Line 1", "Line 2"}));
    EXPECT_EQ(result.count, 10000);
    EXPECT_EQ(shortfallNotice(3, 10000), "Only 3 of 10000 lines fit on the label.");
}

TEST(Clipboard, CopiesGoIntoFreeSlotsTenPixelsOffAsFarAsSlotsLast)
{
    TDesign d;
    d.items = sampleItems();
    d.items[1].slot = 0; // slots 0 and 2 to 3 taken: the copies take 1, 4, 5, 6
    d.items[0].slot = 4;
    // Kept apart from d.items, which grows with the copies, so that later calls and comparisons
    // still use the same four items.
    const std::vector<TDesignItem> originals = d.items;
    ASSERT_EQ(addCopies(d, originals, 96), 4);
    ASSERT_EQ(d.items.size(), 8u);
    // Slots 0, 2, 3 and 4 are taken by now, so the lowest free ones are 1, 5, 6 and 7.
    const int copySlots[] = {1, 5, 6, 7};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TDesignItem &copy = d.items[4 + i];
        EXPECT_EQ(copy.slot, copySlots[i]);
        EXPECT_EQ(copy.text, originals[i].text);
        EXPECT_EQ(copy.font, originals[i].font);
        // A curved text is laid again round the centre where it now stands.
        const QRect moved = originals[i].box.translated(10, 10);
        // A straight copy is just shifted. A curved one is measured anew from the shifted box,
        // because its distance and angle from the centre have changed, and with them the extent of
        // its ink.
        EXPECT_EQ(copy.box, copy.curve == TTextCurve::Straight
                                ? moved
                                : measuredItemBox(copy.text, copy.font, 96, copy.curve, itemFrame(0, 96).centre, moved));
    }

    // Two slots left: two copies of four.
    while (d.items.size() < size_t(kItemSlotCount - 2))
        fillSlot(d);
    EXPECT_EQ(addCopies(d, originals, 96), 2);
    EXPECT_EQ(d.items.size(), size_t(kItemSlotCount));
    // A full design takes nothing more, and the call reports 0.
    EXPECT_EQ(addCopies(d, originals, 96), 0);
}

TEST(Clipboard, TextLinesAreInsertedOneBelowTheOther)
{
    TDesign d;
    TFont font = windowFont();
    font.size = 12;
    ASSERT_EQ(addTextItems(d, {"First", "Second"}, font, 255, 96), 2);
    TDesign byInsert;
    // Inserting one at a time into the growing design gives the reference, as the second position
    // depends on the first item.
    for (const QString text : {"First", "Second"})
        byInsert.items.push_back(insertedItem(byInsert, int(byInsert.items.size()), text, false, font, 255, 96));
    EXPECT_EQ(d.items, byInsert.items);
    EXPECT_EQ(d.items[0].box.top(), 10);
    // QRect::bottom() is the last row inside the box, so adding 3 leaves two empty rows between
    // the lines.
    EXPECT_EQ(d.items[1].box.top(), d.items[0].box.bottom() + 3);
    EXPECT_EQ(d.items[1].font.color, 255);

    while (d.items.size() < size_t(kItemSlotCount - 1))
        fillSlot(d);
    // One slot is left for three lines, so the first fits and the return value tells the caller
    // how many did.
    EXPECT_EQ(addTextItems(d, {"a", "b", "c"}, font, 0, 96), 1);
}

// The keypad modifier is ignored, since arrows on the keypad carry it. Control or Alt rules a
// nudge out, even together with Shift. Up is negative because y grows downward.
TEST(Nudge, ArrowsStepOneOrTenWithShiftAndNothingElse)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Empty when the key is not a nudge, which differs from a step of zero.
        std::optional<QPoint> step;
    } const cases[] = {
        {Qt::Key_Left, Qt::NoModifier, QPoint(-1, 0)},
        {Qt::Key_Right, Qt::NoModifier, QPoint(1, 0)},
        {Qt::Key_Up, Qt::NoModifier, QPoint(0, -1)},
        {Qt::Key_Down, Qt::NoModifier, QPoint(0, 1)},
        {Qt::Key_Left, Qt::ShiftModifier, QPoint(-10, 0)},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::KeypadModifier, QPoint(0, 10)},
        {Qt::Key_Up, Qt::KeypadModifier, QPoint(0, -1)},
        {Qt::Key_Right, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Home, Qt::NoModifier, std::nullopt},
        {Qt::Key_Delete, Qt::NoModifier, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << ", modifiers " << c.modifiers.toInt());
        EXPECT_EQ(nudgeStep(c.key, c.modifiers), c.step);
    }
}

} // namespace sleevo::test
