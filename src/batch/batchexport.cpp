#include "batch/batchexport.h"

#include "document/labelfile.h"
#include "document/labeltypes.h"
#include "document/paths.h"
#include "output/export.h"
#include "output/exportrules.h"
#include "output/mergesheet.h"
#include "output/painting.h"
#include "output/render.h"
#include "picture/apperror.h"
#include "picture/graphic.h"
#include "output/sheets.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace sleevo {

namespace {

// Pictures decoded once for the whole batch: labels of a series mostly share
// their background (batchexport_bench: the decode was most of a JPEG label's
// time). A picture is known by its path, size and time of change; one that
// fails is tried again by each label, which says so itself.
class PictureCache {
public:
    TGraphic load(const QString &path)
    {
        const QFileInfo info(path);
        const QString key = info.absoluteFilePath() + u'\n' + QString::number(info.size()) + u'\n'
            + QString::number(info.lastModified().toMSecsSinceEpoch());
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (const auto found = mPictures.constFind(key); found != mPictures.cend())
                return *found;
        }
        const TGraphic picture = loadPicture(path);
        const qint64 bytes = picture.image().sizeInBytes();
        const std::lock_guard<std::mutex> lock(mMutex);
        // A batch of large photos, each its own, keeps only what the bound holds.
        if (mBytes + bytes > kMaxBytes) {
            mPictures.clear();
            mBytes = 0;
        }
        if (!mPictures.contains(key)) {
            mPictures.insert(key, picture);
            mBytes += bytes;
        }
        return picture;
    }

private:
    static constexpr qint64 kMaxBytes = qint64(256) << 20;
    std::mutex mMutex;
    QHash<QString, TGraphic> mPictures;
    qint64 mBytes = 0;
};

// A stretched background scaled once for the whole batch: labels of a series
// mostly give it the same box, and scaling the photo was a good part of a
// label's time (and, through the toolkit's own threads, half a second core
// for one job). Known by the picture (kept here, so no other can take its
// place), its box and the surface.
class ScaledPictureCache {
public:
    TBoxPixels scaled(const TGraphic &picture, const QRect &box, QSize surface)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            for (const Entry &e : mEntries) {
                if (e.picture.identity() == picture.identity() && e.box == box && e.surface == surface)
                    return e.pixels;
            }
        }
        TBoxPixels pixels = stretchedPixels(picture, box, surface);
        const qint64 bytes = pixels.pixels.sizeInBytes();
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mBytes + bytes > kMaxBytes || mEntries.size() >= kMaxEntries) {
            mEntries.clear();
            mBytes = 0;
        }
        mEntries.push_back({picture, box, surface, pixels});
        mBytes += bytes;
        return pixels;
    }

private:
    struct Entry {
        TGraphic picture;
        QRect box;
        QSize surface;
        TBoxPixels pixels;
    };
    static constexpr qint64 kMaxBytes = qint64(64) << 20;
    static constexpr size_t kMaxEntries = 16;
    std::mutex mMutex;
    std::vector<Entry> mEntries;
    qint64 mBytes = 0;
};

// What the labels of a batch share: in a merge, also its table.
struct BatchCaches {
    PictureCache pictures;
    ScaledPictureCache scaled;
    std::optional<TMergeTable> table;
    QString tableFailure; // why a worker could not read it
};

// A label drawn and encoded, not yet written.
struct DrawnLabel {
    QString output;
    QByteArray bytes;
    LabelResult result; // what was said; a failure when it went no further
};

// What a failure in f comes to, as the label's report text; empty for none.
template <typename F>
QString failureOf(F f)
{
    try {
        f();
    } catch (const AppError &e) {
        return errorReportText(e.message());
    } catch (const std::bad_alloc &) {
        return errorReportText(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        return errorReportText(QString::fromLocal8Bit(e.what()));
    }
    return {};
}

// One label, read as Open reads it into a window just made (nothing of the
// labels before it carries over) and drawn as Export draws it.
// In a merge, row is the table's row drawn into it; a merge on a sheet draws
// every row into one PDF.
DrawnLabel drawLabel(const QString &label, const QString &output, int row, const ExportJob &job,
                     BatchCaches &caches)
{
    DrawnLabel drawn{output, {}, {}};
    drawn.result.failure = failureOf([&] {
        if (!caches.tableFailure.isEmpty())
            throw AppError(caches.tableFailure);
        // A command line may name a folder, a pipe, a file without read
        // permission or nothing at all: each fails the label rather than export a
        // blank one or wait for ever.
        requireReadableFile(label);
        if (QFileInfo(output).absoluteFilePath() == QFileInfo(label).absoluteFilePath())
            throw AppError(QStringLiteral("The picture would overwrite the label itself"));
        const TOpenedLabel opened = openLabel(label, readLabelFile(label), job.ppi, freshOpenBasis(job.ppi),
                                              [&](const QString &path) { return caches.pictures.load(path); });
        drawn.result.messages = opened.messages;
        if (caches.table && !job.sheet.isEmpty()) {
            drawn.bytes = renderMergedSheetPdf(*sheetStock(job.sheet), job.positions, caches.table->rowCount(),
                                               [&](int r) {
                                                   return labelView(mergedDesign(opened.design, *caches.table, r,
                                                                                 job.ppi),
                                                                    job.ppi);
                                               });
            return;
        }
        TLabelView view = labelView(row >= 0 ? mergedDesign(opened.design, *caches.table, row, job.ppi)
                                             : opened.design,
                                    job.ppi);
        const ExportFormat *format = exportFormat(asciiLower(exportExtension(output)));
        if (TLabelView::Picture *p = view.picture ? &*view.picture : nullptr;
            p && format->encoder && job.sheet.isEmpty() && scaledOnPixels(p->picture, p->box, p->stretch))
            p->scaled = caches.scaled.scaled(p->picture, p->box, view.geometry.size);
        if (job.sheet.isEmpty()) {
            drawn.bytes = format->write(view);
            return;
        }
        // What may spoil a sheet is said, and the sheet still written.
        const Stock &stock = *sheetStock(job.sheet);
        drawn.result.messages << stockFit(stock, view.type).warnings;
        drawn.bytes = renderSheetPdf(view, stock, job.positions);
    });
    return drawn;
}

// Writes a drawn label as Export writes it: what the label came to.
LabelResult writeLabel(DrawnLabel drawn)
{
    if (drawn.result.failure.isEmpty())
        drawn.result.failure = failureOf([&] { writePictureFile(drawn.output, drawn.bytes); });
    return std::move(drawn.result);
}

// Writes drawn labels on a thread of its own, so that the next label is drawn
// while the disk takes the last (a file is synced before it counts as
// written). One label at a time; each one's result goes to its done, in order.
class WriteBehind {
public:
    using Done = std::function<void(const LabelResult &)>;

    WriteBehind() : mThread([this] { run(); }) {}
    ~WriteBehind()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mEnd = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;

    // Waits while the label before is still being written.
    void write(DrawnLabel drawn, Done done)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return !mWaiting; });
        mWaiting.emplace(std::move(drawn), std::move(done));
        mChanged.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [&] { return mWaiting || mEnd; });
            if (!mWaiting)
                return;
            auto [drawn, done] = std::move(*mWaiting);
            lock.unlock();
            done(writeLabel(std::move(drawn)));
            lock.lock();
            mWaiting.reset();
            mChanged.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::optional<std::pair<DrawnLabel, Done>> mWaiting; // being written, or about to be
    bool mEnd = false;
    std::thread mThread; // last: it starts with the rest made
};

QString absolute(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

ExportJob only(ExportJob::Action action, const QString &problem = {})
{
    ExportJob job;
    job.action = action;
    job.problem = problem;
    return job;
}

ExportJob usage(const QString &problem)
{
    return only(ExportJob::Action::Usage, problem);
}

// Fills the sheet's positions (every one when none are given); says what is
// wrong with the sheet options, or nothing.
QString sheetProblem(ExportJob &job, const std::optional<QString> &positions)
{
    if (job.sheet.isEmpty())
        return positions ? QStringLiteral("--positions needs --sheet") : QString();
    if (!job.format.isEmpty() && exportFormat(job.format)->encoder)
        return QStringLiteral("--sheet writes a PDF: use --format pdf");
    const int count = int(sheetStock(job.sheet)->centres.size());
    if (!positions) {
        for (int p = 1; p <= count; ++p)
            job.positions << p;
        return {};
    }
    for (const QString &number : positions->split(u',')) {
        bool ok = false;
        const int p = number.trimmed().toInt(&ok);
        if (!ok || p < 1 || p > count)
            return QStringLiteral("the sheet \"%1\" has positions 1 to %2, not \"%3\"").arg(job.sheet).arg(count).arg(number);
        if (job.positions.contains(p))
            return QStringLiteral("position %1 is given twice").arg(p);
        job.positions << p;
    }
    std::sort(job.positions.begin(), job.positions.end());
    return {};
}

// Says what is wrong with the merge options, or nothing.
QString mergeProblem(const ExportJob &job, bool formatGiven, const QStringList &names)
{
    if (job.merge.isEmpty())
        return job.nameColumn.isEmpty() ? QString() : QStringLiteral("--name-column needs --merge");
    if (formatGiven && !job.sheet.isEmpty())
        return QStringLiteral("--merge on a sheet writes one PDF: give the label and the PDF's name");
    if (formatGiven && names.size() > 1)
        return QStringLiteral("--merge takes one label");
    if (!formatGiven && job.sheet.isEmpty())
        return QStringLiteral("--merge needs --format and --output-dir, or --sheet");
    if (!job.nameColumn.isEmpty() && !formatGiven)
        return QStringLiteral("--name-column names the pictures of --output-dir");
    return {};
}

} // namespace

QString exportSynopsis()
{
    return QStringLiteral(
               "Usage: sleevo-export [--ppi N] LABEL.lbl OUTPUT.{%1}\n"
               "       sleevo-export [--ppi N] --format EXT --output-dir DIR LABEL.lbl...\n"
               "       sleevo-export --sheet NAME [--positions 1,2] LABEL.lbl OUTPUT.pdf\n"
               "       sleevo-export --merge TABLE.csv [--name-column COLUMN] --format EXT --output-dir DIR LABEL.lbl\n"
               "       sleevo-export --merge TABLE.csv --sheet NAME [--positions 1,2] LABEL.lbl OUTPUT.pdf\n"
               "       sleevo-export --list-sheets\n")
        .arg(exportExtensionList(QStringLiteral(",")));
}

QString exportUsageText()
{
    return exportSynopsis() + QStringLiteral(
        "Writes each label as Sleevo's Export writes it, without a window on screen.\n"
        "\n"
        "  --ppi N           pixels per inch of the picture (default 96; %1 to %2)\n"
        "  --format EXT      %3, for every label given\n"
        "  --jobs N          labels exported at once (default: the number of processors)\n"
        "  --output-dir DIR  where the pictures go, each named after its label\n"
        "  --sheet NAME      a PDF of the whole label sheet page, the label at its\n"
        "                    positions; NAME is \"BRAND PART\" or a part code\n"
        "                    positions (every one unless --positions names some)\n"
        "  --positions LIST  the sheet's positions, from 1, separated by commas\n"
        "  --list-sheets     list the label sheet stocks\n"
        "  --merge TABLE     one label for each row of a CSV table, its fields ${Column}\n"
        "                    replaced by the row's values: pictures LABEL-1 … LABEL-N\n"
        "                    in DIR, or on a sheet the rows filling its positions page\n"
        "                    after page\n"
        "  --name-column C   name a merge's pictures by the table's column C\n"
        "  -h, --help        show this text\n"
        "  --version         show the version\n"
        "\n"
        "Exit status: 0 when every picture was written, 1 when any was not, 2 for\n"
        "a wrong command line.\n")
        .arg(kMinExportPpi)
        .arg(kMaxExportPpi)
        .arg(exportExtensionList(QStringLiteral(", "), QStringLiteral(" or ")));
}

QString exportVersionText()
{
    return QStringLiteral("sleevo-export " SLEEVO_VERSION "\n");
}

namespace {

// The type of the label a sheet is for, as Open takes it; -1 when the file
// cannot be read (its own error comes when it is exported).
int sheetLabelType(const QString &label)
{
    try {
        const std::optional<int> type = readLabelFile(label).type;
        return type && *type >= 0 && *type < kLabelTypeCount ? *type : int(ltStandard);
    } catch (const AppError &) {
        return -1;
    }
}

// A code alone need only be unique among the sheets that take the label's type,
// so the label is read only for a code several sheets share. A name that takes
// none of them is still found, so that the sheet's own message says the label
// does not fit it.
StockMatch findSheet(const QString &name, const QString &label)
{
    const StockMatch any = findStock(sheetStocks(), name);
    if (any.candidates.empty() || label.isEmpty())
        return any;
    const int type = sheetLabelType(label);
    if (type < 0)
        return any;
    const StockMatch ofType = findStock(sheetStocks(), name, type);
    return ofType.stock || !ofType.candidates.empty() ? ofType : any;
}

} // namespace

ExportJob parseExportArguments(const QStringList &args)
{
    ExportJob job;
    QStringList names;
    bool formatGiven = false, dirGiven = false;
    std::optional<QString> positionsGiven, sheetGiven;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (options && arg == QLatin1String("-h"))
            return only(ExportJob::Action::Help);
        if (!options || !arg.startsWith(QLatin1String("--"))) {
            names << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (arg == QLatin1String("--help"))
            return only(ExportJob::Action::Help);
        if (arg == QLatin1String("--version"))
            return only(ExportJob::Action::Version);
        if (arg == QLatin1String("--list-sheets"))
            return only(ExportJob::Action::ListSheets);

        // --name VALUE or --name=VALUE
        const qsizetype equals = arg.indexOf(u'=');
        const QString name = arg.left(equals);
        QString value;
        if (equals >= 0) {
            value = arg.mid(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return usage(QStringLiteral("%1 needs a value").arg(name));
        }

        if (name == QLatin1String("--ppi")) {
            bool ok = false;
            job.ppi = value.toInt(&ok);
            if (!ok || job.ppi < kMinExportPpi || job.ppi > kMaxExportPpi)
                return usage(QStringLiteral("--ppi takes a whole number from %1 to %2, not \"%3\"")
                                 .arg(kMinExportPpi)
                                 .arg(kMaxExportPpi)
                                 .arg(value));
        } else if (name == QLatin1String("--jobs")) {
            bool ok = false;
            job.jobs = value.toInt(&ok);
            if (!ok || job.jobs < 1 || job.jobs > kMaxExportJobs)
                return usage(QStringLiteral("--jobs takes a whole number from 1 to %1, not \"%2\"")
                                 .arg(kMaxExportJobs)
                                 .arg(value));
        } else if (name == QLatin1String("--format")) {
            job.format = asciiLower(value.startsWith(u'.') ? value : u'.' + value);
            if (!exportFormat(job.format))
                return usage(QStringLiteral("Unknown picture file extension (%1)").arg(job.format));
            formatGiven = true;
        } else if (name == QLatin1String("--sheet")) {
            sheetGiven = value;
        } else if (name == QLatin1String("--merge")) {
            if (value.isEmpty())
                return usage(QStringLiteral("--merge needs a table"));
            job.merge = value;
        } else if (name == QLatin1String("--name-column")) {
            if (value.isEmpty())
                return usage(QStringLiteral("--name-column needs a column's name"));
            job.nameColumn = value;
        } else if (name == QLatin1String("--positions")) {
            positionsGiven = value;
        } else if (name == QLatin1String("--output-dir")) {
            if (value.isEmpty())
                return usage(QStringLiteral("--output-dir needs a folder"));
            job.outputDir = value;
            dirGiven = true;
        } else {
            return usage(QStringLiteral("unknown option %1").arg(name));
        }
    }
    if (formatGiven != dirGiven)
        return usage(QStringLiteral("--format and --output-dir go together"));
    if (sheetGiven) {
        const StockMatch match = findSheet(*sheetGiven, names.isEmpty() ? QString() : names.front());
        if (!match.candidates.empty()) {
            QStringList candidates;
            for (const Stock *stock : match.candidates)
                candidates << QStringLiteral("\"%1\"").arg(stock->name());
            return usage(QStringLiteral("\"%1\" is the code of several label sheets: %2; give the brand too")
                             .arg(*sheetGiven, candidates.join(QStringLiteral(", "))));
        }
        if (!match.stock)
            return usage(QStringLiteral("there is no label sheet \"%1\"; --list-sheets lists them").arg(*sheetGiven));
        job.sheet = match.stock->name();
    }
    if (const QString problem = sheetProblem(job, positionsGiven); !problem.isEmpty())
        return usage(problem);
    if (const QString problem = mergeProblem(job, formatGiven, names); !problem.isEmpty())
        return usage(problem);
    if (formatGiven) {
        if (names.isEmpty())
            return usage(QStringLiteral("no label given"));
        job.labels = names;
        return job;
    }
    if (names.size() != 2)
        return usage(names.size() < 2 ? QStringLiteral("a label and a picture file are needed")
                                      : QStringLiteral("several labels need --format and --output-dir"));
    job.labels = {names[0]};
    if (names[1].endsWith(u'/') || QFileInfo(names[1]).isDir())
        return usage(QStringLiteral("\"%1\" is a folder; give the picture file's name").arg(names[1]));
    job.output = withExportExtension(names[1]);
    const QString ext = exportExtension(job.output);
    if (!exportFormat(asciiLower(ext)))
        return usage(QStringLiteral("Unknown picture file extension (.%1)").arg(ext.mid(1)));
    if (!job.sheet.isEmpty() && exportFormat(asciiLower(ext))->encoder)
        return usage(QStringLiteral("--sheet writes a PDF: name a .pdf file"));
    return job;
}

QString sheetListText()
{
    QString text;
    for (const Stock &stock : sheetStocks()) {
        const qsizetype count = stock.centres.size();
        const QString positions = count == 1 ? QStringLiteral("1 position") : QStringLiteral("%1 positions").arg(count);
        QStringList fields{stock.name(), stock.description, stockPaperText(stock), stockLabelText(stock), positions,
                           stock.source};
        if (stock.names.size() > 1)
            fields << QStringLiteral("also ") + stock.names.mid(1).join(QStringLiteral(", "));
        text += fields.join(u'\t') + u'\n';
    }
    return text;
}

QString sheetCountText()
{
    const StockLibrary &library = stockLibrary();
    return QStringLiteral("%1 label sheets take Sleevo's labels, of %2 templates read from %3 files")
        .arg(library.stocks.size())
        .arg(library.templates)
        .arg(library.files);
}

QString batchOutputName(const QString &folder, const QString &label, const QString &extension)
{
    return QDir(folder).filePath(QFileInfo(label).completeBaseName() + extension);
}

QStringList mergeOutputNames(const QString &folder, const QString &label, const QString &extension,
                             const TMergeTable &table, int nameColumn)
{
    QStringList outputs;
    const QDir dir(folder);
    for (const QString &name : mergeFileNames(table, QFileInfo(label).completeBaseName(), nameColumn))
        outputs << dir.filePath(name + extension);
    return outputs;
}

int exportJobCount(const ExportJob &job)
{
    // A merge's rows are not known before its table is read: as many jobs as
    // asked, and the idle ones end at once.
    const int labels = job.merge.isEmpty() || !job.sheet.isEmpty() ? int(job.labels.size()) : kMaxExportJobs;
    return std::clamp(job.jobs > 0 ? job.jobs : int(std::thread::hardware_concurrency()), 1,
                      std::max(labels, 1));
}

int runExportJob(const ExportJob &job, const std::function<void(const QString &)> &say,
                 const std::function<void(int, int, const QString &)> &progress, ExportWorkers workers)
{
    int status = 0;
    // Every name made whole first: what the labels name is read from the
    // starting folder.
    const QString outputDir = absolute(job.outputDir);
    const QString singleOutput = absolute(job.output);
    if (!outputDir.isEmpty() && !QDir().mkpath(outputDir)) {
        say(QStringLiteral("Cannot create folder \"%1\".").arg(job.outputDir));
        return 1;
    }

    // A merge's table is read once here and once by each worker; its rows
    // are the batch's labels, one picture each, unless a sheet takes them all.
    BatchCaches caches;
    QStringList mergeOutputs;
    if (!job.merge.isEmpty()) {
        try {
            caches.table = readMergeTable(job.merge);
        } catch (const AppError &e) {
            say(errorReportText(e.message()));
            return 1;
        }
        const int nameColumn = job.nameColumn.isEmpty() ? -1 : caches.table->column(job.nameColumn);
        if (!job.nameColumn.isEmpty() && nameColumn < 0) {
            say(QStringLiteral("The table \"%1\" has no column \"%2\".").arg(job.merge, job.nameColumn));
            return 2;
        }
        if (job.sheet.isEmpty())
            mergeOutputs = mergeOutputNames(outputDir, job.labels[0], job.format, *caches.table, nameColumn);
    }
    const bool rows = !mergeOutputs.isEmpty();

    // Each picture's name, and the first label that claims it: two labels of one
    // name from different folders would overwrite each other, so a later one is
    // exported only when the earlier failed, in its turn.
    const int total = rows ? int(mergeOutputs.size()) : int(job.labels.size());
    std::vector<QString> labels, outputs, told;
    std::vector<bool> claimed(size_t(total), false);
    QHash<QString, int> firstOf;
    for (int i = 0; i < total; ++i) {
        labels.push_back(absolute(job.labels[rows ? 0 : i]));
        told.push_back(rows ? QStringLiteral("%1, row %2").arg(job.labels[0]).arg(i + 1) : job.labels[i]);
        outputs.push_back(rows                   ? mergeOutputs[i]
                          : singleOutput.isEmpty() ? batchOutputName(outputDir, job.labels[i], job.format)
                                                   : singleOutput);
        claimed[size_t(i)] = !firstOf.contains(outputs.back());
        firstOf.insert(outputs.back(), i);
    }
    const auto rowOf = [rows](int i) { return rows ? i : -1; };

    // Jobs take the labels in order; what each says is told in the labels'
    // order, whole lines, as each one's turn comes. The first works in this
    // process; each other is a process of its own, so that no two wait on each
    // other's fonts.
    std::vector<LabelResult> results(static_cast<size_t>(total));
    std::vector<bool> done(size_t(total), false);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<int> next{0};
    const auto take = [&] {
        for (int i; (i = next++) < total;) {
            if (claimed[size_t(i)])
                return i;
        }
        return -1;
    };
    const auto tell = [&](int i, const LabelResult &r) {
        const std::lock_guard<std::mutex> lock(mutex);
        results[size_t(i)] = r;
        done[size_t(i)] = true;
        finished.notify_all();
    };
    const auto work = [&] {
        WriteBehind writer;
        for (int i; (i = take()) >= 0;) {
            writer.write(drawLabel(labels[size_t(i)], outputs[size_t(i)], rowOf(i), job, caches),
                         [&tell, i](const LabelResult &r) { tell(i, r); });
        }
    };
    // Two labels asked at a time, so the worker draws the next while it writes
    // the last. A worker that stops fails the labels it had; the others take
    // the rest.
    const auto workElsewhere = [&](ExportWorker &worker) {
        std::deque<int> asked;
        for (;;) {
            for (int i; asked.size() < 2 && (i = take()) >= 0;) {
                asked.push_back(i);
                if (!worker.ask(labels[size_t(i)], outputs[size_t(i)], rowOf(i)))
                    break;
            }
            if (asked.empty())
                return;
            const std::optional<LabelResult> r = worker.answer();
            if (!r) {
                const LabelResult failed{{}, errorReportText(worker.stopped())};
                for (const int i : asked)
                    tell(i, failed);
                return;
            }
            tell(asked.front(), *r);
            asked.pop_front();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < exportJobCount(job); ++t) {
        if (t > 0 && size_t(t) <= workers.size())
            threads.emplace_back(workElsewhere, std::ref(*workers[size_t(t - 1)]));
        else
            threads.emplace_back(work);
    }

    // A merge's rows say what their label says (a missing picture) once.
    QSet<QString> written, said;
    for (int i = 0; i < total; ++i) {
        const QString &label = told[size_t(i)];
        const QString &output = outputs[size_t(i)];
        const auto sayOfLabel = [&](const QString &message) { say(label + QStringLiteral(": ") + message); };
        if (progress)
            progress(i, total, label);
        if (written.contains(output)) {
            sayOfLabel(QStringLiteral("\"%1\" was already written for an earlier label").arg(output));
            status = 1;
            continue;
        }
        LabelResult r;
        if (claimed[size_t(i)]) {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return bool(done[size_t(i)]); });
            r = std::move(results[size_t(i)]);
        } else {
            r = writeLabel(drawLabel(labels[size_t(i)], output, rowOf(i), job, caches));
        }
        for (const QString &message : std::as_const(r.messages)) {
            if (!rows || !said.contains(message))
                sayOfLabel(message);
            said.insert(message);
        }
        if (r.failure.isEmpty()) {
            written.insert(output);
        } else {
            sayOfLabel(r.failure);
            status = 1;
        }
    }
    for (std::thread &t : threads)
        t.join();
    return status;
}

int serveExportJob(const ExportJob &job, int fd)
{
    BatchCaches caches;
    if (!job.merge.isEmpty())
        caches.tableFailure = failureOf([&] { caches.table = readMergeTable(job.merge); });
    WriteBehind writer;
    return serveExportRequests(fd, [&](const QString &label, const QString &output, int row, const ExportReply &reply) {
        writer.write(drawLabel(label, output, row, job, caches), reply);
    });
}

} // namespace sleevo
