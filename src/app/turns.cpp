// Items turned by quarter turns: the item list's menu turns the checked texts and
// lines to the left or to the right about their boxes' centres.

#include "app/sleevoform.h"
#include "document/itemedits.h"

#include <QMenu>

namespace sleevo {

void TSleevoForm::AddTurnChoices(QMenu &menu)
{
    TCheckListBox *list = TextCheckListBox;
    menu.addSeparator();
    const std::pair<TItemTurn, const char *> choices[] = {{TItemTurn::Left, "Turn left"},
                                                          {TItemTurn::Right, "Turn right"}};
    for (const auto &[by, caption] : choices) {
        QAction *action = menu.addAction(QString::fromUtf8(caption));
        action->setEnabled(list->count() > 0);
        QObject::connect(action, &QAction::triggered, this,
                         [this, list, by = by] { dispatchEvent([&] { TurnClick(list, by); }); });
    }
}

void TSleevoForm::TurnClick(QObject *Sender, TItemTurn by)
{
    EditCheckedItems(Sender, [by](TDesignItem &item, const TItemFrame &frame) {
        setItemTurn(item, turnedBy(item.turn, by), frame);
    });
}

} // namespace sleevo
