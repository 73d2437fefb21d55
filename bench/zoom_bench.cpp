// A step of the view's zoom onto 800 % against a step onto 100 %, on a label
// with 100 items over a 24-megapixel photo stretched to the label: each step's
// time with the repaint it causes, taken in turn so that both see the same load,
// and what the view holds at 800 %: the picture's pixels kept for the screen
// against the workspace's pixels, and the growth of the resident memory.

#include "benchsupport.h"
#include "support/picturefixtures.h"
#include "surface/labelsurface.h"
#include "surface/picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace sleevo;
using namespace sleevo::bench;

namespace {

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

QString labelWith100Items(const QString &picture)
{
    QString text = QStringLiteral("[background]\nvisible=1\nimage=%1\nstretch=1\nzoom=10\nleft=0\ntop=0\n"
                                  "width=453\nheight=453\nautosize=0\n[textline]\ncount=100\n")
                       .arg(picture);
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("[textline%1]\ntext=Track %2\nleft=%3\ntop=%4\n")
                    .arg(i)
                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                    .arg(20 + i % 10 * 42)
                    .arg(20 + i / 10 * 42);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    QTemporaryDir dir;
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x / 23 % 256, y / 15 % 256, (x ^ y) % 256);
    }
    const QString picture =
        test::writeFile(dir.filePath(QStringLiteral("photo.jpg")), test::encodeWithQt(photo, "JPEG"));
    photo = QImage();
    const QString label =
        test::writeFile(dir.filePath(QStringLiteral("tracks.lbl")), labelWith100Items(picture).toUtf8());

    BenchForm bench;
    TSleevoForm &form = *bench.form;
    bench.dialogs->answerFile(label);
    form.OpenSpeedButtonClick(form.OpenSpeedButton);
    QApplication::processEvents();
    TLabelSurface *surface = state(form).Panel3;
    if (form.TextCheckListBox->count() != 100 || state(form).Image->isHidden()) {
        std::printf("the label did not open with its picture and 100 items\n");
        return 1;
    }

    // A zoom step with the repaint of the workspace it causes.
    const auto step = [&](double zoom) {
        const auto start = std::chrono::steady_clock::now();
        surface->setZoom(zoom);
        form.Panel1->repaint();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const auto walk = [&](std::initializer_list<double> zooms) {
        for (double z : zooms)
            step(z);
    };

    walk({1.25, 1});
    const long atHundred = residentKb();
    std::vector<double> onto100, onto800;
    long grown = 0;
    qint64 keptBytes = 0;
    for (int run = 0; run < 9; ++run) {
        walk({1.5, 2, 3, 4, 6});
        onto800.push_back(step(8));
        keptBytes = std::max(keptBytes, state(form).Image->shownBytes());
        grown = std::max(grown, residentKb() - atHundred);
        walk({6, 4, 3, 2, 1.5, 1.25});
        onto100.push_back(step(1));
    }

    const QSize workspace = form.Panel1->contentsRect().size();
    const qint64 workspaceBytes = qint64(workspace.width()) * workspace.height() * 4;
    std::printf("zoom step onto 800 %%: median %.2f ms; onto 100 %%: median %.2f ms; ratio %.2f (target 2)\n",
                median(onto800), median(onto100), median(onto800) / median(onto100));
    std::printf("at 800 %% the picture keeps %.2f MB for the screen, %.2f times the workspace's %d x %d "
                "pixels (the whole box would be %.1f MB); resident memory grew by at most %.1f MB over 100 %%\n",
                keptBytes / 1048576.0, double(keptBytes) / workspaceBytes, workspace.width(), workspace.height(),
                453.0 * 8 * 453 * 8 * 4 / 1048576, grown / 1024.0);
    return 0;
}
