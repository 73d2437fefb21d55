// Opening a label whose background is a 12-megapixel HEIC photo in a program
// that has not yet read a HEIC picture, beside what that cannot cost less than:
// loading libheif and decoding the photo with it to RGB. Each is timed inside a
// fresh process of its own, alternating, nine times.
//
//   heic_open_bench                 (the two children are this program again)
//   heic_open_bench --open LABEL    one open, in milliseconds on standard output
//   heic_open_bench --load HEIC     the picture alone, the same
//   heic_open_bench --decode HEIC   one load and decode, the same

#include "benchsupport.h"
#include "picture/graphic.h"

#include <libheif/heif.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

using namespace sleevo;
using namespace sleevo::bench;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

// The window's Open of the label, to its first painted frame.
int openLabel(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    BenchForm bench;
    QApplication::processEvents();
    const auto a = Clock::now();
    bench.form->ReadLabelFile(QString::fromLocal8Bit(argv[2]));
    QApplication::processEvents();
    std::printf("%.3f\n", since(a));
    return 0;
}

// The picture alone through the program's format table and module: loading
// them, libheif's decode and the copy into the window's pixel order.
int loadHeic(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    const auto a = Clock::now();
    const TGraphic picture = loadPicture(QString::fromLocal8Bit(argv[2]));
    if (picture.isEmpty())
        return 1;
    std::printf("%.3f\n", since(a));
    return 0;
}

// libheif loaded by hand, as the program's module is, and the primary image
// decoded to interleaved RGB.
int decodeHeic(const char *path)
{
    const auto a = Clock::now();
    void *lib = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return 1;
    const auto fn = [&](const char *name) { return dlsym(lib, name); };
    auto alloc = reinterpret_cast<decltype(&heif_context_alloc)>(fn("heif_context_alloc"));
    auto read = reinterpret_cast<decltype(&heif_context_read_from_file)>(fn("heif_context_read_from_file"));
    auto primary = reinterpret_cast<decltype(&heif_context_get_primary_image_handle)>(
        fn("heif_context_get_primary_image_handle"));
    auto decode = reinterpret_cast<decltype(&heif_decode_image)>(fn("heif_decode_image"));
    auto plane = reinterpret_cast<decltype(&heif_image_get_plane_readonly)>(fn("heif_image_get_plane_readonly"));
    heif_context *ctx = alloc();
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    int stride = 0;
    if (read(ctx, path, nullptr).code != heif_error_Ok || primary(ctx, &handle).code != heif_error_Ok
        || decode(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code != heif_error_Ok
        || !plane(image, heif_channel_interleaved, &stride))
        return 1;
    std::printf("%.3f\n", since(a));
    return 0;
}

double child(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    bool ok = false;
    const double ms = p.readAllStandardOutput().trimmed().toDouble(&ok);
    if (p.exitCode() != 0 || !ok) {
        std::printf("failed: %s\n", qPrintable(args.join(u' ')));
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openLabel(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--decode") == 0)
        return decodeHeic(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return loadHeic(argc, argv);

    BenchApplication app(argc, argv);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    noisyPhoto(4000, 3000).save(png);
    const QString heic = dir.filePath(QStringLiteral("photo.heic"));
    const QString command = QStringLiteral("heif-enc -q 80 -p preset=ultrafast '%1' -o '%2' >/dev/null").arg(png, heic);
    if (std::system(command.toLocal8Bit().constData()) != 0) {
        std::printf("heif-enc failed; is libheif-examples installed?\n");
        return 1;
    }

    // The label: the photo stretched over a standard label.
    const QString label = dir.filePath(QStringLiteral("photo.lbl"));
    {
        BenchForm bench;
        state(*bench.form).OpenPictureDialog.FileName = heic;
        bench.form->SelectSpeedButtonClick(bench.form->OpenSpeedButton);
        bench.form->StretchRadioGroup->setItemIndex(1);
        bench.form->WriteLabelFile(label);
    }

    std::vector<double> open, load, decode;
    for (int i = 0; i < 9; ++i) {
        decode.push_back(child({QStringLiteral("--decode"), heic}));
        load.push_back(child({QStringLiteral("--load"), heic}));
        open.push_back(child({QStringLiteral("--open"), label}));
    }
    std::printf("12 MP HEIC, each in a fresh process (medians of 9): open the label to its first frame %.1f ms, "
                "the picture alone through the program's module %.1f ms, libheif loaded and decoding to RGB "
                "%.1f ms; open ÷ decode %.2f, picture ÷ decode %.2f\n",
                median(open), median(load), median(decode), median(open) / median(decode),
                median(load) / median(decode));
    return 0;
}
