// The background picture's handlers of the main window.

#include "app/sleevoform.h"
#include "surface/labelsurface.h"
#include "mover/mover.h"
#include "picture/graphic.h"
#include "document/labelgeometry.h"
#include "document/paths.h"
#include "document/background.h"

namespace sleevo {

namespace {

// Keeps a control disabled for a scope, enabling it again on every path.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget *w) : mWidget(w) { w->setEnabled(false); }
    ~DisabledWhile() { mWidget->setEnabled(true); }

private:
    QWidget *mWidget;
};

} // namespace

void TSleevoForm::SelectSpeedButtonClick(QObject *Sender)
{
    // 1.-2.
    FormClick(Sender);
    ApplyRememberedFolder(ImagePath, OpenPictureDialog);

    // 3. Open names the file itself.
    if (Sender != OpenSpeedButton && !mDialogs->openFileDialog(OpenPictureDialog))
        return;

    // 4.-12. The picture at its natural size in the corner (centred when small),
    // mode "None" and zoom 10. A picture that fails to load ends the command here,
    // the box in the corner at the old picture's size.
    SetModified();
    TBackground &b = mDesign.background;
    try {
        selectImage(b, OpenPictureDialog.FileName, labelSize(mDesign.type, mPpi));
    } catch (...) {
        ShowBackground();
        throw;
    }

    // 13.-15.
    b.shown = true;
    ShowBackground();
    ImagePath = folderOf(b.file);
}

void TSleevoForm::StretchRadioGroupClick(QObject *Sender)
{
    // 1.-2. The group's entry is the label's mode, also with no picture shown.
    FormClick(Sender);
    mDesign.background.stretchMode = StretchRadioGroup->itemIndex();
    if (!mDesign.background.shown)
        return;

    // 3.-5.
    SetModified();
    DisabledWhile zoomDisabled(ZoomTrackBar);
    Mover->SetNodesVisible(false);

    // 6.-7. The mode's box, then the zoom back to 10 without rescaling.
    applyStretchMode(mDesign.background, labelSize(mDesign.type, mPpi));
    ShowBackground();
}

void TSleevoForm::ZoomTrackBarChange(QObject *Sender)
{
    // 1.-2. The bar's position is the label's zoom, also when the picture does
    // not follow it. Its Tag shows the zoom reference; set to the position, it
    // moves the bar without rescaling.
    FormClick(Sender);
    TBackground &b = mDesign.background;
    const int position = ZoomTrackBar->position();
    b.zoom = position;
    if (!b.shown || !ZoomTrackBar->isEnabled() || position == ZoomTrackBar->Tag)
        return;

    // 3.-4.
    SetModified();
    Mover->SetNodesVisible(false);

    // 5.-7. Stretched, relative to the box as it is, whatever made it.
    zoomPicture(b, position);
    ShowBackground();
}

} // namespace sleevo
