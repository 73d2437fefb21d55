/*
 * Checks undo and redo at two levels. The window tests send commands through the form's handlers,
 * each wrapped in one dispatched event, and compare snapshots of the written label and the item
 * list from before, after, undone and redone. The later tests feed hand-made steps straight to a
 * TDesignHistory and count what it keeps, merges or drops. The window tests share a starting label
 * of two texts and a line. They rely on a change being recorded with the event that made it, so a
 * change made outside run() needs another run() after it.
 */
#include "document/labeltypes.h"
#include "document/history.h"
#include "mover/mover.h"
#include "support/documentfixture.h"
#include "support/mouse.h"
#include "surface/picture.h"

#include <QPainter>
#include <QPicture>
#include <QTest>
#include <functional>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// The design as the label writer puts it, and the item list with its slots,
// marks and current entry.
struct Snapshot {
    // Comparing the written bytes covers whatever the label writer puts out, with no list of
    // fields to keep up here.
    QByteArray file;
    QStringList list;
    bool operator==(const Snapshot &o) const { return file == o.file && list == o.list; }
};

// GoogleTest prints a Snapshot through this when a comparison fails; the label text comes first,
// then the entries joined by bars.
std::ostream &operator<<(std::ostream &os, const Snapshot &s)
{
    return os << s.file.toStdString() << s.list.join(u'|').toStdString();
}

} // namespace

// The insertions made in SetUp are already in the history when a test begins, so tests compare
// with a count taken beforehand and not with zero.
class UndoTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        pictureFile = writeFile(path("back.png"), encodeWithQt(picture, "PNG"));
        run([&] {
            dialogs->answerQuery("Aaa");
            form->InsertSpeedButtonClick(form->InsertSpeedButton);
        });
        run([&] {
            dialogs->answerQuery("Bbb");
            form->InsertSpeedButtonClick(form->InsertSpeedButton);
        });
        run([&] { form->InsertSpeedButtonClick(form->LineSpeedButton); });
        entryItem(1)->move(120, 200);
        // The item was moved outside any command, so its place is first taken into the design, and
        // the empty command then lets the history see it. Otherwise the first command of a test
        // would carry the move within its own step.
        state(form).takeShown();
        run([] {});
    }

    // One user command, dispatched as the window dispatches events.
    void run(const std::function<void()> &command) { dispatchEvent(command); }
    void undo() { run([&] { form->UndoDesign(nullptr); }); }
    void redo() { run([&] { form->RedoDesign(nullptr); }); }

    Snapshot snapshot()
    {
        // With the old file gone, a write that fails cannot pass off the previous snapshot's bytes
        // as the present design.
        QFile::remove(path("snapshot.lbl"));
        form->WriteLabelFile(path("snapshot.lbl"));
        Snapshot s{contents(path("snapshot.lbl")), {}};
        TCheckListBox *list = form->TextCheckListBox;
        for (int i = 0; i < list->count(); ++i) {
            // The slot is found by the item itself and counted from 1. An undo that brings an item
            // back under the right text but in another slot still shows as a difference.
            const auto slot = std::find(state(form).ItemSlots.begin(), state(form).ItemSlots.end(), entryItem(i));
            s.list << QStringLiteral("%1 in slot %2%3%4")
                          .arg(list->text(i))
                          .arg(slot - state(form).ItemSlots.begin() + 1)
                          .arg(list->checked(i) ? " checked" : "")
                          .arg(list->itemIndex() == i ? " current" : "");
        }
        return s;
    }
    void checkOnly(int entry)
    {
        // Both the checks and the current entry are set, because some commands go by the checked
        // entries and others by the current one.
        for (int i = 0; i < itemCount(); ++i)
            form->TextCheckListBox->setChecked(i, i == entry);
        form->TextCheckListBox->setItemIndex(entry);
    }

    QString pictureFile;
};

TEST_F(UndoTest, EachCommandIsOneStepUndoneAndRedoneExactly)
{
    // Commands choose their entries themselves, inside the dispatched event, so the changed checks
    // and current entry belong to the step and must be put back by its undo too.
    struct Case {
        const char *name;
        std::function<void()> command;
    } cases[] = {
        {"insert", [&] { dialogs->answerQuery("Ccc"); form->InsertSpeedButtonClick(form->InsertSpeedButton); }},
        {"line", [&] { form->LineSpeedButtonClick(form->LineSpeedButton); }},
        {"modify", [&] { checkOnly(0); dialogs->answerQuery("Changed"); form->ModifySpeedButtonClick(form->ModifySpeedButton); }},
        {"delete two", [&] {
             checkOnly(0);
             form->TextCheckListBox->setChecked(2, true);
             // Dialog answers are queued ahead of the click, since the handler asks while it is
             // still running.
             dialogs->answerQuestion(MsgButton::Yes);
             form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
         }},
        {"font", [&] {
             checkOnly(1);
             TFont f = windowFont();
             f.name = "DejaVu Sans";
             f.size = 20;
             f.style = fsBold;
             dialogs->answerFont(f);
             form->FontSpeedButtonClick(form->FontSpeedButton);
         }},
        {"color", [&] { checkOnly(0); dialogs->answerColor(0x0000FF); form->ColorSpeedButtonClick(form->ColorSpeedButton); }},
        {"align left", [&] {
             // Two entries are checked because aligning a single one changes nothing, as
             // CommandsThatChangeNothingAddNoStep shows.
             checkOnly(0);
             form->TextCheckListBox->setChecked(1, true);
             form->HorizontalRadioGroup->setItemIndex(1);
         }},
        {"type", [&] { form->TypeRadioGroup->setItemIndex(2); }},
        {"cover", [&] { chooseCover(ltDvdCase); }},
        // A node drag leaves an auto-size item the size it was given.
        {"resize", [&] {
             entryItem(0)->resize(150, 40);
             state(form).takeShown();
         }},
        {"select image", [&] {
             dialogs->answerFile(pictureFile);
             form->SelectSpeedButtonClick(form->SelectSpeedButton);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = snapshot();
        // Counted after the first snapshot and compared after the second, so the check also holds
        // writing a snapshot to adding no step.
        const size_t steps = form->history().undoable();
        run(c.command);
        const Snapshot after = snapshot();
        // A command that did nothing would pass all the undo checks below, so the case stops here
        // if the snapshots agree.
        ASSERT_FALSE(after == before);
        EXPECT_EQ(form->history().undoable(), steps + 1);

        undo();
        EXPECT_EQ(snapshot(), before);
        redo();
        EXPECT_EQ(snapshot(), after);
        // Leaves the design as the case found it. The next case again has the three entries that
        // its indices 0 to 2 count on, even after the deletion.
        undo();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(UndoTest, PictureStepsKeepTheDecodedPicture)
{
    dialogs->answerFile(pictureFile);
    run([&] { form->SelectSpeedButtonClick(form->SelectSpeedButton); });
    // A QImage's cache key is shared by its copies, while decoding the file again would give a new
    // one. The same key at the end proves that the picture was kept.
    const qint64 decoded = state(form).Image->picture().image().cacheKey();
    const Snapshot selected = snapshot();
    run([&] { form->StretchRadioGroup->setItemIndex(1); });
    const Snapshot stretched = snapshot();
    ASSERT_FALSE(stretched == selected);

    QFile::remove(pictureFile); // undo must not need the file again
    undo();
    EXPECT_EQ(snapshot(), selected);
    undo();
    EXPECT_TRUE(state(form).Image->isHidden());
    // The first redo has to bring the picture back with its file already removed, the second
    // stretches it again.
    redo();
    redo();
    EXPECT_EQ(snapshot(), stretched);
    EXPECT_EQ(state(form).Image->picture().image().cacheKey(), decoded);
}

TEST_F(UndoTest, ADragIsOneStepAndAZoomRunIsOne)
{
    Mouse mouse;
    mouse.attach(*cursor);
    form->show();
    const Snapshot before = snapshot();
    TItemLabel *item = entryItem(0);
    const QPoint start = item->pos();
    mouse.press(item, QPoint(2, 2));
    for (int i = 0; i < 50; ++i)
        mouse.moveBy(QPoint(1, 1));
    mouse.release();
    ASSERT_EQ(item->pos(), start + QPoint(50, 50));
    // Makes sure the drag really reached the window as at least 50 moves; a single jump of 50
    // pixels would prove nothing about merging.
    EXPECT_GE(mouse.moveEvents, 50);

    dialogs->answerFile(pictureFile);
    run([&] { form->SelectSpeedButtonClick(form->SelectSpeedButton); });
    const Snapshot selected = snapshot();
    // Four positions set by four separate commands, so merging cannot come from sharing one event.
    for (int position : {9, 8, 6, 5})
        run([&] { form->ZoomTrackBar->setPosition(position); });
    const Snapshot zoomed = snapshot();

    undo();
    EXPECT_EQ(snapshot(), selected) << "the zoom run is one step";
    // Below the zoom step lie the choice of the picture and, under that, the drag; these two undos
    // take them back in that order.
    undo();
    undo();
    EXPECT_EQ(item->pos(), start) << "the drag is one step";
    EXPECT_EQ(snapshot(), before);
    redo();
    redo();
    redo();
    EXPECT_EQ(snapshot(), zoomed);
}

TEST_F(UndoTest, CommandsThatChangeNothingAddNoStep)
{
    const size_t steps = form->history().undoable();
    checkOnly(0);
    // Cleared so that the last check can only pass if the commands below set it again.
    state(form).Modified = false;
    dialogs->cancelDialog();
    run([&] { form->FontSpeedButtonClick(form->FontSpeedButton); });
    run([&] { form->HorizontalRadioGroup->setItemIndex(1); });        // one item aligned
    run([&] { form->TextCheckListBoxClick(form->TextCheckListBox); });
    EXPECT_EQ(form->history().undoable(), steps);
    EXPECT_TRUE(state(form).Modified) << "the commands still mark the label changed";
}

TEST_F(UndoTest, TheCaptionFollowsTheSavedDesign)
{
    saveAs(path("saved.lbl"));
    const QString saved = form->windowTitle();
    ASSERT_EQ(saved, "Sleevo - " + path("saved.lbl"));
    run([&] { form->LineSpeedButtonClick(form->LineSpeedButton); });
    EXPECT_EQ(form->windowTitle(), saved + "*");

    undo();
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->windowTitle(), saved);
    // This undo goes back past the saved design, which differs from the file just as a later
    // change does, so the star returns.
    undo();
    EXPECT_EQ(form->windowTitle(), saved + "*");
    redo();
    EXPECT_EQ(form->windowTitle(), saved);
    redo();
    EXPECT_EQ(form->windowTitle(), saved + "*");
}

TEST_F(UndoTest, NewAndOpenStartAnEmptyHistory)
{
    ASSERT_GT(form->history().undoable(), 0u);
    saveAs(path("label.lbl"));
    EXPECT_GT(form->history().undoable(), 0u) << "saving keeps the history";

    open(path("label.lbl"));
    EXPECT_EQ(form->history().undoable(), 0u);
    const Snapshot opened = snapshot();
    // Undoing with nothing to undo must leave the opened label alone.
    undo();
    EXPECT_EQ(snapshot(), opened);

    run([&] { form->LineSpeedButtonClick(form->LineSpeedButton); });
    // The added line leaves the label changed, so an answer is ready for the question New asks
    // before dropping it.
    dialogs->answerQuestion(MsgButton::No);
    run([&] { form->NewSpeedButtonClick(form->NewSpeedButton); });
    EXPECT_EQ(form->history().undoable(), 0u);
}

TEST(DesignHistory, KeepsAHundredStepsAndDropsTheOldestPastTheMemoryBound)
{
    // 150 moves keep 100 steps, also over a 20 MB picture on the surface, which
    // costs the history nothing.
    for (const QImage &picture : {QImage(), QImage(2500, 2000, QImage::Format_RGB32)}) {
        SCOPED_TRACE(picture.isNull() ? "no picture" : "a shared 20 MB picture");
        TDesignHistory history;
        TDesignStep state;
        state.design.background.picture = TGraphic::fromImage(picture);
        history.reset(state);
        for (int i = 1; i <= 150; ++i) {
            // The box moves by one pixel each time, so all 150 records differ while the picture
            // stays one shared copy.
            state.design.background.box = QRect(i, 0, 1, 1);
            history.record(state);
        }
        EXPECT_EQ(history.undoable(), TDesignHistory::kMinSteps);
    }

    // Pictures of 20 MB each, replaced step by step: what the old steps alone keep
    // stays within 64 MB.
    TDesignHistory big;
    big.reset(TDesignStep());
    for (int i = 0; i < 6; ++i) {
        TDesignStep s;
        // A new image of 2500 x 2000 pixels at 4 bytes, 20 MB, which shares nothing with the one
        // before.
        s.design.background.picture = TGraphic::fromImage(QImage(2500, 2000, QImage::Format_RGB32));
        s.design.background.file = QString::number(i);
        big.record(s);
    }
    // Three such pictures take 60 MB and a fourth would make 80, so about three of the six steps
    // remain, and the bounds allow one either way. The memory bound thus wins over the hundred
    // steps.
    EXPECT_GE(big.undoable(), 2u);
    EXPECT_LE(big.undoable(), 4u);
}

TEST(DesignHistory, ZoomStepsMergeAlsoWhenTheFirstTurnsStretchOn)
{
    TDesignHistory history;
    TDesignStep state;
    TBackground &b = state.design.background;
    b.shown = true;
    b.box = QRect(0, 0, 100, 100);
    history.reset(state);
    b.stretch = true; // the first zoom step stretches the picture
    // The box width follows the zoom, 90, 80, 70. The first record also carries the change of
    // stretch and still has to open the run that the other two join.
    for (int zoom : {9, 8, 7}) {
        b.zoom = zoom;
        b.box.setWidth(zoom * 10);
        history.record(state);
    }
    EXPECT_EQ(history.undoable(), 1u);
}

TEST(DesignHistory, AStepOfARunReplacesTheStepOfTheSameRunBeforeIt)
{
    // Runs 1 and 2 are the nudges of two elements; 0 is no run.
    struct Case {
        const char *name;
        std::vector<int> runs; // one step each, -1 for a change of the selection alone
        size_t steps;
    } const cases[] = {
        {"one run", {1, 1, 1}, 1},
        {"steps of no run", {0, 0}, 2},
        {"two runs one after the other", {1, 1, 2, 2, 1}, 3},
        {"a run broken by the selection", {1, -1, 1}, 2},
        {"a run broken by another step", {1, 0, 1}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDesignHistory history;
        TDesignStep state;
        history.reset(state);
        for (int run : c.runs) {
            // A change of the selection adds no step but ends the run: 1, -1, 1 gives one step for
            // each nudge, two in all.
            if (run < 0) {
                state.selection.current = state.selection.current + 1;
                history.record(state);
            } else {
                state.design.background.box.translate(1, 0);
                history.record(state, run);
            }
        }
        EXPECT_EQ(history.undoable(), c.steps);
        const TDesignStep *first = nullptr;
        // undo() gives null once nothing is left, so the last step it returned is the oldest.
        // Merging may drop the states within a run, yet not the one it started from, where x is 0.
        while (const TDesignStep *s = history.undo())
            first = s;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->design.background.box.x(), 0) << "undone to the start";
    }
}

TEST(DesignHistory, DrawingsAreTheSamePictureOnlyAsCopies)
{
    const auto drawing = [](QColor colour) {
        QPicture picture;
        QPainter p(&picture);
        p.fillRect(0, 0, 10, 10, colour);
        p.end();
        return TGraphic::fromDrawing(picture, QSize(10, 10));
    };
    // Same size and same single rectangle, only the colour differs, so neither the size nor the
    // number of drawing commands can decide sameness.
    const TGraphic a = drawing(Qt::red), b = drawing(Qt::blue);
    const TGraphic copy = a;
    EXPECT_TRUE(samePicture(a, copy));
    EXPECT_FALSE(samePicture(a, b));
}
