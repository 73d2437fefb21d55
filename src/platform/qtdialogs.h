#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QPrinter>
#include <memory>
#include <QWidget>

namespace sleevo {

class QtDialogs : public TDialogs {
public:
    // Boxes are modal to owner, the main window.
    void setOwner(QWidget *owner) { mOwner = owner; }

    MsgButton question(const QString &text, bool withCancel, MsgButton defaultButton) override;
    void notice(const QString &text) override;
    void error(const QString &text) override;
    bool inputQuery(const QString &title, const QString &prompt, QString &text,
                    int maxLength) override;
    bool fontDialog(TFont &font) override;
    bool colorDialog(TColor &color) override;
    bool openFileDialog(TFileDialog &dialog) override;
    bool saveFileDialog(TFileDialog &dialog) override;
    QPaintDevice *printDialog() override;

private:
    bool fileDialog(TFileDialog &dialog, bool save);

public:

private:
    QPointer<QWidget> mOwner;
    std::unique_ptr<QPrinter> mPrinter;
};

} // namespace sleevo
