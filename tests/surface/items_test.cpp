/*
 * Drives the form's insert, font, colour, modify and delete buttons with scripted dialog answers
 * and checks the item slots against the entries of the list box. An insert fills the lowest free
 * slot, appends an entry and leaves that entry current and the only one checked, and many tests
 * start from this state. Font, colour and delete act on the checked entries; with none checked the
 * current entry gets checked, with none current the first checked one becomes current, and with
 * neither they stop. Changes made directly on an item are followed by takeShown() before the form
 * is used again.
 */
#include "support/formfixture.h"
#include "document/itemrules.h"
#include "output/painting.h"
#include "surface/shape.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/qtdialogs.h"

using namespace sleevo;
using namespace sleevo::test;

using ItemsTest = FormFixture;

namespace {
// The size an auto-sized item has in the window font at 96 pixels per inch, the resolution the
// tests expect on the surface.
QSize windowFontSize(const QString &text)
{
    return measureItemText(text, toQFont(windowFont(), 96));
}
} // namespace

TEST_F(ItemsTest, InsertPlacesFirstItemCentredAtTopAndSelectsIt)
{
    // The typed blanks are trimmed before the text is stored, measured and listed, so the size and
    // the left edge below are those of the bare word.
    TItemLabel *item = insertText("  Hello  ");

    ASSERT_EQ(item, state(form).ItemSlots[0]);
    EXPECT_FALSE(item->isHidden());
    EXPECT_EQ(item->text(), "Hello");
    EXPECT_EQ(item->size(), windowFontSize("Hello"));
    EXPECT_EQ(item->pos(), QPoint((453 - item->width()) / 2, 10));
    EXPECT_EQ(form->TextCheckListBox->text(0), "Hello");
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), 0);
    EXPECT_EQ(marks(), QList<bool>{true});
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]");
    EXPECT_EQ(dialogs->calls, QStringList{"query: Text / Insert Text:"});
    EXPECT_EQ(dialogs->lastMaxLength, 255);
}

TEST_F(ItemsTest, NextItemStartsBelowTheLowestAndSkipsTheHoleOutline)
{
    TItemLabel *first = insertText("first");
    // Puts the bottom of the first item at exactly 198. The next top would be 200, inside the hole
    // outline that spans 197 to 253, so it becomes 253 + 2 = 255.
    first->resize(first->width(), 198 - first->y());
    state(form).takeShown();
    TItemLabel *second = insertText("second");
    EXPECT_EQ(second->y(), 255);
    EXPECT_EQ(marks(), (QList<bool>{false, true})) << "only the new entry is checked";

    // With its top at 440, the item's bottom plus two reaches the surface height of 453, so
    // nothing fits below it.
    second->move(second->x(), 440);
    state(form).takeShown();
    EXPECT_EQ(insertText("third")->y(), 10) << "no room below: back to the top";
}

TEST_F(ItemsTest, EmptyOrCancelledTextInsertsNothing)
{
    dialogs->cancelQuery();
    form->InsertSpeedButtonClick(form->InsertSpeedButton);
    // Not cancelled, but nothing is left after trimming, which has the same outcome as a cancelled
    // query.
    dialogs->answerQuery(QString(" \t "));
    form->InsertSpeedButtonClick(form->InsertSpeedButton);
    EXPECT_EQ(form->TextCheckListBox->count(), 0);
    EXPECT_FALSE(state(form).Modified);
}

TEST_F(ItemsTest, LineItemIsAHundredWideAndTwoLinesHigh)
{
    TItemLabel *line = insertLine();
    EXPECT_EQ(line->text(), LineText());
    EXPECT_FALSE(line->autoSize());
    // Auto-size is off, so the long text does not set the width. The fixed 100 is centred like any
    // other width: (453 - 100) / 2 = 176.
    EXPECT_EQ(line->size(), QSize(100, 2 * windowFontSize(LineText()).height()));
    EXPECT_EQ(line->x(), 176);
    EXPECT_EQ(form->TextCheckListBox->text(0), LineText());
    EXPECT_TRUE(dialogs->calls.isEmpty()) << "a line asks nothing";
}

TEST_F(ItemsTest, LargerFontMakesTheNewItemSitRightOfCentre)
{
    // The two dialogs hold different colours, so the item's colour tells which of them is used for
    // a new item.
    TFont big = windowFont();
    big.size = 20;
    big.color = 0x0000FF;
    state(form).FontDialog.Font = big;
    state(form).ColorDialog.Color = 0x00FF00;
    TItemLabel *item = insertText("Wide title");

    // The left edge is worked out from the size in the window font, and the dialog font is applied
    // afterwards. The item then grows to the right only, which puts it off centre.
    const QSize small = windowFontSize("Wide title");
    EXPECT_EQ(item->x(), (453 - small.width()) / 2);
    EXPECT_GT(item->width(), small.width());
    EXPECT_EQ(item->itemFont().size, 20);
    EXPECT_EQ(item->itemFont().color, 0x00FF00) << "the colour dialog's colour wins";
}

TEST_F(ItemsTest, TextWiderThanTheSurfaceGetsANegativeLeft)
{
    TItemLabel *item = insertText(QString(200, u'W'));
    EXPECT_GT(item->width(), 453);
    // The centring formula is not clamped at 0, so a text that is too wide hangs over both edges
    // alike.
    EXPECT_EQ(item->x(), (453 - item->width()) / 2);
    EXPECT_LT(item->x(), 0);
}

TEST_F(ItemsTest, FreedSlotIsReusedAndDrawnUnderHigherSlots)
{
    insertText("one");
    insertText("two");
    insertText("three");
    // The last insert left the third entry checked. Moving the check to the first makes the delete
    // free slot 0 while slots 1 and 2 stay in use.
    form->TextCheckListBox->setChecked(2, false);
    form->TextCheckListBox->setChecked(0, true);
    dialogs->answerQuestion(MsgButton::Yes);
    form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
    EXPECT_TRUE(state(form).ItemSlots[0]->isHidden());
    EXPECT_EQ(state(form).ItemSlots[0]->text(), "");

    TItemLabel *again = insertText("four");
    EXPECT_EQ(again, state(form).ItemSlots[0]);
    EXPECT_EQ(form->TextCheckListBox->text(2), "four") << "its entry is last";
    // Qt stacks sibling widgets in the order of children(), later ones on top. The reused slot
    // keeps its low place although its entry is last, and Panel5 stays above the items.
    const QObjectList order = state(form).Panel3->children();
    EXPECT_LT(order.indexOf(state(form).ItemSlots[0]), order.indexOf(state(form).ItemSlots[1]));
    EXPECT_LT(order.indexOf(state(form).ItemSlots[2]), order.indexOf(state(form).Panel5));
}

TEST_F(ItemsTest, AllSlotsUsedGivesTheNotice)
{
    // Lines fill the slots without a query each. The reset of Modified afterwards is needed
    // because these inserts set it.
    for (int i = 0; i < TLabelSurface::SlotCount; ++i)
        insertLine();
    state(form).Modified = false;
    dialogs->answerQuery("one too many");
    form->InsertSpeedButtonClick(form->InsertSpeedButton);
    EXPECT_EQ(dialogs->calls.last(), "notice: Too many Text and Lne.");
    EXPECT_EQ(form->TextCheckListBox->count(), 100);
    EXPECT_FALSE(state(form).Modified);
}

TEST_F(ItemsTest, CancelledFontStillMarksModifiedAndNextItemTakesTheLoadedFont)
{
    TItemLabel *a = insertText("A");
    TFont special = windowFont();
    special.name = "Courier";
    special.size = 14;
    special.style = fsBold | fsItalic;
    // The font is set on the item behind the dialogs' back, so the only way it can reach the next
    // item is through the font button loading it into the dialog.
    a->setItemFont(special);
    state(form).takeShown();
    state(form).Modified = false;

    dialogs->cancelDialog();
    form->FontSpeedButtonClick(form->FontSpeedButton);
    EXPECT_TRUE(state(form).Modified);
    // The dialog opens with the current item's font and keeps it after the cancel, and the next
    // insert takes its font from there.
    EXPECT_EQ(dialogs->lastFontShown, special);

    TItemLabel *b = insertText("B");
    EXPECT_EQ(b->itemFont().name, "Courier");
    EXPECT_EQ(b->itemFont().size, 14);
    EXPECT_EQ(b->itemFont().style, fsBold | fsItalic);
}

TEST_F(ItemsTest, CancelledColorStillMarksModified)
{
    TItemLabel *a = insertText("A");
    a->setFontColor(0x123456);
    state(form).takeShown();
    state(form).Modified = false;
    dialogs->cancelDialog();
    form->ColorSpeedButtonClick(form->ColorSpeedButton);
    EXPECT_TRUE(state(form).Modified);
    // Colour works like the font: the item's colour is loaded into the dialog before it opens and
    // stays there after the cancel.
    EXPECT_EQ(dialogs->lastColorShown, 0x123456);
    EXPECT_EQ(insertText("B")->itemFont().color, 0x123456);
}

TEST_F(ItemsTest, FontShowsTheCurrentEntryAndChangesOnlyCheckedItems)
{
    TItemLabel *a = insertText("A");
    TItemLabel *b = insertText("B");
    TFont aFont = windowFont();
    aFont.size = 12;
    a->setItemFont(aFont);
    state(form).takeShown();
    TCheckListBox *list = form->TextCheckListBox;
    list->setChecked(1, true);
    list->setChecked(0, false);
    // A is current but unchecked and B is checked but not current. That separates the two roles:
    // the current entry supplies the font the dialog opens with, the checked ones receive the
    // chosen font.
    list->setItemIndex(0);

    TFont chosen = windowFont();
    chosen.size = 18;
    chosen.color = 0xFF;
    dialogs->answerFont(chosen);
    form->FontSpeedButtonClick(form->FontSpeedButton);

    EXPECT_EQ(dialogs->lastFontShown, aFont);
    EXPECT_EQ(a->itemFont(), aFont);
    // Compared whole, so the colour chosen in the font dialog reaches an existing item, unlike a
    // new item, which takes the colour dialog's.
    EXPECT_EQ(b->itemFont(), chosen);
    EXPECT_EQ(state(form).FontDialog.Font, chosen);
    // Auto-size: measured again in the new font, left and top kept.
    EXPECT_EQ(b->size(), measureItemText("B", toQFont(chosen, 96)));
}

TEST_F(ItemsTest, FontWithCheckedEntriesButNoCurrentMakesTheFirstCheckedCurrent)
{
    insertText("A");
    insertText("B");
    insertText("C");
    TCheckListBox *list = form->TextCheckListBox;
    // The inserts leave the last entry current, so it has to be cleared to reach the case of
    // checked entries without a current one.
    list->setItemIndex(-1);
    list->setChecked(1, true);
    list->setChecked(2, true);
    state(form).Modified = false;

    // Modify does not fall back to the first checked entry as font and colour do. The three calls
    // counted below are the queries of the three inserts.
    form->ModifySpeedButtonClick(form->ModifySpeedButton);
    EXPECT_FALSE(state(form).Modified) << "Modify needs a current entry";
    EXPECT_TRUE(dialogs->calls.size() == 3);

    dialogs->answerColor(0xABCDEF);
    form->ColorSpeedButtonClick(form->ColorSpeedButton);
    EXPECT_EQ(list->itemIndex(), 1);
    EXPECT_EQ(entryItem(1)->itemFont().color, 0xABCDEF);
    EXPECT_EQ(entryItem(2)->itemFont().color, 0xABCDEF);
    EXPECT_EQ(entryItem(0)->itemFont().color, clWindowText);
}

TEST_F(ItemsTest, SelectionPreludeStopsWithNothingToActOn)
{
    form->FontSpeedButtonClick(form->FontSpeedButton); // empty list
    // The second case: the list has an entry, but it is neither checked nor current. Delete stops
    // here before asking its question.
    insertText("A");
    form->TextCheckListBox->setChecked(0, false);
    form->TextCheckListBox->setItemIndex(-1);
    state(form).Modified = false;
    form->ColorSpeedButtonClick(form->ColorSpeedButton);
    form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(dialogs->calls.size(), 1) << "only the first Insert asked";
}

TEST_F(ItemsTest, ModifyOnALineOrOnAnyText126UnderscoresOpensTheFontDialog)
{
    insertLine();
    // A line is recognised by its text alone, so this typed item is treated as one although it was
    // inserted as text.
    insertText(LineText()); // typed: a text item with the same text
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        form->TextCheckListBox->setItemIndex(i);
        dialogs->cancelDialog();
        // Drops the query of the insert and the call of the round before, so the comparison sees
        // what this click asked and nothing else.
        dialogs->calls.clear();
        form->ModifySpeedButtonClick(form->ModifySpeedButton);
        EXPECT_EQ(dialogs->calls, QStringList{"font: Tahoma"});
        // Before the first round only the second entry is checked. Modify makes the current entry
        // the only checked one, even when the font dialog is cancelled.
        EXPECT_EQ(marks(), i == 0 ? (QList<bool>{true, false}) : (QList<bool>{false, true}));
    }
}

TEST_F(ItemsTest, ModifyChangesTextOnlyWhenItDiffers)
{
    TItemLabel *item = insertText("Title");
    const int left = item->x();
    // The typed text is trimmed and then compared with the present one; an equal or empty result
    // changes nothing and leaves Modified alone. The case that does change the text has to come
    // last, because each round expects the query to start with "Title".
    struct Case {
        const char *typed;
        const char *after;
        bool modified;
    } cases[] = {
        {"Title", "Title", false},
        {"  Title \t", "Title", false},
        {"   ", "Title", false},
        {"A much longer title", "A much longer title", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        state(form).Modified = false;
        dialogs->answerQuery(c.typed);
        form->ModifySpeedButtonClick(form->ModifySpeedButton);
        EXPECT_EQ(dialogs->lastQueryInitialText, "Title");
        EXPECT_EQ(item->text(), c.after);
        EXPECT_EQ(form->TextCheckListBox->text(0), c.after);
        EXPECT_EQ(state(form).Modified, c.modified);
    }
    EXPECT_EQ(item->x(), left) << "measured again, keeping its left edge";
    EXPECT_EQ(item->size(), windowFontSize("A much longer title"));
}

TEST_F(ItemsTest, DeleteAsksOnceForAllCheckedEntries)
{
    insertText("A");
    insertText("B");
    insertText("C");
    insertText("D");
    TCheckListBox *list = form->TextCheckListBox;
    // Entries on both sides of the one that stays are checked, so entry numbers shift while the
    // delete runs, and a wrong order of removal would take C or leave D.
    for (int i : {0, 1, 3})
        list->setChecked(i, true);
    list->setChecked(2, false);
    dialogs->answerQuestion(MsgButton::Yes);
    form->DeleteSpeedButtonClick(form->DeleteSpeedButton);

    EXPECT_EQ(dialogs->calls.last(), "question: Do you sure to delete the selected Text items?");
    EXPECT_EQ(dialogs->lastDefaultButton, MsgButton::No);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->text(0), "C");
    // Removing entries does not move items between slots: C is now entry 0 but still sits in slot
    // 2.
    EXPECT_EQ(state(form).ItemSlots[2]->text(), "C");
    EXPECT_EQ(std::count_if(state(form).ItemSlots.begin(), state(form).ItemSlots.end(),
                            [](TItemLabel *s) { return !s->isHidden(); }),
              1);
}

TEST_F(ItemsTest, DeleteAnsweredNoKeepsEverythingWithTheCurrentEntryChecked)
{
    insertText("A");
    insertText("B");
    TCheckListBox *list = form->TextCheckListBox;
    // Nothing is checked now, so the delete has to check the current entry itself. It does so
    // before asking, which is why the check remains after the answer No.
    list->setChecked(1, false);
    list->setItemIndex(0);
    state(form).Modified = false;
    dialogs->answerQuestion(MsgButton::No);
    form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(marks(), (QList<bool>{true, false}));
    EXPECT_FALSE(state(form).Modified);
}

TEST_F(ItemsTest, DeleteFromNewAsksNothingAndFreesTheSlotToTheWindowFont)
{
    TItemLabel *item = insertText("A");
    TFont f = windowFont();
    f.size = 30;
    f.style = fsUnderline;
    item->setItemFont(f);
    state(form).takeShown();
    // With NewSpeedButton as the sender the question is skipped; the one call counted below is the
    // insert's query.
    form->DeleteSpeedButtonClick(form->NewSpeedButton);
    EXPECT_EQ(form->TextCheckListBox->count(), 0);
    EXPECT_EQ(dialogs->calls.size(), 1);
    // The slot's widget is reset and hidden rather than destroyed, so the pointer may still be
    // read. Without the reset the next text put in this slot would start with the old font and
    // click handler.
    EXPECT_TRUE(item->isHidden());
    EXPECT_TRUE(item->autoSize());
    EXPECT_EQ(item->itemFont(), windowFont());
    EXPECT_FALSE(item->OnClick);
}

TEST_F(ItemsTest, ClickOnAnItemMakesItCurrentAndTheOnlyChecked)
{
    form->show();
    TItemLabel *a = insertText("Alpha");
    insertText("Beta");
    form->TextCheckListBox->setChecked(0, false);
    state(form).Modified = false;
    // A value that a click on the surface would change, so it shows whether the item's click went
    // on to the surface. Modified is cleared again after it, so that only the click itself can set
    // it.
    form->HorizontalRadioGroup->setItemIndex(acNear);
    state(form).Modified = false;

    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(3, 3));

    EXPECT_EQ(form->TextCheckListBox->itemIndex(), 0);
    EXPECT_EQ(marks(), (QList<bool>{true, false}));
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), acNear) << "no surface-click step";

    QTest::mouseClick(a, Qt::RightButton, {}, QPoint(3, 3));
    // The check is taken away between the two right clicks, so a right click that selected the
    // item would put it back and be seen.
    form->TextCheckListBox->setChecked(0, false);
    QTest::mouseClick(a, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(marks(), (QList<bool>{false, false})) << "only the left button clicks";
}

TEST(TextQuery, TakesAtMost255Characters)
{
    QtDialogs dialogs;
    // inputQuery() blocks in the dialog's own event loop, so the typing is queued beforehand; the
    // zero timer fires once that loop runs and the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        // An insert keeps to the line edit's maximum length as typing does, so 255 of the 3000
        // characters remain. Return then accepts the dialog and lets inputQuery() come back.
        edit->insert(QString(3000, u'x'));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString text;
    ASSERT_TRUE(dialogs.inputQuery("Text", "Insert Text:", text, 255));
    EXPECT_EQ(text.size(), 255);
}
