#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

namespace sleevo::test {

ScriptedDialogs::Answer ScriptedDialogs::next(const QString &call)
{
    calls << call;
    if (mAnswers.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << call.toStdString();
        return {};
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
    lastMaxLength = maxLength;
    lastQueryInitialText = text;
    const Answer a = next(QStringLiteral("query: ") + title + QStringLiteral(" / ") + prompt);
    if (!a.ok)
        return false;
    text = a.text.left(maxLength);
    return true;
}

} // namespace sleevo::test
