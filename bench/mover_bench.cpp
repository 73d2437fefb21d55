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

    for (int i = 0; i < TLabelSurface::SlotCount; ++i) {
        d->answerQuery(QStringLiteral("Item number %1 with some text").arg(i));
        form.InsertSpeedButtonClick(form.InsertSpeedButton);
    }
    QApplication::processEvents();

    const int steps = 1000;
    std::vector<double> times = dragSteps(bench, state(form).ItemSlots[50], QPoint(5, 5), steps);
    std::sort(times.begin(), times.end());
    std::printf("drag step, 100 items on the label, %d steps: median %.1f us, p90 %.1f us, max %.1f us\n",
                steps, median(times), times[steps * 9 / 10], times.back());
    return 0;
}
