/*
 * Builds a font dialog whose controls are the only store of the choice while it is open. The
 * constructor copies the given font, fills the controls from it and then connects each one to the
 * sample's refresh. Both the sample and the result come from selectedFont, which lays the
 * controls' present values over the copied font, so what the sample shows is what a caller reads
 * back.
 */
#include "platform/fontdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sleevo {

namespace {

// The colours the dialog offers, as the program encodes them.
struct NamedColor {
    TColor color;
    const char *name;
};
// Red sits in the lowest byte and blue in the highest: 0x0000FF is red, 0xFF0000 blue.
constexpr NamedColor kColors[] = {
    {0x000000, "Black"},  {0x000080, "Maroon"}, {0x008000, "Green"},   {0x008080, "Olive"},
    {0x800000, "Navy"},   {0x800080, "Purple"}, {0x808000, "Teal"},    {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},    {0x00FF00, "Lime"},    {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},   {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},   {0xFFFFFF, "White"},
};

QIcon swatch(TColor color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(toQColor(color));
    return QIcon(pixmap);
}

} // namespace

TFontColorDialog::TFontColorDialog(const TFont &font, QWidget *parent)
    : QDialog(parent), mFont(font)
{
    setWindowTitle(QStringLiteral("Font"));

    mFace = new QFontComboBox(this);
    mFace->setCurrentFont(QFont(font.name));
    // Keep the face the label names, also when this system draws it with another.
    mFace->setEditable(true);
    mFace->setEditText(font.name);

    mStyle = new QComboBox(this);
    mStyle->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                      QStringLiteral("Bold Italic")});
    // Bold counts 2 and italic 1, matching the order of the entries above: bold italic gives 3.
    // selectedFont undoes this sum, so the order of the entries must not change alone.
    mStyle->setCurrentIndex((font.has(fsBold) ? 2 : 0) + (font.has(fsItalic) ? 1 : 0));

    mSize = new QSpinBox(this);
    mSize->setRange(1, 1638);
    // The sign of the size is dropped and the range enforced: -12 shows as 12, and 0 as 1.
    mSize->setValue(qBound(1, qAbs(font.size), 1638));

    mStrikeOut = new QCheckBox(QStringLiteral("Stri&keout"), this);
    mStrikeOut->setChecked(font.has(fsStrikeOut));
    mUnderline = new QCheckBox(QStringLiteral("&Underline"), this);
    mUnderline->setChecked(font.has(fsUnderline));

    mColor = new QComboBox(this);
    bool known = false;
    for (const NamedColor &c : kColors) {
        addColor(c.color, QLatin1String(c.name));
        known = known || c.color == font.color;
    }
    // A colour outside the table gets an entry of its own; without it findData would return -1, no
    // entry would be selected and the font's colour would be lost.
    if (!known)
        addColor(font.color, isSystemColor(font.color) ? QStringLiteral("Window Text")
                                                       : QStringLiteral("Custom"));
    mColor->setCurrentIndex(mColor->findData(font.color));

    mSample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    mSample->setAlignment(Qt::AlignCenter);
    mSample->setMinimumSize(200, 60);
    mSample->setFrameStyle(QFrame::Sunken | QFrame::Panel);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Font:"), mFace);
    form->addRow(QStringLiteral("Font st&yle:"), mStyle);
    form->addRow(QStringLiteral("&Size:"), mSize);
    auto *effects = new QGroupBox(QStringLiteral("Effects"), this);
    auto *effectsLayout = new QFormLayout(effects);
    effectsLayout->addRow(mStrikeOut);
    effectsLayout->addRow(mUnderline);
    effectsLayout->addRow(QStringLiteral("&Color:"), mColor);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(effects);
    layout->addWidget(mSample);
    layout->addWidget(buttons);

    // Connected only once every control exists and is filled, because updateSample reads them all;
    // the direct call at the end draws the first sample.
    connect(mFace, &QComboBox::currentTextChanged, this, [this] { updateSample(); });
    connect(mStyle, &QComboBox::currentIndexChanged, this, [this] { updateSample(); });
    connect(mSize, &QSpinBox::valueChanged, this, [this] { updateSample(); });
    connect(mStrikeOut, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(mUnderline, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(mColor, &QComboBox::currentIndexChanged, this, [this] { updateSample(); });
    updateSample();
}

void TFontColorDialog::addColor(TColor color, const QString &name)
{
    mColor->addItem(swatch(color), name, color);
}

TFont TFontColorDialog::selectedFont() const
{
    // Starting from the copy carries through whatever the dialog has no control for.
    TFont font = mFont;
    // A face box left blank, or holding only spaces, keeps the original face.
    font.name = mFace->currentText().trimmed().isEmpty() ? mFont.name : mFace->currentText().trimmed();
    font.size = mSize->value();
    font.set(fsBold, mStyle->currentIndex() >= 2);
    // Odd entries are the italic ones: 1 is Italic, 3 is Bold Italic.
    font.set(fsItalic, mStyle->currentIndex() % 2 == 1);
    font.set(fsStrikeOut, mStrikeOut->isChecked());
    font.set(fsUnderline, mUnderline->isChecked());
    font.color = mColor->currentData().toInt();
    return font;
}

void TFontColorDialog::updateSample()
{
    const TFont font = selectedFont();
    QFont sample = toQFont(font, logicalDpiY());
    mSample->setFont(sample);
    // The label draws its text in the WindowText colour; changing a copy of its palette leaves the
    // other colours as they were.
    QPalette palette = mSample->palette();
    palette.setColor(QPalette::WindowText, toQColor(font.color));
    mSample->setPalette(palette);
}

} // namespace sleevo
