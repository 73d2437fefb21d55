// The label surface's handlers of the main window.

#include "app/sleevoform.h"
#include "document/labelgeometry.h"
#include "surface/itemlabel.h"
#include "surface/shape.h"

#include <QRegion>

namespace sleevo {

void TSleevoForm::SetLabelType(int type)
{
    // 1. The type's shape at the screen's pixels per inch (its sizes are those
    // FormCreate keeps as Standard… and Mini…).
    const TLabelGeometry g = labelGeometry(type, mPpi);

    // 2. The surface's height, then its width.
    Panel3->resize(Panel3->width(), g.size.height());
    Panel3->resize(g.size);

    // 3. Centred in the workspace.
    Panel3->move((Panel1->width() - Panel3->width()) / 2, (Panel1->height() - Panel3->height()) / 2);

    // 4. The surface's region; it clips every element on the surface.
    Panel3->setMask(g.region);

    // Curved texts follow the circle round the new label's centre.
    for (TItemLabel *slot : ItemSlots)
        slot->setLabelCentre(labelCentre(g.size));

    // 5. The label outline.
    const auto place = [](TShape *shape, const TOutline &o) {
        shape->setGeometry(o.box);
        shape->setPenWidth(o.penWidth);
        shape->setShape(o.kind);
        shape->setDisc(o.disc);
    };
    place(Shape1, g.outline);

    // 6. Case labels have no hole.
    if (!g.hasHole) {
        Panel5->hide();
        Shape2->hide();
        return;
    }

    // 7. The hole, centred. Its outline's box lies one pixel up and left of it and
    // the outline's pen lies inside that box, so the hole's region is the circle
    // inside the pen's outer pixel: the ring shows whole around it.
    Panel5->resize(Panel5->width(), g.holeBox.height());
    Panel5->setGeometry(g.holeBox);
    Panel5->setMask(g.hole);

    // 8. The hole's outline, one pixel up and left of the hole.
    place(Shape2, g.holeOutline);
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
