#pragma once

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QPrinter>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>

namespace sleevo {

// The print dialog's "Calibration" tab: the shown printer's horizontal and
// vertical offsets in millimetres, kept as they change, and a button that prints
// the calibration page with them.
class TCalibrationTab : public QWidget {
public:
    explicit TCalibrationTab(TPrintCalibration &calibration, QWidget *parent = nullptr);
    void setPrinter(const QString &name);

    QDoubleSpinBox *Horizontal = nullptr;
    QDoubleSpinBox *Vertical = nullptr;
    QPushButton *PrintPageButton = nullptr;

private:
    PrintOffset shown() const;
    void printPage();

    TPrintCalibration &mCalibration;
    QString mPrinter;
    bool mShowing = false;
};

// A small drawing of a label sheet: the paper, each position's label outlined
// and numbered, the checked ones filled. A click on a position toggles it.
class TSheetDrawing : public QWidget {
public:
    explicit TSheetDrawing(QWidget *parent = nullptr);
    void setStock(const Stock *stock);
    void setChecked(const QList<int> &checked);
    // Where position p (from 1) is drawn, in the widget's pixels.
    QRectF positionRect(int p) const;
    // Told the position (from 1) a click fell on.
    std::function<void(int)> onClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    qreal scale() const;
    QPointF origin() const;

    std::optional<Stock> mStock;
    QList<int> mChecked;
};

// The print dialog's "Placement" tab: where the shown printer puts the label
// (the printable area's corner, the centre of the paper, or positions of a
// label sheet, at least one of them) and how sharply it draws it, kept as they
// change. The sheets listed are those that take the label printed; a search
// field narrows them by brand, code and description.
class TPlacementTab : public QWidget {
public:
    explicit TPlacementTab(TPrintCalibration &calibration, QWidget *parent = nullptr);
    void setPrinter(const QString &name);

    QRadioButton *CornerButton = nullptr;
    QRadioButton *CentreButton = nullptr;
    QRadioButton *SheetButton = nullptr;
    QLineEdit *SheetSearchEdit = nullptr;
    QComboBox *SheetComboBox = nullptr;
    QLabel *SheetWarningLabel = nullptr; // what may spoil a sheet of the stock shown
    TSheetDrawing *SheetDrawing = nullptr;
    QList<QCheckBox *> PositionBoxes; // "1", "2", … of the stock shown
    QRadioButton *PixelsButton = nullptr;
    QRadioButton *SharpButton = nullptr;
    QCheckBox *MarksCheckBox = nullptr;

private:
    PrintPlacement shown() const;
    const SheetChoice *shownSheet() const;
    void showPlacement(const PrintPlacement &placement);
    void showPositions(const QList<int> &checked);
    void showMatches(const QString &search);
    void showSheetDrawing();
    void keep();

    TPrintCalibration &mCalibration;
    QList<SheetChoice> mSheets;
    QString mPrinter;
    QWidget *mPositions = nullptr;
    bool mShowing = false;
};

class QtDialogs : public TDialogs {
public:
    // Boxes are modal to owner, the main window.
    void setOwner(QWidget *owner) { mOwner = owner; }

    MsgButton question(const QString &text, bool withCancel, MsgButton defaultButton) override;
    MsgButton titledQuestion(const QString &title, const QString &text, MsgButton defaultButton) override;
    void notice(const QString &text) override;
    void error(const QString &text) override;
    bool inputQuery(const QString &title, const QString &prompt, QString &text,
                    int maxLength) override;
    bool fontDialog(TFont &font) override;
    bool colorDialog(TColor &color) override;
    bool openFileDialog(TFileDialog &dialog) override;
    bool saveFileDialog(TFileDialog &dialog) override;
    TPrintChoice printDialog(TPrintCalibration &calibration, int mergeRows = 0) override;

private:
    bool fileDialog(TFileDialog &dialog, bool save);

public:

private:
    QPointer<QWidget> mOwner;
    std::unique_ptr<QPrinter> mPrinter;
};

} // namespace sleevo
