#pragma once

// Merging a table into a design: the table read from a CSV file, and the items'
// fields "${Column}" replaced by one row's values for drawing. The design keeps
// its fields; only what is drawn of a row holds the values.

#include "document/design.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace sleevo {

// Bounds that keep a hostile table from costing the user anything.
constexpr qint64 kMaxMergeTableBytes = qint64(64) << 20;
constexpr int kMaxMergeRows = 100000;
constexpr int kMaxMergeColumns = 1000;
// As long as a value a label file gives back.
constexpr int kMaxMergeValueLength = 2047;

// A table: the header's column names and the data rows, each with a value per
// column (a short row's missing values are empty).
struct TMergeTable {
    QStringList columns;
    std::vector<QStringList> rows;

    // The column of that name, matched exactly; -1 for none.
    int column(QStringView name) const;
    int rowCount() const { return int(rows.size()); }
    bool operator==(const TMergeTable &o) const { return columns == o.columns && rows == o.rows; }
};

// A CSV table (RFC 4180: a header row, quoted fields holding delimiters, quotes
// and line breaks) in UTF-8 with or without its mark or UTF-16 with its mark.
// The delimiter is the comma, semicolon or tab the header line holds most of.
// Lines with nothing on them are skipped. Raises AppError "line N: why" for
// anything it cannot read or that lies outside the bounds.
TMergeTable parseMergeTable(const QByteArray &bytes);

// The table in a file. Raises AppError "Cannot read the table "<path>": why"
// for a missing, unreadable or oversized file, a device or pipe, and for
// anything parseMergeTable refuses; a table without rows is refused too.
TMergeTable readMergeTable(const QString &path);

// text with each field "${Column}" that names a column of table replaced by
// that column's value in row (from 0). Anything else stays as typed: a field
// naming no column, a "$" or "{" on its own, a field never closed.
QString substituteFields(const QString &text, const TMergeTable &table, int row);

// The design as it is drawn for row: each item's fields replaced, and an
// auto-size item measured with its new text as if it had been typed.
TDesign mergedDesign(const TDesign &design, const TMergeTable &table, int row, int ppi);

// The number of row (from 0) of a table of count rows, zero-padded to the
// digits of count: "07" of 12. Files and prints of a merge are named by it.
QString mergeRowNumber(int row, int count);

// The names, without extension, of a merge's files for a label of base name
// base: "<base>-<row number>" for each row, or, for a column (>= 0), that
// column's value made safe for a file name on any disk (no folder separators,
// control or reserved characters, at most 100 characters), a name repeated
// (letter case aside) numbered "-2", "-3" …, an empty one by its row number.
QStringList mergeFileNames(const TMergeTable &table, const QString &base, int column = -1);

// How many sheets rows take at perSheet labels to a sheet.
inline int mergeSheetCount(int rows, int perSheet)
{
    return perSheet > 0 ? (rows + perSheet - 1) / perSheet : 0;
}

} // namespace sleevo
