// Label files through the document alone: no window, no widgets.

#include "document/curvedtext.h"
#include "document/itemedits.h"
#include "document/itemrules.h"
#include "document/labelfile.h"
#include "support/labelfixtures.h"
#include "support/picturefixtures.h"
#include "support/printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sleevo::test {

namespace {

// Takes label files through writing, reading and opening, and checks that they come back with the
// same bytes and items and that odd, missing or unknown keys fall back as expected. Label text or
// a design built in memory goes to a temporary folder, readLabelFile reads it, openLabel makes a
// design of it at 96, and writeLabelFile may write that design out again. The order of writes
// matters, because keys already in a file change what is written over it: a straight item then
// gets curve=0 or angle=0, and an ended merge an empty table. A file that can't be opened gives
// empty bytes here, not an error.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the key lines of one item without a section header, so the caller puts "[textline0]" or
// the like before them and may add curve= or angle= after them. Height comes before width, as in
// the file, and swapping the two still compiles. The characters of styles stand for bold, italic,
// underline and strikeout in that order: "1101" gives fontunderline=0 and 1 for the rest. There
// must be at least four of them, since the loop reads that many.
QByteArray itemText(const char *text, int left, int top, int height, int width, bool autoSize, int colour,
                    const char *face, int size, const char *styles)
{
    QByteArray t = QByteArray("text=") + text + "\nleft=" + QByteArray::number(left) + "\ntop="
        + QByteArray::number(top) + "\nheight=" + QByteArray::number(height) + "\nwidth=" + QByteArray::number(width)
        + "\nautosize=" + (autoSize ? "1" : "0") + "\nfontcolor=" + QByteArray::number(colour) + "\nfontname=" + face
        + "\nfontsize=" + QByteArray::number(size) + '\n';
    // The order here is both that of the characters in styles and that of the lines in the file;
    // the round trip compares bytes, so moving a key breaks it.
    const char *const keys[] = {"fontbold", "fontitalic", "fontunderline", "fontstrikeout"};
    for (int k = 0; k < 4; ++k)
        t += QByteArray(keys[k]) + '=' + styles[k] + '\n';
    return t;
}

// Labels as the program writes them; $PICTURE stands for a picture made here.
struct SavedLabel {
    const char *name;
    QByteArray text;
};
// Each sample is input and expected output at once, so it must be spelled just as the writer
// spells it: the order of sections and keys, the line ends and the last newline all count. A value
// the reader would replace, such as a zoom of 11, could not come back the same.
std::vector<SavedLabel> savedLabels()
{
    // The empty text section stands last, which lets other samples cut the text at "[textline]"
    // and put a section of their own in its place.
    const QByteArray newLabel = "[type]\ntype=0\n[background]\nvisible=0\nimage=\nstretch=0\nzoom=10\nleft=0\ntop=26\n"
                                "width=0\nheight=217\nautosize=0\n[textline]\ncount=0\n";
    // Each item strains something else: a box of 150 by 20 that must survive auto-size, a corner
    // left of the label, text beyond ASCII with a corner above the label, and a value that holds
    // '=' and brackets beside a negative font size. That last text comes back whole only if its
    // line is split at the first '='.
    QByteArray items = "[textline]\ncount=4\n[textline0]\n"
        + itemText("Side A & B", 40, 10, 20, 150, true, -16777208, "Tahoma", 8, "0000") + "[textline1]\n"
        + itemText("!LINE", -30, 100, 14, 400, false, 255, "DejaVu Serif", 12, "1101") + "[textline2]\n"
        + itemText("\xc3\xa9t\xc3\xa9 \xe2\x80\x94 50%", 500, -8, 31, 77, false, 16711680, "DejaVu Sans Mono", 26,
                   "0110")
        + "[textline3]\n" + itemText("=[x]=", 3, 3, 9, 9, false, -16777208, "Tahoma", -4, "0000");
    // The box argument brings whole lines for left, top, width and height, each with its line end,
    // because "autosize=" is joined straight onto it. The sample with auto-size on gives 160 by
    // 120, the size of the picture the test makes.
    const auto withPicture = [](int type, const char *stretch, int zoom, const char *box, const char *autoSize) {
        return "[type]\ntype=" + QByteArray::number(type) + "\n[background]\nvisible=1\nimage=$PICTURE\nstretch="
            + stretch + "\nzoom=" + QByteArray::number(zoom) + '\n' + box + "autosize=" + autoSize + '\n';
    };
    // The straight items among the curved and turned ones have no curve= or angle= line, so these
    // samples also hold the writer to leaving the key out when it makes a new file.
    return {
        {"a new label", newLabel},
        {"items on a new label", newLabel.left(newLabel.indexOf("[textline]")) + items},
        {"a stretched picture zoomed", withPicture(1, "1", 7, "left=-12\ntop=30\nwidth=300\nheight=260\n", "0")
                                            + items},
        {"a picture at its own size", withPicture(2, "1", 10, "left=0\ntop=0\nwidth=160\nheight=120\n", "1")
                                          + "[textline]\ncount=0\n"},
        {"a mini case", withPicture(3, "1", 3, "left=5\ntop=-5\nwidth=20\nheight=2000\n", "0") + items},
        {"texts along the rim", newLabel.left(newLabel.indexOf("[textline]")) + "[textline]\ncount=3\n[textline0]\n"
                                    + itemText("Over", 100, 4, 60, 250, false, 255, "Tahoma", 14, "1000")
                                    + "curve=1\n[textline1]\n"
                                    + itemText("Straight", 10, 200, 20, 80, false, 0, "Tahoma", 8, "0000")
                                    + "[textline2]\n"
                                    + itemText("Under", 90, 380, 50, 270, false, 0, "DejaVu Serif", 12, "0010")
                                    + "curve=2\n"},
        {"turned items", newLabel.left(newLabel.indexOf("[textline]")) + "[textline]\ncount=4\n[textline0]\n"
                             + itemText("Spine", 5, 100, 120, 20, false, 255, "Tahoma", 10, "1000")
                             + "angle=90\n[textline1]\n"
                             + itemText("Upside", 200, 30, 20, 80, false, 0, "Tahoma", 8, "0000")
                             + "angle=180\n[textline2]\n"
                             + itemText("Straight", 10, 200, 20, 80, false, 0, "Tahoma", 8, "0000") + "[textline3]\n"
                             + itemText("!LINE", 400, 150, 100, 26, false, 0, "Tahoma", 8, "0000")
                             + "angle=270\n"},
    };
}

} // namespace

TEST(LabelFileFormat, LabelsTheProgramWroteAreWrittenBackByteForByte)
{
    QTemporaryDir dir;
    // The picture has to exist and decode, since a failed load adds a message and the test expects
    // none.
    const QString picture = writeFile(dir.filePath("photo.png"), encodeWithQt(photoLike(160, 120), "PNG"));
    for (const SavedLabel &saved : savedLabels()) {
        SCOPED_TRACE(saved.name);
        QByteArray text = saved.text;
        text.replace("$PICTURE", picture.toUtf8());
        const QString file = writeFile(dir.filePath("saved.lbl"), text);
        const TOpenedLabel opened = openLabel(file, readLabelFile(file), 96, freshOpenBasis(96));
        EXPECT_EQ(opened.messages, QStringList());
        const QString again = dir.filePath("again.lbl");
        // An old file would leak into the result: after the rim sample, for one, its curve keys
        // would make the writer add curve=0 to straight items. Removing it makes each sample a
        // first write.
        QFile::remove(again);
        writeLabelFile(again, opened.design);
        EXPECT_EQ(bytesOf(again).toStdString(), text.toStdString());
    }
}

// What the reader makes of odd values, and what a window shows after Open.
TEST(LabelFileFormat, OpenAppliesTheKeysAsTheReaderDoes)
{
    QTemporaryDir dir;
    // Every call gets a basis of its own, so a case does not start from what the one before it
    // opened.
    const auto open = [&](const QByteArray &text) {
        const QString file = writeFile(dir.filePath("odd.lbl"), text);
        return openLabel(file, readLabelFile(file), 96, freshOpenBasis(96));
    };

    // Sections 0 and 2 of three: two items, in slots 1 and 2, in file order.
    TOpenedLabel l = open("[textline]\ncount=3\n[textline2]\ntext=second\nautosize=0\n[textline0]\ntext=first\n");
    // The section's number decides the order, not its place in the text: [textline2] is written
    // first yet gives the second item. The absent section 1 leaves no gap, so that item has slot
    // 1, not 2.
    ASSERT_EQ(l.design.items.size(), 2u);
    EXPECT_EQ(l.design.items[0].text, "first");
    EXPECT_EQ(l.design.items[1].text, "second");
    EXPECT_EQ(l.design.items[1].slot, 1);
    // A slot not used before keeps its corner and, off auto-size, a new control's size.
    EXPECT_EQ(l.design.items[1].box, QRect(0, 0, 100, 30));
    // Without an autosize key the item is on auto-size, and without font keys it has the window's
    // font, so its box is measured from "first".
    EXPECT_EQ(l.design.items[0].box.size(), itemTextSize("first", windowFont(), 96));

    // Types, zooms and flags out of range keep the reset's values.
    struct Case {
        const char *name;
        QByteArray text;
        // A missing key expects the same as a refused one: type 0, zoom 10, stretch mode 0. Zoom
        // is refused outside its range, so 0 and 11 both give 10, while stretch is held to its
        // nearest end, 9 becoming 3 and -5 becoming -1.
        int type, zoom, stretchMode;
        bool shown;
    } const cases[] = {
        {"type 4, the back card", "[type]\ntype=4\n", 4, 10, 0, false},
        {"type 7, the slim DVD case", "[type]\ntype=7\n", 7, 10, 0, false},
        {"type 8", "[type]\ntype=8\n", 0, 10, 0, false},
        {"type -1", "[type]\ntype=-1\n", 0, 10, 0, false},
        {"type in words", "[type]\ntype=two\n", 0, 10, 0, false},
        {"type in hex", "[type]\ntype=0x2\n", 2, 10, 0, false},
        {"visible true", "[background]\nvisible=true\nzoom=3\n", 0, 10, 0, false},
        {"visible 2, zoom 0", "[background]\nvisible=2\nzoom=0\n", 0, 10, 0, true},
        {"zoom 11", "[background]\nvisible=1\nzoom=11\n", 0, 10, 0, true},
        {"stretch 9 is Max Height", "[background]\nvisible=1\nstretch=9\nzoom=4\n", 0, 4, 3, true},
        {"stretch -5 selects none", "[background]\nvisible=1\nstretch=-5\n", 0, 10, -1, true},
    };
    // Flags are read as numbers: visible=2 shows the background, visible=true does not. That case
    // also shows that a hidden background leaves its zoom alone, since zoom=3 is in range and
    // still gives 10.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TDesign d = open(c.text).design;
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.background.zoom, c.zoom);
        EXPECT_EQ(d.background.stretchMode, c.stretchMode);
        EXPECT_EQ(d.background.shown, c.shown);
    }

    // Colours in hex; an auto-size item in the window's font keeps its saved size,
    // in any other colour it comes back at its text's size.
    l = open("[textline]\ncount=3\n[textline0]\ntext=a\nfontcolor=0x0000FF\nautosize=0\n"
             "[textline1]\ntext=Kept\nwidth=200\nheight=40\n"
             "[textline2]\ntext=Measured\nwidth=200\nheight=40\nfontcolor=$FF\n");
    ASSERT_EQ(l.design.items.size(), 3u);
    // Both hex spellings are covered: 0x0000FF here and $FF in the third item come to 255.
    EXPECT_EQ(l.design.items[0].font.color, 255);
    EXPECT_EQ(l.design.items[1].box.size(), QSize(200, 40));
    EXPECT_EQ(l.design.items[2].font.color, 255);
    EXPECT_EQ(l.design.items[2].box.size(), itemTextSize("Measured", l.design.items[2].font, 96));

    // A picture that is not there is said, and the background stays shown, empty.
    l = open("[background]\nvisible=1\nimage=/nowhere/gone.png\nleft=7\n");
    EXPECT_EQ(l.messages, QStringList{"Background image \"/nowhere/gone.png\" can't load."});
    EXPECT_TRUE(l.design.background.shown);
    EXPECT_TRUE(l.design.background.picture.isEmpty());
    // The key after the failed image is still applied, so a picture that won't load does not stop
    // the rest of its section.
    EXPECT_EQ(l.design.background.box.x(), 7);
}

TEST(LabelFileFormat, ACurvedItemReadsBackLaidAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("rim.lbl");
    TDesign d;
    const QPointF centre = labelCentre(QSize(453, 453));
    for (const auto &[curve, middle] : {std::pair{TTextCurve::AlongTop, QRect(200, 20, 51, 13)},
                                        std::pair{TTextCurve::AlongBottom, QRect(300, 360, 40, 14)}}) {
        TDesignItem item;
        // Taken before the item is added, the count gives 0 and then 1, the slots that opening
        // gives to sections 0 and 1. Any other number would make the whole-item comparison below
        // fail.
        item.slot = int(d.items.size());
        item.text = QStringLiteral("Along the rim");
        item.font.name = QStringLiteral("DejaVu Sans");
        item.font.size = 12;
        item.curve = curve;
        // The small rectangle only says where round the rim the text goes; the box kept in the
        // item is the one measured along the curve about the label's centre.
        item.box = measuredItemBox(item.text, item.font, 96, curve, centre, middle);
        d.items.push_back(item);
    }
    writeLabelFile(file, d);
    const TOpenedLabel opened = openLabel(file, readLabelFile(file), 96, freshOpenBasis(96));
    ASSERT_EQ(opened.design.items.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(opened.design.items[i], d.items[i]) << i;

    // Written straight over the curved file: the key says so, and reads straight.
    d.items[0].curve = TTextCurve::Straight;
    d.items[1].curve = TTextCurve::Straight;
    // The first item now differs from the file in its curve alone, the second in its width as
    // well, and both must read back straight.
    d.items[1].box.setWidth(d.items[1].box.width() + 1);
    writeLabelFile(file, d);
    // The key is written out as 0 because the file already had it; a straight item in a new file
    // gets no curve line at all, as the round trip samples show.
    EXPECT_TRUE(bytesOf(file).contains("fontstrikeout=0\ncurve=0\n"));
    for (const TLabelFileItem &item : readLabelFile(file).items)
        EXPECT_EQ(item.curve, TTextCurve::Straight);

    // Missing, unknown or not a number: straight.
    const QString odd = writeFile(dir.filePath("odd.lbl"), "[textline]\ncount=3\n[textline0]\ntext=a\ncurve=3\n"
                                                           "[textline1]\ntext=b\ncurve=top\n[textline2]\ntext=c\n");
    for (const TLabelFileItem &item : readLabelFile(odd).items)
        EXPECT_EQ(item.curve, TTextCurve::Straight) << item.text.toStdString();
}

TEST(LabelFileFormat, ATurnedItemReadsBackAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("turned.lbl");
    const TItemFrame frame = itemFrame(0, 96);
    TDesign d;
    for (TItemTurn turn : {TItemTurn::Left, TItemTurn::Half, TItemTurn::Right}) {
        TDesignItem item;
        item.slot = int(d.items.size());
        item.text = QStringLiteral("Turned %1").arg(int(turn));
        item.font.name = QStringLiteral("DejaVu Sans");
        item.font.size = 12;
        // Only the corner of the 1 by 1 rectangle matters, the size comes from the text. The
        // corners lie at x 0, 30 and 60.
        item.box = measuredItemBox(item.text, item.font, 96, TTextCurve::Straight, frame.centre,
                                   QRect(30 * item.slot, 40, 1, 1));
        // This must come after the measuring, because turning works on the box the item already
        // has and swaps its sides about its centre for a quarter turn.
        setItemTurn(item, turn, frame);
        d.items.push_back(item);
    }
    writeLabelFile(file, d);
    // The first item is turned left, which is written as 90.
    EXPECT_TRUE(bytesOf(file).contains("fontstrikeout=0\nangle=90\n"));
    const TOpenedLabel opened = openLabel(file, readLabelFile(file), 96, freshOpenBasis(96));
    ASSERT_EQ(opened.design.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(opened.design.items[i], d.items[i]) << i;

    // Written straight over the turned file: the key says so, and reads straight.
    for (TDesignItem &item : d.items)
        setItemTurn(item, TItemTurn::None, frame);
    writeLabelFile(file, d);
    EXPECT_TRUE(bytesOf(file).contains("fontstrikeout=0\nangle=0\n"));
    for (const TDesignItem &item : openLabel(file, readLabelFile(file), 96, freshOpenBasis(96)).design.items)
        EXPECT_EQ(item.turn, TItemTurn::None);

    // Anything but 90, 180 and 270 is straight; a curve wins over an angle.
    const QString odd = writeFile(dir.filePath("odd.lbl"),
                                  "[textline]\ncount=7\n[textline0]\ntext=a\nangle=45\n[textline1]\ntext=b\nangle=-90\n"
                                  "[textline2]\ntext=c\nangle=360\n[textline3]\ntext=d\nangle=left\n"
                                  "[textline4]\ntext=e\n[textline5]\ntext=f\nangle=270\ncurve=1\n"
                                  "[textline6]\ntext=g\nangle=0x5A\n");
    // Angles are not folded into a full circle: -90 is not taken for 270, nor 360 for 0 by
    // arithmetic; they are simply not among the accepted values. The last item's 0x5A is 90, so it
    // does turn left.
    const TDesign read = openLabel(odd, readLabelFile(odd), 96, freshOpenBasis(96)).design;
    ASSERT_EQ(read.items.size(), 7u);
    // The sixth item is in this range too: its angle=270 would be valid alone, but curve=1 beside
    // it clears the turn.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(read.items[i].turn, TItemTurn::None) << read.items[i].text.toStdString();
    EXPECT_EQ(read.items[5].curve, TTextCurve::AlongTop);
    EXPECT_EQ(read.items[6].turn, TItemTurn::Left) << "a number as every key reads one";
}

TEST(LabelFileFormat, ADamagedPictureIsReportedAndTheItemsStillRead)
{
    QTemporaryDir dir;
    // The bytes begin with the PNG signature but no image follows, so the file is found and looks
    // like a PNG, and fails in decoding. This is another path than the missing file above.
    const QString picture = writeFile(dir.filePath("broken.png"), "\x89PNG\r\n\x1a\n broken");
    const QString file = writeFile(dir.filePath("l.lbl"), "[background]\nvisible=1\nimage=" + picture.toUtf8()
                                                              + "\n[textline]\ncount=1\n[textline0]\ntext=kept\n");
    const TOpenedLabel l = openLabel(file, readLabelFile(file), 96, freshOpenBasis(96));
    // One failure gives one message; its wording is left open but for the closing full stop.
    ASSERT_EQ(l.messages.size(), 1);
    EXPECT_TRUE(l.messages[0].endsWith(u'.'));
    // The box at the corner with auto-size on, so 0 by 0.
    EXPECT_EQ(l.design.background.box, QRect(0, 0, 0, 0));
    EXPECT_TRUE(l.design.background.autoSize);
    ASSERT_EQ(l.design.items.size(), 1u);
}

// A merge's table is kept in a section of its own, relative to the label where
// it lies in the label's folder; ending the merge over a file that had one says so.
TEST(LabelFileFormat, AMergeTableIsWrittenOnlyWhenChosen)
{
    QTemporaryDir dir;
    TDesign d;
    TDesignItem item;
    item.text = QStringLiteral("For ${Name}");
    d.items.push_back(item);
    const QString file = dir.filePath("guests.lbl");
    writeLabelFile(file, d);
    // Kept to compare with the last write, which must add the empty merge section to these bytes
    // and change nothing else.
    const QByteArray plain = bytesOf(file);
    EXPECT_FALSE(plain.contains("[merge]"));

    // The three tables lie beside the label, in a folder below it, and outside its folder; the
    // last keeps its full path. None of them is created, so writing and opening a label must work
    // on the path alone.
    const struct {
        QString table;
        QByteArray written;
    } cases[] = {
        {dir.filePath("guests.csv"), "\n[merge]\ntable=guests.csv\n"},
        {dir.filePath("data/a b.csv"), "\n[merge]\ntable=data/a b.csv\n"},
        {"/elsewhere/t.csv", "\n[merge]\ntable=/elsewhere/t.csv\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        d.mergeTable = c.table;
        // Each round writes over the same file, so the new table has to replace the one before it
        // at the end of the file.
        writeLabelFile(file, d);
        EXPECT_TRUE(bytesOf(file).endsWith(c.written)) << bytesOf(file).toStdString();
        const TOpenedLabel opened = openLabel(file, readLabelFile(file), 96, freshOpenBasis(96));
        // Reading undoes the shortening: "guests.csv" comes back as the full path in the label's
        // folder.
        EXPECT_EQ(opened.design.mergeTable, c.table);
        EXPECT_EQ(opened.design.items.front().text, item.text);
    }
    d.mergeTable.clear();
    writeLabelFile(file, d);
    // Compare the first write, which had no table and no old section and so wrote nothing about a
    // merge. Here the section stays with an empty value, which reads back as no table.
    EXPECT_EQ(bytesOf(file), plain + "[merge]\ntable=\n");
    EXPECT_EQ(openLabel(file, readLabelFile(file), 96, freshOpenBasis(96)).design.mergeTable, QString());
}

} // namespace sleevo::test
