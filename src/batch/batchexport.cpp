#include "batch/batchexport.h"

#include "app/sleevoform.h"
#include "output/export.h"
#include "output/exportrules.h"
#include "output/render.h"
#include "output/sheets.h"
#include "platform/dispatch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sleevo {

namespace {

// The screen the labels are drawn for: only its pixels per inch matter. No
// folder of its own, so no config.ini is read or written.
class BatchDesktop : public TDesktop {
public:
    explicit BatchDesktop(int ppi) : mPpi(ppi) {}
    int logicalPpi() const override { return mPpi; }
    QSize workAreaSize() const override { return {4096, 4096}; }
    void openUrl(const QString &) override {}
    QString executableFolder() const override { return {}; }

private:
    int mPpi;
};

// Nobody to ask: what the window would show is said, every question is answered
// No and every dialog is cancelled.
class BatchDialogs : public TDialogs {
public:
    MsgButton question(const QString &, bool, MsgButton) override { return MsgButton::No; }
    void notice(const QString &text) override { say(text); }
    void error(const QString &text) override { say(text); }
    bool inputQuery(const QString &, const QString &, QString &, int) override { return false; }
    bool fontDialog(TFont &) override { return false; }
    bool colorDialog(TColor &) override { return false; }
    bool openFileDialog(TFileDialog &) override { return false; }
    bool saveFileDialog(TFileDialog &) override { return false; }
    TPrintChoice printDialog(TPrintCalibration &) override { return {}; }

    // Where messages go: after the name of the label being read.
    std::function<void(const QString &)> say;
};

// The mouse is never used without a window on screen.
class NoCursor : public TCursor {
public:
    QPoint pos() const override { return {}; }
    void setPos(QPoint) override {}
    void capture(QWidget *) override {}
    void release() override {}
    void setOverride(Qt::CursorShape) override {}
    void clearOverride() override {}
};

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The window's Open reads whatever the open dialog names, and a file it cannot
// read reads as an empty label; a command line may name a folder, a pipe, a file
// without read permission or nothing at all, each of which must fail the label
// rather than export a blank one or wait for ever.
void requireLabelFile(const QString &label)
{
    const QByteArray name = QFile::encodeName(label);
    struct stat st {};
    QString reason;
    if (::stat(name.constData(), &st) != 0) {
        reason = systemReason();
    } else if (S_ISDIR(st.st_mode)) {
        reason = QStringLiteral("Is a directory");
    } else if (!S_ISREG(st.st_mode)) {
        reason = QStringLiteral("Is not a regular file");
    } else if (const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd < 0) {
        reason = systemReason();
    } else {
        ::close(fd);
    }
    if (!reason.isEmpty())
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(label, reason));
}

// One label, opened in the window as Open opens it (Open starts anew as New
// does) and written as its Export writes it. Paths are absolute: loading a
// picture changes the current folder.
void exportLabel(TSleevoForm &form, const QString &label, const QString &output, const ExportJob &job)
{
    requireLabelFile(label);
    if (QFileInfo(output).absoluteFilePath() == QFileInfo(label).absoluteFilePath())
        throw AppError(QStringLiteral("The picture would overwrite the label itself"));
    form.OpenLabelFile(label);
    const std::optional<ExportFormat> format = exportFormat(asciiLower(exportExtension(output)));
    writePictureFile(output, job.sheet.isEmpty()
                                 ? format->write(form.labelView())
                                 : renderSheetPdf(form.labelView(), *sheetStock(job.sheet), job.positions));
}

// Runs f as the window runs a command: inside the event dispatch, so a handler
// that another one set off ends that command too. Returns the error's report
// text, empty when there was none.
QString asCommand(const std::function<void()> &f)
{
    QString failure;
    dispatchEvent([&] {
        try {
            f();
        } catch (const AppError &e) {
            failure = errorReportText(e.message());
        } catch (const std::bad_alloc &) {
            failure = errorReportText(QStringLiteral("Out of memory"));
        } catch (const std::exception &e) {
            failure = errorReportText(QString::fromLocal8Bit(e.what()));
        }
    });
    return failure;
}

QString absolute(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// The window's rule for a chosen name: none means JPEG, added to the name.
QString withExportExtension(const QString &name)
{
    return exportExtension(name).isEmpty() ? name + QStringLiteral(".jpg") : name;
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
    if (!job.format.isEmpty() && !isPdfExtension(job.format.mid(1)))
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

} // namespace

QString exportSynopsis()
{
    return QStringLiteral(
        "Usage: sleevo-export [--ppi N] LABEL.lbl OUTPUT.{png,gif,jpg,jpeg,bmp,pdf}\n"
        "       sleevo-export [--ppi N] --format EXT --output-dir DIR LABEL.lbl...\n"
        "       sleevo-export --sheet NAME [--positions 1,2] LABEL.lbl OUTPUT.pdf\n"
        "       sleevo-export --list-sheets\n");
}

QString exportUsageText()
{
    return exportSynopsis() + QStringLiteral(
        "Writes each label as Sleevo's Export writes it, without a window on screen.\n"
        "\n"
        "  --ppi N           pixels per inch of the picture (default 96; %1 to %2)\n"
        "  --format EXT      png, gif, jpg, jpeg, bmp or pdf, for every label given\n"
        "  --output-dir DIR  where the pictures go, each named after its label\n"
        "  --sheet NAME      a PDF of the whole label sheet page, the label at its\n"
        "                    positions (every one unless --positions names some)\n"
        "  --positions LIST  the sheet's positions, from 1, separated by commas\n"
        "  --list-sheets     list the label sheet stocks\n"
        "  -h, --help        show this text\n"
        "  --version         show the version\n"
        "\n"
        "Exit status: 0 when every picture was written, 1 when any was not, 2 for\n"
        "a wrong command line.\n")
        .arg(kMinExportPpi)
        .arg(kMaxExportPpi);
}

QString exportVersionText()
{
    return QStringLiteral("sleevo-export " SLEEVO_VERSION "\n");
}

ExportJob parseExportArguments(const QStringList &args)
{
    ExportJob job;
    QStringList names;
    bool formatGiven = false, dirGiven = false;
    std::optional<QString> positionsGiven;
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
        } else if (name == QLatin1String("--format")) {
            job.format = asciiLower(value.startsWith(u'.') ? value : u'.' + value);
            if (!exportFormat(job.format))
                return usage(QStringLiteral("Unknown picture file extension (%1)").arg(job.format));
            formatGiven = true;
        } else if (name == QLatin1String("--sheet")) {
            if (!sheetStock(value))
                return usage(QStringLiteral("there is no label sheet \"%1\"; --list-sheets lists them").arg(value));
            job.sheet = value;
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
    if (const QString problem = sheetProblem(job, positionsGiven); !problem.isEmpty())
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
    if (!job.sheet.isEmpty() && !isPdfExtension(asciiLower(ext.mid(1))))
        return usage(QStringLiteral("--sheet writes a PDF: name a .pdf file"));
    return job;
}

QString sheetListText()
{
    QString text;
    const auto mm = [](qreal v) { return QString::number(v, 'g', 6); };
    for (const SheetStock &stock : sheetStocks()) {
        text += QStringLiteral("%1\t%2 x %3 mm paper, %4 x %5 mm labels, %6 positions\n")
                    .arg(QString::fromUtf16(stock.name), mm(stock.paper.width()), mm(stock.paper.height()),
                         mm(stock.label.width()), mm(stock.label.height()))
                    .arg(stock.centres.size());
    }
    return text;
}

QString batchOutputName(const QString &folder, const QString &label, const QString &extension)
{
    return QDir(folder).filePath(QFileInfo(label).completeBaseName() + extension);
}

int runExportJob(const ExportJob &job, const std::function<void(const QString &)> &say,
                 const std::function<void(int, int, const QString &)> &progress)
{
    int status = 0;
    // Every name made whole before the first label moves the current folder.
    const QString outputDir = absolute(job.outputDir);
    const QString singleOutput = absolute(job.output);
    QStringList labels;
    for (const QString &label : job.labels)
        labels << absolute(label);
    if (!outputDir.isEmpty() && !QDir().mkpath(outputDir)) {
        say(QStringLiteral("Cannot create folder \"%1\".").arg(job.outputDir));
        return 1;
    }
    // One window, never shown, reads every label in turn, as a user's would.
    auto dialogs = std::make_unique<BatchDialogs>();
    BatchDialogs &messages = *dialogs;
    messages.say = say; // before any label, as they stand
    TSleevoForm form(std::move(dialogs), std::make_unique<BatchDesktop>(job.ppi), std::make_unique<NoCursor>());

    QSet<QString> written;
    const int total = int(job.labels.size());
    for (int i = 0; i < total; ++i) {
        const QString &label = job.labels[i];
        const auto sayOfLabel = [&](const QString &message) { say(label + QStringLiteral(": ") + message); };
        if (progress)
            progress(i, total, label);
        const QString output = singleOutput.isEmpty() ? batchOutputName(outputDir, label, job.format) : singleOutput;
        // Two labels of one name from different folders would overwrite each other.
        if (written.contains(output)) {
            sayOfLabel(QStringLiteral("\"%1\" was already written for an earlier label").arg(output));
            status = 1;
            continue;
        }
        messages.say = sayOfLabel;
        const QString failure = asCommand([&] { exportLabel(form, labels[i], output, job); });
        if (failure.isEmpty()) {
            written.insert(output);
        } else {
            sayOfLabel(failure);
            status = 1;
        }
    }
    return status;
}

} // namespace sleevo
