// Decoding a 24-megapixel JPEG, beside djpeg on the same file, and the drag step
// of an item over that photo stretched on the label.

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

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);

    // A photo-like 6000 x 4000 picture: smooth gradients with fine noise.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        std::srand(7);
        for (int y = 0; y < photo.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                row[x] = qRgb((x / 24 + std::rand() % 16) & 255, (y / 16 + std::rand() % 16) & 255,
                              ((x + y) / 40) & 255);
        }
        photo.save(path, "JPG", 90);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();

    std::vector<double> ours, theirs;
    for (int i = 0; i < 5; ++i) {
        auto a = Clock::now();
        const QImage img = decodeJpeg(bytes);
        auto b = Clock::now();
        ours.push_back(ms(a, b));
        const QString command = QStringLiteral("djpeg -outfile /dev/null '%1'").arg(path);
        a = Clock::now();
        if (std::system(command.toLocal8Bit().constData()) != 0)
            std::printf("djpeg failed\n");
        b = Clock::now();
        theirs.push_back(ms(a, b));
    }
    std::printf("24 MP JPEG (%lld bytes): decodeJpeg median %.1f ms, djpeg median %.1f ms, ratio %.2f\n",
                static_cast<long long>(bytes.size()), median(ours), median(theirs),
                median(ours) / median(theirs));

    // The photo stretched on the label, an item dragged over it.
    BenchForm bench;
    TSleevoForm &form = *bench.form;
    test::ScriptedDialogs *d = bench.dialogs;
    auto a = Clock::now();
    form.OpenPictureDialog.FileName = path;
    form.SelectSpeedButtonClick(form.OpenSpeedButton);
    form.StretchRadioGroup->setItemIndex(1);
    QApplication::processEvents();
    auto b = Clock::now();
    std::printf("load, stretch and first paint of the photo: %.1f ms\n", ms(a, b));

    d->answerQuery(QStringLiteral("Over the photo"));
    form.InsertSpeedButtonClick(form.InsertSpeedButton);
    QApplication::processEvents();
    const std::vector<double> steps = dragSteps(bench, form.ItemSlots[0], QPoint(3, 3), 1000);
    std::printf("drag step over the stretched photo: median %.1f us\n", median(steps));
    return 0;
}
