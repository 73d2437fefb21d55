/*
 * Plays the user's part in dialogs, from a queue of answers filled beforehand. Each dialog that
 * needs an answer notes what it was shown in the last... fields, then takes the front answer
 * through next, so answers must be queued in the order the dialogs will come. Notices and errors
 * are recorded but use up no answer. Mismatches in either direction go to one handler shared by
 * the whole program.
 */
#include "support/scripteddialogs.h"

#include "platform/dispatch.h"

#include <cstdio>

namespace sleevo::test {

namespace {

std::function<void(const std::string &)> gFailure = [](const std::string &what) {
    std::fprintf(stderr, "%s\n", what.c_str());
};

} // namespace

void setScriptFailureHandler(std::function<void(const std::string &what)> handler)
{
    gFailure = std::move(handler);
}

ScriptedDialogs::~ScriptedDialogs()
{
    if (!mAnswers.empty())
        gFailure(std::to_string(mAnswers.size()) + " dialog answer(s) never asked for");
}

// The call is recorded before the queue is checked, so an unexpected dialog shows up in calls too.
// Its answer has both ok false and the Cancel button, because some dialogs read one and some the
// other.
ScriptedDialogs::Answer ScriptedDialogs::next(const QString &call)
{
    calls << call;
    if (mAnswers.empty()) {
        gFailure("unexpected dialog: " + call.toStdString());
        Answer cancelled;
        cancelled.ok = false;
        cancelled.button = MsgButton::Cancel;
        return cancelled;
    }
    Answer a = mAnswers.front();
    mAnswers.pop_front();
    return a;
}

MsgButton ScriptedDialogs::question(const QString &text, bool, MsgButton defaultButton)
{
    lastDefaultButton = defaultButton;
    return next(QStringLiteral("question: ") + text).button;
}

MsgButton ScriptedDialogs::titledQuestion(const QString &title, const QString &text, MsgButton defaultButton)
{
    lastDefaultButton = defaultButton;
    return next(QStringLiteral("question: ") + title + QStringLiteral(" / ") + text).button;
}

void ScriptedDialogs::notice(const QString &text)
{
    calls << QStringLiteral("notice: ") + text;
}

void ScriptedDialogs::error(const QString &text)
{
    calls << QStringLiteral("error: ") + text;
}

bool ScriptedDialogs::inputQuery(const QString &title, const QString &prompt, QString &text,
                                 int maxLength)
{
    // Kept before an answer is taken, since text is overwritten below.
    lastMaxLength = maxLength;
    lastQueryInitialText = text;
    const Answer a = next(QStringLiteral("query: ") + title + QStringLiteral(" / ") + prompt);
    if (!a.ok)
        return false;
    // The answer is cut to the dialog's limit: "abcdef" with a maxLength of 4 becomes "abcd".
    // After a cancel the caller's text stays as it was.
    text = a.text.left(maxLength);
    return true;
}

bool ScriptedDialogs::fontDialog(TFont &font)
{
    lastFontShown = font;
    const Answer a = next(QStringLiteral("font: ") + font.name);
    if (!a.ok)
        return false;
    font = a.font;
    return true;
}

bool ScriptedDialogs::colorDialog(TColor &color)
{
    lastColorShown = color;
    const Answer a = next(QStringLiteral("color: ") + QString::number(color));
    if (!a.ok)
        return false;
    color = a.color;
    return true;
}

// Open and save differ only in kind, the prefix of the recorded call; the filter follows it.
bool ScriptedDialogs::fileDialog(const QString &kind, TFileDialog &dialog)
{
    lastFileDialog = dialog;
    const Answer a = next(kind + QStringLiteral(": ") + dialog.Filter);
    if (!a.ok)
        return false;
    dialog.FileName = a.text;
    return true;
}

bool ScriptedDialogs::openFileDialog(TFileDialog &dialog)
{
    return fileDialog(QStringLiteral("open"), dialog);
}

bool ScriptedDialogs::saveFileDialog(TFileDialog &dialog)
{
    return fileDialog(QStringLiteral("save"), dialog);
}

TPrintChoice ScriptedDialogs::printDialog(TPrintCalibration &calibration, int mergeRows)
{
    lastMergeRows = mergeRows;
    // Checked before next, so without a printer no call is recorded and a queued answer stays in
    // the queue.
    if (!printer)
        throw AppError(QStringLiteral("There is no default printer currently selected"));
    const Answer a = next(QStringLiteral("print"));
    // Runs before ok is looked at, so changes made to the calibration remain even when the dialog
    // is then cancelled.
    if (a.inTab)
        a.inTab(calibration);
    if (!a.ok)
        return {};
    return {printer, a.text, a.firstRow, a.lastRow};
}

} // namespace sleevo::test
