#include "output/render.h"

#include "app/sleevoform.h"
#include "surface/itemlabel.h"
#include "surface/painting.h"
#include "surface/picture.h"
#include "surface/shape.h"

#include <QPainter>

namespace sleevo {

namespace {

void paintShapeElement(QPainter &p, const TShape *shape)
{
    if (shape->isHidden())
        return;
    p.save();
    p.translate(shape->pos());
    // Cut at the box, as the shape's own window is on screen.
    p.setClipRect(QRect(QPoint(0, 0), shape->size()), Qt::IntersectClip);
    paintShape(p, shape->size(), shape->shape(), shape->penWidth(), shape->disc());
    p.restore();
}

} // namespace

QImage renderLabelImage(const TSleevoForm &form)
{
    const QWidget *surface = form.Panel3;
    QImage image(surface->size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);

    // 1. White everywhere, also where the window shows the workspace.
    image.fill(Qt::white);
    QPainter p(&image);

    // 2. The surface's contents in its paint order, clipped to the label's shape.
    p.setClipRegion(surface->mask().isEmpty() ? QRegion(image.rect()) : surface->mask());
    paintShapeElement(p, form.Shape1);
    paintShapeElement(p, form.Shape2);
    if (!form.Image->isHidden())
        form.Image->paintTo(p, form.Image->pos());
    for (const TItemLabel *item : form.ItemSlots) {
        if (!item->isHidden())
            p.drawImage(item->pos(), item->drawing());
    }

    // 3. The hole, white over everything.
    if (!form.Panel5->isHidden()) {
        p.setClipRegion(form.Panel5->mask().translated(form.Panel5->pos()));
        p.fillRect(form.Panel5->geometry(), Qt::white);
    }
    return image;
}

void RenderLabel(const TSleevoForm &form, QPainter &target, int DW, int DH)
{
    const QImage label = renderLabelImage(form);
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform, false);
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(QRect(0, 0, DW, DH), label);
    target.restore();
}

} // namespace sleevo
