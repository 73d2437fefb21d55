#pragma once

// The captions of a window's controls and the width their style leaves for each:
// what a window font must fit for no caption to be cut.

#include <QByteArray>
#include <QList>
#include <QString>

class QFont;
class QKeySequence;
class QWidget;

namespace sleevo {

struct Caption {
    const QWidget *control = nullptr;
    QString text; // as set, "&" marking the access letter
    int room = 0; // pixels the style leaves for the text within the control
};

// Every caption of root's buttons, radio entries, group titles and text labels,
// with the width the style leaves for it.
QList<Caption> captionsOf(const QWidget *root);

// The width a caption's text takes in font, its access mark drawn as an underline.
int captionWidth(const QFont &font, const QString &text);

// The largest pixel size, from designed down to smallest, at which font draws each
// caption within its room; smallest when none does.
int fittingPixelSize(QFont font, int designed, int smallest, const QList<Caption> &captions);

// What the fit of root's captions in font depends on, read without measuring
// any text: the face as resolved (its name and its header table), the style,
// and each captioned control's kind, text and size.
QByteArray captionFitKey(const QWidget *root, const QFont &font, int smallest);

// The size a fit with key found on an earlier start, or -1; kept in file.
int keptCaptionFit(const QString &file, const QByteArray &key);
void keepCaptionFit(const QString &file, const QByteArray &key, int size);

// A control's tooltip naming its keyboard shortcut as the desktop writes it:
// "Save as (Ctrl+Shift+S)" for the caption "&Save as".
QString shortcutToolTip(const QString &caption, const QKeySequence &keys);

} // namespace sleevo
