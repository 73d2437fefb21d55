/*
 * Shows the application's modal Qt dialogs and hands the answer back in the program's own types; a
 * value passed in by reference for editing is overwritten only after the user accepts. The print
 * dialog is the involved one: it gains a calibration tab, a placement tab and, for a merge, a
 * choice of rows. The calibration and placement tabs load a printer's settings through setPrinter
 * and write edits straight to the shared TPrintCalibration, so cancelling the print does not take
 * them back. Each raises mShowing while it fills its own widgets, so that loading is not mistaken
 * for an edit and stored.
 */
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
#include <QMouseEvent>
#include <QPainter>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace sleevo {

namespace {

// None becomes NoButton, which names no button of the box, so the choice of default is left to Qt.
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

// Escape or closing the box counts as the mildest answer on offer: Cancel where there is one,
// otherwise No. A caller that passed withCancel as false therefore never gets Cancel back.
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

// Whatever is not an explicit Yes, closing the box included, comes back as No.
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

// Returns false and leaves text as it was when the user cancels. An empty entry that is confirmed
// still returns true, so callers must check for it themselves.
bool QtDialogs::inputQuery(const QString &title, const QString &prompt, QString &text,
                           int maxLength)
{
    QDialog dialog(mOwner);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt, &dialog);
    auto *edit = new QLineEdit(&dialog);
    // The limit is set before the text, so an initial text longer than maxLength is cut to fit
    // from the start.
    edit->setMaxLength(maxLength);
    edit->setText(text);
    edit->selectAll();
    edit->setMinimumWidth(label->fontMetrics().averageCharWidth() * 40);
    // The buddy lets an ampersand shortcut in the prompt move the focus to the edit field.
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
    // getColor reports a cancelled dialog as an invalid colour, so this is the test for Cancel and
    // color stays untouched.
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
    // Takes the parts in pairs: "Labels|*.a;*.b|All|*" gives "Labels (*.a *.b)" and "All (*)". A
    // last text without patterns is dropped, and an empty filter splits into a single part, so it
    // yields no entries.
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

// Shared by opening and saving. It reads its starting state from d and writes back only the file
// name and filter index, and only on acceptance.
bool QtDialogs::fileDialog(TFileDialog &d, bool save)
{
    QFileDialog dialog(mOwner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, when opening as well, so a true result is no
    // proof that the file is there.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog accepts an existing file's name without asking, so a caller that saves must do
    // its own asking before it overwrites.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = nameFilters(d.Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1, so 2 selects filters[1]. Zero or a number past the end leaves the
    // dialog's own choice of filter.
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
    // Turns the list index back into one counted from 1. A filter that is not in the list gives -1
    // from indexOf and so 0 here, which the range test above ignores on the next call.
    d.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

// Throws AppError when the system has no printers, before anything is shown. A cancelled dialog
// returns a default TPrintChoice.
TPrintChoice QtDialogs::printDialog(TPrintCalibration &calibration, int mergeRows)
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw AppError(QStringLiteral("There is no default printer currently selected"));
    // The printer is made on first use and then kept, so settings chosen in one print dialog are
    // the starting point of the next.
    if (!mPrinter)
        mPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(mPrinter.get(), mOwner);
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies);
    // The window titles of these widgets serve as the captions of their tabs. Both hold a
    // reference to calibration, which must outlive the dialog.
    auto *tab = new TCalibrationTab(calibration);
    auto *placement = new TPlacementTab(calibration);
    // Loads the initial printer by hand, because the connections made further down report only
    // later changes of the list.
    tab->setPrinter(mPrinter->printerName());
    placement->setPrinter(mPrinter->printerName());
    QList<QWidget *> tabs{tab, placement};
    // A merge's rows: all of them unless a range is chosen.
    QSpinBox *firstRow = nullptr, *lastRow = nullptr;
    if (mergeRows > 0) {
        auto *rows = new QWidget;
        rows->setWindowTitle(QStringLiteral("Rows"));
        auto *form = new QFormLayout(rows);
        const auto spin = [&](const char *name, int value) {
            auto *box = new QSpinBox(rows);
            box->setObjectName(QLatin1String(name));
            box->setRange(1, mergeRows);
            box->setValue(value);
            return box;
        };
        firstRow = spin("firstRow", 1);
        lastRow = spin("lastRow", mergeRows);
        // The two boxes push each other so that the range never runs backwards: with the last row
        // at 4, setting the first to 7 raises the last to 7. The exchange ends there, since
        // setting a box to the value it already has emits no signal.
        QObject::connect(firstRow, &QSpinBox::valueChanged, lastRow, [lastRow](int v) {
            lastRow->setValue(std::max(lastRow->value(), v));
        });
        QObject::connect(lastRow, &QSpinBox::valueChanged, firstRow, [firstRow](int v) {
            firstRow->setValue(std::min(firstRow->value(), v));
        });
        form->addRow(QStringLiteral("&From row:"), firstRow);
        form->addRow(QStringLiteral("&To row:"), lastRow);
        auto *help = new QLabel(QStringLiteral("Each row of the merge table is one label: one to a page, or "
                                               "on a label sheet the next free position."),
                                rows);
        help->setWordWrap(true);
        form->addRow(help);
        tabs << rows;
    }
    dialog.setOptionTabs(tabs);
    // The tabs follow the printer chosen in the dialog's list.
    if (auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"))) {
        QObject::connect(printers, &QComboBox::currentTextChanged, tab, &TCalibrationTab::setPrinter);
        QObject::connect(printers, &QComboBox::currentTextChanged, placement, &TPlacementTab::setPrinter);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The choice carries a plain pointer to the printer, which this object goes on owning, so it
    // must not be deleted or used after this object is gone.
    TPrintChoice choice{mPrinter.get(), mPrinter->printerName()};
    // The boxes count rows from 1 and the choice counts from 0: rows 3 to 5 become 2 and 4.
    // Without a merge both fields keep their defaults.
    if (firstRow) {
        choice.firstRow = firstRow->value() - 1;
        choice.lastRow = lastRow->value() - 1;
    }
    return choice;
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
        // Stores both offsets on every change of either box, under the printer last given to
        // setPrinter.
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

// The stored offsets are in tenths of a millimetre, so 15 is shown as 1.5 mm.
void TCalibrationTab::setPrinter(const QString &name)
{
    mPrinter = name;
    const PrintOffset offset = mCalibration.offset(name);
    // Without this flag, setting the first box would fire its handler while the second still shows
    // the previous printer's value, and that mixed pair would be stored under the new name.
    mShowing = true;
    Horizontal->setValue(offset.x / 10.0);
    Vertical->setValue(offset.y / 10.0);
    mShowing = false;
}

// Converts back to tenths, so -1.5 mm becomes -15. It rounds because a cast alone would lose a
// tenth whenever the product falls just short of a whole number.
PrintOffset TCalibrationTab::shown() const
{
    return {int(std::nearbyint(Horizontal->value() * 10)), int(std::nearbyint(Vertical->value() * 10))};
}

void TCalibrationTab::printPage()
{
    // Raised inside the print dialog's own loop, so reported here.
    try {
        // Uses a QPrinter of its own, built from the printer's name, so the one the open print
        // dialog is working on is left alone.
        QPrinter printer(QPrinterInfo::printerInfo(mPrinter), QPrinter::HighResolution);
        mCalibration.printCalibrationPage(printer, shown(), mCalibration.placement(mPrinter));
    } catch (const AppError &e) {
        QMessageBox::critical(this, applicationTitle(), errorReportText(e.message()));
    }
}

namespace {

// "Avery L7676 - CD/DVD Labels (A4, 2 labels)"; a sheet known by its name alone
// shows just that.
QString sheetTitle(const Stock &stock)
{
    if (stock.part.isEmpty())
        return stock.name();
    QString title = stock.name();
    if (!stock.description.isEmpty())
        title += QStringLiteral(" - ") + stock.description;
    // The arg calls bind to this literal before the + joins it to the title, so a percent sign in
    // a sheet's name or description is not taken for a place marker.
    return title + QStringLiteral(" (%1, %2 labels)")
                       .arg(stock.paperName.isEmpty() ? stockPaperText(stock) : stock.paperName)
                       .arg(stock.centres.size());
}

// Every word of search is in the stock's names, codes or description.
bool sheetMatches(const Stock &stock, const QString &search)
{
    const QString text = (stock.names + stock.codes + QStringList{stock.description}).join(u' ');
    const QStringList words = search.split(u' ', Qt::SkipEmptyParts);
    return std::all_of(words.begin(), words.end(),
                       [&](const QString &word) { return text.contains(word, Qt::CaseInsensitive); });
}

} // namespace

TSheetDrawing::TSheetDrawing(QWidget *parent) : QWidget(parent)
{
    setFixedSize(120, 160);
    setCursor(Qt::PointingHandCursor);
}

// Keeps a copy of the stock, so the caller's object need not outlive the call. Null empties the
// drawing.
void TSheetDrawing::setStock(const Stock *stock)
{
    mStock = stock ? std::optional<Stock>(*stock) : std::nullopt;
    update();
}

void TSheetDrawing::setChecked(const QList<int> &checked)
{
    mChecked = checked;
    update();
}

// Millimetres to pixels, the whole paper inside the widget with a pixel spare.
qreal TSheetDrawing::scale() const
{
    if (!mStock || mStock->paper.isEmpty())
        return 1;
    return std::min((width() - 2) / mStock->paper.width(), (height() - 2) / mStock->paper.height());
}

// Centres the paper in the widget. The A4 sheet above is about 112 pixels wide, which leaves some
// 4 pixels on either side.
QPointF TSheetDrawing::origin() const
{
    if (!mStock)
        return {};
    const qreal k = scale();
    return QPointF((width() - mStock->paper.width() * k) / 2, (height() - mStock->paper.height() * k) / 2);
}

// The stock's centres are measured from the paper's top left corner, hence the shift by origin. A
// position outside 1 to the count gives an empty rectangle, which no click can hit.
QRectF TSheetDrawing::positionRect(int p) const
{
    if (!mStock || p < 1 || p > int(mStock->centres.size()))
        return {};
    const qreal k = scale();
    const QPointF centre = origin() + mStock->centres[size_t(p - 1)] * k;
    const QSizeF size = mStock->label * k;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

void TSheetDrawing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!mStock)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal k = scale();
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(origin(), mStock->paper * k));
    QFont font = painter.font();
    // The digits take a third of the label's shorter side, held between 7 and 12 pixels: a side of
    // 62 pixels would give 20 and is cut to 12, one of 10 would give 3 and is raised to 7.
    font.setPixelSize(std::max(7, std::min(12, int(std::min(mStock->label.width(), mStock->label.height()) * k / 3))));
    painter.setFont(font);
    const QColor filled = palette().color(QPalette::Highlight);
    for (int p = 1; p <= int(mStock->centres.size()); ++p) {
        const QRectF r = positionRect(p);
        const bool on = mChecked.contains(p);
        painter.setPen(on ? filled.darker() : QColor(Qt::black));
        painter.setBrush(on ? filled : QColor(Qt::white));
        if (mStock->shape == StockShape::Rectangle)
            painter.drawRect(r);
        else
            painter.drawEllipse(r);
        // The hole is painted over the label's fill, and the number after both, so that neither
        // can cover it.
        if (mStock->hole > 0) {
            const qreal hole = mStock->hole * k;
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(r.center() - QPointF(hole / 2, hole / 2), QSizeF(hole, hole)));
        }
        painter.setPen(on ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop, QString::number(p));
    }
}

// Tests the bounding rectangle, so the corner beside a round label counts as a hit too. The lowest
// matching position wins, and a click beside all of them does nothing.
void TSheetDrawing::mousePressEvent(QMouseEvent *event)
{
    for (int p = 1; mStock && p <= int(mStock->centres.size()); ++p) {
        if (positionRect(p).contains(event->position()) && onClick) {
            onClick(p);
            return;
        }
    }
}

// The sheets are fetched once, and each list entry carries its index into mSheets as item data.
// That index survives the search, which changes an entry's row, so mSheets must not be reordered
// while the tab exists.
TPlacementTab::TPlacementTab(TPrintCalibration &calibration, QWidget *parent)
    : QWidget(parent), mCalibration(calibration), mSheets(calibration.sheets())
{
    setWindowTitle(QStringLiteral("Placement"));
    auto *layout = new QVBoxLayout(this);

    // Radio buttons exclude each other among children of the same parent, so the two questions
    // need a group box each.
    auto *where = new QGroupBox(QStringLiteral("Where"), this);
    auto *whereLayout = new QVBoxLayout(where);
    CornerButton = new QRadioButton(QStringLiteral("Printable-area corner"), where);
    CentreButton = new QRadioButton(QStringLiteral("Centre of the paper"), where);
    SheetButton = new QRadioButton(QStringLiteral("Label sheet"), where);
    SheetSearchEdit = new QLineEdit(where);
    SheetSearchEdit->setPlaceholderText(QStringLiteral("Find a sheet: brand, code or description"));
    SheetSearchEdit->setClearButtonEnabled(true);
    SheetComboBox = new QComboBox(where);
    SheetComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SheetComboBox->setMinimumContentsLength(30);
    SheetWarningLabel = new QLabel(where);
    SheetWarningLabel->setWordWrap(true);
    SheetWarningLabel->hide();
    SheetDrawing = new TSheetDrawing(where);
    mPositions = new QWidget(where);
    new QGridLayout(mPositions);
    mPositions->layout()->setContentsMargins(0, 0, 0, 0);
    // The sheet's drawing beside its list, so the dialog grows no taller than it must.
    auto *choice = new QVBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(SheetSearchEdit), static_cast<QWidget *>(SheetComboBox),
                       static_cast<QWidget *>(SheetWarningLabel), mPositions})
        choice->addWidget(w);
    choice->addStretch();
    auto *sheet = new QHBoxLayout;
    sheet->addLayout(choice, 1);
    sheet->addWidget(SheetDrawing, 0, Qt::AlignTop);
    for (QWidget *w : {CornerButton, CentreButton, SheetButton})
        whereLayout->addWidget(w);
    whereLayout->addLayout(sheet);
    SheetButton->setEnabled(!mSheets.isEmpty());
    for (int i = 0; i < mSheets.size(); ++i)
        SheetComboBox->addItem(sheetTitle(mSheets[i].stock), i);

    auto *quality = new QGroupBox(QStringLiteral("Quality"), this);
    auto *qualityLayout = new QVBoxLayout(quality);
    PixelsButton = new QRadioButton(QStringLiteral("Screen pixels"), quality);
    SharpButton = new QRadioButton(QStringLiteral("Sharp"), quality);
    qualityLayout->addWidget(PixelsButton);
    qualityLayout->addWidget(SharpButton);
    MarksCheckBox = new QCheckBox(QStringLiteral("Cut and fold marks"), this);
    layout->addWidget(where);
    layout->addWidget(quality);
    layout->addWidget(MarksCheckBox);
    layout->addStretch();
    connect(MarksCheckBox, &QCheckBox::toggled, this, [this] { keep(); });

    // Switching toggles two buttons, one off and one on. Storing only for the one going on saves
    // the choice once, with the new button already set.
    for (QRadioButton *button : {CornerButton, CentreButton, SheetButton, PixelsButton, SharpButton})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                keep();
        });
    // Positions belong to one sheet, so another sheet starts again at position 1.
    connect(SheetComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (mShowing)
            return;
        showPositions({1});
        keep();
    });
    connect(SheetSearchEdit, &QLineEdit::textChanged, this, &TPlacementTab::showMatches);
    // Choosing a position on the drawing chooses the sheet too.
    SheetDrawing->onClick = [this](int p) {
        if (p >= 1 && p <= PositionBoxes.size())
            PositionBoxes[p - 1]->toggle();
        SheetButton->setChecked(true);
    };
    // Brings the widgets to a defined state before a printer is known; nothing is stored, because
    // showPlacement holds mShowing up.
    showPlacement({});
}

void TPlacementTab::setPrinter(const QString &name)
{
    mPrinter = name;
    showPlacement(mCalibration.placement(name));
}

// The row is tested as well as the data, because an empty list yields no data and toInt would turn
// that into 0, a valid index. The pointer leads into mSheets and is null when nothing is selected.
const SheetChoice *TPlacementTab::shownSheet() const
{
    const int i = SheetComboBox->currentData().toInt();
    return SheetComboBox->currentIndex() >= 0 && i >= 0 && i < mSheets.size() ? &mSheets[i] : nullptr;
}

// The order matters: the place comes first because shown reports positions only while the sheet
// button is checked, and the sheet comes before its positions because showPositions builds its
// boxes from the sheet selected.
void TPlacementTab::showPlacement(const PrintPlacement &placement)
{
    mShowing = true;
    // Checking one button of a group unchecks the others.
    (placement.where == PrintWhere::Sheet         ? SheetButton
     : placement.where == PrintWhere::PaperCentre ? CentreButton
                                                  : CornerButton)
        ->setChecked(true);
    // The kept sheet is found by any of its names, among all the sheets listed.
    SheetSearchEdit->clear();
    // A sheet name that is not found falls back to the first sheet.
    int sheet = 0;
    for (qsizetype i = 0; i < mSheets.size(); ++i) {
        if (mSheets[i].stock.names.contains(placement.sheet, Qt::CaseInsensitive))
            sheet = int(i);
    }
    SheetComboBox->setCurrentIndex(mSheets.isEmpty() ? -1 : SheetComboBox->findData(sheet));
    // Called directly, because the list's own handler returns early while mShowing is set.
    showPositions(placement.where == PrintWhere::Sheet ? placement.positions : QList<int>{1});
    (placement.quality == PrintQuality::Sharp ? SharpButton : PixelsButton)->setChecked(true);
    MarksCheckBox->setChecked(placement.marks);
    mShowing = false;
}

// The sheets whose names or description hold every word of search; the one
// shown stays when it is among them. With none, the list stays as it was.
void TPlacementTab::showMatches(const QString &search)
{
    // Read before the list is cleared, since it depends on the selected row.
    const SheetChoice *current = shownSheet();
    QList<int> matches;
    for (int i = 0; i < mSheets.size(); ++i) {
        if (sheetMatches(mSheets[i].stock, search))
            matches << i;
    }
    SheetSearchEdit->setStyleSheet(matches.isEmpty() ? QStringLiteral("color: #b00000") : QString());
    if (matches.isEmpty())
        return;
    const int kept = current && matches.contains(int(current - mSheets.data())) ? int(current - mSheets.data()) : -1;
    {
        // The old value is put back rather than false, as this also runs inside showPlacement,
        // whose own guard must still hold afterwards. The flag is needed here because clearing and
        // refilling the list changes its current row several times.
        const bool showing = mShowing;
        mShowing = true;
        SheetComboBox->clear();
        for (int i : std::as_const(matches))
            SheetComboBox->addItem(sheetTitle(mSheets[i].stock), i);
        SheetComboBox->setCurrentIndex(kept >= 0 ? SheetComboBox->findData(kept) : 0);
        mShowing = showing;
    }
    // The sheet shown has dropped out of the matches, so the first match replaces it and is stored
    // at position 1. A sheet that stayed keeps its boxes, and nothing is stored.
    if (kept < 0) {
        showPositions({1});
        keep();
    }
}

// A box per position of the stock shown, those given checked, and the drawing.
void TPlacementTab::showPositions(const QList<int> &checked)
{
    // The boxes are deleted at once, so this must not be called from a box's own toggled handler.
    qDeleteAll(PositionBoxes);
    PositionBoxes.clear();
    const SheetChoice *sheet = shownSheet();
    const int count = sheet ? int(sheet->stock.centres.size()) : 0;
    auto *grid = static_cast<QGridLayout *>(mPositions->layout());
    for (int p = 1; p <= count; ++p) {
        auto *box = new QCheckBox(QString::number(p), mPositions);
        // Checked before the handler is connected, so building the boxes stores nothing.
        box->setChecked(checked.contains(p));
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            // At least one position stays checked.
            if (!on && shown().positions.isEmpty()) {
                // This raises toggled again, and that inner call redraws and stores, so the outer
                // one can simply return.
                box->setChecked(true);
                return;
            }
            showSheetDrawing();
            keep();
        });
        // Four boxes to a row: position 6 goes to row 1, column 1, both counted from 0.
        grid->addWidget(box, (p - 1) / 4, (p - 1) % 4);
        PositionBoxes << box;
    }
    // The positions given may all lie beyond this stock, such as 5 on a sheet of two labels; the
    // first box is then checked instead.
    if (!PositionBoxes.isEmpty() && shown().positions.isEmpty())
        PositionBoxes.first()->setChecked(true);
    SheetWarningLabel->setText(sheet ? sheet->warnings.join(u'\n') : QString());
    SheetWarningLabel->setVisible(sheet && !sheet->warnings.isEmpty());
    SheetDrawing->setStock(sheet ? &sheet->stock : nullptr);
    showSheetDrawing();
}

void TPlacementTab::showSheetDrawing()
{
    QList<int> checked;
    for (qsizetype i = 0; i < PositionBoxes.size(); ++i) {
        if (PositionBoxes[i]->isChecked())
            checked << int(i + 1);
    }
    SheetDrawing->setChecked(checked);
}

// Reads the placement from the widgets alone. The sheet and its positions are filled in only when
// the sheet button is checked; otherwise they keep their defaults.
PrintPlacement TPlacementTab::shown() const
{
    PrintPlacement placement;
    placement.where = SheetButton->isChecked()    ? PrintWhere::Sheet
                      : CentreButton->isChecked() ? PrintWhere::PaperCentre
                                                  : PrintWhere::Corner;
    placement.quality = SharpButton->isChecked() ? PrintQuality::Sharp : PrintQuality::ScreenPixels;
    placement.marks = MarksCheckBox->isChecked();
    if (placement.where == PrintWhere::Sheet) {
        if (const SheetChoice *sheet = shownSheet())
            placement.sheet = sheet->name();
        for (qsizetype i = 0; i < PositionBoxes.size(); ++i) {
            if (PositionBoxes[i]->isChecked())
                placement.positions << int(i + 1);
        }
    }
    return placement;
}

// Edits are stored through here, under the current printer, and dropped while the tab is filling
// its own widgets.
void TPlacementTab::keep()
{
    if (!mShowing)
        mCalibration.setPlacement(mPrinter, shown());
}

} // namespace sleevo
