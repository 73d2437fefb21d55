#pragma once

#include "document/fonts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QSpinBox;

namespace sleevo {

// A font dialog with the effects and the colour: face, style, size, strikeout,
// underline and colour, with a sample.
class TFontColorDialog : public QDialog {
public:
    explicit TFontColorDialog(const TFont &font, QWidget *parent = nullptr);
    TFont selectedFont() const;

private:
    void addColor(TColor color, const QString &name);
    void updateSample();

    TFont mFont;
    QFontComboBox *mFace;
    QComboBox *mStyle;
    QSpinBox *mSize;
    QCheckBox *mStrikeOut;
    QCheckBox *mUnderline;
    QComboBox *mColor;
    QLabel *mSample;
};

} // namespace sleevo
