// Median time of one drag step of an item on a label holding 100 items, including
// the repaint of what the step changed.

#include "benchsupport.h"
#include "surface/itemlabel.h"

#include <chrono>
#include <cstdio>

using namespace sleevo;
using namespace sleevo::bench;

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    BenchForm bench;
    TSleevoForm &form = *bench.form;
    test::ScriptedDialogs *d = bench.dialogs;
    test::FakeCursor *c = bench.cursor;

    for (int i = 0; i < TSleevoForm::ItemSlotCount; ++i) {
        d->answerQuery(QStringLiteral("Item number %1 with some text").arg(i));
        form.InsertSpeedButtonClick(form.InsertSpeedButton);
    }
    QApplication::processEvents();

    TItemLabel *item = form.ItemSlots[50];
    QPoint pos = item->mapToGlobal(QPoint(5, 5));
    c->position = pos;
    sendMouse(item, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();

    const int steps = 1000;
    std::vector<double> times;
    times.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        const int dx = (i / 100) % 2 == 0 ? 1 : -1;
        pos += QPoint(dx, (i % 2) ? 1 : -1);
        const auto start = std::chrono::steady_clock::now();
        c->position = pos;
        sendMouse(item, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    sendMouse(item, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);

    std::sort(times.begin(), times.end());
    std::printf("drag step, 100 items on the label, %d steps: median %.1f us, p90 %.1f us, max %.1f us\n",
                steps, median(times), times[steps * 9 / 10], times.back());
    return 0;
}
