// The background picture's handlers of the main window.

#include "app/sleevoform.h"
#include "surface/labelsurface.h"
#include "mover/mover.h"
#include "picture/graphic.h"
#include "document/paths.h"
#include "surface/picture.h"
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
    TBackground b = CaptureBackground();
    try {
        selectImage(b, OpenPictureDialog.FileName, Panel3->size());
    } catch (...) {
        Panel3->showPicture(b);
        throw;
    }

    // 13.-15.
    b.shown = true;
    ShowBackground(b);
    ImagePath = folderOf(BackgroundFile);
}

void TSleevoForm::StretchRadioGroupClick(QObject *Sender)
{
    // 1.-2.
    FormClick(Sender);
    if (Image->isHidden())
        return;

    // 3.-5.
    SetModified();
    DisabledWhile zoomDisabled(ZoomTrackBar);
    Mover->SetNodesVisible(false);

    // 6.-7. The mode's box, then the zoom back to 10 without rescaling.
    TBackground b = CaptureBackground();
    applyStretchMode(b, Panel3->size());
    ShowBackground(b);
}

void TSleevoForm::ZoomTrackBarChange(QObject *Sender)
{
    // 1.-2.
    FormClick(Sender);
    const int position = ZoomTrackBar->position();
    if (Image->isHidden() || !ZoomTrackBar->isEnabled() || position == ZoomTrackBar->Tag)
        return;

    // 3.-4.
    SetModified();
    Mover->SetNodesVisible(false);

    // 5.-7. Stretched, relative to the box as it is, whatever made it.
    TBackground b = CaptureBackground();
    zoomPicture(b, position);
    ShowBackground(b);
}

} // namespace sleevo
