// The background picture's handlers of the main window.

#include "app/sleevoform.h"
#include "surface/labelsurface.h"
#include "mover/mover.h"
#include "picture/graphic.h"
#include "document/paths.h"
#include "surface/picture.h"
#include "document/picturerules.h"

namespace sleevo {

namespace {

enum StretchMode : int { smNone = 0, smStretch = 1, smMaxWidth = 2, smMaxHeight = 3 };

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

    // 4.-6.
    SetModified();
    Image->move(Image->x(), 0);
    Image->move(0, 0);
    Image->setAutoSize(true);

    // 7. A failure ends the command here, with the box at the old picture's size.
    Image->setPicture(loadPicture(OpenPictureDialog.FileName));

    // 8.-9.
    ImageNaturalWidth = Image->width();
    ImageNaturalHeight = Image->height();
    Image->setAutoSize(false);
    Image->setStretch(true);

    // 10.-11.
    StretchRadioGroup->setItemIndex(smNone);
    ZoomTrackBar->Tag = 10;
    ZoomTrackBar->setPosition(10);

    // 12. A small picture is centred horizontally.
    if (isCentredPicture(Image->width(), Image->height(), Panel3->width(), Panel3->height()))
        Image->move((Panel3->width() - Image->width()) / 2, Image->y());

    // 13.-15.
    BackgroundFile = OpenPictureDialog.FileName;
    ImagePath = folderOf(BackgroundFile);
    if (Image->isHidden())
        Image->show();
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

    // 6. Each line in the order given; sizes set before auto-size goes off.
    const int sw = Panel3->width(), sh = Panel3->height();
    const int nw = ImageNaturalWidth, nh = ImageNaturalHeight;
    switch (StretchRadioGroup->itemIndex()) {
    case smNone:
        if (Image->width() != nw)
            Image->setBoxWidth(nw);
        if (Image->height() != nh)
            Image->setBoxHeight(nh);
        Image->setAutoSize(false);
        Image->setStretch(true);
        Image->move(0, 0);
        if (isCentredPicture(Image->width(), Image->height(), sw, sh))
            Image->move((sw - Image->width()) / 2, Image->y());
        break;
    case smStretch:
        Image->setBoxWidth(sw);
        Image->setBoxHeight(sh + 3);
        Image->setAutoSize(false);
        Image->setStretch(true);
        Image->move(0, 0);
        break;
    case smMaxWidth:
        Image->setBoxWidth(sw);
        Image->move(0, Image->y());
        Image->setBoxHeight(maxWidthHeight(sw, nw, nh));
        Image->move(Image->x(), 0);
        Image->setAutoSize(false);
        Image->setStretch(true);
        break;
    case smMaxHeight:
        Image->setBoxHeight(sh + 3);
        Image->move(Image->x(), 0);
        Image->setBoxWidth(maxHeightWidth(sh, nw, nh));
        Image->move(0, Image->y());
        Image->setAutoSize(false);
        Image->setStretch(true);
        break;
    default:
        break; // no entry selected: no mode
    }

    // 7. Back to 10 without rescaling; the bar is disabled, so its handler does nothing.
    ZoomTrackBar->Tag = 10;
    ZoomTrackBar->setPosition(10);
}

void TSleevoForm::ZoomTrackBarChange(QObject *Sender)
{
    // 1.-2.
    FormClick(Sender);
    const int position = ZoomTrackBar->position();
    if (Image->isHidden() || !ZoomTrackBar->isEnabled() || position == ZoomTrackBar->Tag)
        return;

    // 3.-5.
    SetModified();
    Mover->SetNodesVisible(false);
    Image->setStretch(true);

    // 6. Relative to the box as it is, whatever made it.
    Image->setBoxWidth(zoomedSide(Image->width(), position, ZoomTrackBar->Tag));
    Image->setBoxHeight(zoomedSide(Image->height(), position, ZoomTrackBar->Tag));

    // 7.
    ZoomTrackBar->Tag = position;
}

} // namespace sleevo
