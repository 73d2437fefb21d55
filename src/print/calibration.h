#pragma once

// Per-printer corrections of where the label lands on the page, and the page that
// shows the user how far a printer is off.

#include "platform/dialogs.h"

#include <QMap>
#include <QPoint>
#include <QSet>
#include <QString>
#include <functional>

class QPainter;

namespace sleevo {

class TProfile;

// Within ±kMaxPrintOffset tenths on each axis.
PrintOffset clampOffset(PrintOffset offset);

// "1.5,-0.7": millimetres with one decimal, horizontal first.
QString formatOffset(PrintOffset offset);
// formatOffset's text read back, to the nearest tenth and clamped; anything
// unreadable is no offset.
PrintOffset parseOffset(const QString &text);

// The offset in printer pixels: the pixels-from-millimetres rule on each axis.
QPoint offsetPixels(PrintOffset offset, int dpiX, int dpiY);

// The calibration page for a label type, in printer pixels from the page's
// origin: the label's outline, a cross at its centre and millimetre scales along
// both axes through the centre, numbered every 10 mm.
void paintCalibrationPage(QPainter &painter, int type, int dpiX, int dpiY);

// The offsets and placements of the printers, by name. A printer's offset and
// placement are read from config.ini when first asked for; those set in this run
// are written back with the remembered folders, each kind in a section of its own.
class TPrinterOffsets : public TPrintCalibration {
public:
    // settingsFile names config.ini; labelType is the type the calibration page
    // outlines.
    TPrinterOffsets(std::function<QString()> settingsFile, std::function<int()> labelType)
        : mSettingsFile(std::move(settingsFile)), mLabelType(std::move(labelType))
    {
    }

    PrintOffset offset(const QString &printer) override;
    void setOffset(const QString &printer, PrintOffset offset) override;
    void printCalibrationPage(QPaintDevice &printer, PrintOffset offset, const PrintPlacement &placement) override;

    PrintPlacement placement(const QString &printer) override;
    void setPlacement(const QString &printer, const PrintPlacement &placement) override;
    QList<SheetChoice> sheets() const override;

    // The offsets' section, then the placements' after it.
    void write(TProfile &ini) const;

private:
    QString readKept(const QString &section, const QString &printer) const;

    std::function<QString()> mSettingsFile;
    std::function<int()> mLabelType;
    QMap<QString, PrintOffset> mOffsets;
    QSet<QString> mChanged;
    QMap<QString, PrintPlacement> mPlacements;
    QSet<QString> mPlacementsChanged;
};

} // namespace sleevo
