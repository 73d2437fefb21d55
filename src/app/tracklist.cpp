// Track lists onto the label: the item list's menu entry, and the items a CUE
// sheet, playlist, text or folder of music becomes.

#include "app/sleevoform.h"
#include "document/background.h"
#include "document/itemedits.h"
#include "document/labelgeometry.h"
#include "document/paths.h"
#include "surface/itemlabel.h"
#include "tracklist/cover.h"
#include "tracklist/layout.h"
#include "tracklist/tracklistfile.h"

#include <QMenu>


namespace sleevo {

void TSleevoForm::CreateTrackListMenu()
{
    OpenTrackListDialog.Filter = trackListFilter();
    TCheckListBox *list = TextCheckListBox;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
        QMenu menu(list);
        AddEditChoices(menu);
        QAction *add = menu.addAction(QStringLiteral("Add track list…"));
        QAction *merge = menu.addAction(QStringLiteral("Merge data…"));
        AddCurveChoices(menu);
        AddTurnChoices(menu);
        QAction *chosen = menu.exec(list->mapToGlobal(at));
        if (chosen == add)
            dispatchEvent([&] { AddTrackListClick(list); });
        else if (chosen == merge)
            dispatchEvent([&] { MergeDataClick(list); });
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

    const std::vector<int> free = freeSlots(mDesign);
    const LabelArea area = labelAreaOf(mDesign.type, mPpi);
    const TrackLayout layout = layoutTrackList(heading, texts, FontDialog.Font, area, mPpi, int(free.size()));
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
    const TItemFrame frame = itemFrame(mDesign.type, mPpi);
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        const QString &text = heading.isEmpty() ? texts[qsizetype(i)]
                                                : (i == 0 ? heading : texts[qsizetype(i) - 1]);
        TDesignItem item;
        item.slot = free[i];
        setItemText(item, text, frame);
        setItemFont(item, font, frame);
        setItemColor(item, ColorDialog.Color, frame);
        if (i == 0 && curvedHeading) {
            setItemCurve(item, TTextCurve::AlongTop, frame);
            item.box = *curvedHeading;
        } else {
            moveItem(item, layout.boxes[i].topLeft(), frame);
        }
        mDesign.items.push_back(item);
        list->setChecked(list->append(text, ItemSlots()[size_t(item.slot)]), true);
    }
    // A cover's spines take the heading, turned to read along them, while slots last.
    size_t slot = layout.boxes.size();
    for (const SpineLine &line : layoutSpines(heading, FontDialog.Font, mDesign.type, mPpi)) {
        if (slot >= free.size())
            break;
        TDesignItem item;
        item.slot = free[slot++];
        setItemText(item, heading, frame);
        TFont spineFont = FontDialog.Font;
        spineFont.size = line.points;
        setItemFont(item, spineFont, frame);
        setItemColor(item, ColorDialog.Color, frame);
        setItemTurn(item, line.turn, frame);
        moveItem(item, line.box.topLeft(), frame);
        mDesign.items.push_back(item);
        list->setChecked(list->append(heading, ItemSlots()[size_t(item.slot)]), true);
    }
    ShowDesign();
    list->setItemIndex(first);

    SetModified();
    // A label without a background takes the album's cover, in the same undo
    // step as the tracks; a cover that cannot be read leaves the tracks in.
    if (!mDesign.background.shown)
        ShowAlbumCover(albumCover(path, tracks));
    if (layout.tracks < int(texts.size()))
        mDialogs->notice(shortfall);
}

void TSleevoForm::ShowAlbumCover(const QString &file)
{
    if (file.isEmpty())
        return;
    TBackground cover = mDesign.background;
    const QSize surface = labelSize(mDesign.type, mPpi);
    selectImage(cover, file, surface);
    cover.shown = true;
    selectStretchMode(cover, smStretch, surface);
    mDesign.background = cover;
    ShowBackground();
}

} // namespace sleevo
