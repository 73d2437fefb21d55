// Open, drag and zoom of a label whose stretched picture box is 20000 x 20000
// pixels, against the same with a 453 x 453 box: time and peak memory. Each box
// runs in a process of its own, so that each peak is its own.

#include "benchsupport.h"
#include "support/picturefixtures.h"
#include "surface/picture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using namespace sleevo;
using namespace sleevo::bench;

namespace {

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One box side: prints "open_ms drag_us zoom_ms peak_growth_kb".
int runBox(int argc, char **argv, int side)
{
    BenchApplication app(argc, argv);
    QTemporaryDir dir;
    QImage photo(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x / 7 % 256, y / 5 % 256, (x * y / 1000) % 256));
    const QString picture = test::writeFile(dir.filePath(QStringLiteral("photo.png")), test::encodeWithQt(photo, "PNG"));
    // The box centred on the surface.
    const int offset = (453 - side) / 2;
    const QString label = test::writeFile(
        dir.filePath(QStringLiteral("big.lbl")),
        QStringLiteral("[background]\nvisible=1\nimage=%1\nstretch=1\nzoom=10\nleft=%2\ntop=%2\nwidth=%3\n"
                       "height=%3\nautosize=0\n[textline]\ncount=1\n[textline0]\ntext=Over the picture\n")
            .arg(picture).arg(offset).arg(side).toUtf8());

    BenchForm bench;
    TSleevoForm &form = *bench.form;
    QApplication::processEvents();
    const long before = peakKb();

    const double openMs = timeMs([&] {
        bench.dialogs->answerFile(label);
        form.OpenSpeedButtonClick(form.OpenSpeedButton);
        QApplication::processEvents();
    }, 3);

    // The picture dragged by its visible middle.
    const std::vector<double> steps = dragSteps(bench, state(form).Image, QPoint(226 - offset, 300 - offset), 400);

    // The zoom thumb down from 10 to 5 and back, one position at a time.
    const double zoomMs = timeMs([&] {
        for (int p : {9, 8, 7, 6, 5, 6, 7, 8, 9, 10}) {
            form.ZoomTrackBar->setPosition(p);
            QApplication::processEvents();
        }
    }, 3) / 10;

    std::printf("%.2f %.1f %.2f %ld\n", openMs, median(steps), zoomMs, peakKb() - before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2)
        return runBox(argc, argv, std::atoi(argv[1]));

    double figures[2][4] = {};
    const int sides[2] = {453, 20000};
    for (int i = 0; i < 2; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), {QString::number(sides[i])});
        child.waitForFinished(-1);
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 4) {
            std::printf("the run of the %d box failed\n", sides[i]);
            return 1;
        }
        for (int k = 0; k < 4; ++k)
            figures[i][k] = words[k].toDouble();
        std::printf("%5d x %-5d box: open %.1f ms, picture drag step median %.1f us, zoom step %.2f ms, "
                    "peak memory growth %.1f MB\n",
                    sides[i], sides[i], figures[i][0], figures[i][1], figures[i][2], figures[i][3] / 1024);
    }
    std::printf("20000 box against 453 box: open %.2f, drag %.2f, zoom %.2f, peak memory %.2f\n",
                figures[1][0] / figures[0][0], figures[1][1] / figures[0][1], figures[1][2] / figures[0][2],
                figures[1][3] / std::max(1.0, figures[0][3]));
    return 0;
}
