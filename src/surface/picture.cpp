#include "surface/picture.h"

namespace sleevo {

TImage::TImage(QWidget *parent) : TMouseEvents<QWidget>(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

} // namespace sleevo
