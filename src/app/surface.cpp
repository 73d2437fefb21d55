// The label surface's handlers of the main window.

#include "app/sleevoform.h"
#include "surface/labeltypes.h"
#include "surface/painting.h"
#include "surface/shape.h"

#include <QRegion>

namespace sleevo {

void TSleevoForm::SetLabelType(int type)
{
    // 1. The sizes of the type's size class, from its row, at the screen's pixels
    // per inch (the values FormCreate keeps as Standard… and Mini…).
    const LabelTypeInfo &row = labelTypeInfo(type);
    const int w = pixelsFromHundredthsMm(mPpi, row.size), h = w;
    const int holeW = pixelsFromHundredthsMm(mPpi, row.holeSize), holeH = holeW;

    // 2. The surface's height, then its width.
    Panel3->resize(Panel3->width(), h);
    Panel3->resize(w, h);

    // 3. Centred in the workspace.
    Panel3->move((Panel1->width() - Panel3->width()) / 2, (Panel1->height() - Panel3->height()) / 2);

    // 4. The surface's region; it clips every element on the surface.
    const bool square = isCaseType(type);
    Panel3->setMask(QRegion(0, 0, w, h, square ? QRegion::Rectangle : QRegion::Ellipse));

    // 5. The label outline. A disc's circle is taken within the region, so the
    // region never cuts the outline.
    if (square) {
        Shape1->setGeometry(0, 0, w, h);
        Shape1->setShape(ShapeKind::Rectangle);
        Shape1->setDisc(QRegion());
    } else {
        Shape1->setGeometry(0, 0, w - 1, h - 1);
        Shape1->setShape(ShapeKind::Circle);
        Shape1->setDisc(QRegion(0, 0, w - 1, h - 1, QRegion::Ellipse).intersected(Panel3->mask()));
    }

    // 6. Case labels have no hole.
    if (square) {
        Panel5->hide();
        Shape2->hide();
        return;
    }

    // 7. The hole, centred. Its outline's box lies one pixel up and left of it and
    // the outline's pen lies inside that box, so the hole's region is the circle
    // inside the pen's outer pixel: the ring shows whole around it.
    Panel5->resize(Panel5->width(), holeH);
    Panel5->resize(holeW, holeH);
    Panel5->move((Panel3->width() - Panel5->width()) / 2, (Panel3->height() - Panel5->height()) / 2);
    const QRegion ring = circlePixels(QRect(0, 0, holeW, holeH));
    Panel5->setMask(insideOutline(ring).translated(-1, -1));

    // 8. The hole's outline, one pixel up and left of the hole.
    Shape2->setGeometry(Panel5->x() - 1, Panel5->y() - 1, holeW, holeH);
    Shape2->setPenWidth(2);
    Shape2->setShape(ShapeKind::Circle);
    Shape2->setDisc(ring);
    Shape2->show();
    Panel5->show();
}

void TSleevoForm::TypeRadioGroupClick(QObject *Sender)
{
    FormClick(Sender);
    SetLabelType(TypeRadioGroup->itemIndex());
    SetModified();
}

void TSleevoForm::Shape1MouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    FormClick(Sender);
}

} // namespace sleevo
