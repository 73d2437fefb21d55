// New, Open, Save, Save as and the close question.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "document/background.h"
#include "document/paths.h"

#include <QFileInfo>

namespace sleevo {

namespace {

bool isFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

MsgButton TSleevoForm::AskToSaveChanges()
{
    return mDialogs->question(QStringLiteral("Do you save changes?"), true, MsgButton::Yes);
}

// The save question of New and Open. False when the command stops: Cancel, or Yes
// with a save that did not complete, so no change is lost without the user's No.
bool TSleevoForm::SaveChangesFirst()
{
    if (!Modified)
        return true;
    switch (AskToSaveChanges()) {
    case MsgButton::Yes:
        SaveSpeedButtonClick(SaveSpeedButton);
        return !Modified;
    case MsgButton::No:
        return true;
    default:
        return false;
    }
}

void TSleevoForm::SaveSpeedButtonClick(QObject *Sender)
{
    // 1.-2.
    FormClick(Sender);
    const bool saveAs = Sender == SaveasSpeedButton;
    if (!saveAs && !Modified)
        return;

    // 3. A name from the dialog.
    if (saveAs || FileName.isEmpty()) {
        ApplyRememberedFolder(SavePath, SaveDialog);
        if (!mDialogs->saveFileDialog(SaveDialog))
            return;
        const QString chosen = SaveDialog.FileName;
        if (isFile(chosen)
            && mDialogs->question(QStringLiteral("\"%1\" exists, do you want to overwrite it?")
                                      .arg(fileNameOf(chosen)),
                                  false, MsgButton::No)
                != MsgButton::Yes)
            return;
        FileName = chosen;
        SavePath = folderOf(chosen);
    }

    // 4. A refused write ends the command here, the document still changed.
    WriteLabelFile(FileName);

    // 5. Undo back to here shows the label unmodified.
    Modified = false;
    UpdateCaption();
    MarkDesignSaved();
}

void TSleevoForm::NewSpeedButtonClick(QObject *Sender)
{
    // 1.
    FormClick(Sender);

    // 2.
    if (Sender != OpenSpeedButton && !SaveChangesFirst())
        return;

    // 3. The surface reset through the user's own commands; a merge ends, and
    // its table is read anew when a label names it again.
    mDesign.mergeTable.clear();
    ForgetMergeTable();
    TypeRadioGroup->setItemIndex(0);
    SetLabelType(0);
    clearBackground(mDesign.background);
    ShowBackground();
    for (int i = 0; i < TextCheckListBox->count(); ++i)
        TextCheckListBox->setChecked(i, true);
    DeleteSpeedButtonClick(NewSpeedButton);

    // 4. A new label starts a new undo history.
    FileName.clear();
    Modified = false;
    UpdateCaption();
    ResetHistory();

    // 5.
    FontDialog.Font = windowFont();
    ColorDialog.Color = windowFont().color;
}

void TSleevoForm::OpenSpeedButtonClick(QObject *Sender)
{
    // 1.
    FormClick(Sender);

    // 2.
    if (!SaveChangesFirst())
        return;

    // 3.
    ApplyRememberedFolder(OpenPath, OpenDialog);
    if (!mDialogs->openFileDialog(OpenDialog))
        return;
    OpenChosenFile(OpenDialog.FileName);
}

void TSleevoForm::OpenLabelFile(const QString &path)
{
    FormClick(OpenSpeedButton);
    if (!SaveChangesFirst())
        return;
    OpenDialog.FileName = path;
    OpenChosenFile(path);
}

void TSleevoForm::OpenChosenFile(const QString &chosen)
{
    // 4.-5.
    NewSpeedButtonClick(OpenSpeedButton);
    FileName = chosen;
    Modified = false;
    UpdateCaption();

    // 6.-8. The opened label starts its undo history, also when reading it failed
    // part way.
    try {
        ReadLabelFile(chosen);
    } catch (...) {
        ResetHistory();
        throw;
    }
    OpenPath = folderOf(chosen);
    Modified = false;
    UpdateCaption();
    ResetHistory();

    // A picture found beside the label is saved under its new path.
    if (PictureMoved)
        SetModified();
}

void TSleevoForm::FormCloseQuery(QObject *, bool &CanClose)
{
    // 1.
    if (!Modified)
        return;

    // 2. Closes after No, or after Yes once the file is written.
    switch (AskToSaveChanges()) {
    case MsgButton::Yes:
        SaveSpeedButtonClick(SaveSpeedButton);
        CanClose = !Modified;
        break;
    case MsgButton::No:
        break;
    default:
        CanClose = false;
        break;
    }
}

} // namespace sleevo
