// Exporting a 680 x 680 label (144 pixels per inch, photo background, 20 items) in
// each format, beside ImageMagick's convert and cjpeg writing the same pixels, and
// zlib alone compressing them; then the peak memory of printing at 1200 ppi.

#include "benchsupport.h"
#include "picture/encoders.h"
#include "output/render.h"
#include "support/picturefixtures.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <zlib.h>

using namespace sleevo;
using namespace sleevo::bench;

namespace {

// Renders one label built through the form, then times the program's encoders inside this process
// against shell commands and zlib working on the same pixels. The commands read one PPM written
// beforehand, and their figures hold a shell, a process start and file access besides the
// encoding, so a bare true is timed for comparison. Printing comes last, with the process's peak
// memory read on both sides of it.
double command(const QString &line)
{
    return timeMs([&] {
        // A failing command is only reported; its time still enters the median, so that figure
        // then means nothing.
        if (std::system(line.toLocal8Bit().constData()) != 0)
            std::printf("failed: %s\n", qPrintable(line));
    }, 5);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    QTemporaryDir dir;

    auto d = std::make_unique<test::ScriptedDialogs>();
    test::ScriptedDialogs *dialogs = d.get();
    TSleevoForm form(std::move(d), std::make_unique<test::FakeDesktop>(144), std::make_unique<test::FakeCursor>());
    QImage photo(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x / 12 + (x * y) % 7) & 255, (y / 8 + x % 5) & 255, ((x + y) / 20) & 255));
    state(form).OpenPictureDialog.FileName = test::writeFile(dir.filePath("photo.jpg"), test::encodeWithQt(photo, "JPG"));
    form.SelectSpeedButtonClick(form.OpenSpeedButton);
    form.StretchRadioGroup->setItemIndex(1);
    for (int i = 0; i < 20; ++i) {
        dialogs->answerQuery(QStringLiteral("Track %1 — a song title").arg(i + 1));
        form.InsertSpeedButtonClick(form.InsertSpeedButton);
    }

    const QImage label = renderLabelImage(form.labelView());
    std::printf("label %d x %d; render %.2f ms\n", label.width(), label.height(),
                timeMs([&] { renderLabelImage(form.labelView()); }));
    label.save(dir.filePath("label.png"));
    QByteArray ppm = QByteArray("P6\n") + QByteArray::number(label.width()) + ' ' + QByteArray::number(label.height()) + "\n255\n";
    const QImage rgb = label.convertToFormat(QImage::Format_RGB888);
    // QImage pads scan lines to a multiple of four bytes and PPM rows have no padding, so only
    // width * 3 bytes are copied.
    for (int y = 0; y < rgb.height(); ++y)
        ppm.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    test::writeFile(dir.filePath("label.ppm"), ppm);
    const QString in = dir.filePath("label.ppm");

    const double ourJpeg = timeMs([&] { encodeJpeg(label); });
    const double ourPng = timeMs([&] { encodePng(label); });
    const double ourBmp = timeMs([&] { encodeBmp(label); });
    const double ourGif = timeMs([&] { encodeGif(label); });
    const double cjpeg = command("cjpeg -quality 90 -outfile /dev/null '" + in + "'");
    const double imJpeg = command("/usr/bin/convert '" + in + "' -quality 90 '" + dir.filePath("im.jpg") + "'");
    // For PNG, ImageMagick takes the quality as two digits, zlib level and filter: 71 is level 7
    // with Sub, matching the zlib run below.
    const double imPng = command("/usr/bin/convert '" + in + "' -quality 71 '" + dir.filePath("im.png") + "'");
    const double imGif = command("/usr/bin/convert '" + in + "' -colors 256 -dither FloydSteinberg '" + dir.filePath("im.gif") + "'");
    const double imBmp = command("/usr/bin/convert '" + in + "' '" + dir.filePath("im.bmp") + "'");
    const double nothing = command("true");

    // zlib alone on the same rows, Sub-filtered, at level 7.
    const double zlibAlone = timeMs([&] {
        QByteArray raw;
        for (int y = 0; y < rgb.height(); ++y) {
            raw.append(char(1));
            const uchar *row = rgb.constScanLine(y);
            // Each byte is stored less the same channel of the pixel to its left, modulo 256: 10
            // after 250 becomes 16. The first pixel has no left neighbour and is kept as it is.
            for (int x = 0; x < rgb.width() * 3; ++x)
                raw.append(char(row[x] - (x >= 3 ? row[x - 3] : 0)));
        }
        // The worst-case size, so the buffer cannot run short; compress2 then replaces it with the
        // length written.
        uLongf size = compressBound(uLong(raw.size()));
        std::vector<Bytef> out(size);
        compress2(out.data(), &size, reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), 7);
    });

    std::printf("process start (true): %.1f ms, included in every command below\n", nothing);
    std::printf("JPEG: ours %.1f ms, cjpeg %.1f ms (ratio %.2f), convert %.1f ms\n", ourJpeg, cjpeg, ourJpeg / cjpeg, imJpeg);
    std::printf("PNG:  ours %.1f ms, zlib alone %.1f ms (ratio %.2f), convert %.1f ms\n", ourPng, zlibAlone, ourPng / zlibAlone, imPng);
    // This ratio is the other way up from JPEG and PNG: above 1 means the program is faster here,
    // slower there.
    std::printf("GIF:  ours %.1f ms, convert -colors 256 -dither FloydSteinberg %.1f ms (convert/ours %.2f)\n", ourGif, imGif, imGif / ourGif);
    std::printf("BMP:  ours %.1f ms, convert %.1f ms\n", ourBmp, imBmp);

    // Printing a Standard label at 1200 ppi into a PDF.
    rusage before;
    // ru_maxrss is a high-water mark of the whole process, so the work above already counts in it,
    // and printing shows only where it exceeds that.
    getrusage(RUSAGE_SELF, &before);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    printer.setResolution(1200);
    QPainter page(&printer);
    // Multiplying first keeps the precision in integers: at 1200 dpi the side is 1200 * 12000 /
    // 2540 = 5669, while dividing first would give 4 * 1200 = 4800.
    RenderLabel(form.labelView(), page, printer.logicalDpiX() * 12000 / 2540, printer.logicalDpiY() * 12000 / 2540);
    page.end();
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    std::printf("print at 1200 ppi: peak resident %ld MB (before printing %ld MB)\n", after.ru_maxrss / 1024,
                before.ru_maxrss / 1024);
    return 0;
}
