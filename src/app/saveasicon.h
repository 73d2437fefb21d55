#pragma once

#include <QIcon>

namespace sleevo {

// The "Save as" command's picture: a disc of Save's kind with a pencil over it,
// drawn at whatever size it is shown, so that it grows with the style's other
// icons (the style has that standard picture at 16 pixels only).
QIcon saveAsIcon();

} // namespace sleevo
