// Median time of one drag step of an item on a label holding 100 items, including
// the repaint of what the step changed; and of one nudge of the framed item by
// an arrow key beside it, in alternating rounds, since the machine's load changes.

#include "benchsupport.h"
#include "mover/mover.h"
#include "surface/itemlabel.h"

#include <QKeyEvent>
#include <chrono>
#include <cstdio>

using namespace sleevo;
using namespace sleevo::bench;

namespace {

// Presses an arrow key a step (right then left every 100 steps, down and up in
// turn) at the window; each step's time in microseconds, repaint included.
std::vector<double> nudgeSteps(BenchForm &bench, int steps)
{
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        const int key = i % 2 ? Qt::Key_Down : ((i / 100) % 2 ? Qt::Key_Left : Qt::Key_Right);
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bench.form.get(), &press);
        QApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    BenchForm bench;
    TSleevoForm &form = *bench.form;
    test::ScriptedDialogs *d = bench.dialogs;

    for (int i = 0; i < TLabelSurface::SlotCount; ++i) {
        d->answerQuery(QStringLiteral("Item number %1 with some text").arg(i));
        form.InsertSpeedButtonClick(form.InsertSpeedButton);
    }
    QApplication::processEvents();

    TItemLabel *item = state(form).ItemSlots[50];
    std::vector<double> drags, nudges;
    for (int round = 0; round < 10; ++round) {
        const std::vector<double> drag = dragSteps(bench, item, QPoint(5, 5), 100);
        drags.insert(drags.end(), drag.begin(), drag.end());
        if (state(form).Mover->framed() != item)
            std::fprintf(stderr, "the dragged item is not framed\n");
        const std::vector<double> nudge = nudgeSteps(bench, 100);
        nudges.insert(nudges.end(), nudge.begin(), nudge.end());
    }
    std::sort(drags.begin(), drags.end());
    std::sort(nudges.begin(), nudges.end());
    const size_t n = drags.size();
    std::printf("drag step, 100 items on the label, %zu steps: median %.1f us, p90 %.1f us, max %.1f us\n", n,
                median(drags), drags[n * 9 / 10], drags.back());
    std::printf("nudge step by an arrow key, %zu steps: median %.1f us, p90 %.1f us, max %.1f us\n", n,
                median(nudges), nudges[n * 9 / 10], nudges.back());
    std::printf("nudge / drag, medians: %.2f\n", median(nudges) / median(drags));
    return 0;
}
