#pragma once

#include "picture/apperror.h"

#include <QString>
#include <functional>

class QObject;

namespace sleevo {

using ErrorReporter = std::function<void(const QString &message)>;

// Installs the function that shows an error report; the window installs its own.
void setErrorReporter(ErrorReporter reporter);

// Installs the function run after each outermost handler, also one that failed
// (what it changed before the error stays): the window records undo steps there.
void setCommandObserver(std::function<void()> observer);

// Runs one event handler. The outermost dispatch catches what the handler raised,
// cancels a mouse capture in force and reports it; a nested dispatch (a handler run
// because another handler changed a control from code) lets it travel on to the
// command that made the change, so that command ends too.
void dispatchEvent(const std::function<void()> &handler);

// Whether a handler is running now.
bool inEventHandler();

} // namespace sleevo
