#pragma once

// Label stocks: sheets of ready-cut labels as the shared label-template library
// describes them (and the few the program knows itself), which label type each
// takes, and the names people find them by.

#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sleevo {

enum class StockShape { Disc, Rectangle, Other };

// A sheet of ready-cut labels: its paper, the shape and size of each label and
// each position's centre, millimetres from the paper's top-left corner, numbered
// from the top left across then down.
struct Stock {
    QString brand, part;  // "Avery", "L7676"; both empty for a sheet known by its name alone
    QString description;
    QString paperName;    // "A4", "US-Letter"; empty for a paper given by its size
    QSizeF paper;         // millimetres
    StockShape shape = StockShape::Other;
    QSizeF label;         // the label's extent in millimetres (a disc's diameter both ways)
    qreal hole = 0;       // a disc's hole, its diameter in millimetres; 0 for none
    std::vector<QPointF> centres;
    QStringList names;    // whole names that find it, its own ("BRAND PART") first
    QStringList codes;    // part codes that find it, its own first: equivalents, aliases
    QString source;       // the file it was read from, or "built in"

    // "BRAND PART", or the description of a sheet without a code.
    QString name() const { return names.value(0); }
};

// A length of the library in millimetres: "12.5mm", "1.2cm", "0.5in", "36pt",
// "3pc" or a bare number of points. None for anything else, or a length that
// is negative, not a number or larger than any paper.
std::optional<qreal> parseStockLength(QStringView text);

// Paper sizes by id ("A4", "US-Letter"), from paper-sizes.xml.
using PaperSizes = QHash<QString, QSizeF>;
PaperSizes readPaperSizes(const QByteArray &xml);

// What one template file holds: its stocks, the templates that only name
// another ("equiv", resolved once every file is read), and a warning for each
// template skipped ("FILE:LINE: why").
struct StockTemplateFile {
    struct Equivalent {
        QString brand, part, of; // brand's part is another name of brand's "of"
        QString where;           // "FILE:LINE"
    };
    std::vector<Stock> stocks;
    std::vector<Equivalent> equivalents;
    QStringList warnings;
    int templates = 0; // templates read, skipped or not
};
StockTemplateFile readStockTemplates(const QByteArray &xml, const QString &file, const PaperSizes &papers);

// Files larger than this are skipped whole.
constexpr qint64 kMaxStockFileBytes = qint64(16) << 20;
// A template with more positions is skipped.
constexpr int kMaxStockPositions = 1000;

// Which stocks a label type takes: labels of its shape whose width and height
// lie within [size - below, size + above] (either way round when eitherWay; a
// stock that fits only turned prints the label turned). One row per label type.
struct StockTypeRow {
    StockShape shape;
    QSizeF size;     // millimetres, as the label is printed
    qreal below, above;
    bool eitherWay;
};
const StockTypeRow &stockTypeRow(int type);

// How a stock takes a label of a type: whether it does, turned or not, and the
// warnings worth reading before printing a sheet (a hole larger than the label's,
// a label more than 3 mm smaller than the type's).
struct StockFit {
    bool fits = false;
    bool turned = false;
    QStringList warnings;
};
StockFit stockFit(const Stock &stock, int type);
StockFit stockFit(const Stock &stock, const StockTypeRow &row, qreal typeHole);
// Whether any label type takes the stock.
bool takesSomeType(const Stock &stock);

// Every stock the program knows, those that take one of its label types, one
// each: the library's, the user's and the built-in ones (a built-in row the
// library also describes is the library's stock, known by both names).
struct StockLibrary {
    std::vector<Stock> stocks;
    int files = 0;     // template files read
    int templates = 0; // templates in them
    QStringList warnings;
};

// The folders read, in order (the first of two stocks of one name is kept):
// Sleevo's own stocks, the user's templates, then the system's.
QStringList stockFolders();
StockLibrary readStockLibrary(const QStringList &folders);
// The built-in stocks alone.
const std::vector<Stock> &builtInStocks();
// The process's library, read from stockFolders() on first use, safely from any
// thread; only printing on a sheet and sleevo-export's sheet options ask.
const StockLibrary &stockLibrary();

// A stock found by a name people use: "BRAND PART", an equivalent's or alias's
// name, a built-in stock's former name, or a part code alone (or the code before
// a separator, "5931" for "5931-Disc") when it is unique among the stocks that
// take type (any of the program's types for -1); case does not matter. An
// ambiguous code finds none and gives the candidates.
struct StockMatch {
    const Stock *stock = nullptr;
    std::vector<const Stock *> candidates;
};
StockMatch findStock(const std::vector<Stock> &stocks, const QString &name, int type = -1);

// The label size and shape as people read it: "117 mm disc, 41 mm hole",
// "121 x 120 mm".
QString stockLabelText(const Stock &stock);
// "A4" or "215.9 x 279.4 mm".
QString stockPaperText(const Stock &stock);

} // namespace sleevo
