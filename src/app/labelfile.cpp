// Label files: the design written key by key, and read back through the user's
// own commands.

#include "app/sleevoform.h"
#include "document/labelfile.h"
#include "document/labelgeometry.h"
#include "document/labeltypes.h"
#include "document/paths.h"
#include "document/picturesearch.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"

#include <algorithm>

namespace sleevo {

void TSleevoForm::WriteLabelFile(const QString &path)
{
    writeLabelFile(path, mDesign);
}

// The file's values applied as soon as each is read, through the steps the
// user's commands take; a value the file lacks is what the surface holds. The
// items go in as the document's reader leaves them, one rule for every front end.
void TSleevoForm::ReadLabelFile(const QString &path)
{
    // 1.
    const TLabelFile file = readLabelFile(path);
    PictureMoved = false;

    // 2. The type, through the user's command.
    if (file.type && *file.type >= 0 && *file.type < kLabelTypeCount)
        ChooseLabelType(*file.type);

    // 3.
    mDesign.background.shown = file.visible;
    ShowBackground();
    if (file.visible) {
        // 4. The picture, through "Select Image" without its dialog.
        if (!file.image.isEmpty()) {
            // A label from another machine: its picture may lie beside it.
            const QString found = fileExists(file.image) ? file.image : findMovedPicture(file.image, path);
            if (!found.isEmpty()) {
                OpenPictureDialog.FileName = found;
                // A damaged picture costs the label its background, not its items.
                try {
                    SelectSpeedButtonClick(OpenSpeedButton);
                    PictureMoved = found != file.image;
                } catch (const AppError &e) {
                    mDialogs->error(errorReportText(e.message()));
                }
            } else {
                mDialogs->notice(QStringLiteral("Background image \"%1\" can't load.").arg(file.image));
            }
        }

        // 5.-9. The file's stretch mode, zoom and box over what step 4 made.
        openPictureBox(mDesign.background, file, labelSize(mDesign.type, mPpi));
        ShowBackground();
    }

    // 10.-11. The items into slots 1, 2, 3 … in file order, each as the reader's
    // steps leave its free slot, from where that slot last stood.
    const QPointF centre = labelCentre(labelSize(mDesign.type, mPpi));
    for (const TLabelFileItem &entry : file.items) {
        const int n = TextCheckListBox->count();
        TItemLabel *slot = ItemSlots()[size_t(n)];
        const TDesignItem item = openedItem(entry, n, slot->box(), mPpi, centre);
        mDesign.items.push_back(item);
        TextCheckListBox->append(item.text, slot);
        Panel3->showItem(slot, item);
        slot->OnClick = [this](QObject *sender) { ItemClick(sender); };
    }

    // A merge's table; one that cannot be read is said so, and the fields show
    // as typed.
    mDesign.mergeTable = mergeTablePath(path, file.mergeTable);
    if (!mDesign.mergeTable.isEmpty()) {
        ReadMergeTable(true);
        ShowDesign();
    }

    // 12. The file was read whole in step 1.
}

} // namespace sleevo
