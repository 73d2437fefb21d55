#pragma once

#include "app/sleevoform.h"
#include "surface/labelsurface.h"

#include <memory>

namespace sleevo {

// The window's own state as a test sees it: references to its fields, to set a
// case up and to check what a handler left.
struct TFormProbe {
    explicit TFormProbe(TSleevoForm &f)
        : StandardWidth(f.StandardWidth), StandardHeight(f.StandardHeight),
          StandardHoleWidth(f.StandardHoleWidth), StandardHoleHeight(f.StandardHoleHeight),
          MiniWidth(f.MiniWidth), MiniHeight(f.MiniHeight), MiniHoleWidth(f.MiniHoleWidth),
          MiniHoleHeight(f.MiniHoleHeight), ImageNaturalWidth(f.ImageNaturalWidth),
          ImageNaturalHeight(f.ImageNaturalHeight), FileName(f.FileName), Modified(f.Modified),
          BackgroundFile(f.BackgroundFile), OpenPath(f.OpenPath), ImagePath(f.ImagePath),
          SavePath(f.SavePath), PictureMoved(f.PictureMoved), Panel3(f.Panel3), Shape1(f.Shape1),
          Shape2(f.Shape2), Image(f.Image), Panel5(f.Panel5), ItemSlots(f.ItemSlots()),
          PrinterOffsets(f.PrinterOffsets), Mover(f.Mover), FontDialog(f.FontDialog),
          ColorDialog(f.ColorDialog), OpenPictureDialog(f.OpenPictureDialog), OpenDialog(f.OpenDialog),
          SaveDialog(f.SaveDialog), SavePictureDialog(f.SavePictureDialog),
          OpenTrackListDialog(f.OpenTrackListDialog)
    {
    }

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
