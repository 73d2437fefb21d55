#pragma once

#include "app/sleevoform.h"
#include "surface/itemlabel.h"
#include "surface/labelsurface.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <memory>

namespace sleevo {

// The window's own state as a test sees it: references to its fields, to set a
// case up and to check what a handler left.
struct TFormProbe {
    explicit TFormProbe(TSleevoForm &f)
        : Form(f), Design(f.mDesign), StandardWidth(f.StandardWidth), StandardHeight(f.StandardHeight),
          StandardHoleWidth(f.StandardHoleWidth), StandardHoleHeight(f.StandardHoleHeight),
          MiniWidth(f.MiniWidth), MiniHeight(f.MiniHeight), MiniHoleWidth(f.MiniHoleWidth),
          MiniHoleHeight(f.MiniHoleHeight), ImageNaturalWidth(f.mDesign.background.naturalSize.rwidth()),
          ImageNaturalHeight(f.mDesign.background.naturalSize.rheight()), FileName(f.FileName),
          Modified(f.Modified), BackgroundFile(f.mDesign.background.file), OpenPath(f.OpenPath), ImagePath(f.ImagePath),
          SavePath(f.SavePath), PictureMoved(f.PictureMoved), Panel3(f.Panel3), Shape1(f.Shape1),
          Shape2(f.Shape2), Image(f.Image), Panel5(f.Panel5), ItemSlots(f.ItemSlots()),
          PrinterOffsets(f.PrinterOffsets), Mover(f.Mover), FontDialog(f.FontDialog),
          ColorDialog(f.ColorDialog), OpenPictureDialog(f.OpenPictureDialog), OpenDialog(f.OpenDialog),
          SaveDialog(f.SaveDialog), SavePictureDialog(f.SavePictureDialog),
          OpenTrackListDialog(f.OpenTrackListDialog)
    {
    }

    // The design as the surface and the controls show it: the label type, the
    // picture, the stretch mode, the zoom and its reference, and each listed
    // entry's item. What nothing shows (the picture's file and natural size) is
    // the window's design's own.
    TDesign shown() const
    {
        TDesign d;
        d.type = Form.TypeRadioGroup->itemIndex();
        // A cover checks no radio button but its entry in the cover button's menu.
        for (const QAction *entry : Form.CoverTypeButton->menu()->actions()) {
            if (d.type < 0 && entry->isChecked())
                d.type = entry->data().toInt();
        }
        Panel3->capturePicture(d.background);
        d.background.file = Design.background.file;
        d.background.naturalSize = Design.background.naturalSize;
        d.background.stretchMode = Form.StretchRadioGroup->itemIndex();
        d.background.zoom = Form.ZoomTrackBar->position();
        d.background.zoomReference = Form.ZoomTrackBar->Tag;
        const TCheckListBox *list = Form.TextCheckListBox;
        for (int i = 0; i < list->count(); ++i)
            d.items.push_back(Panel3->captureItem(static_cast<const TItemLabel *>(list->object(i))));
        return d;
    }
    // For a case set up on the widgets: the window's design takes what they show.
    void takeShown() { Design = shown(); }

    TSleevoForm &Form;
    TDesign &Design;
    int &StandardWidth, &StandardHeight, &StandardHoleWidth, &StandardHoleHeight;
    int &MiniWidth, &MiniHeight, &MiniHoleWidth, &MiniHoleHeight;
    int &ImageNaturalWidth, &ImageNaturalHeight;
    QString &FileName;
    bool &Modified;
    QString &BackgroundFile;
    QString &OpenPath, &ImagePath, &SavePath;
    bool &PictureMoved;
    TLabelSurface *const Panel3;
    TShape *const Shape1;
    TShape *const Shape2;
    TImage *const Image;
    TPanel *const Panel5;
    const std::vector<TItemLabel *> &ItemSlots;
    TPrinterOffsets &PrinterOffsets;
    TMover *const Mover;
    decltype(TSleevoForm::FontDialog) &FontDialog;
    decltype(TSleevoForm::ColorDialog) &ColorDialog;
    TFileDialog &OpenPictureDialog, &OpenDialog, &SaveDialog, &SavePictureDialog, &OpenTrackListDialog;
};

namespace test {

inline TFormProbe state(TSleevoForm &form)
{
    return TFormProbe(form);
}

inline TFormProbe state(const std::unique_ptr<TSleevoForm> &form)
{
    return TFormProbe(*form);
}

} // namespace test

} // namespace sleevo
