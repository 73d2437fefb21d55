#include "platform/qtdialogs.h"

#include "platform/dispatch.h"
#include "platform/fontdialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <cmath>

namespace sleevo {

namespace {

QMessageBox::StandardButton toStandard(MsgButton b)
{
    switch (b) {
    case MsgButton::Ok: return QMessageBox::Ok;
    case MsgButton::Yes: return QMessageBox::Yes;
    case MsgButton::No: return QMessageBox::No;
    case MsgButton::Cancel: return QMessageBox::Cancel;
    case MsgButton::None: break;
    }
    return QMessageBox::NoButton;
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace

MsgButton QtDialogs::question(const QString &text, bool withCancel, MsgButton defaultButton)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), text, buttons, mOwner);
    box.setDefaultButton(toStandard(defaultButton));
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgButton::Yes;
    case QMessageBox::No: return MsgButton::No;
    default: return withCancel ? MsgButton::Cancel : MsgButton::No;
    }
}

MsgButton QtDialogs::titledQuestion(const QString &title, const QString &text, MsgButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, mOwner);
    box.setDefaultButton(toStandard(defaultButton));
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? MsgButton::Yes : MsgButton::No;
}

void QtDialogs::notice(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, mOwner);
    box.exec();
}

void QtDialogs::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, mOwner);
    box.exec();
}

bool QtDialogs::inputQuery(const QString &title, const QString &prompt, QString &text,
                           int maxLength)
{
    QDialog dialog(mOwner);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt, &dialog);
    auto *edit = new QLineEdit(&dialog);
    edit->setMaxLength(maxLength);
    edit->setText(text);
    edit->selectAll();
    edit->setMinimumWidth(label->fontMetrics().averageCharWidth() * 40);
    label->setBuddy(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

bool QtDialogs::fontDialog(TFont &font)
{
    TFontColorDialog dialog(font, mOwner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = dialog.selectedFont();
    return true;
}

bool QtDialogs::colorDialog(TColor &color)
{
    const QColor chosen = QColorDialog::getColor(toQColor(color), mOwner);
    if (!chosen.isValid())
        return false;
    color = fromQColor(chosen);
    return true;
}

namespace {

// "Text|patterns|Text|patterns" as Qt's name filters. The patterns go in a last
// pair of brackets that the dialog hides, so each entry shows its own text.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        result << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return result;
}

} // namespace

bool QtDialogs::openFileDialog(TFileDialog &d)
{
    return fileDialog(d, false);
}

bool QtDialogs::saveFileDialog(TFileDialog &d)
{
    return fileDialog(d, true);
}

bool QtDialogs::fileDialog(TFileDialog &d, bool save)
{
    QFileDialog dialog(mOwner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = nameFilters(d.Filter);
    dialog.setNameFilters(filters);
    if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[d.FilterIndex - 1]);
    if (!d.InitialDir.isEmpty())
        dialog.setDirectory(d.InitialDir);
    if (!d.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(d.DefaultExt);
    if (!d.FileName.isEmpty())
        dialog.selectFile(d.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    d.FileName = dialog.selectedFiles().constFirst();
    d.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

TPrintChoice QtDialogs::printDialog(TPrintCalibration &calibration)
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw AppError(QStringLiteral("There is no default printer currently selected"));
    if (!mPrinter)
        mPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(mPrinter.get(), mOwner);
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies);
    auto *tab = new TCalibrationTab(calibration);
    auto *placement = new TPlacementTab(calibration);
    tab->setPrinter(mPrinter->printerName());
    placement->setPrinter(mPrinter->printerName());
    dialog.setOptionTabs({tab, placement});
    // The tabs follow the printer chosen in the dialog's list.
    if (auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"))) {
        QObject::connect(printers, &QComboBox::currentTextChanged, tab, &TCalibrationTab::setPrinter);
        QObject::connect(printers, &QComboBox::currentTextChanged, placement, &TPlacementTab::setPrinter);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {mPrinter.get(), mPrinter->printerName()};
}

TCalibrationTab::TCalibrationTab(TPrintCalibration &calibration, QWidget *parent)
    : QWidget(parent), mCalibration(calibration)
{
    setWindowTitle(QStringLiteral("Calibration"));
    auto *form = new QFormLayout(this);
    auto spin = [this] {
        auto *box = new QDoubleSpinBox(this);
        box->setRange(-kMaxPrintOffsetMm, kMaxPrintOffsetMm);
        box->setDecimals(1);
        box->setSingleStep(0.1);
        box->setSuffix(QStringLiteral(" mm"));
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!mShowing)
                mCalibration.setOffset(mPrinter, shown());
        });
        return box;
    };
    Horizontal = spin();
    Vertical = spin();
    form->addRow(QStringLiteral("&Horizontal offset (right):"), Horizontal);
    form->addRow(QStringLiteral("&Vertical offset (down):"), Vertical);
    PrintPageButton = new QPushButton(QStringLiteral("Print &calibration page"), this);
    connect(PrintPageButton, &QPushButton::clicked, this, &TCalibrationTab::printPage);
    form->addRow(PrintPageButton);
    auto *help = new QLabel(QStringLiteral("The page shows the label's outline, its centre and millimetre "
                                           "scales where the Placement tab puts labels. Print it on a disc "
                                           "or sheet, read off how far the printer shifts it and enter the "
                                           "correction here."),
                            this);
    help->setWordWrap(true);
    form->addRow(help);
}

void TCalibrationTab::setPrinter(const QString &name)
{
    mPrinter = name;
    const PrintOffset offset = mCalibration.offset(name);
    mShowing = true;
    Horizontal->setValue(offset.x / 10.0);
    Vertical->setValue(offset.y / 10.0);
    mShowing = false;
}

PrintOffset TCalibrationTab::shown() const
{
    return {int(std::nearbyint(Horizontal->value() * 10)), int(std::nearbyint(Vertical->value() * 10))};
}

void TCalibrationTab::printPage()
{
    // Raised inside the print dialog's own loop, so reported here.
    try {
        QPrinter printer(QPrinterInfo::printerInfo(mPrinter), QPrinter::HighResolution);
        mCalibration.printCalibrationPage(printer, shown(), mCalibration.placement(mPrinter));
    } catch (const AppError &e) {
        QMessageBox::critical(this, applicationTitle(), errorReportText(e.message()));
    }
}

TPlacementTab::TPlacementTab(TPrintCalibration &calibration, QWidget *parent)
    : QWidget(parent), mCalibration(calibration), mSheets(calibration.sheets())
{
    setWindowTitle(QStringLiteral("Placement"));
    auto *layout = new QVBoxLayout(this);

    auto *where = new QGroupBox(QStringLiteral("Where"), this);
    auto *whereLayout = new QVBoxLayout(where);
    CornerButton = new QRadioButton(QStringLiteral("Printable-area corner"), where);
    CentreButton = new QRadioButton(QStringLiteral("Centre of the paper"), where);
    SheetButton = new QRadioButton(QStringLiteral("Label sheet"), where);
    SheetComboBox = new QComboBox(where);
    for (const SheetChoice &sheet : std::as_const(mSheets))
        SheetComboBox->addItem(sheet.name);
    mPositions = new QWidget(where);
    new QHBoxLayout(mPositions);
    mPositions->layout()->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(CornerButton), static_cast<QWidget *>(CentreButton),
                       static_cast<QWidget *>(SheetButton), static_cast<QWidget *>(SheetComboBox), mPositions})
        whereLayout->addWidget(w);
    SheetButton->setEnabled(!mSheets.isEmpty());

    auto *quality = new QGroupBox(QStringLiteral("Quality"), this);
    auto *qualityLayout = new QVBoxLayout(quality);
    PixelsButton = new QRadioButton(QStringLiteral("Screen pixels"), quality);
    SharpButton = new QRadioButton(QStringLiteral("Sharp"), quality);
    qualityLayout->addWidget(PixelsButton);
    qualityLayout->addWidget(SharpButton);
    layout->addWidget(where);
    layout->addWidget(quality);
    layout->addStretch();

    for (QRadioButton *button : {CornerButton, CentreButton, SheetButton, PixelsButton, SharpButton})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                keep();
        });
    connect(SheetComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (mShowing)
            return;
        showPositions({1});
        keep();
    });
    showPlacement({});
}

void TPlacementTab::setPrinter(const QString &name)
{
    mPrinter = name;
    showPlacement(mCalibration.placement(name));
}

void TPlacementTab::showPlacement(const PrintPlacement &placement)
{
    mShowing = true;
    // Checking one button of a group unchecks the others.
    (placement.where == PrintWhere::Sheet         ? SheetButton
     : placement.where == PrintWhere::PaperCentre ? CentreButton
                                                  : CornerButton)
        ->setChecked(true);
    int sheet = 0;
    for (qsizetype i = 0; i < mSheets.size(); ++i) {
        if (mSheets[i].name == placement.sheet)
            sheet = int(i);
    }
    SheetComboBox->setCurrentIndex(mSheets.isEmpty() ? -1 : sheet);
    showPositions(placement.where == PrintWhere::Sheet ? placement.positions : QList<int>{1});
    (placement.quality == PrintQuality::Sharp ? SharpButton : PixelsButton)->setChecked(true);
    mShowing = false;
}

// A box per position of the stock shown, those given checked.
void TPlacementTab::showPositions(const QList<int> &checked)
{
    qDeleteAll(PositionBoxes);
    PositionBoxes.clear();
    const int sheet = SheetComboBox->currentIndex();
    const int count = sheet >= 0 && sheet < mSheets.size() ? mSheets[sheet].positions : 0;
    for (int p = 1; p <= count; ++p) {
        auto *box = new QCheckBox(QString::number(p), mPositions);
        box->setChecked(checked.contains(p));
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            // At least one position stays checked.
            if (!on && shown().positions.isEmpty()) {
                box->setChecked(true);
                return;
            }
            keep();
        });
        mPositions->layout()->addWidget(box);
        PositionBoxes << box;
    }
    if (!PositionBoxes.isEmpty() && shown().positions.isEmpty())
        PositionBoxes.first()->setChecked(true);
}

PrintPlacement TPlacementTab::shown() const
{
    PrintPlacement placement;
    placement.where = SheetButton->isChecked()    ? PrintWhere::Sheet
                      : CentreButton->isChecked() ? PrintWhere::PaperCentre
                                                  : PrintWhere::Corner;
    placement.quality = SharpButton->isChecked() ? PrintQuality::Sharp : PrintQuality::ScreenPixels;
    if (placement.where == PrintWhere::Sheet) {
        placement.sheet = SheetComboBox->currentText();
        for (qsizetype i = 0; i < PositionBoxes.size(); ++i) {
            if (PositionBoxes[i]->isChecked())
                placement.positions << int(i + 1);
        }
    }
    return placement;
}

void TPlacementTab::keep()
{
    if (!mShowing)
        mCalibration.setPlacement(mPrinter, shown());
}

} // namespace sleevo
