#pragma once

#include "platform/controls.h"

#include <QWidget>

namespace sleevo {

// The background picture element of the label surface.
class TImage : public TMouseEvents<QWidget> {
public:
    explicit TImage(QWidget *parent = nullptr);
};

} // namespace sleevo
