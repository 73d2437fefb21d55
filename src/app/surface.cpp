// The label surface's handlers of the main window.

#include "app/sleevoform.h"

#include "app/merge.h"
#include "document/itemedits.h"
#include "mover/mover.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"
#include "surface/picture.h"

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

// Each drag step: the element's box as the mover left it, so the design is never
// behind the surface, also for a command run from the keyboard mid-drag.
void TSleevoForm::TakeDraggedBox()
{
    const QWidget *element = Mover->target();
    if (element == Image) {
        mDesign.background.box = Image->geometry();
        return;
    }
    const TMergeTable *table = MergeTable();
    for (TDesignItem &item : mDesign.items) {
        if (ItemSlots()[size_t(item.slot)] != element)
            continue;
        // A row's text is measured apart from its field: a move moves the
        // field's own box; a resize is the user's size for both.
        QRect shown = item.box;
        if (table) {
            TDesignItem row = item;
            setItemText(row, substituteFields(item.text, *table, mMerge->row), itemFrame(mDesign.type, mPpi));
            shown = row.box;
        }
        if (element->size() == shown.size() && shown.size() != item.box.size())
            item.box.translate(element->pos() - shown.topLeft());
        else
            item.box = element->geometry();
        return;
    }
}

void TSleevoForm::Shape1MouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    FormClick(Sender);
}

} // namespace sleevo
