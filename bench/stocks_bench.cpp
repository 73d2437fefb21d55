// The label-template library: how long reading all of it takes, and that only
// the sheet options read it. Start-up (a window made and shown) and an export
// without --sheet are timed with the library and with it hidden, alternately;
// their ratio is 1 within the noise when neither reads it.
//
//   ./build/bench/stocks_bench [runs, default 11]

#include "benchsupport.h"
#include "document/stocks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace sleevo;
using namespace sleevo::bench;

namespace {

// Milliseconds a run of program takes, the library hidden or not.
double timed(const QString &program, const QStringList &args, bool hidden, const QString &config)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    if (hidden)
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/nonexistent"));
    else
        env.remove(QStringLiteral("XDG_DATA_DIRS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(args.join(' ')));
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // A child run: the window made and shown, then gone.
    if (argc > 1 && qstrcmp(argv[1], "--window") == 0) {
        BenchApplication app(argc, argv);
        BenchForm form;
        QApplication::processEvents();
        return 0;
    }
    BenchApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 11;

    // 1. The whole library, as the print dialog and --list-sheets read it.
    const QStringList folders = stockFolders();
    // Wall time, and this process's processor time: the machine may be shared.
    const auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    };
    std::vector<double> withLibrary, withLibraryCpu, without;
    StockLibrary library;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        library = readStockLibrary(folders);
        withLibraryCpu.push_back(cpuMs() - cpu);
        withLibrary.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        readStockLibrary({});
        without.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("reading the library: %d templates in %d files, %zu stocks for Sleevo's labels\n", library.templates,
                library.files, library.stocks.size());
    std::printf("  installed: %.2f ms, %.2f ms of processor time (medians of %d; budget 100 ms)\n",
                median(withLibrary), median(withLibraryCpu), runs);
    std::printf("  absent (built-in stocks only): %.3f ms\n", median(without));
    if (library.files == 0)
        std::printf("  (no library installed here: install glabels-data for the first figure)\n");

    // 2. Start-up and an export without --sheet, the library there and hidden.
    QTemporaryDir work;
    const QString label = work.filePath(QStringLiteral("label.lbl"));
    {
        BenchForm form;
        form.form->WriteLabelFile(label);
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString config = work.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    const struct {
        const char *name;
        QString program;
        QStringList args;
    } flows[] = {
        {"start-up (window made and shown)", self, {QStringLiteral("--window")}},
        {"sleevo-export of one PNG", QStringLiteral(SLEEVO_EXPORT_PROGRAM), {label, work.filePath(QStringLiteral("out.png"))}},
        {"sleevo-export --list-sheets", QStringLiteral(SLEEVO_EXPORT_PROGRAM), {QStringLiteral("--list-sheets")}},
    };
    for (const auto &flow : flows) {
        std::vector<double> shown, hidden;
        timed(flow.program, flow.args, false, config); // warm the caches
        for (int i = 0; i < runs; ++i) {
            shown.push_back(timed(flow.program, flow.args, false, config));
            hidden.push_back(timed(flow.program, flow.args, true, config));
        }
        std::printf("%s: library installed %.1f ms, hidden %.1f ms, ratio %.3f (medians of %d, alternating)\n",
                    flow.name, median(shown), median(hidden), median(shown) / median(hidden), runs);
    }
    return 0;
}
