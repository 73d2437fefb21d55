// sleevo-export: the command-line front end.

#include "batch/batchexport.h"
#include "document/fonts.h"
#include "document/stocks.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

// The toolkit's own chatter (a missing runtime folder, font configuration) is
// not the user's business unless it cannot go on: then its warnings say why (no
// display, no platform plugin) and no picture is written.
QStringList toolkitWarnings;
void toolkitMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg) {
        toolkitWarnings << text;
    } else if (type == QtCriticalMsg || type == QtFatalMsg) {
        for (const QString &warning : std::as_const(toolkitWarnings))
            print(stderr, QStringLiteral("sleevo-export: %1\n").arg(warning));
        toolkitWarnings.clear();
        print(stderr, QStringLiteral("sleevo-export: %1\n").arg(text));
        if (type == QtFatalMsg)
            std::_Exit(1);
    }
}

void usageError(const QString &problem)
{
    print(stderr, QStringLiteral("sleevo-export: %1\n").arg(problem));
    print(stderr, sleevo::exportSynopsis());
    print(stderr, QStringLiteral("Try 'sleevo-export --help' for more.\n"));
}

// Toolkit options (-platform, -style …) start with a single dash.
bool hasToolkitOptions(const QStringList &args)
{
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg.size() > 1 && arg.startsWith(u'-') && !arg.startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Workers are this very program, whatever its name on the way to it.
const QString kThisProgram = QStringLiteral("/proc/self/exe");

} // namespace

int main(int argc, char *argv[])
{
    using sleevo::ExportJob;

    // Help, version and a wrong command line need no display at all.
    const QStringList given = argumentsOf(argc, argv);
    ExportJob job = sleevo::parseExportArguments(given);
    const bool worker = qEnvironmentVariableIsSet(sleevo::kExportWorkerVariable);
    // The template library is read only for the sheet options; what in it was
    // skipped is said once, by the first process.
    if (!worker && (job.action == ExportJob::Action::ListSheets || !job.sheet.isEmpty()
                    || (job.action == ExportJob::Action::Usage && given.contains(QStringLiteral("--sheet"))))) {
        for (const QString &warning : sleevo::stockLibrary().warnings)
            print(stderr, QStringLiteral("sleevo-export: %1\n").arg(warning));
    }
    if (job.action == ExportJob::Action::ListSheets) {
        print(stdout, sleevo::sheetListText());
        print(stderr, QStringLiteral("sleevo-export: %1\n").arg(sleevo::sheetCountText()));
        return 0;
    }
    if (job.action == ExportJob::Action::Help || job.action == ExportJob::Action::Version) {
        print(stdout, job.action == ExportJob::Action::Help ? sleevo::exportUsageText()
                                                            : sleevo::exportVersionText());
        return 0;
    }
    if (job.action == ExportJob::Action::Usage && !hasToolkitOptions(given)) {
        usageError(job.problem);
        return 2;
    }

    // Each job beyond the first is a worker process, started before this one's
    // toolkit so that theirs starts alongside.
    sleevo::ExportWorkers workers;
    if (!worker && job.action == ExportJob::Action::Export)
        workers = sleevo::startExportWorkers(kThisProgram, given, sleevo::exportJobCount(job) - 1);

    // No screen is needed: the offscreen platform, unless the user chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(toolkitMessage);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Sleevo"));
    // Items in Tahoma measure and draw as the window draws them.
    sleevo::installFontSubstitutes();
    // The toolkit has taken its own options (-platform …) out by now.
    job = sleevo::parseExportArguments(QGuiApplication::arguments().mid(1));
    if (job.action == ExportJob::Action::Usage) {
        usageError(job.problem);
        return 2;
    }

    // A worker of a batch: its parent hands it the labels over standard input.
    if (worker)
        return sleevo::serveExportJob(job, STDIN_FILENO);
    // Toolkit options kept the job from being read before.
    if (workers.empty())
        workers = sleevo::startExportWorkers(kThisProgram, given, sleevo::exportJobCount(job) - 1);

    const auto say = [](const QString &message) { print(stderr, QStringLiteral("sleevo-export: %1\n").arg(message)); };
    std::function<void(int, int, const QString &)> progress;
    if ((job.labels.size() > 1 || (!job.merge.isEmpty() && job.sheet.isEmpty())) && isatty(STDERR_FILENO)) {
        progress = [](int done, int total, const QString &label) {
            print(stderr, QStringLiteral("sleevo-export: [%1/%2] %3\n").arg(done + 1).arg(total).arg(label));
        };
    }
    return sleevo::runExportJob(job, say, progress, std::move(workers));
}
