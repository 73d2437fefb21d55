/*
 * Tests how checked items are lined up, first as plain arithmetic on spans and then through the
 * form's radio groups and check list. The form tests start from three checked items at known
 * places with Modified cleared, so a test sees only the effect of its own action. Setting a
 * group's index is what triggers an alignment.
 */
#include "support/formfixture.h"
#include "document/itemrules.h"

using namespace sleevo;
using namespace sleevo::test;

TEST(AlignmentRule, PositionsOfCheckedItems)
{
    // A span is a position and a size. The first checked one is the reference: 100 and 51 put the
    // centre at 125, so an item 30 wide goes to 110; a right edge at 20 + 40 = 60 puts one 100
    // wide at -40. For equal spacing each place is rounded by itself, halves to even: from 0 to 10
    // in four places gives 0, 3, 7, 10.
    struct Case {
        const char *name;
        AlignChoice choice;
        std::vector<Span> checked;
        std::vector<int> expected;
    } cases[] = {
        {"left to the first", acNear, {{50, 10}, {10, 30}, {90, 5}}, {50, 50, 50}},
        {"centre of the first", acCenter, {{100, 51}, {0, 30}}, {100, 110}},
        {"right edge of the first", acFar, {{20, 40}, {0, 100}}, {20, -40}},
        {"negative reference", acNear, {{-15, 40}, {30, 10}}, {-15, -15}},
        {"centre truncates toward zero", acCenter, {{-10, 5}, {0, 3}}, {-10, -9}},
        {"none moves nothing", acNone, {{3, 1}, {9, 1}}, {3, 9}},
        {"equally in list order", acEqually, {{0, 1}, {10, 1}, {5, 1}}, {0, 5, 10}},
        {"equally 2.5 to even", acEqually, {{0, 1}, {1, 1}, {5, 1}}, {0, 2, 5}},
        {"equally 3.5 to even", acEqually, {{0, 1}, {1, 1}, {7, 1}}, {0, 4, 7}},
        {"equally four", acEqually, {{0, 1}, {1, 1}, {2, 1}, {10, 1}}, {0, 3, 7, 10}},
        {"equally one item", acEqually, {{7, 1}}, {7}},
        {"equally all equal", acEqually, {{4, 1}, {4, 9}}, {4, 4}},
        {"equally negative smallest", acEqually, {{-1, 1}, {8, 1}, {3, 1}}, {-1, 8, 3}},
        {"nothing checked", acNear, {}, {}},
    };
    for (const Case &c : cases) {
        // Names the case in a failure, as the loop shares one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(alignedPositions(c.choice, c.checked), c.expected);
    }
}

class AlignmentTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        for (int i = 0; i < 3; ++i)
            items[i] = insertText(QStringLiteral("item %1").arg(i));
        items[0]->move(50, 20);
        items[1]->move(10, 40);
        items[2]->move(90, 60);
        state(form).takeShown();
        for (int i = 0; i < 3; ++i)
            form->TextCheckListBox->setChecked(i, true);
        // Cleared last, so that the preparation above cannot account for a true value seen by a
        // test.
        state(form).Modified = false;
    }
    TItemLabel *items[3];
};

TEST_F(AlignmentTest, LeftThenTopAreBothApplied)
{
    // Item 0 is the first checked, so its 50 and 20 become everyone's left and top.
    form->HorizontalRadioGroup->setItemIndex(acNear);
    form->VerticalRadioGroup->setItemIndex(acNear);

    for (TItemLabel *item : items)
        EXPECT_EQ(item->pos(), QPoint(50, 20));
    EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), acNear) << "the second choice keeps the first";
    EXPECT_EQ(form->VerticalRadioGroup->itemIndex(), acNear);
    EXPECT_TRUE(state(form).Modified);
}

TEST_F(AlignmentTest, OnlyCheckedItemsMoveAndTheCurrentEntryPlaysNoPart)
{
    form->TextCheckListBox->setChecked(0, false);
    // The current entry is the unchecked item 0. Item 1 is now the first checked, and its right
    // edge, 10 plus its width, is the one item 2 must meet.
    form->TextCheckListBox->setItemIndex(0);
    form->HorizontalRadioGroup->setItemIndex(acFar);
    EXPECT_EQ(items[0]->x(), 50);
    EXPECT_EQ(items[2]->x() + items[2]->width(), 10 + items[1]->width());
    EXPECT_EQ(items[1]->y(), 40) << "the other coordinate stays";
}

TEST_F(AlignmentTest, NothingCheckedMovesNothingYetMarksModified)
{
    for (int i = 0; i < 3; ++i)
        form->TextCheckListBox->setChecked(i, false);
    // A current entry is set although nothing is checked, to show that it does not stand in for a
    // checked one.
    form->TextCheckListBox->setItemIndex(1);
    form->HorizontalRadioGroup->setItemIndex(acNear);
    EXPECT_EQ(items[1]->x(), 10);
    EXPECT_EQ(marks(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(state(form).Modified);
}

TEST_F(AlignmentTest, InsertAfterAnAlignmentRunsTheGroupWithNoneFirst)
{
    form->HorizontalRadioGroup->setItemIndex(acNear);
    // The alignment itself marks the form modified, so the flag is cleared for the click to set
    // again.
    state(form).Modified = false;
    // Queued before the click, since a dialog without an answer counts as a failure.
    dialogs->cancelQuery();

    form->InsertSpeedButtonClick(form->InsertSpeedButton);

    EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), acNone);
    EXPECT_TRUE(state(form).Modified) << "the group's handler ran with None";
    EXPECT_EQ(form->TextCheckListBox->count(), 3) << "the query was cancelled";
}

TEST_F(AlignmentTest, ClickIntoTheListResetsTheChoices)
{
    // A choice other than None must be standing first, or the reset would not show.
    form->VerticalRadioGroup->setItemIndex(acEqually);
    form->TextCheckListBoxClick(form->TextCheckListBox);
    EXPECT_EQ(form->VerticalRadioGroup->itemIndex(), acNone);
}
