#pragma once

#include "platform/cursor.h"
#include "support/printers.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sleevo::test {

// Where a script's mismatch is reported: the test runner makes it a test failure;
// without one (the fuzz targets and benchmarks) it goes to standard error.
void setScriptFailureHandler(std::function<void(const std::string &what)> handler);

// Dialogs answered from a script. Each call is recorded as "kind: text"; a call
// with no answer queued fails the test and answers Cancel.
class ScriptedDialogs : public TDialogs {
public:
    struct Answer {
        bool ok = true;        // false: the dialog is cancelled
        MsgButton button = MsgButton::Ok;
        QString text;          // inputQuery: the text typed
        TFont font;            // fontDialog: the font chosen
        TColor color = 0;      // colorDialog: the colour chosen
        std::function<void(TPrintCalibration &)> inTab; // printDialog: what the user does in "Calibration"
        int firstRow = 0, lastRow = -1;                 // printDialog: the "Rows" range of a merge
    };

    // Answers left over mean the command asked less than the test expected.
    ~ScriptedDialogs() override;

    void answerQuestion(MsgButton b) { push().button = b; }
    void answerQuery(const QString &text) { push().text = text; }
    void cancelQuery() { push().ok = false; }
    // Cancels whichever dialog comes next.
    void cancelDialog() { cancelQuery(); }
    void answerFont(const TFont &font) { push().font = font; }
    void answerColor(TColor color) { push().color = color; }
    void answerFile(const QString &path) { push().text = path; }
    // The print dialog confirmed on the printer named printerName, after inTab.
    void answerPrint(const QString &printerName = {}, std::function<void(TPrintCalibration &)> inTab = {})
    {
        Answer &a = push();
        a.text = printerName;
        a.inTab = std::move(inTab);
    }

    // The print dialog confirmed with a merge's rows first to last (from 0).
    void answerPrintRows(int first, int last, const QString &printerName = {})
    {
        answerPrint(printerName);
        mAnswers.back().firstRow = first;
        mAnswers.back().lastRow = last;
    }
    int lastMergeRows = 0; // the rows the print dialog was last given

    MsgButton question(const QString &text, bool withCancel, MsgButton defaultButton) override;
    MsgButton titledQuestion(const QString &title, const QString &text, MsgButton defaultButton) override;
    void notice(const QString &text) override;
    void error(const QString &text) override;
    bool inputQuery(const QString &title, const QString &prompt, QString &text, int maxLength) override;
    bool fontDialog(TFont &font) override;
    bool colorDialog(TColor &color) override;
    bool openFileDialog(TFileDialog &dialog) override;
    bool saveFileDialog(TFileDialog &dialog) override;
    TPrintChoice printDialog(TPrintCalibration &calibration, int mergeRows = 0) override;

    QStringList calls;
    MsgButton lastDefaultButton = MsgButton::None;
    int lastMaxLength = 0;
    QString lastQueryInitialText;
    TFont lastFontShown;
    TColor lastColorShown = 0;
    TFileDialog lastFileDialog; // as it was when shown
    QPaintDevice *printer = nullptr; // what the print dialog chooses; none: no printer

private:
    Answer &push() { return mAnswers.emplace_back(); }
    bool fileDialog(const QString &kind, TFileDialog &dialog);
    Answer next(const QString &call);
    std::deque<Answer> mAnswers;
};

class FakeDesktop : public TDesktop {
public:
    explicit FakeDesktop(int ppi = 96, QSize workArea = QSize(1920, 1040), QString exeFolder = {})
        : ppi(ppi), workArea(workArea), exeFolder(exeFolder.isEmpty() ? mOwnFolder.path() : exeFolder) {}
    int logicalPpi() const override { return ppi; }
    QSize workAreaSize() const override { return workArea; }
    void openUrl(const QString &url) override { openedUrls << url; }
    QString executableFolder() const override { return exeFolder; }

private:
    QTemporaryDir mOwnFolder;

public:
    int ppi;
    QSize workArea;
    QString exeFolder;
    QStringList openedUrls;
};

// The screen cursor as tests set it; warps, capture and override are recorded.
class FakeCursor : public TCursor {
public:
    QPoint pos() const override { return position; }
    void setPos(QPoint p) override
    {
        position = p;
        warps << p;
    }
    void capture(QWidget *w) override { captured = w; }
    void release() override { captured = nullptr; }
    void setOverride(Qt::CursorShape shape) override { override = shape; }
    void clearOverride() override { override.reset(); }

    QPoint position;
    QList<QPoint> warps;
    QWidget *captured = nullptr;
    std::optional<Qt::CursorShape> override;
};

} // namespace sleevo::test
