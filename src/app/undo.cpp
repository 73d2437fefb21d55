// Undo and redo: the design after each command is kept, and going back or
// forward puts a kept design on the surface.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"

#include <QKeySequence>
#include <QShortcut>
#include <algorithm>
#include <utility>

namespace sleevo {

namespace {

// Sets a radio group from code without running its handler: a kept design is
// already what the handlers made.
void setQuietly(TRadioGroup *group, int index)
{
    const NotifyEvent handler = std::exchange(group->OnClick, nullptr);
    group->setItemIndex(index);
    group->OnClick = handler;
}

} // namespace

void TSleevoForm::CreateUndoKeys()
{
    const auto bind = [this](QKeySequence keys, void (TSleevoForm::*command)(QObject *)) {
        auto *shortcut = new QShortcut(keys, this);
        QObject::connect(shortcut, &QShortcut::activated, this,
                         [this, shortcut, command] { dispatchEvent([&] { (this->*command)(shortcut); }); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), &TSleevoForm::UndoDesign);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TSleevoForm::RedoDesign);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), &TSleevoForm::RedoDesign);
}

TSelection TSleevoForm::CaptureSelection() const
{
    TSelection s;
    const TCheckListBox *list = TextCheckListBox;
    s.checked.reserve(size_t(list->count()));
    for (int i = 0; i < list->count(); ++i)
        s.checked.push_back(list->checked(i));
    s.current = list->itemIndex();
    return s;
}

void TSleevoForm::RestoreDesign(const TDesignStep &step)
{
    mDesign = step.design;
    Mover->SetNodesVisible(false);

    // The surface: its type, picture and items.
    ShowDesign();

    // The list's entries, marks and current entry.
    const TDesign &d = mDesign;
    TCheckListBox *list = TextCheckListBox;
    bool sameEntries = list->count() == int(d.items.size());
    for (int i = 0; sameEntries && i < list->count(); ++i)
        sameEntries = list->object(i) == ItemSlots()[size_t(d.items[size_t(i)].slot)]
            && list->text(i) == d.items[size_t(i)].text;
    if (!sameEntries) {
        while (list->count() > 0)
            list->remove(list->count() - 1);
        for (const TDesignItem &item : d.items)
            list->append(item.text, ItemSlots()[size_t(item.slot)]);
    }
    for (int i = 0; i < list->count(); ++i)
        list->setChecked(i, step.selection.checked[size_t(i)]);
    list->setItemIndex(step.selection.current);
}

void TSleevoForm::ShowDesign()
{
    setQuietly(TypeRadioGroup, mDesign.type); // a cover checks no radio button
    ShowCoverType();
    ReadMergeTable(false);
    Panel3->showDesign(
        ShownDesign(), [this](TItemLabel *slot) { FreeSlot(slot); },
        [this](TItemLabel *slot) {
            slot->OnClick = [this](QObject *sender) { ItemClick(sender); };
            slot->OnDblClick = [this](QObject *sender) { ItemDblClick(sender); };
        });
    ShowBackgroundChoices();
    ShowMergeNavigator();
}

void TSleevoForm::ShowBackground()
{
    Panel3->showPicture(mDesign.background);
    ShowBackgroundChoices();
}

void TSleevoForm::ShowBackgroundChoices()
{
    const TBackground &b = mDesign.background;
    setQuietly(StretchRadioGroup, b.stretchMode);
    ZoomTrackBar->Tag = b.zoom; // the same position as its reference: nothing rescales
    ZoomTrackBar->setPosition(b.zoom);
    ZoomTrackBar->Tag = b.zoomReference;
}

// After each command: a step when it changed the design. A drag becomes one step
// when the button is released.
void TSleevoForm::RecordDesignStep()
{
    if (!Mover || Mover->dragging())
        return;
    mHistory.record(mDesign, CaptureSelection(), std::exchange(mStepRun, TDesignHistory::kNoRun));
}

void TSleevoForm::ResetHistory()
{
    mHistory.reset({mDesign, CaptureSelection()});
}

void TSleevoForm::MarkDesignSaved()
{
    mHistory.markSaved();
}

void TSleevoForm::UndoDesign(QObject *)
{
    if (Mover->dragging())
        return;
    if (const TDesignStep *s = mHistory.undo())
        ShowDesignStep(*s);
}

void TSleevoForm::RedoDesign(QObject *)
{
    if (Mover->dragging())
        return;
    if (const TDesignStep *s = mHistory.redo())
        ShowDesignStep(*s);
}

// Here alone the Modified flag follows the design: unmodified exactly when the
// design is the one last saved or opened.
void TSleevoForm::ShowDesignStep(const TDesignStep &state)
{
    RestoreDesign(state);
    Modified = !mHistory.isSaved(state.design);
    UpdateCaption();
}

} // namespace sleevo
