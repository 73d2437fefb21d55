#pragma once

#include <functional>

namespace sleevo {

// The signals that end a session (SIGTERM, SIGHUP, SIGINT) as calls on the event
// loop: the handler only writes the signal's number to a pipe the loop watches,
// so onSignal runs as any event does, between handlers. A second signal while the
// first waits (a loop that is stuck) ends the process at once. Installed once.
void watchSessionEndSignals(std::function<void(int signal)> onSignal);

// Ends the process as the signal would have ended it without a handler.
[[noreturn]] void endBySignal(int signal);

} // namespace sleevo
