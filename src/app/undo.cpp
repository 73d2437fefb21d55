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

bool slotHolds(const TItemLabel *slot, const DesignItem &item)
{
    return !slot->isHidden() && slot->text() == item.text && slot->geometry() == item.box
        && slot->autoSize() == item.autoSize && slot->itemFont() == item.font;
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

DesignState TSleevoForm::CaptureDesign() const
{
    DesignState s;
    s.type = TypeRadioGroup->itemIndex();
    s.pictureShown = !Image->isHidden();
    s.backgroundFile = BackgroundFile;
    s.picture = Image->picture();
    s.naturalSize = QSize(ImageNaturalWidth, ImageNaturalHeight);
    s.pictureBox = Image->geometry();
    s.autoSize = Image->autoSize();
    s.stretch = Image->stretch();
    s.stretchMode = StretchRadioGroup->itemIndex();
    s.zoom = ZoomTrackBar->position();
    s.zoomReference = ZoomTrackBar->Tag;

    const TCheckListBox *list = TextCheckListBox;
    s.items.reserve(size_t(list->count()));
    s.checked.reserve(size_t(list->count()));
    for (int i = 0; i < list->count(); ++i) {
        const TItemLabel *slot = ItemOfEntry(i);
        const auto n = std::find(ItemSlots.begin(), ItemSlots.end(), slot) - ItemSlots.begin();
        s.items.push_back({int(n), slot->text(), slot->geometry(), slot->autoSize(), slot->itemFont()});
        s.checked.push_back(list->checked(i));
    }
    s.current = list->itemIndex();
    return s;
}

void TSleevoForm::RestoreDesign(const DesignState &s)
{
    Mover->SetNodesVisible(false);

    if (TypeRadioGroup->itemIndex() != s.type) {
        setQuietly(TypeRadioGroup, s.type);
        SetLabelType(s.type);
    }

    // The picture; a photo kept by the step is not scaled again unless its box changed.
    BackgroundFile = s.backgroundFile;
    ImageNaturalWidth = s.naturalSize.width();
    ImageNaturalHeight = s.naturalSize.height();
    Image->setAutoSize(false);
    Image->setStretch(s.stretch);
    if (!samePicture(Image->picture(), s.picture))
        Image->setPicture(s.picture);
    Image->setGeometry(s.pictureBox);
    Image->setAutoSize(s.autoSize);
    Image->setVisible(s.pictureShown);
    setQuietly(StretchRadioGroup, s.stretchMode);
    ZoomTrackBar->Tag = s.zoom; // the same position as its reference: nothing rescales
    ZoomTrackBar->setPosition(s.zoom);
    ZoomTrackBar->Tag = s.zoomReference;

    // The items into their own slots; slots that match are left alone.
    std::vector<const DesignItem *> bySlot(ItemSlots.size(), nullptr);
    for (const DesignItem &item : s.items)
        bySlot[size_t(item.slot)] = &item;
    for (size_t n = 0; n < ItemSlots.size(); ++n) {
        TItemLabel *slot = ItemSlots[n];
        const DesignItem *item = bySlot[n];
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
        slot->setGeometry(item->box);
        slot->setAutoSize(item->autoSize);
        slot->OnClick = [this](QObject *sender) { ItemClick(sender); };
        slot->show();
    }

    // The list's entries, marks and current entry.
    TCheckListBox *list = TextCheckListBox;
    bool sameEntries = list->count() == int(s.items.size());
    for (int i = 0; sameEntries && i < list->count(); ++i)
        sameEntries = list->object(i) == ItemSlots[size_t(s.items[size_t(i)].slot)]
            && list->text(i) == s.items[size_t(i)].text;
    if (!sameEntries) {
        while (list->count() > 0)
            list->remove(list->count() - 1);
        for (const DesignItem &item : s.items)
            list->append(item.text, ItemSlots[size_t(item.slot)]);
    }
    for (int i = 0; i < list->count(); ++i)
        list->setChecked(i, s.checked[size_t(i)]);
    list->setItemIndex(s.current);
}

// After each command: a step when it changed the design. A drag becomes one step
// when the button is released.
void TSleevoForm::RecordDesignStep()
{
    if (!Mover || Mover->dragging())
        return;
    mHistory.record(CaptureDesign());
}

void TSleevoForm::ResetHistory()
{
    mHistory.reset(CaptureDesign());
}

void TSleevoForm::MarkDesignSaved()
{
    mHistory.markSaved();
}

void TSleevoForm::UndoDesign(QObject *)
{
    if (Mover->dragging())
        return;
    if (const DesignState *s = mHistory.undo())
        ShowDesignStep(*s);
}

void TSleevoForm::RedoDesign(QObject *)
{
    if (Mover->dragging())
        return;
    if (const DesignState *s = mHistory.redo())
        ShowDesignStep(*s);
}

// Here alone the Modified flag follows the design: unmodified exactly when the
// design is the one last saved or opened.
void TSleevoForm::ShowDesignStep(const DesignState &state)
{
    RestoreDesign(state);
    Modified = !mHistory.isSaved(state);
    UpdateCaption();
}

} // namespace sleevo
