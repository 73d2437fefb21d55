// Undo and redo: the design after each command is kept, and going back or
// forward puts a kept design on the surface.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "surface/itemlabel.h"
#include "surface/picture.h"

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

bool slotHolds(const TItemLabel *slot, const TDesignItem &item)
{
    return !slot->isHidden() && slot->text() == item.text && slot->geometry() == item.box
        && slot->autoSize() == item.autoSize && slot->itemFont() == item.font && slot->curve() == item.curve;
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

TDesign TSleevoForm::CaptureDesign() const
{
    TDesign d;
    d.type = TypeRadioGroup->itemIndex();
    TBackground &b = d.background;
    b.shown = !Image->isHidden();
    b.file = BackgroundFile;
    b.picture = Image->picture();
    b.naturalSize = QSize(ImageNaturalWidth, ImageNaturalHeight);
    b.box = Image->geometry();
    b.autoSize = Image->autoSize();
    b.stretch = Image->stretch();
    b.stretchMode = StretchRadioGroup->itemIndex();
    b.zoom = ZoomTrackBar->position();
    b.zoomReference = ZoomTrackBar->Tag;

    const TCheckListBox *list = TextCheckListBox;
    d.items.reserve(size_t(list->count()));
    for (int i = 0; i < list->count(); ++i) {
        const TItemLabel *slot = ItemOfEntry(i);
        const auto n = std::find(ItemSlots.begin(), ItemSlots.end(), slot) - ItemSlots.begin();
        d.items.push_back(
            {int(n), slot->text(), slot->geometry(), slot->autoSize(), slot->itemFont(), slot->curve()});
    }
    return d;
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
    const TDesign &d = step.design;
    const TBackground &b = d.background;
    Mover->SetNodesVisible(false);

    if (TypeRadioGroup->itemIndex() != d.type) {
        setQuietly(TypeRadioGroup, d.type);
        SetLabelType(d.type);
    }

    // The picture; a photo kept by the step is not scaled again unless its box changed.
    BackgroundFile = b.file;
    ImageNaturalWidth = b.naturalSize.width();
    ImageNaturalHeight = b.naturalSize.height();
    Image->setAutoSize(false);
    Image->setStretch(b.stretch);
    if (!samePicture(Image->picture(), b.picture))
        Image->setPicture(b.picture);
    Image->setGeometry(b.box);
    Image->setAutoSize(b.autoSize);
    Image->setVisible(b.shown);
    setQuietly(StretchRadioGroup, b.stretchMode);
    ZoomTrackBar->Tag = b.zoom; // the same position as its reference: nothing rescales
    ZoomTrackBar->setPosition(b.zoom);
    ZoomTrackBar->Tag = b.zoomReference;

    // The items into their own slots; slots that match are left alone.
    std::vector<const TDesignItem *> bySlot(ItemSlots.size(), nullptr);
    for (const TDesignItem &item : d.items)
        bySlot[size_t(item.slot)] = &item;
    for (size_t n = 0; n < ItemSlots.size(); ++n) {
        TItemLabel *slot = ItemSlots[n];
        const TDesignItem *item = bySlot[n];
        if (!item) {
            if (!slot->isHidden())
                FreeSlot(slot);
            continue;
        }
        if (slotHolds(slot, *item))
            continue;
        slot->setAutoSize(false);
        slot->setItemFont(item->font);
        slot->setText(item->text);
        slot->setCurve(item->curve);
        slot->setGeometry(item->box);
        slot->setAutoSize(item->autoSize);
        slot->OnClick = [this](QObject *sender) { ItemClick(sender); };
        slot->show();
    }

    // The list's entries, marks and current entry.
    TCheckListBox *list = TextCheckListBox;
    bool sameEntries = list->count() == int(d.items.size());
    for (int i = 0; sameEntries && i < list->count(); ++i)
        sameEntries = list->object(i) == ItemSlots[size_t(d.items[size_t(i)].slot)]
            && list->text(i) == d.items[size_t(i)].text;
    if (!sameEntries) {
        while (list->count() > 0)
            list->remove(list->count() - 1);
        for (const TDesignItem &item : d.items)
            list->append(item.text, ItemSlots[size_t(item.slot)]);
    }
    for (int i = 0; i < list->count(); ++i)
        list->setChecked(i, step.selection.checked[size_t(i)]);
    list->setItemIndex(step.selection.current);
}

// After each command: a step when it changed the design. A drag becomes one step
// when the button is released.
void TSleevoForm::RecordDesignStep()
{
    if (!Mover || Mover->dragging())
        return;
    mHistory.record({CaptureDesign(), CaptureSelection()});
}

void TSleevoForm::ResetHistory()
{
    mHistory.reset({CaptureDesign(), CaptureSelection()});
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
