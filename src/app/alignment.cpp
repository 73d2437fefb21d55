// Alignment of the checked items: one rule for both axes.

#include "app/sleevoform.h"
#include "document/itemedits.h"

namespace sleevo {

void TSleevoForm::HorizontalRadioGroupClick(QObject *Sender)
{
    AlignCheckedItems(Sender, HorizontalRadioGroup->itemIndex(), Qt::Horizontal);
}

void TSleevoForm::VerticalRadioGroupClick(QObject *Sender)
{
    AlignCheckedItems(Sender, VerticalRadioGroup->itemIndex(), Qt::Vertical);
}

void TSleevoForm::AlignCheckedItems(QObject *Sender, int choice, Qt::Orientation axis)
{
    // 1. Hides the nodes; the groups keep their choice, the sender being one of them.
    FormClick(Sender);

    // 2.-4. The checked items in list order, moved along the axis. "None" moves
    // nothing: it is the groups' reset, which may come while an undo step is
    // being shown and the list is not yet that step's.
    if (choice != acNone) {
        alignItems(mDesign, TextCheckListBox->checkedEntries(), static_cast<AlignChoice>(choice), axis, mPpi);
        ShowDesign();
    }

    // 5. Always, also when nothing moved.
    SetModified();
}

void TSleevoForm::ResetAlignment()
{
    HorizontalRadioGroup->setItemIndex(0);
    VerticalRadioGroup->setItemIndex(0);
}

} // namespace sleevo
