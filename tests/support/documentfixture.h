#pragma once

#include "support/formfixture.h"
#include "support/picturefixtures.h"

#include <QFile>
#include <QTemporaryDir>

namespace sleevo::test {

// A main window with a folder for label files.
class DocumentFixture : public FormFixture {
protected:
    QString path(const QString &name) { return dir.filePath(name); }
    QString label(const QString &name, const QByteArray &text) { return writeFile(path(name), text); }
    QByteArray contents(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Open through the command, with the open dialog answered.
    void open(const QString &file)
    {
        dialogs->answerFile(file);
        dispatchEvent([&] { form->OpenSpeedButtonClick(form->OpenSpeedButton); });
    }
    void saveAs(const QString &file)
    {
        dialogs->answerFile(file);
        dispatchEvent([&] { form->SaveSpeedButtonClick(form->SaveasSpeedButton); });
    }
    int itemCount() { return form->TextCheckListBox->count(); }

    QTemporaryDir dir;
};

} // namespace sleevo::test
