#pragma once

#include "document/history.h"
#include "platform/controls.h"
#include "platform/cursor.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "document/curvedtext.h"
#include "document/fonts.h"
#include "document/itemturn.h"
#include "print/calibration.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QToolButton;

namespace sleevo {

class TImage;
class TItemLabel;
class TMover;
class TLabelSurface;
class TShape;
struct TLabelView;
struct TMergeTable;
struct TMergeView;
struct TItemFrame;
struct TWindowRecovery;

// The program's one window: the label designer. Its handlers are defined in
// app/, one file per topic.
class TSleevoForm : public QWidget {
public:
    TSleevoForm(std::unique_ptr<TDialogs> dialogs, std::unique_ptr<TDesktop> desktop,
                std::unique_ptr<TCursor> cursor, QWidget *parent = nullptr);
    ~TSleevoForm() override;

    TDialogs &dialogs() { return *mDialogs; }
    TDesktop &desktop() { return *mDesktop; }
    TCursor &cursor() { return *mCursor; }
    // The screen's pixels per inch when the window was created.
    int ppi() const { return mPpi; }
    // The label last opened or saved, and whether the design changed since.
    const QString &fileName() const { return FileName; }
    bool isModified() const { return Modified; }

    // Controls, as the layout names them.
    TPanel *TopPanel = nullptr;
    TImageView *LogoImage = nullptr;
    TTextLabel *WebLabel = nullptr;
    TPanel *RightPanel = nullptr;
    TRadioGroup *TypeRadioGroup = nullptr;
    // The covers, in the Type group's title row: its text is the cover shown.
    QToolButton *CoverTypeButton = nullptr;
    QGroupBox *BackgroundGroupBox = nullptr;
    TSpeedButton *SelectSpeedButton = nullptr;
    TRadioGroup *StretchRadioGroup = nullptr;
    QGroupBox *ZoomGroupBox = nullptr;
    TTrackBar *ZoomTrackBar = nullptr;
    QGroupBox *TextGroupBox = nullptr;
    TCheckListBox *TextCheckListBox = nullptr;
    TSpeedButton *InsertSpeedButton = nullptr;
    TSpeedButton *ModifySpeedButton = nullptr;
    TSpeedButton *DeleteSpeedButton = nullptr;
    TSpeedButton *FontSpeedButton = nullptr;
    TSpeedButton *ColorSpeedButton = nullptr;
    TSpeedButton *LineSpeedButton = nullptr;
    TRadioGroup *AlignmentRadioGroup = nullptr;
    TRadioGroup *HorizontalRadioGroup = nullptr;
    TRadioGroup *VerticalRadioGroup = nullptr;
    TPanel *LeftPanel = nullptr;
    TPanel *MenuPanel = nullptr;
    TSpeedButton *NewSpeedButton = nullptr;
    TSpeedButton *OpenSpeedButton = nullptr;
    TSpeedButton *SaveSpeedButton = nullptr;
    TSpeedButton *SaveasSpeedButton = nullptr;
    TSpeedButton *PrintSpeedButton = nullptr;
    TSpeedButton *ExportSpeedButton = nullptr;
    TSpeedButton *CloseSpeedButton = nullptr;
    TPanel *Panel1 = nullptr;
    TTextLabel *ViewZoomLabel = nullptr;

    // Application shell.
    void FormCreate(QObject *Sender);
    void FormDestroy(QObject *Sender);
    void SetModified();
    void UpdateCaption();
    void FormClick(QObject *Sender);
    // Makes a remembered folder the current folder and the dialog's initial folder.
    void ApplyRememberedFolder(const QString &folder, TFileDialog &dialog);
    void CloseSpeedButtonClick(QObject *Sender);
    void WebLabelClick(QObject *Sender);

    // Label surface.
    void SetLabelType(int type);
    void TypeRadioGroupClick(QObject *Sender);
    void CoverTypeClick(QObject *Sender, int type);
    // Chooses a type as the user would: a radio button's, or a cover's entry.
    void ChooseLabelType(int type);
    // The cover button's text and check mark for the type shown.
    void ShowCoverType();
    void Shape1MouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);

    // Items.
    void InsertSpeedButtonClick(QObject *Sender);
    void LineSpeedButtonClick(QObject *Sender);
    void ModifySpeedButtonClick(QObject *Sender);
    void DeleteSpeedButtonClick(QObject *Sender);
    void FontSpeedButtonClick(QObject *Sender);
    void ColorSpeedButtonClick(QObject *Sender);
    void TextCheckListBoxClick(QObject *Sender);
    void ItemClick(QObject *Sender);
    // A track list's items, and its album's cover on a label without a
    // background, added as one step: "Add track list…" in the item list's menu,
    // or a file or folder given to the window.
    void AddTrackListClick(QObject *Sender);
    void AddTrackList(const QString &path);
    void ShowAlbumCover(const QString &file);
    // "Straight", "Along the top" and "Along the bottom" in the same menu: the
    // checked texts laid that way, one step; line items stay as they are.
    void AddCurveChoices(QMenu &menu);
    void CurveClick(QObject *Sender, TTextCurve curve);
    // "Turn left" and "Turn right" in the same menu: the checked text and line
    // items turned by a quarter turn about their boxes' centres, one step.
    void AddTurnChoices(QMenu &menu);
    void TurnClick(QObject *Sender, TItemTurn by);

    // Merge: "Merge data…" in the item list's menu chooses a table; the surface
    // shows one row's values, the navigator steps through the rows and ends
    // the merge; Print and Export take every row.
    void MergeDataClick(QObject *Sender);
    void EndMergeClick(QObject *Sender);
    void MergeRowClick(QObject *Sender, int row);

    // Background picture.
    void SelectSpeedButtonClick(QObject *Sender);
    void StretchRadioGroupClick(QObject *Sender);
    void ZoomTrackBarChange(QObject *Sender);

    // Documents.
    void SaveSpeedButtonClick(QObject *Sender);
    void NewSpeedButtonClick(QObject *Sender);
    void OpenSpeedButtonClick(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    // Open and "Select Image" with the file already chosen: one dropped on the
    // window or named on the command line.
    void OpenLabelFile(const QString &path);
    void SelectImageFile(const QString &path);
    void WriteLabelFile(const QString &path);
    void ReadLabelFile(const QString &path);

    // Output.
    void ExportSpeedButtonClick(QObject *Sender);
    void PrintSpeedButtonClick(QObject *Sender);
    // The design as output draws it.
    TLabelView labelView() const;

    // Editing from the keyboard and the clipboard. The window sees each key
    // before its controls: the arrow keys nudge the framed element (Shift: by
    // 10), Delete deletes the framed item or, in the item list, the checked
    // ones; a key it takes is set to 0. Ctrl+C, Ctrl+X and Ctrl+D copy, cut and
    // duplicate the framed item, or else the checked items; Ctrl+V pastes items
    // or the lines of a text.
    void FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void NudgeFramed(QObject *Sender, QPoint step);
    void CopyClick(QObject *Sender);
    void CutClick(QObject *Sender);
    void PasteClick(QObject *Sender);
    void DuplicateClick(QObject *Sender);
    // A double click on an item: Modify for that item.
    void ItemDblClick(QObject *Sender);
    // Cut, Copy, Paste, Duplicate and Delete in the item list's menu.
    void AddEditChoices(QMenu &menu);

    // Undo and redo (Ctrl+Z; Ctrl+Shift+Z or Ctrl+Y).
    void UndoDesign(QObject *Sender);
    void RedoDesign(QObject *Sender);
    // The design the window keeps, which the surface and the choices show; and
    // the item list's selection.
    const TDesign &CaptureDesign() const { return mDesign; }
    TSelection CaptureSelection() const;
    void RestoreDesign(const TDesignStep &step);
    const TDesignHistory &history() const { return mHistory; }

    // The view's zoom (Ctrl++, Ctrl+-, Ctrl+0 fits, Ctrl+1 is 100 %); Ctrl+wheel
    // is the surface's.
    void ViewZoomInClick(QObject *Sender);
    void ViewZoomOutClick(QObject *Sender);
    void ViewFitClick(QObject *Sender);
    void ViewActualSizeClick(QObject *Sender);

    // Alignment.
    void HorizontalRadioGroupClick(QObject *Sender);
    void VerticalRadioGroupClick(QObject *Sender);
    void ResetAlignment();

    static const QString WebAddress;

    // Recovery copies (app/recovery.cpp). From StartRecovery on, the window keeps
    // a copy of its modified label in folder, timed on clock (milliseconds), and
    // removes it once the work is saved or discarded.
    void StartRecovery(const QString &folder, std::function<std::int64_t()> clock = {});
    // At start: the newest copy an earlier run left, offered with "Restore label".
    void OfferRecoveryCopy();
    // Writes the copy now when the label is modified and the copy is behind it.
    void WriteRecoveryCopy();

    // config.ini: beside the program, or in the user's settings folder where the
    // program's folder cannot be written.
    QString SettingsFile() const;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Window state.
    int StandardWidth = 0, StandardHeight = 0;
    int StandardHoleWidth = 0, StandardHoleHeight = 0;
    int MiniWidth = 0, MiniHeight = 0;
    int MiniHoleWidth = 0, MiniHoleHeight = 0;
    QString FileName;
    bool Modified = false;
    QString OpenPath, ImagePath, SavePath;
    // The last label read found its picture beside it, not at the path it names.
    bool PictureMoved = false;

    // The label surface and its elements, as the layout names them.
    TLabelSurface *Panel3 = nullptr;
    TShape *Shape1 = nullptr;
    TShape *Shape2 = nullptr;
    TImage *Image = nullptr;
    TPanel *Panel5 = nullptr;
    // The item slots, slot n at [n - 1].
    const std::vector<TItemLabel *> &ItemSlots() const;

    // The label: its type, background and items in list order. Each command
    // changes it by a rule of document/ and shows it; a drag's steps come back
    // from the surface (TakeDraggedBox).
    TDesign mDesign;

    // Where each printer is corrected to put the label.
    TPrinterOffsets PrinterOffsets{[this] { return SettingsFile(); }, [this] { return mDesign.type; }};

    // Drags and resizes the picture and the items.
    TMover *Mover = nullptr;

    // What the font and colour dialogs hold between commands: the font and colour
    // of the next new item.
    struct {
        TFont Font;
    } FontDialog;
    struct {
        TColor Color = clWindowText;
    } ColorDialog;

    TFileDialog OpenPictureDialog;
    TFileDialog OpenDialog;
    TFileDialog SaveDialog;
    TFileDialog SavePictureDialog;
    TFileDialog OpenTrackListDialog;
    TFileDialog OpenTableDialog;
    std::unique_ptr<TMergeView> mMerge;

    // The state above is the window's own; tests read and set it through this.
    friend struct TFormProbe;

    struct Anchor {
        QWidget *widget;
        bool right;   // keeps its distance to the parent's right edge
        int distance; // to the right or bottom edge
    };

    int scaled(int designPixels) const;
    void fitWindowFont();
    void createControls();
    void createRightPanel();
    void createLeftPanel(const std::vector<QIcon> &commandIcons);
    void anchor(QWidget *widget, bool right);
    void wireHandlers();
    void AddItemSlotsToMover();
    void CreateTrackListMenu();
    bool SelectionPrelude(QObject *Sender);
    // The item list menu's commands: edit on the checked items (or the current
    // one, checked), then the design shown and marked modified.
    void EditCheckedItems(QObject *Sender, const std::function<void(TDesignItem &, const TItemFrame &)> &edit);
    void FocusItemList();
    void FreeSlot(TItemLabel *slot);
    // The mover's target takes its box from the surface into the design.
    void TakeDraggedBox();
    void AlignCheckedItems(QObject *Sender, int choice, Qt::Orientation axis);
    MsgButton AskToSaveChanges();
    bool SaveChangesFirst();
    void OpenChosenFile(const QString &chosen);
    void ReadSettings();
    void WriteSettings();
    void CreateUndoKeys();
    void CreateViewKeys();
    void ViewZoomChanged();
    void CreateEditKeys();
    bool EditPrelude(QObject *Sender);
    std::vector<TDesignItem> CheckedItems() const;
    void PutOnClipboard(const std::vector<TDesignItem> &items);
    void RemoveCheckedItems();
    void ShowAddedItems(int first);
    void RecordDesignStep();
    void ResetHistory();
    void MarkDesignSaved();
    void ShowDesignStep(const TDesignStep &state);
    // The design on the surface and in the Type, Stretch and Zoom controls,
    // without running their handlers; the item list is the handlers' own.
    void ShowDesign();
    // The background alone: its picture on the surface, its stretch mode and zoom
    // in the controls.
    void ShowBackground();
    void ShowBackgroundChoices();
    // The merge: its table when the design names one that could be read, the
    // design with the shown row's values, the table read anew when the design
    // names another (a missing one said when warn), the navigator shown.
    void CreateMergeNavigator();
    const TMergeTable *MergeTable() const;
    TDesign ShownDesign() const;
    void ReadMergeTable(bool warn);
    void ForgetMergeTable();
    void ShowMergeNavigator();
    void setClientSize(int width, int height);
    void alignControls();
    void NoteRecoveryChange();
    void RecoveryTimerTimeout();
    void DiscardRecoveryCopy();
    QString RecoveryStatus() const;

    std::unique_ptr<TDialogs> mDialogs;
    std::unique_ptr<TDesktop> mDesktop;
    std::unique_ptr<TCursor> mCursor;
    int mPpi = 96;
    int mTextHeight = 13;
    std::vector<Anchor> mAnchors;
    TDesignHistory mHistory;
    // The run of undo steps the command under way belongs to (a run of nudges).
    int mStepRun = TDesignHistory::kNoRun;
    std::unique_ptr<TWindowRecovery> mRecovery;
};

} // namespace sleevo
