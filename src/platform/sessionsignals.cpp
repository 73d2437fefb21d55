#include "platform/sessionsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace sleevo {

namespace {

constexpr int kSessionSignals[] = {SIGTERM, SIGHUP, SIGINT};

int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gWaiting = 0;

// Only what is safe in a signal handler: a flag, write, and the default action.
extern "C" void onSessionSignal(int signal)
{
    if (gWaiting) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    gWaiting = 1;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void watchSessionEndSignals(std::function<void(int signal)> onSignal)
{
    if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        unsigned char byte = 0;
        if (::read(gPipe[0], &byte, 1) == 1)
            onSignal(byte);
    });
    struct sigaction action {};
    action.sa_handler = onSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSessionSignals) {
        // A signal the parent ignores (nohup) stays ignored.
        struct sigaction old {};
        ::sigaction(signal, &action, &old);
        if (old.sa_handler == SIG_IGN)
            ::sigaction(signal, &old, nullptr);
    }
}

void endBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // A signal the process blocks or ignores by its parent's choice.
    std::_Exit(128 + signal);
}

} // namespace sleevo
