// The label surface's handlers of the main window.

#include "app/sleevoform.h"

#include "app/merge.h"
#include "document/itemedits.h"
#include "mover/mover.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"
#include "surface/picture.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include "document/labeltypes.h"

namespace sleevo {

// The type's shape, centred in the workspace, with its outline and hole.
void TSleevoForm::SetLabelType(int type)
{
    changeLabelType(mDesign, type, mPpi);
    Panel3->setLabelType(type);
    ShowDesign();
}

void TSleevoForm::TypeRadioGroupClick(QObject *Sender)
{
    FormClick(Sender);
    SetLabelType(TypeRadioGroup->itemIndex());
    SetModified();
}

// A cover chosen as a radio button is: the type shown again runs nothing, and
// while a cover is shown no radio button is checked.
void TSleevoForm::CoverTypeClick(QObject *Sender, int type)
{
    if (type == mDesign.type)
        return;
    FormClick(Sender);
    TypeRadioGroup->setItemIndex(-1); // clearing the group runs nothing
    SetLabelType(type);
    SetModified();
}

void TSleevoForm::ShowCoverType()
{
    const bool cover = mDesign.type >= kRadioTypeCount && mDesign.type < kLabelTypeCount;
    CoverTypeButton->setText(cover ? QString::fromUtf16(kLabelTypes[mDesign.type].caption)
                                   : QStringLiteral("Covers"));
    for (QAction *entry : CoverTypeButton->menu()->actions())
        entry->setChecked(entry->data().toInt() == mDesign.type);
}

void TSleevoForm::ChooseLabelType(int type)
{
    if (type < kRadioTypeCount)
        TypeRadioGroup->setItemIndex(type);
    else
        CoverTypeClick(CoverTypeButton, type);
}

// Each drag step: the element's box as the mover left it, so the design is never
// behind the surface, also for a command run from the keyboard mid-drag.
void TSleevoForm::TakeDraggedBox()
{
    const QWidget *element = Mover->target();
    if (element == Image) {
        mDesign.background.box = Image->box();
        return;
    }
    const TMergeTable *table = MergeTable();
    for (TDesignItem &item : mDesign.items) {
        TItemLabel *slot = ItemSlots()[size_t(item.slot)];
        if (slot != element)
            continue;
        // A row's text is measured apart from its field: a move moves the
        // field's own box; a resize is the user's size for both.
        QRect shown = item.box;
        if (table) {
            TDesignItem row = item;
            setItemText(row, substituteFields(item.text, *table, mMerge->row), itemFrame(mDesign.type, mPpi));
            shown = row.box;
        }
        const QRect box = slot->box();
        if (box.size() == shown.size() && shown.size() != item.box.size())
            item.box.translate(box.topLeft() - shown.topLeft());
        else
            item.box = box;
        return;
    }
}

void TSleevoForm::Shape1MouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    FormClick(Sender);
}

} // namespace sleevo
