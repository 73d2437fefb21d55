// Track lists onto the label: the item list's menu entry, and the items a CUE
// sheet, playlist, text or folder of music becomes.

#include "app/sleevoform.h"
#include "document/paths.h"
#include "surface/itemlabel.h"
#include "tracklist/layout.h"
#include "tracklist/tracklistfile.h"

#include <QMenu>

#include <algorithm>

namespace sleevo {

void TSleevoForm::CreateTrackListMenu()
{
    OpenTrackListDialog.Filter = trackListFilter();
    TCheckListBox *list = TextCheckListBox;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
        QMenu menu(list);
        QAction *add = menu.addAction(QStringLiteral("Add track list…"));
        AddCurveChoices(menu);
        if (menu.exec(list->mapToGlobal(at)) == add)
            dispatchEvent([&] { AddTrackListClick(list); });
    });
}

void TSleevoForm::AddTrackListClick(QObject *Sender)
{
    FormClick(Sender);
    if (!mDialogs->openFileDialog(OpenTrackListDialog))
        return;
    OpenTrackListDialog.InitialDir = folderOf(OpenTrackListDialog.FileName);
    AddTrackList(OpenTrackListDialog.FileName);
}

void TSleevoForm::AddTrackList(const QString &path)
{
    FormClick(this);
    FocusItemList();

    // Read whole first: a file that is refused adds nothing.
    const TrackList tracks = readTrackList(path);
    const QString heading = trackListHeading(tracks);
    const QStringList texts = trackTexts(tracks);

    const int freeSlots = int(std::count_if(ItemSlots().begin(), ItemSlots().end(),
                                            [](const TItemLabel *s) { return s->isHidden(); }));
    const LabelArea area = labelAreaOf(TypeRadioGroup->itemIndex(), mPpi);
    const TrackLayout layout = layoutTrackList(heading, texts, FontDialog.Font, area, mPpi, freeSlots);
    // On a disc the heading goes along the top of the ring where it fits cleanly.
    const std::optional<QRect> curvedHeading = headingAlongTheTop(heading, layout, FontDialog.Font, area, mPpi);
    const QString shortfall = QStringLiteral("Only %1 of %2 tracks fit on the label.")
                                  .arg(layout.tracks).arg(texts.size());
    if (layout.tracks == 0) {
        mDialogs->notice(shortfall);
        return;
    }

    // As Insert puts each one, at its place in the layout; the new entries are
    // the checked ones, so Font and Color act on the whole list next.
    TFont font = FontDialog.Font;
    font.size = layout.points;
    TCheckListBox *list = TextCheckListBox;
    for (int i = 0; i < list->count(); ++i)
        list->setChecked(i, false);
    const int first = list->count();
    auto slot = ItemSlots().begin();
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        slot = std::find_if(slot, ItemSlots().end(), [](const TItemLabel *s) { return s->isHidden(); });
        const QString &text = heading.isEmpty() ? texts[qsizetype(i)]
                                                : (i == 0 ? heading : texts[qsizetype(i) - 1]);
        TItemLabel *item = *slot;
        item->setText(text);
        item->setAutoSize(true);
        item->setItemFont(font);
        item->setFontColor(ColorDialog.Color);
        if (i == 0 && curvedHeading) {
            item->setCurve(TTextCurve::AlongTop);
            item->setGeometry(*curvedHeading);
        } else {
            item->move(layout.boxes[i].topLeft());
        }
        item->show();
        item->OnClick = [this](QObject *s) { ItemClick(s); };
        list->setChecked(list->append(text, item), true);
    }
    list->setItemIndex(first);

    SetModified();
    if (layout.tracks < int(texts.size()))
        mDialogs->notice(shortfall);
}

} // namespace sleevo
