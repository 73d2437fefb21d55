// sleevo-export of 100 labels, each with a JPEG background and 100 items, in
// one batch run per format: wall time per label, process start included, and
// beside it the time per label beyond a batch of one (what a further label
// costs once the process and its fonts are up), which is what more jobs share.
//
//   batchexport_bench [PROGRAM [OPTION...]]
//
// PROGRAM is another sleevo-export to time (an older build, to compare in one
// run); the options go to it before the labels, e.g. --jobs 1.

#include "benchsupport.h"
#include "support/labelfixtures.h"
#include "support/picturefixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace sleevo;
using namespace sleevo::bench;

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString program = args.isEmpty() ? QStringLiteral(SLEEVO_EXPORT_PROGRAM) : args.first();
    const QStringList options = args.mid(1);
    QTemporaryDir dir;
    constexpr int kLabels = 100;
    const QString picture =
        test::writeFile(dir.filePath(QStringLiteral("photo.jpg")), test::encodeWithQt(test::photoLike(1600, 1200), "JPG"));
    QStringList labels;
    for (int i = 0; i < kLabels; ++i) {
        labels << test::writeFile(dir.filePath(QStringLiteral("label-%1.lbl").arg(i)),
                                  test::richLabelText(i % 4, picture, i % 3));
    }

    std::printf("%s %s: %d labels (JPEG background, 100 items each), one run per format\n",
                qPrintable(program), qPrintable(options.join(u' ')), kLabels);
    const auto runOnce = [&](const char *format, const QStringList &batch) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(program, options + QStringList{"--format", format, "--output-dir", dir.filePath(format)} + batch);
        p.waitForFinished(-1);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "sleevo-export failed: %s\n", p.readAllStandardError().constData());
            std::exit(1);
        }
        return ms;
    };
    for (const char *format : {"png", "jpg", "gif", "bmp"}) {
        std::vector<double> perLabel, further;
        for (int run = 0; run < 3; ++run) {
            const double one = runOnce(format, labels.mid(0, 1));
            const double all = runOnce(format, labels);
            perLabel.push_back(all / kLabels);
            further.push_back((all - one) / (kLabels - 1));
        }
        std::printf("  %-4s %7.1f ms per label, %7.1f ms per further label (medians of 3 runs)\n", format,
                    median(perLabel), median(further));
    }
    return 0;
}
