// The window keeps the design and its surface is the view: after every command
// the surface and the controls show exactly the design the window keeps, which
// save, output and undo read; a drag keeps it current step by step.

#include "document/background.h"
#include "document/itemrules.h"
#include "document/labeltypes.h"
#include "mover/mover.h"
#include "output/render.h"
#include "platform/dispatch.h"
#include "support/documentfixture.h"
#include "support/mouse.h"
#include "surface/picture.h"

#include <functional>
#include <ostream>

namespace sleevo {

// Readable failures: the design's parts that the comparison looks at.
void PrintTo(const TDesign &d, std::ostream *os)
{
    // Gives position and size as one group, such as (10,20 300x40), and as a std::string because a
    // standard stream takes no QString.
    const auto rect = [](const QRect &r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    const TBackground &b = d.background;
    *os << "type " << d.type << ", picture " << (b.shown ? "shown " : "hidden ") << rect(b.box) << " mode "
        << b.stretchMode << " zoom " << b.zoom << "/" << b.zoomReference << (b.autoSize ? " auto" : "")
        << (b.stretch ? " stretch" : "");
    // Texts are cut to 20 characters, so two long texts that differ only after that print alike
    // even when the comparison fails on them.
    for (const TDesignItem &item : d.items)
        *os << "\n  slot " << item.slot << " \"" << item.text.left(20).toStdString() << "\" " << rect(item.box)
            << (item.autoSize ? " auto" : "") << " " << item.font.name.toStdString() << " " << item.font.size
            << " colour " << item.font.color << " curve " << int(item.curve);
}

} // namespace sleevo

using namespace sleevo;
using namespace sleevo::test;

namespace {

class DesignTest : public DocumentFixture {
protected:
    // form and cursor come from the base fixture, so its SetUp runs before the window is shown and
    // the mouse attached.
    void SetUp() override
    {
        DocumentFixture::SetUp();
        form->show();
        mouse.attach(*cursor);
    }
    void run(const std::function<void()> &command) { dispatchEvent(command); }
    // Sets every check box, so checks left by an earlier command are cleared too. The first entry
    // given also becomes the current one: {0, 3} checks entries 0 and 3 and makes 0 current. The
    // list must not be empty, since its first element is read.
    void checkOnly(std::initializer_list<int> entries)
    {
        TCheckListBox *list = form->TextCheckListBox;
        for (int i = 0; i < list->count(); ++i)
            list->setChecked(i, std::find(entries.begin(), entries.end(), i) != entries.end());
        list->setItemIndex(*entries.begin());
    }
    // The surface and the controls show the window's design, and nothing more.
    void expectShown()
    {
        // kept is what the window holds and shown is read back from the surface, so a command that
        // changes one side without the other fails here.
        const TDesign &kept = form->CaptureDesign();
        const TDesign shown = state(form).shown();
        EXPECT_EQ(shown, kept);
        // Compared by itself, so a difference is reported even if the design's own comparison
        // passes over this field.
        EXPECT_EQ(shown.background.zoomReference, kept.background.zoomReference);
        EXPECT_EQ(state(form).Panel3->labelType(), kept.type);
        const auto &all = state(form).ItemSlots;
        // ItemSlots holds hidden labels too, so the visible ones are counted: a label still
        // showing after its item was deleted makes the count too high.
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const TItemLabel *s) { return !s->isHidden(); }),
                  qsizetype(kept.items.size()));
    }
    // Each step is relative to where the pointer stands: {30, 20} and then {-5, 40} end 25 right
    // of and 60 below the press. With no steps it is a plain click.
    void drag(QWidget *element, QPoint at, std::initializer_list<QPoint> steps)
    {
        mouse.press(element, at);
        for (QPoint step : steps)
            mouse.moveBy(step);
        mouse.release();
    }
    // Turns a point on Panel3 into screen coordinates, for a move to a fixed place instead of by a
    // distance.
    QPoint onSurface(QPoint p) { return state(form).Panel3->mapToGlobal(p); }

    Mouse mouse;
};

} // namespace

TEST_F(DesignTest, AfterEachCommandTheSurfaceShowsTheWindowsDesign)
{
    const QString picture = writeFile(path("back.png"), encodeWithQt(colourful(300, 200), "PNG"));
    const QString titles = label("titles.txt", "First song\nSecond song\nThird song\n");
    TFont sans = windowFont();
    sans.name = "DejaVu Sans";
    sans.size = 14;
    // Looks the label up when the command runs, not when the table is built, because the entries
    // do not exist yet at that point.
    const auto item = [&](int entry) { return entryItem(entry); };

    // The cases form one session: each starts from the design the one before has left, so their
    // order matters. The first three put in entries 0, 1 and 2, which later cases check and drag.
    // A dialog's answer is set before the click that asks for it.
    const struct {
        const char *name;
        std::function<void()> command;
    } cases[] = {
        {"insert", [&] { dialogs->answerQuery("Side A"); form->InsertSpeedButtonClick(form->InsertSpeedButton); }},
        {"insert below", [&] { dialogs->answerQuery("Greatest Hits"); form->InsertSpeedButtonClick(form->InsertSpeedButton); }},
        {"line", [&] { form->LineSpeedButtonClick(form->LineSpeedButton); }},
        {"modify", [&] {
             checkOnly({0});
             dialogs->answerQuery("Side A and B");
             form->ModifySpeedButtonClick(form->ModifySpeedButton);
         }},
        {"font", [&] { checkOnly({0, 1}); dialogs->answerFont(sans); form->FontSpeedButtonClick(form->FontSpeedButton); }},
        {"colour", [&] { checkOnly({1}); dialogs->answerColor(0x3366CC); form->ColorSpeedButtonClick(form->ColorSpeedButton); }},
        {"along the top", [&] { checkOnly({1, 2}); form->CurveClick(form->TextCheckListBox, TTextCurve::AlongTop); }},
        {"align centre", [&] { checkOnly({0, 1, 2}); form->HorizontalRadioGroup->setItemIndex(acCenter); }},
        {"align equally", [&] { form->VerticalRadioGroup->setItemIndex(acEqually); }},
        {"drag a curved text", [&] { drag(item(1), {5, 5}, {{30, 20}, {-5, 40}}); }},
        {"drag a straight text", [&] { drag(item(0), {2, 2}, {{-12, 60}}); }},
        {"resize by a node", [&] {
             // A click without movement frames the item first, so that the mover's nodes stand
             // around it when node 4 is pressed.
             drag(item(1), {2, 2}, {});
             mouse.press(state(form).Mover->node(4), {2, 2});
             mouse.moveTo(onSurface(item(1)->geometry().bottomRight() + QPoint(25, 10)));
             mouse.release();
         }},
        {"resize with shift", [&] {
             // Done by hand because drag() passes no keyboard modifier with its moves.
             mouse.press(item(0), {2, 2});
             mouse.moveBy({40, 30}, Qt::ShiftModifier);
             mouse.release();
         }},
        {"select image", [&] { dialogs->answerFile(picture); form->SelectSpeedButtonClick(form->SelectSpeedButton); }},
        {"stretch", [&] { form->StretchRadioGroup->setItemIndex(smMaxWidth); }},
        {"zoom", [&] { form->ZoomTrackBar->setPosition(6); }},
        {"drag the picture", [&] { drag(state(form).Image, {5, 5}, {{20, -10}}); }},
        {"mini disk", [&] { form->TypeRadioGroup->setItemIndex(ltMiniDisk); }},
        {"jewel case", [&] { form->TypeRadioGroup->setItemIndex(ltJewelCase); }},
        {"standard", [&] { form->TypeRadioGroup->setItemIndex(ltStandard); }},
        {"track list", [&] { dialogs->answerFile(titles); form->AddTrackListClick(form->TextCheckListBox); }},
        {"delete", [&] {
             // Entries 0 to 2 come from the first three cases, so entry 3 is there thanks to the
             // track list.
             checkOnly({0, 3});
             dialogs->answerQuestion(MsgButton::Yes);
             form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
         }},
        {"undo", [&] { form->UndoDesign(nullptr); }},
        {"undo again", [&] { form->UndoDesign(nullptr); }},
        {"redo", [&] { form->RedoDesign(nullptr); }},
        {"insert after undo", [&] { dialogs->answerQuery("Bonus"); form->InsertSpeedButtonClick(form->InsertSpeedButton); }},
        {"save and open", [&] {
             saveAs(path("kept.lbl"));
             open(path("kept.lbl"));
         }},
        {"new", [&] { form->NewSpeedButtonClick(form->NewSpeedButton); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run(c.command);
        // Checked after each command and not once at the end, so a failure names the command that
        // caused it and a later one cannot cover it up.
        expectShown();
    }
    EXPECT_TRUE(dialogs->calls.filter("error").isEmpty()) << dialogs->calls.join('\n').toStdString();
}

// Only the mouse is held during a drag: a command from the keyboard may come
// before the release, and it finds the dragged box where the drag has put it.
TEST_F(DesignTest, ACommandDuringADragActsOnTheBoxWhereItStands)
{
    TItemLabel *reference = insertText("Reference");
    TItemLabel *dragged = insertText("Dragged");
    // An empty command still passes through dispatchEvent, so the inserts are behind us before the
    // drag begins. The undo at the end has to come back to exactly this state.
    run([&] {});
    const QRect before = dragged->geometry();
    // Both entries are checked because aligning works on the checked ones: the reference gives the
    // edge and the dragged text moves to it.
    checkOnly({0, 1});

    mouse.press(dragged, {3, 3});
    mouse.moveBy({45, 35});
    // Without a drag in progress the rest would prove nothing, so the test stops here if the press
    // and move did not start one.
    ASSERT_TRUE(state(form).Mover->dragging());
    expectShown();
    const int draggedTop = dragged->y();
    EXPECT_EQ(draggedTop, before.y() + 35);
    EXPECT_EQ(form->labelView().items[1].box, dragged->geometry()) << "output draws it where it stands";

    // A horizontal alignment changes x alone: the text takes the reference's left edge and keeps
    // the top the drag gave it, 35 below where it began.
    run([&] { form->HorizontalRadioGroup->setItemIndex(acNear); });
    EXPECT_EQ(dragged->pos(), QPoint(reference->x(), draggedTop));
    expectShown();
    // The button is still down, so the drag goes on after the command and must carry the aligned
    // box along without the surface and the design parting.
    mouse.moveBy({0, 10});
    mouse.release();
    expectShown();

    // The drag and what came during it are one step.
    run([&] { form->UndoDesign(nullptr); });
    // One undo takes back the move by 45 and 35, the alignment and the last 10 pixels together.
    EXPECT_EQ(dragged->geometry(), before);
    expectShown();
}
