// A "Sharp" print beside today's screen-pixel print: a Standard label with 100
// items and a 24-megapixel photo, printed at 1200 ppi into a PDF, and the Sharp
// print again at 300 ppi, where the photo is finer than the printer. Each print
// runs in a process of its own (this program again, given "pixels" or "sharp"
// and the resolution), so each peak resident size is that print's own.

#include "benchsupport.h"
#include "output/sheets.h"
#include "output/render.h"
#include "support/picturefixtures.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace sleevo;
using namespace sleevo::bench;

namespace {

// Makes one print and reports it as a single line of three numbers: milliseconds, peak resident
// MB, and the peak MB reached before printing. The parent run parses that line with sscanf, so its
// order and format must match the one in main. Loading the photo, stretching it and inserting the
// items happen before the clock starts.
int printOnce(const QString &photoFile, const QString &pdfFile, PrintQuality quality, int ppi)
{
    auto d = std::make_unique<test::ScriptedDialogs>();
    // The form takes ownership of the dialogs, so this plain pointer is kept to script them
    // afterwards; it is good only while the form lives.
    test::ScriptedDialogs *dialogs = d.get();
    TSleevoForm form(std::move(d), std::make_unique<test::FakeDesktop>(96), std::make_unique<test::FakeCursor>());
    state(form).OpenPictureDialog.FileName = photoFile;
    form.SelectSpeedButtonClick(form.OpenSpeedButton);
    form.StretchRadioGroup->setItemIndex(1);
    for (int i = 0; i < 100; ++i) {
        dialogs->answerQuery(QStringLiteral("Track %1 — a song title").arg(i + 1));
        form.InsertSpeedButtonClick(form.InsertSpeedButton);
    }
    // ru_maxrss is a high-water mark that never falls. This reading therefore holds the peak of
    // building the label, and a print that stays below it reports the same figure twice. Linux
    // counts it in kilobytes, hence the division by 1024.
    rusage before;
    getrusage(RUSAGE_SELF, &before);
    const double ms = timeMs([&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
        printer.setResolution(ppi);
        PrintPlacement placement;
        placement.quality = quality;
        dialogs->printer = &printer;
        dialogs->answerPrint(QStringLiteral("bench"),
                             [&](TPrintCalibration &tabs) { tabs.setPlacement(QStringLiteral("bench"), placement); });
        form.PrintSpeedButtonClick(form.PrintSpeedButton);
    }, 1);
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.1f %ld %ld\n", ms, after.ru_maxrss / 1024, before.ru_maxrss / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    // Four arguments after the program name mark a child run: quality, photo, PDF, resolution. Any
    // other count runs the whole comparison.
    if (argc == 5)
        return printOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QByteArray(argv[1]) == "sharp" ? PrintQuality::Sharp : PrintQuality::ScreenPixels,
                         QByteArray(argv[4]).toInt());

    QTemporaryDir dir;
    QImage photo(6000, 4000, QImage::Format_RGB32);
    // Slow gradients with small modulo steps on top: at x = 100, y = 50 red is 8 + 2 = 10, green 6
    // + 0 = 6, blue 7.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x / 12 + (x * y) % 7) & 255, (y / 8 + x % 5) & 255, ((x + y) / 20) & 255));
    const QString photoFile = test::writeFile(dir.filePath("photo.jpg"), test::encodeWithQt(photo, "JPG"));
    // Gives back the 96 MB of pixels before the children run.
    photo = QImage();

    // The ratios at the end rely on this order: 0 is pixels at 1200, 1 sharp at 1200, 2 sharp at
    // 300.
    const struct {
        const char *quality;
        int ppi;
    } prints[] = {{"pixels", 1200}, {"sharp", 1200}, {"sharp", 300}};
    double ms[3] = {};
    long peak[3] = {}, base[3] = {};
    for (int i = 0; i < 3; ++i) {
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(),
                  {prints[i].quality, photoFile, dir.filePath(QStringLiteral("%1.pdf").arg(i)),
                   QString::number(prints[i].ppi)});
        run.waitForFinished(-1);
        // A child that died before its report yields fewer than three numbers, which ends the
        // bench.
        if (std::sscanf(run.readAllStandardOutput().constData(), "%lf %ld %ld", &ms[i], &peak[i], &base[i]) != 3) {
            std::printf("the %s print failed\n", prints[i].quality);
            return 1;
        }
        std::printf("%-6s print at %d ppi: %.0f ms, peak resident %ld MB (%ld MB before printing)\n",
                    prints[i].quality, prints[i].ppi, ms[i], peak[i], base[i]);
    }
    // The targets are only printed; missing one leaves the exit code 0.
    std::printf("sharp / pixels at 1200 ppi: time %.2f (target at most 3), peak memory %.2f; sharp peak %ld MB "
                "(target under 200)\n",
                ms[1] / ms[0], double(peak[1]) / peak[0], peak[1]);
    std::printf("sharp at 300 ppi / pixels at 1200 ppi: time %.2f\n", ms[2] / ms[0]);
    return 0;
}
