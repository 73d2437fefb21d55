#pragma once

// The window's merge: the table its design names, read once, the row the
// surface shows, and the navigator that steps through the rows.

#include "document/mergetable.h"

#include <QString>
#include <memory>

class QLabel;
class QWidget;

namespace sleevo {

class TSpeedButton;

struct TMergeView {
    // The table last read and the path it was read from; kept while the design
    // names none, so undoing an ending of the merge needs no new read.
    QString path;
    std::shared_ptr<const TMergeTable> table;
    int row = 0; // the row the surface shows, from 0
    QWidget *navigator = nullptr;
    TSpeedButton *previous = nullptr, *next = nullptr, *end = nullptr;
    QLabel *position = nullptr; // "Row 3 of 40"
};

} // namespace sleevo
