#include "surface/labelsurface.h"

#include "document/labelgeometry.h"
#include "surface/itemlabel.h"
#include "surface/picture.h"
#include "surface/shape.h"

#include <algorithm>

namespace sleevo {

namespace {

void placeOutline(TShape *shape, const TOutline &o)
{
    shape->setGeometry(o.box);
    shape->setPenWidth(o.penWidth);
    shape->setShape(o.kind);
    shape->setDisc(o.disc);
}

} // namespace

TLabelSurface::TLabelSurface(int ppi, QWidget *parent) : TPanel(parent), mPpi(ppi)
{
    setObjectName(QStringLiteral("Panel3"));
    setColor(clWhite);

    mOutline = new TShape(this);
    mOutline->setObjectName(QStringLiteral("Shape1"));
    mHoleOutline = new TShape(this);
    mHoleOutline->setObjectName(QStringLiteral("Shape2"));

    mPicture = new TImage(this);
    mPicture->setObjectName(QStringLiteral("Image"));
    mPicture->hide();

    mHole = new TPanel(this);
    mHole->setObjectName(QStringLiteral("Panel5"));
    mHole->setColor(clAppWorkSpace);

    mSlots.reserve(SlotCount);
    for (int n = 1; n <= SlotCount; ++n) {
        auto *slot = new TItemLabel(ppi, this);
        slot->setObjectName(QStringLiteral("ItemSlot%1").arg(n));
        slot->move(0, 0);
        slot->hide();
        // Above the picture and the lower slots, below the hole.
        slot->stackUnder(mHole);
        mSlots.push_back(slot);
    }
}

void TLabelSurface::setLabelType(int type)
{
    mType = type;

    // 1. The type's shape at the screen's pixels per inch.
    const TLabelGeometry g = labelGeometry(type, mPpi);

    // 2. The surface's height, then its width.
    resize(width(), g.size.height());
    resize(g.size);

    // 3. Centred in the workspace.
    const QWidget *workspace = parentWidget();
    move((workspace->width() - width()) / 2, (workspace->height() - height()) / 2);

    // 4. The surface's region; it clips every element on the surface.
    setMask(g.region);

    // Curved texts follow the circle round the new label's centre.
    for (TItemLabel *slot : mSlots)
        slot->setLabelCentre(labelCentre(g.size));

    // 5. The label outline.
    placeOutline(mOutline, g.outline);

    // 6. Case labels have no hole.
    if (!g.hasHole) {
        mHole->hide();
        mHoleOutline->hide();
        return;
    }

    // 7. The hole, centred. Its outline's box lies one pixel up and left of it and
    // the outline's pen lies inside that box, so the hole's region is the circle
    // inside the pen's outer pixel: the ring shows whole around it.
    mHole->resize(mHole->width(), g.holeBox.height());
    mHole->setGeometry(g.holeBox);
    mHole->setMask(g.hole);

    // 8. The hole's outline, one pixel up and left of the hole.
    placeOutline(mHoleOutline, g.holeOutline);
    mHoleOutline->show();
    mHole->show();
}

void TLabelSurface::capturePicture(TBackground &b) const
{
    b.shown = !mPicture->isHidden();
    b.picture = mPicture->picture();
    b.box = mPicture->geometry();
    b.autoSize = mPicture->autoSize();
    b.stretch = mPicture->stretch();
}

TDesignItem TLabelSurface::captureItem(const TItemLabel *slot) const
{
    const auto n = std::find(mSlots.begin(), mSlots.end(), slot) - mSlots.begin();
    return {int(n), slot->text(), slot->geometry(), slot->autoSize(), slot->itemFont(), slot->curve(),
            slot->turn()};
}

void TLabelSurface::showDesign(const TDesign &d, const std::function<void(TItemLabel *)> &release,
                               const std::function<void(TItemLabel *)> &fill)
{
    if (d.type != mType)
        setLabelType(d.type);

    showPicture(d.background);

    // The items into their own slots; slots that match are left alone.
    std::vector<const TDesignItem *> bySlot(mSlots.size(), nullptr);
    for (const TDesignItem &item : d.items)
        bySlot[size_t(item.slot)] = &item;
    for (size_t n = 0; n < mSlots.size(); ++n) {
        TItemLabel *slot = mSlots[n];
        const TDesignItem *item = bySlot[n];
        if (!item) {
            if (!slot->isHidden())
                release(slot);
            continue;
        }
        if (!slot->isHidden() && captureItem(slot) == *item)
            continue;
        showItem(slot, *item);
        fill(slot);
    }
}

// A photo already shown is not scaled again unless its box changed.
void TLabelSurface::showPicture(const TBackground &b)
{
    mPicture->setAutoSize(false);
    mPicture->setStretch(b.stretch);
    if (!samePicture(mPicture->picture(), b.picture))
        mPicture->setPicture(b.picture);
    mPicture->setGeometry(b.box);
    mPicture->setAutoSize(b.autoSize);
    mPicture->setVisible(b.shown);
}

void TLabelSurface::showItem(TItemLabel *slot, const TDesignItem &item)
{
    // Auto-size off while the values go in, so none is measured from another's;
    // turning it on measures the text, and the kept box stands over that: an
    // auto-size item keeps a size the mover gave it until its text changes.
    slot->setAutoSize(false);
    slot->setItemFont(item.font);
    slot->setText(item.text);
    slot->setCurve(item.curve);
    slot->setTurn(item.turn);
    slot->setGeometry(item.box);
    slot->setAutoSize(item.autoSize);
    slot->setGeometry(item.box);
    slot->show();
}

} // namespace sleevo
