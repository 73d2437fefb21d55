#pragma once

#include "document/fonts.h"
#include "document/placement.h"

#include <QList>
#include <QString>

class QPaintDevice;

namespace sleevo {

enum class MsgButton { None, Ok, Yes, No, Cancel };

// A printer's correction of where it puts the page, in tenths of a millimetre,
// right and down positive.
struct PrintOffset {
    int x = 0;
    int y = 0;
    bool operator==(const PrintOffset &o) const { return x == o.x && y == o.y; }
};

// Offsets go up to this far either way.
constexpr int kMaxPrintOffset = 200;
constexpr double kMaxPrintOffsetMm = kMaxPrintOffset / 10.0;

// What the print dialog's "Calibration" and "Placement" tabs work on.
class TPrintCalibration {
public:
    virtual ~TPrintCalibration() = default;
    // The offset kept for a printer; zero when none is.
    virtual PrintOffset offset(const QString &printer) = 0;
    // Keeps a printer's offset for every print on it from now on.
    virtual void setOffset(const QString &printer, PrintOffset offset) = 0;
    // Prints the calibration page on printer, shifted by offset, at each label
    // that placement prints; raises AppError.
    virtual void printCalibrationPage(QPaintDevice &printer, PrintOffset offset, const PrintPlacement &placement) = 0;

    // The placement kept for a printer; the corner in screen pixels when none is.
    virtual PrintPlacement placement(const QString &) { return {}; }
    // Keeps a printer's placement for every print on it from now on.
    virtual void setPlacement(const QString &, const PrintPlacement &) {}
    // The sheet stocks that take the label printed, as the "Placement" tab lists
    // them; reading them may take a moment the first time.
    virtual QList<SheetChoice> sheets() const { return {}; }
};

// The printer confirmed in the print dialog: none when it was cancelled.
struct TPrintChoice {
    QPaintDevice *printer = nullptr;
    QString name;
    // A merge's rows to print, from 0, the last included; -1: to the end.
    int firstRow = 0;
    int lastRow = -1;
};

// A file dialog's settings, kept by its owner between uses: the file name last
// chosen, the filter ("Description|*.a;*.b|…") with the entry last used (from 1),
// the initial folder last given and the default extension.
struct TFileDialog {
    QString FileName;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString DefaultExt;
};

// Every dialog and message box of the program. The window owns one: the Qt
// implementation in the program, a scripted one in the tests.
class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A question titled "Question" with the question icon: Yes/No, or Yes/No/Cancel.
    // Returns the button pressed; closing the box answers Cancel (or No without one).
    virtual MsgButton question(const QString &text, bool withCancel, MsgButton defaultButton) = 0;

    // A question titled title with the question icon and Yes/No; closing the box
    // answers No.
    virtual MsgButton titledQuestion(const QString &title, const QString &text, MsgButton defaultButton) = 0;

    // A plain notice titled with the application title and an OK button.
    virtual void notice(const QString &text) = 0;

    // The default error report: titled with the application title, error icon, OK.
    virtual void error(const QString &text) = 0;

    // A one-line text query with OK and Cancel; the edit box starts with text, all
    // of it selected, and takes at most maxLength characters. False on Cancel.
    virtual bool inputQuery(const QString &title, const QString &prompt, QString &text,
                            int maxLength) = 0;

    // The font dialog: face, style, size, strikeout, underline and colour, starting
    // from font. On OK font holds the choice and true comes back.
    virtual bool fontDialog(TFont &font) = 0;

    // The colour dialog, starting from color. On OK color holds the choice.
    virtual bool colorDialog(TColor &color) = 0;

    // The open dialog, without a check that the file exists. On OK the dialog's
    // FileName and FilterIndex hold the choice.
    virtual bool openFileDialog(TFileDialog &dialog) = 0;

    // The save dialog, without its own overwrite question.
    virtual bool saveFileDialog(TFileDialog &dialog) = 0;

    // The print dialog: printer, its properties, copies and collation, and a
    // "Calibration" tab with the offsets of the printer shown and a "Placement"
    // tab with its placement. Returns the chosen
    // printer, kept for the next print, or nothing when cancelled; raises AppError
    // when there is no printer at all.
    // With mergeRows, a "Rows" tab chooses the rows of a merge to print.
    virtual TPrintChoice printDialog(TPrintCalibration &calibration, int mergeRows = 0) = 0;
};

} // namespace sleevo
