#pragma once

#include "platform/desktop.h"
#include "platform/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace sleevo::test {

// Dialogs answered from a script. Each call is recorded as "kind: text"; a call
// with no answer queued fails the test and answers Cancel.
class ScriptedDialogs : public TDialogs {
public:
    struct Answer {
        bool ok = false;       // inputQuery: OK or Cancel
        MsgButton button = MsgButton::Cancel;
        QString text;          // inputQuery: the text typed
    };

    void answerQuestion(MsgButton b) { mAnswers.push_back({true, b, {}}); }
    void answerQuery(const QString &text) { mAnswers.push_back({true, MsgButton::Ok, text}); }
    void cancelQuery() { mAnswers.push_back({false, MsgButton::Cancel, {}}); }

    MsgButton question(const QString &text, bool withCancel, MsgButton defaultButton) override;
    void notice(const QString &text) override;
    void error(const QString &text) override;
    bool inputQuery(const QString &title, const QString &prompt, QString &text, int maxLength) override;

    QStringList calls;
    MsgButton lastDefaultButton = MsgButton::None;
    int lastMaxLength = 0;
    QString lastQueryInitialText;

private:
    Answer next(const QString &call);
    std::deque<Answer> mAnswers;
};

class FakeDesktop : public TDesktop {
public:
    explicit FakeDesktop(int ppi = 96, QSize workArea = QSize(1920, 1040))
        : ppi(ppi), workArea(workArea) {}
    int logicalPpi() const override { return ppi; }
    QSize workAreaSize() const override { return workArea; }
    void openUrl(const QString &url) override { openedUrls << url; }

    int ppi;
    QSize workArea;
    QStringList openedUrls;
};

} // namespace sleevo::test
