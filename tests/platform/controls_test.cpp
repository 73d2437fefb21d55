/*
 * Drives the window controls from code and with simulated mouse and key events, and checks both
 * the state they end in and how often they report it. A Recorder put in a control's handler slot
 * keeps the sender of each call, so the length of its list is the number of reports. The controls
 * differ in what counts as a report: the track bar also reports changes made by code, while the
 * check list stays silent for them. The radio group reports a move to another entry, whether code
 * or a click makes it.
 */
#include "platform/controls.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace sleevo;

namespace {

// Senders are kept in the order of the calls, so a test can check the count and the identity of
// the control together.
struct Recorder {
    QList<QObject *> senders;
    NotifyEvent handler()
    {
        // The lambda holds a pointer to this Recorder, so the Recorder must stay at its address
        // for as long as the control may call the handler.
        return [this](QObject *s) { senders << s; };
    }
};

} // namespace

// The entry in from is selected before the handler is attached and the one in to after it; -1
// means no selection.
struct RadioCase {
    const char *name;
    int from;
    int to;
    bool runs;
};

// Names the case in test listings.
inline void PrintTo(const RadioCase &c, std::ostream *os) { *os << c.name; }


class RadioGroupRules : public ::testing::TestWithParam<RadioCase> {};

TEST_P(RadioGroupRules, RunsHandlerOnlyWhenSelectionMovesToAnotherEntry)
{
    const RadioCase c = GetParam();
    TRadioGroup group;
    group.setItems({"None", "Left", "Center", "Right", "Equally"});
    group.setItemIndex(c.from);
    Recorder r;
    // Attached after the starting entry is selected, so that reaching it cannot add to the count.
    group.OnClick = r.handler();

    group.setItemIndex(c.to);

    EXPECT_EQ(group.itemIndex(), c.to);
    // Clearing changes the index without a report: 2 to -1 expects no call, while -1 to 0 expects
    // one. The assertion also ends the test before senders[0] could be read from an empty list.
    ASSERT_EQ(r.senders.size(), c.runs ? 1 : 0);
    if (c.runs) {
        EXPECT_EQ(r.senders[0], &group);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, RadioGroupRules,
    ::testing::Values(RadioCase{"another_entry", 0, 2, true},
                      RadioCase{"same_entry", 2, 2, false},
                      RadioCase{"cleared", 2, -1, false},
                      RadioCase{"from_cleared", -1, 0, true},
                      RadioCase{"cleared_again", -1, -1, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RadioGroup, UserClickOnAnotherEntryRunsHandlerAndOnSelectedEntryNothing)
{
    TRadioGroup group;
    group.resize(170, 52);
    group.setColumns(2);
    group.setItems({"Standard", "Jewel Case", "Mini Disk", "Mini Case"});
    group.setItemIndex(0);
    Recorder r;
    group.OnClick = r.handler();
    group.show();

    // The position in this list is taken as the entry's index, so buttons[3] is "Mini Case".
    auto buttons = group.findChildren<QAbstractButton *>();
    ASSERT_EQ(buttons.size(), 4);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_TRUE(buttons[0]->isChecked()) << "a click on the selected entry keeps it selected";
    EXPECT_TRUE(r.senders.isEmpty());

    QTest::mouseClick(buttons[3], Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 3);
    EXPECT_FALSE(buttons[0]->isChecked());
    ASSERT_EQ(r.senders.size(), 1);
    EXPECT_EQ(r.senders[0], &group);
}

// Four entries in two columns make two rows: entries 0 and 1 share the left column, and entry 2
// starts the right one, level with entry 0.
TEST(RadioGroup, FillsColumnsTopToBottom)
{
    TRadioGroup group;
    group.resize(170, 52);
    group.setColumns(2);
    group.setItems({"Standard", "Jewel Case", "Mini Disk", "Mini Case"});
    auto b = group.findChildren<QAbstractButton *>();
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b[0]->x(), b[1]->x());
    EXPECT_LT(b[0]->y(), b[1]->y());
    EXPECT_LT(b[0]->x(), b[2]->x());
    EXPECT_EQ(b[0]->y(), b[2]->y());
}

TEST(TrackBar, RunsHandlerOnEveryChangeOfPositionFromCodeOrUser)
{
    TTrackBar bar;
    bar.setRange(1, 10);
    bar.setValue(10);
    Recorder r;
    bar.OnChange = r.handler();

    // From 10 to 5 is a change, 5 to 5 is none, and 42 is clamped to 10, which is a change from 5:
    // two reports in all.
    bar.setPosition(5);
    bar.setPosition(5);
    bar.setPosition(42); // kept within the range
    EXPECT_EQ(bar.position(), 10);
    ASSERT_EQ(r.senders.size(), 2);
    EXPECT_EQ(r.senders[0], &bar);

    bar.show();
    bar.setFocus();
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(bar.position(), 9);
    EXPECT_EQ(r.senders.size(), 3);
}

TEST(TrackBar, ErrorInHandlerSetFromCodeEndsTheCallingCommand)
{
    TTrackBar bar;
    bar.setRange(1, 10);
    bar.setValue(10);
    bar.OnChange = [](QObject *) { throw AppError("boom"); };
    QStringList reports;
    setErrorReporter([&](const QString &m) { reports << m; });
    bool reachedAfter = false;
    dispatchEvent([&] {
        // The handler runs inside setPosition, so its error passes up through that call to
        // dispatchEvent, and the next line is skipped. The position has already moved by then and
        // stays at 3.
        bar.setPosition(3);
        reachedAfter = true;
    });
    // The reporter refers to the local list, so it is taken off before that list goes out of
    // scope.
    setErrorReporter(nullptr);
    EXPECT_FALSE(reachedAfter);
    EXPECT_EQ(reports, QStringList{"boom."});
    EXPECT_EQ(bar.position(), 3);
}

// Starts each test with four entries, each tied to its own QObject, so that an entry can still be
// found after a removal has shifted its index.
class CheckListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(150, 120);
        for (int i = 0; i < 4; ++i)
            list.append(QStringLiteral("item %1").arg(i), &objects[i]);
        list.OnClick = clicks.handler();
    }
    // The rectangle is in viewport coordinates, which is why the clicks are sent to
    // list.viewport() and not to the list.
    QRect entryRect(int i) { return list.visualItemRect(list.item(i)); }

    TCheckListBox list;
    QObject objects[4];
    Recorder clicks;
};

TEST_F(CheckListBoxTest, AppendPutsUncheckedEntryLastAndCodeChangesReportNothing)
{
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.itemIndex(), -1);
    EXPECT_EQ(list.object(3), &objects[3]);
    EXPECT_FALSE(list.checked(3));

    list.setChecked(1, true);
    list.setItemIndex(2);
    list.setText(2, "renamed");

    EXPECT_TRUE(list.checked(1));
    EXPECT_EQ(list.itemIndex(), 2);
    EXPECT_EQ(list.text(2), "renamed");
    EXPECT_EQ(list.object(2), &objects[2]);
    EXPECT_TRUE(clicks.senders.isEmpty());
}

// Indexes before the removal, except currentAfter: with entry 2 current, removing entry 0 leaves
// the same entry current at index 1, while removing entry 2 itself leaves none, -1.
struct RemoveCase {
    const char *name;
    int current;
    int removed;
    int currentAfter;
};

// Names the case in test listings.
inline void PrintTo(const RemoveCase &c, std::ostream *os) { *os << c.name; }


class CheckListBoxRemove : public CheckListBoxTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(CheckListBoxRemove, KeepsMarksAndCurrentEntry)
{
    const RemoveCase c = GetParam();
    list.setChecked(0, true);
    list.setChecked(3, true);
    list.setItemIndex(c.current);

    list.remove(c.removed);

    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemIndex(), c.currentAfter);
    EXPECT_EQ(list.indexOfObject(&objects[c.removed]), -1);
    // When entry 0 is the one removed, indexOfObject gives -1, and checked(-1) has to answer
    // false.
    EXPECT_EQ(list.checked(list.indexOfObject(&objects[0])), c.removed != 0);
    if (c.removed != 3) {
        // A mark must travel with its entry: once entry 1 is removed, the marked entry 3 is found
        // at index 2.
        EXPECT_TRUE(list.checked(list.indexOfObject(&objects[3])));
    }
    EXPECT_TRUE(clicks.senders.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, CheckListBoxRemove,
    ::testing::Values(RemoveCase{"before_current", 2, 0, 1},
                      RemoveCase{"after_current", 1, 3, 1},
                      RemoveCase{"the_current", 2, 2, -1},
                      RemoveCase{"last_current", 3, 3, -1},
                      RemoveCase{"no_current", -1, 1, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CheckListBoxTest, ClickOnEntryMakesItCurrentAndReportsOnce)
{
    list.show();
    // Aimed to the right of the centre, away from the check box, where a click would also mark the
    // entry.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, entryRect(1).center() + QPoint(20, 0));
    EXPECT_EQ(list.itemIndex(), 1);
    EXPECT_FALSE(list.checked(1));
    ASSERT_EQ(clicks.senders.size(), 1);
    EXPECT_EQ(clicks.senders[0], &list);
}

TEST_F(CheckListBoxTest, ClickOnCheckBoxMarksAndMakesTheEntryCurrent)
{
    list.show();
    list.setItemIndex(0);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    // Set after initFrom, which fills in the rectangle of the whole list; the style places the
    // check box relative to this one.
    option.rect = entryRect(2);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    ASSERT_TRUE(box.isValid());

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());

    EXPECT_TRUE(list.checked(2));
    EXPECT_EQ(list.itemIndex(), 2);
    EXPECT_EQ(clicks.senders.size(), 1);
}

TEST_F(CheckListBoxTest, KeyboardMovesReportClicksAndSpaceTogglesWithoutOne)
{
    list.show();
    list.setFocus();
    list.setItemIndex(0);
    EXPECT_EQ(list.itemIndex(), 0) << "focus must not move the current entry";

    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.itemIndex(), 1);
    EXPECT_EQ(clicks.senders.size(), 1);

    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.checked(1));
    // Still the one report from the Down key: toggling a mark with Space adds none.
    EXPECT_EQ(clicks.senders.size(), 1);
}

TEST_F(CheckListBoxTest, FocusDoesNotMakeAnEntryCurrent)
{
    list.show();
    list.activateWindow();
    list.setFocus(Qt::TabFocusReason);
    // Lets pending activation and focus events be handled first, since one of them could make an
    // entry current.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.itemIndex(), -1);
}

TEST(SpeedButton, ReportsItselfAsSenderAndAccessLetterClicks)
{
    QWidget window;
    auto *button = new TSpeedButton(&window);
    button->setText("&New");
    Recorder r;
    button->OnClick = r.handler();
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(r.senders.size(), 1);
    EXPECT_EQ(r.senders[0], button);
    // The letter after the ampersand becomes the Alt shortcut, and switching access letters off
    // empties it.
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));

    button->setAccessLetterActive(false);
    EXPECT_TRUE(button->shortcut().isEmpty());
}

TEST(Panel, CompletedLeftClickReportsPanel)
{
    TPanel panel;
    panel.resize(50, 50);
    Recorder r;
    panel.OnClick = r.handler();
    panel.show();
    // The right click comes first, so the single report counted at the end can only be from the
    // left one.
    QTest::mouseClick(&panel, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(r.senders.isEmpty());
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(r.senders.size(), 1);
    EXPECT_EQ(r.senders[0], &panel);
}
