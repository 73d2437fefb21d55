// Alignment of the checked items: one rule for both axes.

#include "app/sleevoform.h"
#include "surface/itemlabel.h"
#include "document/itemrules.h"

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
    const bool horizontal = axis == Qt::Horizontal;

    // 1. Hides the nodes; the groups keep their choice, the sender being one of them.
    FormClick(Sender);

    // 2.-4. The checked items in list order, moved along the axis.
    const std::vector<TItemLabel *> items = CheckedItems();
    std::vector<Span> spans;
    for (const TItemLabel *item : items)
        spans.push_back(horizontal ? Span{item->x(), item->width()} : Span{item->y(), item->height()});
    const std::vector<int> positions = alignedPositions(static_cast<AlignChoice>(choice), spans);
    for (size_t k = 0; k < items.size(); ++k) {
        TItemLabel *item = items[k];
        if (horizontal)
            item->move(positions[k], item->y());
        else
            item->move(item->x(), positions[k]);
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
