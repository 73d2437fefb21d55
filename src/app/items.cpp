// The text and line items of the main window: slots, the item list and the
// commands that act on them.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"
#include "document/itemedits.h"
#include "document/labelgeometry.h"

#include <algorithm>

namespace sleevo {

namespace {
constexpr int kMaxTypedText = 255;
}

const std::vector<TItemLabel *> &TSleevoForm::ItemSlots() const
{
    return Panel3->itemSlots();
}

void TSleevoForm::AddItemSlotsToMover()
{
    for (TItemLabel *slot : ItemSlots())
        Mover->AddControl(slot);
}

void TSleevoForm::FocusItemList()
{
    if (TextCheckListBox->isVisible() && TextCheckListBox->isEnabled())
        TextCheckListBox->setFocus();
}

// Font, Color and Delete act on the checked entries; the current entry supplies
// what their dialogs show. False when there is nothing to act on.
bool TSleevoForm::SelectionPrelude(QObject *Sender)
{
    // 1.-2.
    FormClick(Sender);
    FocusItemList();

    // 3.
    TCheckListBox *list = TextCheckListBox;
    if (list->count() == 0)
        return false;

    // 4. The first checked entry becomes current when none is.
    const std::vector<int> checked = list->checkedEntries();
    const bool found = !checked.empty();
    if (found && list->itemIndex() < 0)
        list->setItemIndex(checked.front());

    // 5.
    if (list->itemIndex() < 0)
        return false;

    // 6.
    if (!found)
        list->setChecked(list->itemIndex(), true);
    return true;
}

void TSleevoForm::FreeSlot(TItemLabel *slot)
{
    slot->setText(QString());
    slot->hide();
    slot->OnClick = nullptr;
    slot->OnDblClick = nullptr;
    slot->setAutoSize(true);
    slot->setItemFont(windowFont());
    slot->setCurve(TTextCurve::Straight);
    slot->setTurn(TItemTurn::None);
}

void TSleevoForm::InsertSpeedButtonClick(QObject *Sender)
{
    // 1.
    FormClick(Sender);
    FocusItemList();

    // 2. The text.
    const bool line = Sender == LineSpeedButton;
    QString text;
    if (line) {
        text = LineText();
    } else {
        if (!mDialogs->inputQuery(QStringLiteral("Text"), QStringLiteral("Insert Text:"), text,
                                  kMaxTypedText))
            return;
        text = trimText(text);
        if (text.isEmpty())
            return;
    }

    // 3. The first free slot.
    const std::vector<int> free = freeSlots(mDesign);
    if (free.empty()) {
        mDialogs->notice(QStringLiteral("Too many Text and Lne."));
        return;
    }

    // 4.-9. Below the lowest item, centred, in the font and colour the dialogs
    // hold; on the surface, clickable.
    const TDesignItem item = insertedItem(mDesign, free.front(), text, line, FontDialog.Font,
                                          ColorDialog.Color, mPpi);
    mDesign.items.push_back(item);
    ShowDesign();

    // 10. The new entry, alone checked and current.
    TCheckListBox *list = TextCheckListBox;
    for (int i = 0; i < list->count(); ++i)
        list->setChecked(i, false);
    const int entry = list->append(text, ItemSlots()[size_t(item.slot)]);
    list->setItemIndex(entry);
    list->setChecked(entry, true);

    // 11.
    SetModified();
}

void TSleevoForm::LineSpeedButtonClick(QObject *Sender)
{
    InsertSpeedButtonClick(Sender);
}

void TSleevoForm::ModifySpeedButtonClick(QObject *Sender)
{
    // 1.
    FormClick(Sender);
    FocusItemList();

    // 2. Only the current entry counts.
    TCheckListBox *list = TextCheckListBox;
    const int current = list->itemIndex();
    if (current < 0)
        return;

    // 3.
    for (int i = 0; i < list->count(); ++i)
        list->setChecked(i, false);
    list->setChecked(current, true);

    // 4. A rule has no text to edit: its font is what changes.
    if (list->text(current) == LineText()) {
        FontSpeedButtonClick(FontSpeedButton);
        return;
    }

    // 5.
    QString text = list->text(current);
    if (!mDialogs->inputQuery(QStringLiteral("Text"), QStringLiteral("Modify Text:"), text,
                              kMaxTypedText))
        return;
    text = trimText(text);
    if (text.isEmpty() || text == list->text(current))
        return;

    // 6.
    list->setText(current, text);
    setItemText(mDesign.items[size_t(current)], text, itemFrame(mDesign.type, mPpi));
    ShowDesign();

    // 7.
    SetModified();
}

void TSleevoForm::DeleteSpeedButtonClick(QObject *Sender)
{
    // 1.
    if (!SelectionPrelude(Sender))
        return;

    // 2. New deletes everything without asking.
    if (Sender != NewSpeedButton
        && mDialogs->question(QStringLiteral("Do you sure to delete the selected Text items?"),
                              false, MsgButton::No)
            != MsgButton::Yes)
        return;

    // 3.
    RemoveCheckedItems();

    // 4.
    SetModified();
}

// The first checked entry and its item, until none is checked.
void TSleevoForm::RemoveCheckedItems()
{
    TCheckListBox *list = TextCheckListBox;
    for (auto checked = list->checkedEntries(); !checked.empty(); checked = list->checkedEntries()) {
        mDesign.items.erase(mDesign.items.begin() + checked.front());
        list->remove(checked.front());
    }
    ShowDesign();
}

void TSleevoForm::FontSpeedButtonClick(QObject *Sender)
{
    // 1.
    if (!SelectionPrelude(Sender))
        return;

    // 2.
    TCheckListBox *list = TextCheckListBox;
    FontDialog.Font = mDesign.items[size_t(list->itemIndex())].font;

    // 3.
    if (mDialogs->fontDialog(FontDialog.Font)) {
        const TItemFrame frame = itemFrame(mDesign.type, mPpi);
        for (int entry : list->checkedEntries())
            setItemFont(mDesign.items[size_t(entry)], FontDialog.Font, frame);
        ShowDesign();
    }

    // 4. Confirmed or not.
    SetModified();
}

void TSleevoForm::ColorSpeedButtonClick(QObject *Sender)
{
    // 1.
    if (!SelectionPrelude(Sender))
        return;

    // 2.
    TCheckListBox *list = TextCheckListBox;
    ColorDialog.Color = mDesign.items[size_t(list->itemIndex())].font.color;

    // 3.
    if (mDialogs->colorDialog(ColorDialog.Color)) {
        const TItemFrame frame = itemFrame(mDesign.type, mPpi);
        for (int entry : list->checkedEntries())
            setItemColor(mDesign.items[size_t(entry)], ColorDialog.Color, frame);
        ShowDesign();
    }

    // 4. Confirmed or not.
    SetModified();
}

void TSleevoForm::TextCheckListBoxClick(QObject *Sender)
{
    FormClick(Sender);
}

// A click on an item makes it the current entry and the only checked one.
void TSleevoForm::ItemClick(QObject *Sender)
{
    TCheckListBox *list = TextCheckListBox;
    for (int i = 0; i < list->count(); ++i) {
        if (list->checked(i))
            list->setChecked(i, false);
        if (list->object(i) == Sender) {
            if (list->itemIndex() != i)
                list->setItemIndex(i);
            list->setChecked(i, true);
        }
    }
}

} // namespace sleevo
