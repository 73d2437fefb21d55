#pragma once

#include <Qt>
#include <functional>

class QObject;

namespace sleevo {

// Event handlers take the control that caused the call as their sender; handlers
// pass a particular control on to one another to change what the callee does.
using NotifyEvent = std::function<void(QObject *sender)>;
using MouseEvent = std::function<void(QObject *sender, Qt::MouseButton button,
                                      Qt::KeyboardModifiers shift, int x, int y)>;
using MouseMoveEvent = std::function<void(QObject *sender, Qt::KeyboardModifiers shift, int x, int y)>;

} // namespace sleevo
