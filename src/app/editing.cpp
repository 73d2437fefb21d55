// Editing as in any design program: the arrow keys nudge the framed element,
// Delete deletes, the clipboard copies, cuts, pastes and duplicates items, a
// double click modifies an item, and the commands' keys show in their tooltips
// and menus.

#include "app/sleevoform.h"
#include "document/background.h"
#include "document/clipboard.h"
#include "document/itemedits.h"
#include "mover/mover.h"
#include "platform/captions.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"
#include "surface/picture.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <algorithm>

namespace sleevo {

namespace {

// The keys of the window's commands that have one, and the captions their menu
// entries show.
struct EditCommand {
    const char *caption;
    QKeyCombination keys;
    void (TSleevoForm::*handler)(QObject *);
};
constexpr EditCommand kEditCommands[] = {
    {"Cu&t", Qt::CTRL | Qt::Key_X, &TSleevoForm::CutClick},
    {"&Copy", Qt::CTRL | Qt::Key_C, &TSleevoForm::CopyClick},
    {"&Paste", Qt::CTRL | Qt::Key_V, &TSleevoForm::PasteClick},
    {"D&uplicate", Qt::CTRL | Qt::Key_D, &TSleevoForm::DuplicateClick},
};

struct StripKey {
    TSpeedButton *TSleevoForm::*button;
    QKeyCombination keys;
};
const StripKey kStripKeys[] = {
    {&TSleevoForm::NewSpeedButton, Qt::CTRL | Qt::Key_N},
    {&TSleevoForm::OpenSpeedButton, Qt::CTRL | Qt::Key_O},
    {&TSleevoForm::SaveSpeedButton, Qt::CTRL | Qt::Key_S},
    {&TSleevoForm::SaveasSpeedButton, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {&TSleevoForm::PrintSpeedButton, Qt::CTRL | Qt::Key_P},
    {&TSleevoForm::ExportSpeedButton, Qt::CTRL | Qt::Key_E},
    {&TSleevoForm::CloseSpeedButton, Qt::CTRL | Qt::Key_Q},
};

// The window's keys before its controls': the arrows and Delete, which the item
// list and the radio groups would take otherwise.
class TKeyPreview : public QObject {
public:
    explicit TKeyPreview(TSleevoForm *form) : QObject(form), mForm(form) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(e);
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != mForm
            || (!nudgeStep(key->key(), key->modifiers()) && key->key() != Qt::Key_Delete))
            return false;
        int Key = key->key();
        dispatchEvent([&] { mForm->FormKeyDown(watched, Key, key->modifiers()); });
        return Key == 0;
    }

private:
    TSleevoForm *mForm;
};

} // namespace

void TSleevoForm::CreateEditKeys()
{
    new TKeyPreview(this);
    for (const EditCommand &command : kEditCommands) {
        auto *shortcut = new QShortcut(QKeySequence(command.keys), this);
        const auto handler = command.handler;
        QObject::connect(shortcut, &QShortcut::activated, this,
                         [this, shortcut, handler] { dispatchEvent([&] { (this->*handler)(shortcut); }); });
    }
    // The command strip's keys, as its buttons are pressed.
    for (const StripKey &key : kStripKeys) {
        TSpeedButton *button = this->*key.button;
        auto *shortcut = new QShortcut(QKeySequence(key.keys), this);
        QObject::connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
        button->setToolTip(shortcutToolTip(button->text(), QKeySequence(key.keys)));
    }
}

void TSleevoForm::FormKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    QWidget *framed = Mover->dragging() ? nullptr : Mover->framed();
    if (const std::optional<QPoint> step = nudgeStep(Key, Shift)) {
        // Without a framed element the arrows are the controls' own.
        if (framed) {
            NudgeFramed(framed, *step);
            Key = 0;
        }
        return;
    }
    if (Key != Qt::Key_Delete || Shift != Qt::NoModifier)
        return;
    const bool framedItem = framed && framed != Image;
    if (framedItem)
        ItemClick(framed);
    if (framedItem || TextCheckListBox->hasFocus()) {
        DeleteSpeedButtonClick(DeleteSpeedButton);
        Key = 0;
    }
}

// One step of a run: the run's nudges of one element are one undo step, as a
// drag is.
void TSleevoForm::NudgeFramed(QObject *Sender, QPoint step)
{
    // Only the element is shown again: a step is as quick as a drag's.
    auto *element = qobject_cast<QWidget *>(Sender);
    if (element == Image) {
        TBackground &b = mDesign.background;
        moveBox(b, b.box.x() + step.x(), b.box.y() + step.y());
        Panel3->showPicture(b);
        mStepRun = kItemSlotCount + 1;
    } else {
        const auto item = std::find_if(mDesign.items.begin(), mDesign.items.end(), [&](const TDesignItem &i) {
            return ItemSlots()[size_t(i.slot)] == element;
        });
        if (item == mDesign.items.end())
            return;
        moveItem(*item, item->box.topLeft() + step, itemFrame(mDesign.type, mPpi));
        Panel3->showItem(ItemSlots()[size_t(item->slot)], *item);
        mStepRun = item->slot + 1;
    }
    Mover->Frame(element);
    SetModified();
}

// Copy, Cut and Duplicate act on the framed item, which becomes the current and
// only checked one, or else on the checked items as Font and Color take them.
bool TSleevoForm::EditPrelude(QObject *Sender)
{
    QWidget *framed = Mover->dragging() ? nullptr : Mover->framed();
    if (framed && TextCheckListBox->indexOfObject(framed) >= 0) {
        ItemClick(framed);
        return true;
    }
    return SelectionPrelude(Sender);
}

std::vector<TDesignItem> TSleevoForm::CheckedItems() const
{
    std::vector<TDesignItem> items;
    for (int entry : TextCheckListBox->checkedEntries())
        items.push_back(mDesign.items[size_t(entry)]);
    return items;
}

// The items in the program's own type, and their texts for other programs.
void TSleevoForm::PutOnClipboard(const std::vector<TDesignItem> &items)
{
    auto *data = new QMimeData;
    data->setData(kItemsMimeType, encodeItems(items));
    data->setText(itemsText(items));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TSleevoForm::CopyClick(QObject *Sender)
{
    if (EditPrelude(Sender))
        PutOnClipboard(CheckedItems());
}

void TSleevoForm::CutClick(QObject *Sender)
{
    if (!EditPrelude(Sender))
        return;
    PutOnClipboard(CheckedItems());
    FormClick(Sender);
    RemoveCheckedItems();
    SetModified();
}

void TSleevoForm::PasteClick(QObject *Sender)
{
    FormClick(Sender);
    FocusItemList();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;

    // Items of the program's own where they are, else the lines of a text.
    const int first = int(mDesign.items.size());
    int wanted = 0;
    int added = 0;
    std::vector<TDesignItem> items;
    if (data->hasFormat(kItemsMimeType))
        items = pastedItems(decodeItems(data->data(kItemsMimeType)), mDesign.type, mPpi);
    if (!items.empty()) {
        wanted = int(items.size());
        added = addCopies(mDesign, items, mPpi);
    } else if (data->hasText()) {
        const TTextLines lines = textLines(data->text(), int(freeSlots(mDesign).size()));
        wanted = lines.count;
        added = addTextItems(mDesign, lines.lines, FontDialog.Font, ColorDialog.Color, mPpi);
    }

    if (added > 0) {
        ShowAddedItems(first);
        SetModified();
    }
    if (added < wanted)
        mDialogs->notice(shortfallNotice(added, wanted));
}

void TSleevoForm::DuplicateClick(QObject *Sender)
{
    if (!EditPrelude(Sender))
        return;
    FormClick(Sender);
    const std::vector<TDesignItem> originals = CheckedItems();
    const int first = int(mDesign.items.size());
    const int added = addCopies(mDesign, originals, mPpi);
    if (added > 0) {
        ShowAddedItems(first);
        SetModified();
    }
    if (added < int(originals.size()))
        mDialogs->notice(shortfallNotice(added, int(originals.size())));
}

// The items from entry first on, new in the design: their entries are the only
// checked ones, the first of them current; one alone is framed, ready to nudge.
void TSleevoForm::ShowAddedItems(int first)
{
    ShowDesign();
    TCheckListBox *list = TextCheckListBox;
    for (int i = 0; i < list->count(); ++i)
        list->setChecked(i, false);
    for (size_t i = size_t(first); i < mDesign.items.size(); ++i) {
        const TDesignItem &item = mDesign.items[i];
        list->setChecked(list->append(item.text, ItemSlots()[size_t(item.slot)]), true);
    }
    list->setItemIndex(first);
    if (list->count() == first + 1)
        Mover->Frame(ItemSlots()[size_t(mDesign.items.back().slot)]);
}

void TSleevoForm::ItemDblClick(QObject *Sender)
{
    ItemClick(Sender);
    ModifySpeedButtonClick(ModifySpeedButton);
}

void TSleevoForm::AddEditChoices(QMenu &menu)
{
    TCheckListBox *list = TextCheckListBox;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const bool canPaste = data && (data->hasFormat(kItemsMimeType) || data->hasText());
    const auto add = [&](const char *caption, QKeySequence keys, bool enabled, auto run) {
        QAction *action = menu.addAction(QString::fromUtf8(caption));
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, this, [run] { dispatchEvent(run); });
    };
    for (const EditCommand &command : kEditCommands) {
        const auto handler = command.handler;
        const bool paste = handler == &TSleevoForm::PasteClick;
        add(command.caption, QKeySequence(command.keys), paste ? canPaste : list->count() > 0,
            [this, list, handler] { (this->*handler)(list); });
    }
    add("&Delete", QKeySequence(Qt::Key_Delete), list->count() > 0,
        [this] { DeleteSpeedButtonClick(DeleteSpeedButton); });
    menu.addSeparator();
}

} // namespace sleevo
