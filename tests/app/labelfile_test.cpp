/*
 * Writes label files as plain bytes, opens them through the window's form and checks what the
 * reader made of them: items, fonts, background, zoom, messages and the Modified flag. One group
 * of tests goes out and back, building a design in the form, saving it and reading it again; the
 * other feeds hand-written sections to the reader to pin down defaults, limits and failures. The
 * fixture's form, its scripted dialogs and its temporary folder carry the state, so an answer has
 * to be queued before the click that asks for it. Messages are judged by filtering the recorded
 * dialog calls on their prefix. One test reads the same texts with and without a window and
 * compares the two results.
 */
#include "document/labeltypes.h"
#include "support/documentfixture.h"
#include "support/filelimits.h"
#include "document/itemrules.h"
#include "document/labelfile.h"
#include "support/labelfixtures.h"
#include "output/painting.h"
#include "surface/picture.h"

#include <QtEndian>
#include <charconv>


using namespace sleevo;
using namespace sleevo::test;

using LabelFileTest = DocumentFixture;

// Fills the form with values that differ from the reader's defaults, so that a key lost on the way
// out or back shows as a mismatch instead of passing by luck.
TEST_F(LabelFileTest, SaveThenOpenGivesTheSameDesign)
{
    form->TypeRadioGroup->setItemIndex(2);
    QImage red(120, 90, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = writeFile(path("back.png"), encodeWithQt(red, "PNG"));
    dialogs->answerFile(picture);
    form->SelectSpeedButtonClick(form->SelectSpeedButton);
    // The negative left edge matters: the box has to come back with its sign, and at 300 by 200 it
    // differs from the picture's own 120 by 90.
    state(form).Image->setGeometry(-20, 15, 300, 200);
    state(form).takeShown();
    form->ZoomTrackBar->Tag = 7;
    // A file without a usable zoom opens at 10, so 7 can come back only if the value was really
    // written and read.
    form->ZoomTrackBar->setPosition(7);

    for (int i = 0; i < TLabelSurface::SlotCount; ++i) {
        // Every tenth item is a line, the first being item 9, and the rest are texts. The
        // ampersand is there because it must survive as an ordinary character.
        TItemLabel *item = i % 10 == 9 ? insertLine() : insertText(QStringLiteral("Item %1 & more").arg(i));
        TFont f = windowFont();
        f.name = i % 2 ? QStringLiteral("Courier") : QStringLiteral("Tahoma");
        f.size = 6 + i % 7;
        // The style runs through 0 to 15, so each combination of its four bits is saved at least
        // once.
        f.style = i % 16;
        // The mask keeps the colour to 24 bits and first matters at item 85: 85 times 0x030507 is
        // 0x100AB53, which is cut to 0x00AB53.
        f.color = (i * 0x030507) & 0xFFFFFF;
        item->setItemFont(f);
        if (i % 3 == 0) {
            // Auto size goes off before the box is set, so that these items carry a size of their
            // own. Item 9, for example, becomes 49 wide and 16 high.
            item->setAutoSize(false);
            item->resize(40 + i, 12 + i % 5);
        }
        // Every fourth item lies left of the origin: item 4 goes to (-34, 8), while item 5 goes to
        // (15, 10). Positions off the label must be kept as they are.
        item->move(i % 4 == 0 ? -30 - i : 3 * i, 2 * i);
        state(form).takeShown();
    }
    // Plain copies of what an item shows. Item pointers would be of no use for the comparison,
    // because New empties the list before the file is read.
    struct Saved {
        QString text;
        QRect box;
        bool autoSize;
        TFont font;
    };
    std::vector<Saved> saved;
    for (int i = 0; i < itemCount(); ++i) {
        TItemLabel *item = entryItem(i);
        saved.push_back({item->text(), item->geometry(), item->autoSize(), item->itemFont()});
    }
    // Read back from the form instead of repeating the numbers set above, since the zoom and a
    // hundred items were set after them.
    const QRect imageBox = state(form).Image->geometry();

    const QString file = path("full.lbl");
    saveAs(file);
    ASSERT_FALSE(state(form).Modified);
    form->NewSpeedButtonClick(form->NewSpeedButton); // unchanged: nothing asked
    // Proves the form is empty first; otherwise items left from before the save could pass for
    // items read from the file.
    ASSERT_EQ(itemCount(), 0);
    open(file);

    EXPECT_EQ(form->TypeRadioGroup->itemIndex(), 2);
    EXPECT_FALSE(state(form).Image->isHidden());
    EXPECT_EQ(state(form).Image->geometry(), imageBox);
    // The picture keeps its natural size whatever box it is drawn in, so this shows the file was
    // loaded again and not scaled to the box.
    EXPECT_EQ(state(form).Image->picture().size(), QSize(120, 90));
    EXPECT_EQ(form->ZoomTrackBar->position(), 7);
    EXPECT_EQ(form->ZoomTrackBar->Tag, 7);
    EXPECT_EQ(form->StretchRadioGroup->itemIndex(), 1) << "the stretch flag read as the mode";
    ASSERT_EQ(itemCount(), 100);
    for (int i = 0; i < itemCount(); ++i) {
        SCOPED_TRACE(i);
        TItemLabel *item = entryItem(i);
        // The list entry and the slot must be the same object, not just equal ones: reading fills
        // the slots from the first on, without gaps.
        EXPECT_EQ(item, state(form).ItemSlots[size_t(i)]) << "slots 1, 2, 3 … in list order";
        EXPECT_EQ(item->text(), saved[size_t(i)].text);
        EXPECT_EQ(item->geometry(), saved[size_t(i)].box);
        EXPECT_EQ(item->autoSize(), saved[size_t(i)].autoSize);
        EXPECT_EQ(item->itemFont(), saved[size_t(i)].font);
        EXPECT_FALSE(form->TextCheckListBox->checked(i));
    }
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), -1);
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + file);
}

// Each text leaves out or spoils something, and the expected columns say what the reader puts in
// its place.
TEST_F(LabelFileTest, ReaderAppliesDefaultsAndItsRules)
{
    // The expected columns show the rules at work: a type of 8, -1 or a word falls back to 0; a
    // zoom of 0 or 11 falls back to 10 while 4 is kept; a missing section and an empty text are
    // passed over without ending the list, so sections 0 and 2 of 3 give two items. Without a
    // count no item is read, even if its section is there.
    struct Case {
        const char *name;
        QByteArray text;
        int type;
        int items;
        bool imageShown;
        int zoom;
    } cases[] = {
        {"sections 0 and 2 of 3", "[textline]\ncount=3\n[textline0]\ntext=A\n[textline2]\ntext=C\n", 0, 2, false, 10},
        {"type 8", "[type]\ntype=8\n", 0, 0, false, 10},
        {"type -1", "[type]\ntype=-1\n", 0, 0, false, 10},
        {"type word", "[type]\ntype=jewel\n", 0, 0, false, 10},
        {"type 3", "[type]\ntype=3\n", 3, 0, false, 10},
        {"zoom 0", "[background]\nvisible=1\nzoom=0\n", 0, 0, true, 10},
        {"zoom 11", "[background]\nvisible=1\nzoom=11\n", 0, 0, true, 10},
        {"zoom 4", "[background]\nvisible=1\nzoom=4\n", 0, 0, true, 4},
        {"visible word", "[background]\nvisible=true\nimage=/nowhere.png\n", 0, 0, false, 10},
        {"visible 0 with an image", "[background]\nvisible=0\nimage=/nowhere.png\n", 0, 0, false, 10},
        {"no count", "[textline0]\ntext=A\n", 0, 0, false, 10},
        {"empty text skipped", "[textline]\ncount=2\n[textline0]\ntext=\n[textline1]\ntext=B\n", 0, 1, false, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so that a default seen here is not a value left by the case
        // before.
        createForm();
        open(label("case.lbl", c.text));
        EXPECT_EQ(form->TypeRadioGroup->itemIndex(), c.type);
        EXPECT_EQ(itemCount(), c.items);
        EXPECT_EQ(!state(form).Image->isHidden(), c.imageShown);
        EXPECT_EQ(form->ZoomTrackBar->position(), c.zoom);
        EXPECT_FALSE(state(form).Modified);
        // The whole list of calls is compared, not a filtered one. The cases that name
        // /nowhere.png while the picture is not visible therefore also show that a hidden picture
        // raises no complaint about its file.
        EXPECT_EQ(dialogs->calls, QStringList{"open: " + state(form).OpenDialog.Filter}) << "no notice";
    }
}

TEST_F(LabelFileTest, ValuesOfItems)
{
    // Covers how single values are read: the word !LINE stands for a line item, 0x and $ both
    // introduce a hexadecimal colour, and a bold flag of 2 counts as set because it is not zero.
    QByteArray text = "[textline]\ncount=4\n"
                      "[textline0]\ntext=!LINE\nautosize=0\nwidth=180\n"
                      "[textline1]\ntext=Red\nfontcolor=0x0000FF\n"
                      "[textline2]\ntext=Blue\nfontcolor=$FF0000\nfontbold=2\nfontname=\n"
                      "[textline3]\ntext=";
    // Longer than the 2047 characters that are kept, so the last item shows where a text is cut.
    text += QByteArray(3000, 'w') + "\n";
    open(label("items.lbl", text));
    ASSERT_EQ(itemCount(), 4);
    EXPECT_EQ(entryItem(0)->text(), LineText());
    EXPECT_EQ(entryItem(0)->width(), 180);
    EXPECT_EQ(entryItem(1)->itemFont().color, 255);
    EXPECT_EQ(entryItem(2)->itemFont().color, 0xFF0000);
    EXPECT_TRUE(entryItem(2)->itemFont().has(fsBold));
    EXPECT_EQ(entryItem(2)->itemFont().name, "Tahoma") << "an empty name leaves the name";
    EXPECT_EQ(entryItem(3)->text().size(), 2047);
    // The list must show the same cut text as the item; a cut made in one place alone would let
    // the two drift apart.
    EXPECT_EQ(form->TextCheckListBox->text(3).size(), 2047);
}

// Both items are saved at 150 by 40 with auto size on. On reading, the plain one keeps that size,
// while the coloured one is measured afresh from its text.
TEST_F(LabelFileTest, AutoSizeItemKeepsItsSavedSizeOnlyInTheWindowFont)
{
    TItemLabel *plain = insertText("Plain");
    TItemLabel *coloured = insertText("Coloured");
    // A colour alone is enough to make the font differ from the window's, although it has no
    // effect on how large the text is.
    coloured->setFontColor(0x00FF00);
    plain->resize(150, 40);   // as the mover leaves it
    coloured->resize(150, 40);
    state(form).takeShown();
    const QString file = path("sizes.lbl");
    saveAs(file);
    open(file);
    EXPECT_EQ(entryItem(0)->size(), QSize(150, 40));
    // The expected size is worked out from the font as read back, at 96 dots per inch, so the
    // check holds whichever fonts the machine has.
    EXPECT_EQ(entryItem(1)->size(), measureItemText("Coloured", toQFont(entryItem(1)->itemFont(), 96)));
}

// Saving changes the keys it writes inside the existing file and does not start the file afresh,
// so sections beyond the new count stay behind.
TEST_F(LabelFileTest, SavingFewerItemsOverALargerFileKeepsTheOldSections)
{
    const QString file = label("five.lbl", "[textline]\ncount=5\n[textline0]\ntext=a\n[textline1]\ntext=b\n"
                                            "[textline2]\ntext=c\n[textline3]\ntext=d\n[textline4]\ntext=e\n");
    open(file);
    // Queued ahead of the clicks below, so that a question raised on the way finds its answer
    // waiting.
    dialogs->answerQuestion(MsgButton::Yes);
    form->TextCheckListBox->setChecked(4, true);
    form->TextCheckListBox->setChecked(3, true);
    form->TextCheckListBox->setChecked(2, true);
    form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
    form->SaveSpeedButtonClick(form->SaveSpeedButton);
    EXPECT_TRUE(contents(file).contains("[textline4]\ntext=e"));
    // The count is what keeps the leftovers out: with count=2 the reader takes sections 0 and 1,
    // and the old section 4 stays in the file unread.
    EXPECT_TRUE(contents(file).contains("count=2"));
    open(file);
    EXPECT_EQ(itemCount(), 2);
}

// A picture that cannot be found must not stop the reading: the box, the items, the file name and
// the unmodified state all have to be as after an ordinary open.
TEST_F(LabelFileTest, MissingPictureGivesTheNoticeOnceAndOpenCompletes)
{
    const QString file = label("missing.lbl", "[background]\nvisible=1\nimage=/no/such/picture.png\n"
                                               "left=5\ntop=6\nwidth=70\nheight=80\n"
                                               "[textline]\ncount=1\n[textline0]\ntext=kept\n");
    open(file);
    // Comparing the complete filtered list also fails if the notice comes twice.
    EXPECT_EQ(dialogs->calls.filter("notice:"),
              QStringList{"notice: Background image \"/no/such/picture.png\" can't load."});
    EXPECT_FALSE(state(form).Image->isHidden());
    EXPECT_EQ(state(form).Image->geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(itemCount(), 1);
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(state(form).FileName, file);
}

// The file exists but is no picture, so this is reported as an error and not with the notice for a
// missing one. The items stand after the background in the file and must still be read.
TEST_F(LabelFileTest, DamagedPictureCostsTheBackgroundNotTheItems)
{
    const QString picture = writeFile(path("broken.png"), "not a png at all");
    const QString file = label("damaged.lbl", "[background]\nvisible=1\nimage=" + picture.toUtf8()
                                                  + "\n[textline]\ncount=2\n[textline0]\ntext=one\n"
                                                    "[textline1]\ntext=two\n");
    open(file);
    EXPECT_EQ(dialogs->calls.filter("error:"), QStringList{"error: PNG image is not valid."});
    EXPECT_EQ(itemCount(), 2);
    EXPECT_FALSE(state(form).Modified);
    // The folder of the opened label is remembered, with its closing slash, even though the
    // picture failed.
    EXPECT_EQ(state(form).OpenPath, dir.path() + "/");
    // The background stays switched on with an empty picture: the label still says visible=1, and
    // a failed load does not turn that off.
    EXPECT_FALSE(state(form).Image->isHidden());
    EXPECT_TRUE(state(form).Image->picture().isEmpty());
}

TEST_F(LabelFileTest, HostilePicturePathsCostTheBackgroundNotTheItems)
{
    for (const HostilePicture &h : makeHostilePictures(dir.path())) {
        SCOPED_TRACE(h.name);
        // The form is kept through the loop, so the messages of the previous picture have to go
        // before the next one is opened.
        dialogs->calls.clear();
        open(label("hostile.lbl", "[background]\nvisible=1\nimage=" + h.path.toUtf8()
                                      + "\n[textline]\ncount=2\n[textline0]\ntext=one\n[textline1]\ntext=two\n"));
        // A folder is no file at all: the missing-picture notice, as for a path that names nothing.
        if (QFileInfo(h.path).isDir())
            EXPECT_EQ(dialogs->calls.filter("notice:"), QStringList{"notice: Background image \"" + h.path + "\" can't load."});
        else
            EXPECT_EQ(dialogs->calls.filter("error:"), QStringList{"error: " + errorReportText(h.message)});
        EXPECT_EQ(itemCount(), 2);
        EXPECT_FALSE(state(form).Modified);
    }
}

// A picture within the size bounds that there is not memory enough for.
TEST_F(LabelFileTest, PictureWithoutMemoryEnoughCostsTheBackgroundNotTheItems)
{
    if (!AddressSpaceLimit::available())
        GTEST_SKIP() << "the sanitizers reserve the address space themselves";
    // A 32-bit bitmap of 16000 x 12500 pixels, its 800 MB of pixels a hole in the file.
    QByteArray header(54, '\0');
    // Writes a 32-bit number into the header at a byte offset, lowest byte first whatever the
    // machine's own order, as the bitmap format demands.
    auto put = [&](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
    header[0] = 'B';
    header[1] = 'M';
    // The sizes have to agree: 16000 times 12500 pixels of 4 bytes are 800,000,000 bytes, and the
    // 54 bytes of header come on top.
    put(2, 54 + 800'000'000u);
    put(10, 54);
    put(14, 40);
    put(18, 16000);
    put(22, 12500);
    header[26] = 1;
    header[28] = 32;
    const QString picture = writeFile(path("large.bmp"), header);
    // The length is set without writing the pixels, so the file has the size its header claims at
    // next to no cost in time or disk.
    QFile(picture).resize(54 + 800'000'000);
    const QString file = label("large.lbl", "[background]\nvisible=1\nimage=" + picture.toUtf8()
                                                + "\n[textline]\ncount=1\n[textline0]\ntext=kept\n");
    {
        // The limit is 268,435,456 bytes, far below the 800 million the pixels need. It lives in a
        // block of its own so that it covers the open and not the checks after it.
        AddressSpaceLimit limit(256 << 20);
        open(file);
    }
    EXPECT_EQ(dialogs->calls.filter("error:"), QStringList{"error: Out of memory."});
    EXPECT_EQ(itemCount(), 1);
}

// The same accented text arrives in three encodings and must read the same from each. The line
// ends are carriage return and line feed, which must not end up in the text.
TEST_F(LabelFileTest, FilesFromOtherSystemsOpen)
{
    const QString accented = QString::fromUtf8("Caf\u00e9 cr\u00e8me");
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = "[textline]\r\ncount=1\r\n[textline0]\r\ntext=" + accented + "\r\n";
    // Appends the low byte of each character first, after the FF FE mark: the letter U+00E9
    // becomes E9 00.
    for (QChar ch : text)
        utf16.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16LE", utf16},
        {"Windows-1252", "[textline]\r\ncount=1\r\n[textline0]\r\ntext=Caf\xE9 cr\xE8me\r\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(label("foreign.lbl", c.bytes));
        // Stops here if nothing was read, since the next line takes the first item for granted.
        ASSERT_EQ(itemCount(), 1);
        EXPECT_EQ(entryItem(0)->text(), accented);
    }
}

// A count is a claim, not a promise. The reader must neither walk through two thousand million
// numbers nor reserve room for them.
TEST_F(LabelFileTest, HugeCountAndMissingFileReadQuickly)
{
    open(label("huge.lbl", "[textline]\ncount=2147483647\n[textline0]\ntext=only\n"));
    EXPECT_EQ(itemCount(), 1);
    // The cost follows the sections present, not the numbers they claim.
    open(label("far.lbl", "[textline]\ncount=999999999\n[textline999999998]\ntext=far\n"
                          "[textline999999999]\ntext=beyond the count\n"));
    // Numbers run from 0 to one below the count: with a count of 999999999, section 999999998 is
    // the last that is read and section 999999999 falls outside.
    ASSERT_EQ(itemCount(), 1);
    EXPECT_EQ(entryItem(0)->text(), "far");
    // A path with no file behind it opens as an empty label of type 0 and still becomes the
    // current file name.
    open(path("does-not-exist.lbl"));
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(form->TypeRadioGroup->itemIndex(), 0);
    EXPECT_EQ(state(form).FileName, path("does-not-exist.lbl"));
}

TEST_F(LabelFileTest, AMillionSections)
{
    // Written a piece at a time: the test's own 20 MB would cost as much as the reading.
    QFile file(path("million.lbl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray piece = "[textline]\ncount=2147483647\n";
    char number[16];
    for (int i = 0; i < 1000000; ++i) {
        piece += "[textline";
        // The conversion writes no closing zero, so the length is taken from the end it returns.
        // The largest number, 999999, needs 6 of the 16 bytes.
        piece.append(number, std::to_chars(number, number + sizeof number, i).ptr - number);
        piece += "]\ntext=\n";
        if (piece.size() > 60000) {
            file.write(piece);
            piece.truncate(0);
        }
    }
    // Repeats a section already written with an empty text. Taking the later one would give an
    // item; taking the first gives none, because an empty text is skipped.
    piece += "[textline999999]\ntext=last\n";
    file.write(piece);
    // Closed before the label is opened, because written bytes may still wait in the file's buffer
    // until then.
    file.close();
    open(file.fileName());
    EXPECT_EQ(itemCount(), 0) << "of two sections of one name, the first counts";
}

TEST_F(LabelFileTest, MegabyteLines)
{
    // A single line of 8,388,608 letters, to show that the length of a line is no obstacle and
    // that the text is still cut at 2047.
    const QByteArray wide = "[textline]\ncount=1\n[textline0]\ntext=" + QByteArray(8 << 20, 'm') + "\n";
    open(label("wide.lbl", wide));
    ASSERT_EQ(itemCount(), 1);
    EXPECT_EQ(entryItem(0)->text().size(), 2047);
}

TEST_F(LabelFileTest, PictureFromAnotherMachineIsFoundBesideTheLabel)
{
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString picture = writeFile(path("cover.png"), encodeWithQt(blue, "PNG"));
    // The stored path is of the Windows form and leads nowhere here, so the name after the last
    // backslash, cover.png, has to be looked for in the label's own folder.
    const QString file = label("travelled.lbl", "[background]\nvisible=1\nimage=C:\\Pictures\\cover.png\n"
                                                 "stretch=0\n[textline]\ncount=1\n[textline0]\ntext=kept\n");
    open(file);
    EXPECT_TRUE(dialogs->calls.filter("notice:").isEmpty());
    EXPECT_EQ(state(form).Image->picture().size(), QSize(30, 20));
    EXPECT_EQ(state(form).BackgroundFile, picture);
    EXPECT_EQ(state(form).ImagePath, dir.path() + "/");
    EXPECT_EQ(itemCount(), 1);
    EXPECT_TRUE(state(form).Modified) << "the path to save has changed";
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + file + "*");

    // Saved, it names the picture where it now lies; read again, nothing has moved.
    dispatchEvent([&] { form->SaveSpeedButtonClick(form->SaveSpeedButton); });
    EXPECT_TRUE(contents(file).contains("image=" + picture.toUtf8()));
    // Empties the form so that the second reading starts from the saved file alone. The stored
    // path is now right, so opening no longer marks the label as modified.
    form->NewSpeedButtonClick(form->NewSpeedButton);
    open(file);
    EXPECT_FALSE(state(form).Modified);
}

// The document's Open gives the label a window just made shows after Open, with
// the same messages in the same order: sleevo-export and everything else that
// reads labels without a window rely on it.
TEST_F(LabelFileTest, TheDocumentOpensWhatTheWindowOpens)
{
    const QString photo = writeFile(path("photo.jpg"), encodeWithQt(photoLike(200, 150), "JPG"));
    const QString small = writeFile(path("small.png"), encodeWithQt(photoLike(40, 30), "PNG"));
    const QString broken = writeFile(path("broken.png"), "\x89PNG\r\n\x1a\n broken");
    struct Case {
        const char *name;
        QByteArray text;
    };
    // Seven texts written out by hand, joined below by a rich label for each of the four types.
    // With two resolutions that makes 22 comparisons.
    std::vector<Case> cases = {
        {"nothing", ""},
        {"a small picture, no box", "[background]\nvisible=1\nimage=" + small.toUtf8() + "\n"},
        {"a missing picture", "[type]\ntype=2\n[background]\nvisible=1\nimage=/gone/x.png\nstretch=3\n"},
        {"a damaged picture", "[background]\nvisible=1\nimage=" + broken.toUtf8()
                                  + "\n[textline]\ncount=1\n[textline0]\ntext=after\n"},
        {"items with keys missing", "[textline]\ncount=4\n[textline0]\ntext=a\nautosize=0\n"
                                    "[textline1]\ntext=b\nfontsize=20\nleft=9\n[textline3]\ntext=!LINE\nfontbold=1\n"},
        {"a hidden picture", "[background]\nvisible=0\nimage=" + photo.toUtf8() + "\nleft=5\n"},
        {"texts along the rim", "[type]\ntype=2\n[textline]\ncount=4\n[textline0]\ntext=Over the top\nleft=60\ntop=8\n"
                                "fontname=DejaVu Serif\nfontsize=14\ncurve=1\n[textline1]\ntext=Under\nleft=140\n"
                                "top=250\nwidth=9\nheight=9\nfontbold=1\ncurve=2\n[textline2]\ntext=Kept box\n"
                                "autosize=0\nleft=20\ntop=100\nwidth=90\nheight=40\ncurve=2\n"
                                "[textline3]\ntext=odd\ncurve=7\n"},
    };
    for (int type = 0; type < 4; ++type)
        cases.push_back({"a rich label", richLabelText(type, photo, type % 3)});

    for (const int ppi : {96, 144}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(ppi));
            const QString file = label("case.lbl", c.text);
            createForm(ppi);
            // Cleared once the form stands, so that what remains at the end was said while
            // opening.
            dialogs->calls.clear();
            open(file);
            const TOpenedLabel opened = openLabel(file, readLabelFile(file), ppi, freshOpenBasis(ppi));
            TDesign window = form->CaptureDesign();
            // Each loaded the picture itself: the same pixels, not the same copy.
            EXPECT_TRUE(window.background.picture.image() == opened.design.background.picture.image());
            // With the pixels found equal, the window's copy is replaced by the other one, so that
            // comparing the designs as wholes is about everything else in them.
            window.background.picture = opened.design.background.picture;
            EXPECT_TRUE(opened.design == window);
            // Repeats the comparison field by field, because the one above can say that the
            // designs differ but not where.
            const TBackground &b = opened.design.background, &w = window.background;
            EXPECT_EQ(opened.design.type, window.type);
            EXPECT_EQ(b.shown, w.shown);
            EXPECT_EQ(b.file, w.file);
            EXPECT_EQ(b.picture.size(), w.picture.size());
            EXPECT_EQ(b.naturalSize, w.naturalSize);
            EXPECT_EQ(b.box, w.box);
            EXPECT_EQ(b.autoSize, w.autoSize);
            EXPECT_EQ(b.stretch, w.stretch);
            EXPECT_EQ(b.stretchMode, w.stretchMode);
            EXPECT_EQ(b.zoom, w.zoom);
            EXPECT_EQ(b.zoomReference, w.zoomReference);
            // The loop below indexes both lists by the window's length, so a difference in length
            // has to end the test first.
            ASSERT_EQ(opened.design.items.size(), window.items.size());
            for (size_t i = 0; i < window.items.size(); ++i) {
                EXPECT_EQ(opened.design.items[i].box, window.items[i].box) << i;
                EXPECT_TRUE(opened.design.items[i].font == window.items[i].font) << i;
            }
            QStringList said;
            for (const QString &call : dialogs->calls) {
                // Cuts the kind off at the first colon, so "error: PNG image is not valid." leaves
                // "PNG image is not valid.". Later colons stay in the message, and calls such as
                // the open dialog are passed over.
                if (call.startsWith("notice: ") || call.startsWith("error: "))
                    said << call.mid(call.indexOf(": ") + 2);
            }
            EXPECT_EQ(opened.messages, said);
        }
    }
}

// The covers are chosen beside the four radio buttons, as a radio button is; a
// label of each opens as its type and saves it again.
TEST_F(LabelFileTest, CoversChosenOpenedAndSavedAsTheirType)
{
    EXPECT_EQ(form->CoverTypeButton->text(), QStringLiteral("Covers"));
    chooseCover(ltBackCard);
    EXPECT_EQ(state(form).Design.type, ltBackCard);
    EXPECT_EQ(form->TypeRadioGroup->itemIndex(), -1);
    EXPECT_EQ(form->CoverTypeButton->text(), QStringLiteral("Back Card"));
    // Wider than the workspace at 100 %: shown whole, at the zoom that fits.
    EXPECT_LT(state(form).Panel3->zoom(), 1.0);
    EXPECT_LE(state(form).Panel3->width(), form->Panel1->width());
    EXPECT_TRUE(state(form).Modified);

    // The cover shown chosen again runs nothing.
    state(form).Modified = false;
    // The flag was put back by hand just before, so a second run of the choice would show by
    // setting it again.
    chooseCover(ltBackCard);
    EXPECT_FALSE(state(form).Modified);

    for (int type : {ltBackCard, ltBooklet, ltDvdCase, ltSlimDvdCase}) {
        SCOPED_TRACE(type);
        createForm();
        open(label("cover.lbl", QByteArray("[type]\ntype=") + QByteArray::number(type) + "\n"));
        EXPECT_EQ(state(form).Design.type, type);
        EXPECT_EQ(form->TypeRadioGroup->itemIndex(), -1);
        EXPECT_FALSE(state(form).Modified);
        // The type is part of the name, so each save goes to a file of its own and does not meet
        // the one saved before.
        const QString file = path(QStringLiteral("again%1.lbl").arg(type));
        saveAs(file);
        EXPECT_TRUE(contents(file).contains("type=" + QByteArray::number(type))) << contents(file).toStdString();
    }

    // A radio button takes the label back from a cover.
    form->TypeRadioGroup->setItemIndex(ltMiniCase);
    EXPECT_EQ(state(form).Design.type, ltMiniCase);
    EXPECT_EQ(form->CoverTypeButton->text(), QStringLiteral("Covers"));
}
