// Saving and reopening a label of 100 items with a background picture, and
// opening a label file of a million sections.

#include "benchsupport.h"
#include "support/picturefixtures.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace sleevo;
using namespace sleevo::bench;

// Builds one label through the form's own buttons, with a background picture and a text in each
// slot, then takes two medians on that same form: writing, clicking New and reading back over 21
// runs, and opening a generated file over 7. Its files live in a temporary directory removed when
// main returns.
int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    QTemporaryDir dir;
    BenchForm bench;
    TSleevoForm &form = *bench.form;

    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(QColor(90, 140, 200));
    state(form).OpenPictureDialog.FileName =
        test::writeFile(dir.filePath(QStringLiteral("back.jpg")), test::encodeWithQt(photo, "JPG"));
    form.SelectSpeedButtonClick(form.OpenSpeedButton);
    for (int i = 0; i < TLabelSurface::SlotCount; ++i) {
        bench.dialogs->answerQuery(QStringLiteral("Item %1 of the label").arg(i));
        form.InsertSpeedButtonClick(form.InsertSpeedButton);
    }

    const QString file = dir.filePath(QStringLiteral("bench.lbl"));
    // The New click between writing and reading is part of the timed figure.
    const double pair = timeMs([&] {
        form.WriteLabelFile(file);
        form.NewSpeedButtonClick(form.OpenSpeedButton);
        form.ReadLabelFile(file);
    }, 21);
    std::printf("save and reopen, 100 items and a 1600 x 1200 JPEG background: median %.1f ms\n", pair);

    // The declared count is the largest 32-bit int, while only sections 0 to 999999 follow; the
    // text is 22.9 million bytes, printed as 23 MB.
    QByteArray many = "[textline]\ncount=2147483647\n";
    for (int i = 0; i < 1000000; ++i)
        many += "[textline" + QByteArray::number(i) + "]\ntext=\n";
    const QString huge = test::writeFile(dir.filePath(QStringLiteral("million.lbl")), many);
    const double open = timeMs([&] {
        form.NewSpeedButtonClick(form.OpenSpeedButton);
        form.ReadLabelFile(huge);
    }, 7);
    std::printf("open a label file of a million sections (%.0f MB): median %.1f ms\n", many.size() / 1e6, open);
    return 0;
}
