// Median time of one drag step of an item on a label holding 100 items, including
// the repaint of what the step changed.

#include "app/sleevoform.h"
#include "support/scripteddialogs.h"
#include "surface/itemlabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace sleevo;
using namespace sleevo::test;

namespace {

void send(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, w->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, {});
    QApplication::sendEvent(w, &e);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sleevo"));

    auto dialogs = std::make_unique<ScriptedDialogs>();
    auto cursor = std::make_unique<FakeCursor>();
    ScriptedDialogs *d = dialogs.get();
    FakeCursor *c = cursor.get();
    TSleevoForm form(std::move(dialogs), std::make_unique<FakeDesktop>(), std::move(cursor));
    form.show();

    for (int i = 0; i < TSleevoForm::ItemSlotCount; ++i) {
        d->answerQuery(QStringLiteral("Item number %1 with some text").arg(i));
        form.InsertSpeedButtonClick(form.InsertSpeedButton);
    }
    QApplication::processEvents();

    TItemLabel *item = form.ItemSlots[50];
    QPoint pos = item->mapToGlobal(QPoint(5, 5));
    c->position = pos;
    send(item, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();

    const int steps = 1000;
    std::vector<double> times;
    times.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        const int dx = (i / 100) % 2 == 0 ? 1 : -1;
        pos += QPoint(dx, (i % 2) ? 1 : -1);
        const auto start = std::chrono::steady_clock::now();
        c->position = pos;
        send(item, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    send(item, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);

    std::sort(times.begin(), times.end());
    std::printf("drag step, 100 items on the label, %d steps: median %.1f us, p90 %.1f us, max %.1f us\n",
                steps, times[steps / 2], times[steps * 9 / 10], times.back());
    return 0;
}
