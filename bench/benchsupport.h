#pragma once

// What the benchmarks share: a shown main window with scripted dialogs and a
// fake cursor on the offscreen platform, mouse events, and medians.

#include "app/sleevoform.h"
#include "support/formprobe.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sleevo::bench {

using test::state;

inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The application of a benchmark, on the offscreen platform unless told otherwise.
struct BenchApplication {
    BenchApplication(int &argc, char **argv) : app(argc, argv)
    {
        QApplication::setApplicationName(QStringLiteral("Sleevo"));
    }
    struct Platform {
        Platform() { useOffscreenPlatform(); }
    } platform; // chosen before the application starts
    QApplication app;
};

struct BenchForm {
    BenchForm()
    {
        auto d = std::make_unique<test::ScriptedDialogs>();
        auto c = std::make_unique<test::FakeCursor>();
        dialogs = d.get();
        cursor = c.get();
        form = std::make_unique<TSleevoForm>(std::move(d), std::make_unique<test::FakeDesktop>(),
                                             std::move(c));
        form->show();
    }
    test::ScriptedDialogs *dialogs;
    test::FakeCursor *cursor;
    std::unique_ptr<TSleevoForm> form;
};

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent e(type, w->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, {});
    QApplication::sendEvent(w, &e);
}

// A photo-like picture: smooth gradients with fine noise, as codecs meet them.
inline QImage noisyPhoto(int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    std::srand(7);
    for (int y = 0; y < photo.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb((x / 24 + std::rand() % 16) & 255, (y / 16 + std::rand() % 16) & 255,
                          ((x + y) / 40) & 255);
    }
    return photo;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median of runs timings of f, in milliseconds.
template <class F>
double timeMs(F f, int runs = 7)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    return median(t);
}

// Presses item, drags it by a pixel a step (right then left every 100 steps,
// up and down in turn) and releases it; each step's time in microseconds, the
// repaint of what it changed included.
inline std::vector<double> dragSteps(BenchForm &bench, QWidget *item, QPoint at, int steps)
{
    QPoint pos = item->mapToGlobal(at);
    bench.cursor->position = pos;
    sendMouse(item, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        pos += QPoint((i / 100) % 2 ? -1 : 1, i % 2 ? 1 : -1);
        const auto start = std::chrono::steady_clock::now();
        bench.cursor->position = pos;
        sendMouse(item, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    sendMouse(item, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    return times;
}

} // namespace sleevo::bench
