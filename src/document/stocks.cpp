#include "document/stocks.h"

#include "document/labeltypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace sleevo {

namespace {

// One row per label type, in the type table's order: the stocks each takes.
// The 120 mm disc takes stickers from 113 mm (many makers cut them 116-118 mm
// so that the print runs off the edge) to 122 mm; the 80 mm disc from 76 mm;
// the case inserts are cut to within 2 mm of the case's size.
const StockTypeRow kStockTypeRows[] = {
    {StockShape::Disc, {120, 120}, 7, 2, false},
    {StockShape::Rectangle, {120, 120}, 2, 2, false},
    {StockShape::Disc, {80, 80}, 4, 2, false},
    {StockShape::Rectangle, {80, 80}, 2, 2, false},
    // The covers within 2 mm either way round: one that stands the other way on
    // its sheet prints turned.
    {StockShape::Rectangle, {151, 118}, 2, 2, true},
    {StockShape::Rectangle, {240, 120}, 2, 2, true},
    {StockShape::Rectangle, {273, 183}, 2, 2, true},
    {StockShape::Rectangle, {266, 183}, 2, 2, true},
};
static_assert(std::size(kStockTypeRows) == std::size(kLabelTypes), "a stock row for each label type");

// The few sheets known without the library. The library's own description of a
// sheet replaces its row here; the row's names still find it.
std::vector<Stock> makeBuiltInStocks()
{
    const QString builtIn = QStringLiteral("built in");
    return {
        // Avery L7676 as the maker lays it out: two 117 mm disc labels on A4,
        // the hole 17.6 mm across (the library's own figures).
        {QStringLiteral("Avery"), QStringLiteral("L7676"), QStringLiteral("CD/DVD Labels"), QStringLiteral("A4"),
         {210, 297}, StockShape::Disc, {117, 117}, 17.6, {{105, 80.5}, {105, 217.5}},
         {QStringLiteral("Avery L7676"), QStringLiteral("A4 2 disc labels 117 mm (L7676)")}, {QStringLiteral("L7676")},
         builtIn},
        // Avery 5931 and the same Neato layout: two 117.5 mm disc labels on
        // Letter, centres 4.25 in across, 3.0 in and 8.0 in down, a 41.3 mm hole.
        {QStringLiteral("Avery"), QStringLiteral("5931-Disc"), QStringLiteral("CD/DVD Labels (Disc Labels)"),
         QStringLiteral("US-Letter"), {215.9, 279.4}, StockShape::Disc, {117.5, 117.5}, 41.275,
         {{107.95, 76.2}, {107.95, 203.2}},
         {QStringLiteral("Avery 5931-Disc"), QStringLiteral("Letter 2 disc labels 117.5 mm (5931)")},
         {QStringLiteral("5931-Disc")}, builtIn},
        // Six 78 mm mini-disc labels on A4, two across and three down at 90 mm
        // pitch, centred on the paper. No source: no maker's template data for an
        // A4 sheet of mini-disc labels was found in public template collections or
        // on product pages, so these centres are assumed, not taken from a sheet;
        // check one against the calibration page.
        {{}, {}, QStringLiteral("A4 6 mini disc labels 78 mm"), QStringLiteral("A4"), {210, 297}, StockShape::Disc,
         {78, 78}, 0, {{60, 58.5}, {150, 58.5}, {60, 148.5}, {150, 148.5}, {60, 238.5}, {150, 238.5}},
         {QStringLiteral("A4 6 mini disc labels 78 mm")}, {}, builtIn},
        // Two 121 x 120 mm jewel-case front inserts on A4, one above the other and
        // meeting at the middle of the paper. No source either: the only A4 insert
        // template found holds one 155 x 125 mm booklet and one 155 x 122 mm tray
        // inlay, not two fronts, so these centres are assumed too.
        {{}, {}, QStringLiteral("A4 2 jewel case inserts 121 x 120 mm"), QStringLiteral("A4"), {210, 297},
         StockShape::Rectangle, {121, 120}, 0, {{105, 88.5}, {105, 208.5}},
         {QStringLiteral("A4 2 jewel case inserts 121 x 120 mm")}, {}, builtIn},
        // The covers' sheets as the library describes them: Hama 50432-2, a
        // 151 x 117.5 mm CD back inlet with 6.5 mm spines, 30 mm from the left and
        // 160 mm from the top of A4; Hama 50435, a 184 x 275 mm DVD inlet standing
        // on A4 (folds across it at 130.5 and 144.5 mm), 13 mm from the left and
        // 12.5 mm from the top, so the cover prints turned.
        {QStringLiteral("Hama"), QStringLiteral("50432-2"), QStringLiteral("CD inlet (back)"), QStringLiteral("A4"),
         {210, 297}, StockShape::Rectangle, {151, 117.5}, 0, {{105.5, 218.75}}, {QStringLiteral("Hama 50432-2")},
         {QStringLiteral("50432-2")}, builtIn},
        {QStringLiteral("Hama"), QStringLiteral("50435"), QStringLiteral("DVD inlet"), QStringLiteral("A4"),
         {210, 297}, StockShape::Rectangle, {184, 275}, 0, {{105, 150}}, {QStringLiteral("Hama 50435")},
         {QStringLiteral("50435")}, builtIn},
    };
}

// Paper sizes for the user's own stocks when no paper-sizes.xml is installed.
const PaperSizes &fallbackPapers()
{
    static const PaperSizes papers = {
        {QStringLiteral("A4"), {210, 297}},
        {QStringLiteral("A5"), {148, 210}},
        {QStringLiteral("US-Letter"), {215.9, 279.4}},
        {QStringLiteral("US-Legal"), {215.9, 355.6}},
    };
    return papers;
}

// Longer than any paper: a length beyond it is a mistake, and no arithmetic on
// the ones within can overflow.
constexpr qreal kMaxLengthMm = 10000;

QString key(const QString &name)
{
    return name.simplified().toCaseFolded();
}

QString joined(const QString &brand, const QString &part)
{
    return brand.isEmpty() ? part : brand + u' ' + part;
}

QString mmText(qreal mm)
{
    return QString::number(std::round(mm * 10) / 10, 'g', 6);
}

// A template being read: the first problem found skips it.
class TemplateReader {
public:
    TemplateReader(QXmlStreamReader &xml, const PaperSizes &papers) : mXml(xml), mPapers(papers) {}

    // Reads the current <Template> to its end; the problem that skips it, or none.
    QString read(Stock &stock, QString &equiv)
    {
        const QXmlStreamAttributes a = mXml.attributes();
        stock.brand = a.value(QLatin1String("brand")).toString().simplified();
        stock.part = a.value(QLatin1String("part")).toString().simplified();
        stock.description = a.value(QLatin1String("_description")).toString().simplified();
        if (stock.description.isEmpty())
            stock.description = a.value(QLatin1String("description")).toString().simplified();
        equiv = a.value(QLatin1String("equiv")).toString().simplified();
        if (stock.brand.isEmpty() || stock.part.isEmpty())
            fail(QStringLiteral("it has no brand or part"));
        readPaper(a, stock, !equiv.isEmpty());

        bool label = false;
        while (mXml.readNextStartElement()) {
            const QStringView name = mXml.name();
            if (name.startsWith(u"Label-") && !label) {
                // The first label element is the sheet's; a second describes
                // other labels of a mixed sheet.
                label = true;
                readLabel(stock);
            } else if (name == u"Alias") {
                readAlias(stock);
            } else {
                mXml.skipCurrentElement();
            }
        }
        if (!label && equiv.isEmpty())
            fail(QStringLiteral("it describes no label"));
        return mProblem;
    }

private:
    void fail(const QString &problem)
    {
        if (mProblem.isEmpty())
            mProblem = problem;
    }

    // A required length, or none with the problem noted.
    std::optional<qreal> length(const QXmlStreamAttributes &a, QLatin1String name, bool required = true,
                                qreal otherwise = 0)
    {
        if (!a.hasAttribute(name)) {
            if (required)
                fail(QStringLiteral("%1 is missing").arg(name));
            return required ? std::nullopt : std::optional<qreal>(otherwise);
        }
        const std::optional<qreal> mm = parseStockLength(a.value(name));
        if (!mm)
            fail(QStringLiteral("%1 \"%2\" is not a length").arg(name, a.value(name)));
        return mm;
    }

    void readPaper(const QXmlStreamAttributes &a, Stock &stock, bool equivalent)
    {
        const QString size = a.value(QLatin1String("size")).toString().trimmed();
        const auto known = mPapers.constFind(size);
        if (!size.isEmpty() && size.compare(u"Other", Qt::CaseInsensitive) != 0 && known != mPapers.cend()) {
            stock.paperName = size;
            stock.paper = *known;
            return;
        }
        if (equivalent)
            return;
        if (!a.hasAttribute(QLatin1String("width")) && !a.hasAttribute(QLatin1String("height"))) {
            fail(size.isEmpty() ? QStringLiteral("it has no paper size") : QStringLiteral("the paper \"%1\" is unknown").arg(size));
            return;
        }
        const auto w = length(a, QLatin1String("width")), h = length(a, QLatin1String("height"));
        if (w && h && (*w <= 0 || *h <= 0))
            fail(QStringLiteral("its paper has no size"));
        if (w && h)
            stock.paper = QSizeF(*w, *h);
    }

    void readAlias(Stock &stock)
    {
        const QXmlStreamAttributes a = mXml.attributes();
        const QString brand = a.value(QLatin1String("brand")).toString().simplified();
        const QString part = a.value(QLatin1String("part")).toString().simplified();
        const QString name = a.value(QLatin1String("name")).toString().simplified();
        if (!part.isEmpty()) {
            stock.names << joined(brand.isEmpty() ? stock.brand : brand, part);
            stock.codes << part;
        } else if (!name.isEmpty()) {
            stock.names << name;
        }
        mXml.skipCurrentElement();
    }

    void readLabel(Stock &stock)
    {
        const QStringView kind = mXml.name();
        const QXmlStreamAttributes a = mXml.attributes();
        if (kind == u"Label-cd" || kind == u"Label-round") {
            const auto radius = length(a, QLatin1String("radius"));
            const auto hole = kind == u"Label-cd" ? length(a, QLatin1String("hole")) : std::optional<qreal>(0);
            if (radius && hole) {
                // A disc cut straight at the sides (a business-card disc) is as
                // wide and high as given.
                const auto w = length(a, QLatin1String("width"), false, 2 * *radius), h = length(a, QLatin1String("height"), false, 2 * *radius);
                stock.shape = StockShape::Disc;
                stock.hole = 2 * *hole;
                if (w && h)
                    stock.label = QSizeF(std::min(*w, 2 * *radius), std::min(*h, 2 * *radius));
            }
        } else {
            const auto w = length(a, QLatin1String("width")), h = length(a, QLatin1String("height"));
            stock.shape = kind == u"Label-rectangle" ? StockShape::Rectangle : StockShape::Other;
            if (w && h)
                stock.label = QSizeF(*w, *h);
        }
        if (mProblem.isEmpty() && (stock.label.width() <= 0 || stock.label.height() <= 0))
            fail(QStringLiteral("its label has no size"));

        while (mXml.readNextStartElement()) {
            if (mXml.name() == u"Layout")
                readLayout(stock);
            mXml.skipCurrentElement();
        }
        if (stock.centres.empty())
            fail(QStringLiteral("its label has no layout"));
        // Numbered from the top left, across then down: rows are positions
        // within half a millimetre of the same height.
        std::stable_sort(stock.centres.begin(), stock.centres.end(), [](QPointF a, QPointF b) {
            const qreal ra = std::round(a.y() * 2), rb = std::round(b.y() * 2);
            return ra != rb ? ra < rb : a.x() < b.x();
        });
    }

    void readLayout(Stock &stock)
    {
        const QXmlStreamAttributes a = mXml.attributes();
        bool okX = false, okY = false;
        const qulonglong nx = a.value(QLatin1String("nx")).toULongLong(&okX, 0), ny = a.value(QLatin1String("ny")).toULongLong(&okY, 0);
        if (!okX || !okY || nx < 1 || ny < 1) {
            fail(QStringLiteral("a layout's nx or ny is not a number of labels"));
            return;
        }
        // Checked before any position is made: a layout may claim a billion.
        if (nx > qulonglong(kMaxStockPositions) || ny > qulonglong(kMaxStockPositions)
            || stock.centres.size() + nx * ny > size_t(kMaxStockPositions)) {
            fail(QStringLiteral("it has more than %1 positions").arg(kMaxStockPositions));
            return;
        }
        const auto x0 = length(a, QLatin1String("x0"), false), y0 = length(a, QLatin1String("y0"), false);
        const auto dx = length(a, QLatin1String("dx"), nx > 1), dy = length(a, QLatin1String("dy"), ny > 1);
        if (!x0 || !y0 || !dx || !dy || !mProblem.isEmpty())
            return;
        for (qulonglong j = 0; j < ny; ++j) {
            for (qulonglong i = 0; i < nx; ++i)
                stock.centres.emplace_back(*x0 + qreal(i) * *dx + stock.label.width() / 2,
                                           *y0 + qreal(j) * *dy + stock.label.height() / 2);
        }
    }

    QXmlStreamReader &mXml;
    const PaperSizes &mPapers;
    QString mProblem;
};

// A file of at most the bound, read whole; none (with the reason) otherwise.
std::optional<QByteArray> readBounded(const QFileInfo &info, QString &problem)
{
    if (!info.isFile()) {
        problem = QStringLiteral("%1: not a file; skipped").arg(info.filePath());
        return std::nullopt;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("%1: %2; skipped").arg(info.filePath(), file.errorString());
        return std::nullopt;
    }
    // Read to the size it says it has (a buffer of the whole bound for each
    // file cost most of the library's time: stocks_bench), and no further.
    QByteArray bytes = file.size() > kMaxStockFileBytes ? QByteArray() : file.read(file.size() + 1);
    if (file.size() > kMaxStockFileBytes || bytes.size() > kMaxStockFileBytes) {
        problem = QStringLiteral("%1: larger than %2 MiB; skipped").arg(info.filePath()).arg(kMaxStockFileBytes >> 20);
        return std::nullopt;
    }
    return bytes;
}

// Folders hold at most this many files worth reading.
constexpr int kMaxStockFiles = 1000;

} // namespace

std::optional<qreal> parseStockLength(QStringView text)
{
    text = text.trimmed();
    static const struct {
        const char16_t *unit;
        qreal mm;
    } kUnits[] = {{u"mm", 1}, {u"cm", 10}, {u"in", 25.4}, {u"pt", 25.4 / 72}, {u"pc", 25.4 / 6}};
    qreal scale = 25.4 / 72; // a bare number is in points
    for (const auto &u : kUnits) {
        if (text.endsWith(QStringView(u.unit))) {
            text.chop(2);
            scale = u.mm;
            break;
        }
    }
    bool ok = false;
    const qreal value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value * scale > kMaxLengthMm)
        return std::nullopt;
    return value * scale;
}

PaperSizes readPaperSizes(const QByteArray &xml)
{
    PaperSizes papers;
    QXmlStreamReader reader(xml);
    reader.setEntityExpansionLimit(1024);
    if (!reader.readNextStartElement() || reader.name() != u"Glabels-paper-sizes")
        return papers;
    while (reader.readNextStartElement()) {
        const QXmlStreamAttributes a = reader.attributes();
        const auto w = parseStockLength(a.value(QLatin1String("width"))), h = parseStockLength(a.value(QLatin1String("height")));
        const QString id = a.value(QLatin1String("id")).toString().trimmed();
        if (reader.name() == u"Paper-size" && !id.isEmpty() && w && h && *w > 0 && *h > 0 && !papers.contains(id))
            papers.insert(id, QSizeF(*w, *h));
        reader.skipCurrentElement();
    }
    return papers;
}

StockTemplateFile readStockTemplates(const QByteArray &xml, const QString &file, const PaperSizes &papers)
{
    StockTemplateFile out;
    QXmlStreamReader reader(xml);
    // Entities declared in the file expand to a few lines at most.
    reader.setEntityExpansionLimit(1024);
    const auto where = [&](qint64 line) { return file + u':' + QString::number(line); };
    if (!reader.readNextStartElement()) {
        if (reader.hasError())
            out.warnings << where(reader.lineNumber()) + QStringLiteral(": ") + reader.errorString() + QStringLiteral("; skipped");
        return out;
    }
    if (reader.name() != u"Glabels-templates")
        return out;
    while (reader.readNextStartElement()) {
        if (reader.name() != u"Template") {
            reader.skipCurrentElement();
            continue;
        }
        const qint64 line = reader.lineNumber();
        ++out.templates;
        Stock stock;
        QString equiv;
        const QString problem = TemplateReader(reader, papers).read(stock, equiv);
        if (reader.hasError())
            break;
        if (!problem.isEmpty()) {
            out.warnings << QStringLiteral("%1: %2: %3; skipped").arg(where(line), joined(stock.brand, stock.part), problem);
            continue;
        }
        if (!equiv.isEmpty()) {
            out.equivalents.push_back({stock.brand, stock.part, equiv, where(line)});
            continue;
        }
        stock.names.prepend(joined(stock.brand, stock.part));
        stock.codes.prepend(stock.part);
        stock.source = where(line);
        out.stocks.push_back(std::move(stock));
    }
    // What was read before the damage is kept.
    if (reader.hasError())
        out.warnings << where(reader.lineNumber()) + QStringLiteral(": ") + reader.errorString()
                + QStringLiteral("; the rest of the file is skipped");
    return out;
}

const StockTypeRow &stockTypeRow(int type)
{
    return kStockTypeRows[&labelTypeInfo(type) - kLabelTypes];
}

StockFit stockFit(const Stock &stock, const StockTypeRow &row, qreal typeHole)
{
    StockFit fit;
    if (stock.shape != row.shape)
        return fit;
    const auto within = [&](QSizeF label, QSizeF size) {
        return label.width() >= size.width() - row.below && label.width() <= size.width() + row.above
            && label.height() >= size.height() - row.below && label.height() <= size.height() + row.above;
    };
    fit.fits = within(stock.label, row.size);
    if (!fit.fits && row.eitherWay && within(stock.label, row.size.transposed()))
        fit.fits = fit.turned = true;
    if (!fit.fits)
        return fit;
    if (stock.hole > typeHole + 0.05)
        fit.warnings << QStringLiteral("Its labels' hole is %1 mm across, larger than the label's %2 mm: "
                                       "the middle of the label prints on the backing")
                            .arg(mmText(stock.hole), mmText(typeHole));
    const QSizeF label = fit.turned ? stock.label.transposed() : stock.label;
    const qreal smaller = std::max(row.size.width() - label.width(), row.size.height() - label.height());
    if (smaller > 3.05)
        fit.warnings << QStringLiteral("Its labels are %1 mm smaller than the label: its edge prints on the backing")
                            .arg(mmText(smaller));
    return fit;
}

StockFit stockFit(const Stock &stock, int type)
{
    return stockFit(stock, stockTypeRow(type), labelTypeInfo(type).holeSize / 100.0);
}

bool takesSomeType(const Stock &stock)
{
    for (int type = 0; type < kLabelTypeCount; ++type) {
        if (stockFit(stock, type).fits)
            return true;
    }
    return false;
}

const std::vector<Stock> &builtInStocks()
{
    static const std::vector<Stock> stocks = makeBuiltInStocks();
    return stocks;
}

QStringList stockFolders()
{
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = home + QStringLiteral("/.config");
    QString data = qEnvironmentVariable("XDG_DATA_DIRS");
    if (data.isEmpty())
        data = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{config + QStringLiteral("/sleevo/stocks"), config + QStringLiteral("/libglabels/templates")};
    for (const QString &dir : data.split(u':', Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/libglabels-3.0/templates") << dir + QStringLiteral("/glabels-qt/templates");
    folders.removeDuplicates();
    return folders;
}

StockLibrary readStockLibrary(const QStringList &folders)
{
    StockLibrary library;
    // Paper names first: a user's stock may name a paper only the system's
    // list knows.
    PaperSizes papers;
    for (const QString &folder : folders) {
        const QFileInfo info(folder + QStringLiteral("/paper-sizes.xml"));
        QString problem;
        if (!info.exists())
            continue;
        if (const auto bytes = readBounded(info, problem)) {
            const PaperSizes more = readPaperSizes(*bytes);
            for (auto it = more.cbegin(); it != more.cend(); ++it) {
                if (!papers.contains(it.key()))
                    papers.insert(it.key(), it.value());
            }
        } else {
            library.warnings << problem;
        }
    }
    for (auto it = fallbackPapers().cbegin(); it != fallbackPapers().cend(); ++it) {
        if (!papers.contains(it.key()))
            papers.insert(it.key(), it.value());
    }

    std::vector<Stock> all;
    std::vector<StockTemplateFile::Equivalent> equivalents;
    QHash<QString, size_t> byName;
    const auto claim = [&](const QString &name, size_t index, const QString &where) {
        const auto known = byName.constFind(key(name));
        if (known == byName.cend()) {
            byName.insert(key(name), index);
            return true;
        }
        library.warnings << QStringLiteral("%1: a second \"%2\" (the first is %3); skipped")
                                .arg(where, name, all[*known].source);
        return false;
    };
    int files = 0;
    for (const QString &folder : folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &info : entries) {
            const QString name = info.fileName();
            if (name == u"paper-sizes.xml" || name == u"categories.xml" || name == u"vendors.xml")
                continue;
            if (++files > kMaxStockFiles) {
                library.warnings << QStringLiteral("%1: more than %2 template files; the rest are skipped")
                                        .arg(folder).arg(kMaxStockFiles);
                break;
            }
            QString problem;
            const auto bytes = readBounded(info, problem);
            if (!bytes) {
                library.warnings << problem;
                continue;
            }
            StockTemplateFile read = readStockTemplates(*bytes, info.filePath(), papers);
            ++library.files;
            library.templates += read.templates;
            library.warnings << read.warnings;
            for (Stock &stock : read.stocks) {
                if (!claim(stock.name(), all.size(), stock.source))
                    continue;
                // An alias another stock has already claimed finds that one.
                QStringList names{stock.name()};
                for (const QString &alias : stock.names.mid(1)) {
                    if (!byName.contains(key(alias))) {
                        byName.insert(key(alias), all.size());
                        names << alias;
                    }
                }
                stock.names = names;
                all.push_back(std::move(stock));
            }
            equivalents.insert(equivalents.end(), read.equivalents.begin(), read.equivalents.end());
        }
        if (files > kMaxStockFiles)
            break;
    }
    // Equivalents may name a template of a later file.
    for (const StockTemplateFile::Equivalent &e : equivalents) {
        const auto target = byName.constFind(key(joined(e.brand, e.of)));
        if (target == byName.cend()) {
            library.warnings << QStringLiteral("%1: %2 is named the same as %3, which no template describes; skipped")
                                    .arg(e.where, joined(e.brand, e.part), joined(e.brand, e.of));
            continue;
        }
        const size_t index = *target;
        if (claim(joined(e.brand, e.part), index, e.where)) {
            all[index].names << joined(e.brand, e.part);
            all[index].codes << e.part;
        }
    }

    for (Stock &stock : all) {
        if (takesSomeType(stock))
            library.stocks.push_back(std::move(stock));
    }
    for (const Stock &builtIn : builtInStocks()) {
        const auto same = std::find_if(library.stocks.begin(), library.stocks.end(), [&](const Stock &s) {
            return key(s.name()) == key(builtIn.name());
        });
        if (same == library.stocks.end()) {
            library.stocks.push_back(builtIn);
            continue;
        }
        for (const QString &name : builtIn.names.mid(1))
            same->names << name;
    }
    return library;
}

const StockLibrary &stockLibrary()
{
    static const StockLibrary library = readStockLibrary(stockFolders());
    return library;
}

StockMatch findStock(const std::vector<Stock> &stocks, const QString &name, int type)
{
    StockMatch match;
    const QString wanted = key(name);
    if (wanted.isEmpty())
        return match;
    for (const Stock &stock : stocks) {
        for (const QString &n : stock.names) {
            if (key(n) == wanted) {
                match.stock = &stock;
                return match;
            }
        }
    }
    const auto takes = [&](const Stock &stock) {
        return type < 0 ? takesSomeType(stock) : stockFit(stock, type).fits;
    };
    // The whole code, then the code before a separator ("5931" of "5931-Disc").
    const auto byCode = [&](auto codeOf) {
        std::vector<const Stock *> found;
        for (const Stock &stock : stocks) {
            if (!takes(stock))
                continue;
            for (const QString &code : stock.codes) {
                if (key(codeOf(code)) == wanted) {
                    found.push_back(&stock);
                    break;
                }
            }
        }
        return found;
    };
    for (const auto &found : {byCode([](const QString &code) { return code; }), byCode([](const QString &code) {
             static const QRegularExpression separator(QStringLiteral("[-_ /.]"));
             const qsizetype cut = code.indexOf(separator);
             return cut > 0 ? code.left(cut) : QString();
         })}) {
        if (found.size() == 1) {
            match.stock = found.front();
            return match;
        }
        if (found.size() > 1) {
            match.candidates = found;
            return match;
        }
    }
    return match;
}

QString stockLabelText(const Stock &stock)
{
    const QSizeF l = stock.label;
    switch (stock.shape) {
    case StockShape::Disc:
        return (l.width() == l.height() ? QStringLiteral("%1 mm disc").arg(mmText(l.width()))
                                        : QStringLiteral("%1 x %2 mm cut disc").arg(mmText(l.width()), mmText(l.height())))
            + (stock.hole > 0 ? QStringLiteral(", %1 mm hole").arg(mmText(stock.hole)) : QString());
    case StockShape::Rectangle: return QStringLiteral("%1 x %2 mm").arg(mmText(l.width()), mmText(l.height()));
    case StockShape::Other: break;
    }
    return QStringLiteral("%1 x %2 mm ellipse").arg(mmText(l.width()), mmText(l.height()));
}

QString stockPaperText(const Stock &stock)
{
    const QString size = QStringLiteral("%1 x %2 mm").arg(mmText(stock.paper.width()), mmText(stock.paper.height()));
    return stock.paperName.isEmpty() ? size : stock.paperName + QStringLiteral(" (") + size + u')';
}

} // namespace sleevo
