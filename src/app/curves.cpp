// Text along the rim: the item list's menu lays the checked texts straight, over
// the top or under the bottom of the label's circle.

#include "app/sleevoform.h"
#include "document/itemedits.h"

#include <QActionGroup>
#include <QMenu>

namespace sleevo {

namespace {

struct CurveChoice {
    TTextCurve curve;
    const char *caption;
};
constexpr CurveChoice kCurveChoices[] = {
    {TTextCurve::Straight, "Straight"},
    {TTextCurve::AlongTop, "Along the top"},
    {TTextCurve::AlongBottom, "Along the bottom"},
};

} // namespace

void TSleevoForm::AddCurveChoices(QMenu &menu)
{
    TCheckListBox *list = TextCheckListBox;
    // The current entry's way shows marked, or the first checked entry's.
    const std::vector<int> checked = list->checkedEntries();
    const int shown = list->itemIndex() >= 0 ? list->itemIndex() : (checked.empty() ? -1 : checked.front());
    const TDesignItem *item = shown >= 0 ? &mDesign.items[size_t(shown)] : nullptr;

    menu.addSeparator();
    auto *group = new QActionGroup(&menu);
    for (const CurveChoice &choice : kCurveChoices) {
        QAction *action = menu.addAction(QString::fromUtf8(choice.caption));
        action->setCheckable(true);
        action->setChecked(item && item->curve == choice.curve);
        action->setEnabled(list->count() > 0);
        group->addAction(action);
        const TTextCurve curve = choice.curve;
        QObject::connect(action, &QAction::triggered, this,
                         [this, list, curve] { dispatchEvent([&] { CurveClick(list, curve); }); });
    }
}

void TSleevoForm::CurveClick(QObject *Sender, TTextCurve curve)
{
    EditCheckedItems(Sender, [curve](TDesignItem &item, const TItemFrame &frame) {
        if (item.text != LineText())
            setItemCurve(item, curve, frame);
    });
}

void TSleevoForm::EditCheckedItems(QObject *Sender,
                                   const std::function<void(TDesignItem &, const TItemFrame &)> &edit)
{
    // The checked entries, or the current one, as Font and Color take them.
    if (!SelectionPrelude(Sender))
        return;
    const TItemFrame frame = itemFrame(mDesign.type, mPpi);
    for (int entry : TextCheckListBox->checkedEntries())
        edit(mDesign.items[size_t(entry)], frame);
    ShowDesign();
    SetModified();
}

} // namespace sleevo
