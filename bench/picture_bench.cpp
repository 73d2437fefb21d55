// Decoding a 24-megapixel JPEG, beside djpeg on the same file, and the drag step
// of an item over that photo stretched on the label; Select Image of the same
// photo as HEIC and as WebP beside the libraries' own decoders.

#include "benchsupport.h"
#include "picture/graphic.h"
#include "picture/imagecodecs.h"
#include "surface/itemlabel.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace sleevo;
using namespace sleevo::bench;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double timeCommand(const QString &command)
{
    const auto a = Clock::now();
    if (std::system(command.toLocal8Bit().constData()) != 0)
        std::printf("failed: %s\n", qPrintable(command));
    return ms(a, Clock::now());
}

// Select Image of the file to its first painted frame, alternating with the
// command that decodes the same file, five times each.
void selectBeside(BenchForm &bench, const char *what, const QString &path, const QString &command)
{
    TSleevoForm &form = *bench.form;
    std::vector<double> select, theirs;
    for (int i = 0; i < 5; ++i) {
        theirs.push_back(timeCommand(command));
        const auto a = Clock::now();
        state(form).OpenPictureDialog.FileName = path;
        form.SelectSpeedButtonClick(form.OpenSpeedButton);
        QApplication::processEvents();
        select.push_back(ms(a, Clock::now()));
    }
    std::printf("Select Image of the 24 MP %s: median %.1f ms, %s median %.1f ms, ratio %.2f\n", what,
                median(select), qPrintable(command.section(u' ', 0, 0)), median(theirs),
                median(select) / median(theirs));
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);

    // A photo-like 6000 x 4000 picture: smooth gradients with fine noise.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    noisyPhoto(6000, 4000).save(path, "JPG", 90);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();

    const QString djpeg = QStringLiteral("djpeg -outfile /dev/null '%1'").arg(path);
    auto timeDjpeg = [&] {
        const auto a = Clock::now();
        if (std::system(djpeg.toLocal8Bit().constData()) != 0)
            std::printf("djpeg failed\n");
        return ms(a, Clock::now());
    };

    std::vector<double> decode, theirs;
    for (int i = 0; i < 5; ++i) {
        auto a = Clock::now();
        const QImage img = decodeJpeg(bytes);
        decode.push_back(ms(a, Clock::now()));
        theirs.push_back(timeDjpeg());
    }
    std::printf("24 MP JPEG (%lld bytes): decodeJpeg median %.1f ms, djpeg median %.1f ms, ratio %.2f\n",
                static_cast<long long>(bytes.size()), median(decode), median(theirs),
                median(decode) / median(theirs));

    // Select Image of the photo to its first painted frame, then "Stretch" to the
    // next, beside djpeg of the same file in the same runs.
    BenchForm bench;
    TSleevoForm &form = *bench.form;
    test::ScriptedDialogs *d = bench.dialogs;
    std::vector<double> select, stretched, djpegRuns;
    for (int i = 0; i < 5; ++i) {
        form.StretchRadioGroup->setItemIndex(0);
        QApplication::processEvents();
        djpegRuns.push_back(timeDjpeg());
        auto a = Clock::now();
        state(form).OpenPictureDialog.FileName = path;
        form.SelectSpeedButtonClick(form.OpenSpeedButton);
        QApplication::processEvents();
        auto b = Clock::now();
        form.StretchRadioGroup->setItemIndex(1);
        QApplication::processEvents();
        auto c = Clock::now();
        select.push_back(ms(a, b));
        stretched.push_back(ms(a, c));
    }
    const double dj = median(djpegRuns);
    std::printf("Select Image to first painted frame: median %.1f ms, djpeg %.1f ms, ratio %.2f\n",
                median(select), dj, median(select) / dj);
    std::printf("Select Image, Stretch and its painted frame: median %.1f ms, ratio to djpeg %.2f\n",
                median(stretched), median(stretched) / dj);

    // Each stretch mode in turn, and the zoom down and up by single steps, each
    // with its painted frame.
    std::vector<double> modes, zooms;
    for (int round = 0; round < 3; ++round) {
        for (int mode : {2, 3, 0, 1}) {
            const auto a = Clock::now();
            form.StretchRadioGroup->setItemIndex(mode);
            QApplication::processEvents();
            modes.push_back(ms(a, Clock::now()));
        }
        for (int position : {9, 8, 7, 6, 5, 6, 7, 8, 9, 10}) {
            const auto a = Clock::now();
            form.ZoomTrackBar->setPosition(position);
            QApplication::processEvents();
            zooms.push_back(ms(a, Clock::now()));
        }
    }
    std::printf("stretch mode change: median %.2f ms, worst %.2f ms; zoom step: median %.2f ms, worst %.2f ms\n",
                median(modes), *std::max_element(modes.begin(), modes.end()), median(zooms),
                *std::max_element(zooms.begin(), zooms.end()));

    // An item dragged over the stretched photo.
    form.StretchRadioGroup->setItemIndex(1);
    QApplication::processEvents();
    d->answerQuery(QStringLiteral("Over the photo"));
    form.InsertSpeedButtonClick(form.InsertSpeedButton);
    QApplication::processEvents();
    const std::vector<double> steps = dragSteps(bench, state(form).ItemSlots[0], QPoint(3, 3), 1000);
    std::printf("drag step over the stretched photo: median %.1f us\n", median(steps));

    // The same photo as HEIC and WebP, made by the libraries' own encoders. The
    // decoders write raw output (HEIC's without its conversion to RGB), so that
    // encoding a file costs them nothing.
    const QString heic = dir.filePath(QStringLiteral("photo.heic"));
    const QString webp = dir.filePath(QStringLiteral("photo.webp"));
    timeCommand(QStringLiteral("heif-enc -q 80 -p preset=ultrafast '%1' -o '%2' >/dev/null").arg(path, heic));
    timeCommand(QStringLiteral("cwebp -quiet -q 80 '%1' -o '%2'").arg(path, webp));
    selectBeside(bench, "HEIC", heic,
                 QStringLiteral("heif-convert '%1' '%2' >/dev/null").arg(heic, dir.filePath(QStringLiteral("out.y4m"))));
    selectBeside(bench, "WebP", webp, QStringLiteral("dwebp -quiet '%1' -ppm -o /dev/null").arg(webp));
    return 0;
}
