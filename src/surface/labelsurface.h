#pragma once

#include "document/design.h"
#include "platform/controls.h"

#include <functional>
#include <vector>

namespace sleevo {

class TImage;
class TItemLabel;
class TShape;
class TFoldGuides;

// The label as the window shows it: a white panel cut to the label's shape,
// holding, bottom to top, the label's outline, the hole's outline, the background
// picture, the item slots and the hole.
class TLabelSurface : public TPanel {
public:
    // The item slots, numbered 1 to 100 by their stacking order: slot n is
    // slots()[n - 1].
    static constexpr int SlotCount = 100;

    TLabelSurface(int ppi, QWidget *parent);

    int labelType() const { return mType; }
    // The type's shape at the screen's pixels per inch, centred in the parent.
    void setLabelType(int type);

    TShape *outline() const { return mOutline; }
    TShape *holeOutline() const { return mHoleOutline; }
    TImage *picture() const { return mPicture; }
    TPanel *hole() const { return mHole; }
    // A cover's folds as dashed guides over the items, for the screen alone.
    QWidget *foldGuides() const;
    const std::vector<TItemLabel *> &itemSlots() const { return mSlots; }

    // The picture's part of a background and an item as the surface shows them,
    // read back to tell whether a slot already shows its item and whether the
    // surface shows the window's design; the rest of a background (its file,
    // natural size, stretch mode and zoom) is the design's alone.
    void capturePicture(TBackground &b) const;
    TDesignItem captureItem(const TItemLabel *slot) const;

    // Shows a design's picture and items, each item in its own slot. A slot that
    // already holds its item is left alone, so a step back repaints only what it
    // changes; a shown slot the design leaves empty goes to release, a newly
    // filled one to fill.
    // Shows a background's picture in its box, or hides it.
    void showPicture(const TBackground &b);
    // Puts item into slot and shows it.
    void showItem(TItemLabel *slot, const TDesignItem &item);
    void showDesign(const TDesign &design, const std::function<void(TItemLabel *)> &release,
                    const std::function<void(TItemLabel *)> &fill);

private:
    int mPpi;
    int mType = -1;
    TShape *mOutline = nullptr;
    TShape *mHoleOutline = nullptr;
    TImage *mPicture = nullptr;
    TPanel *mHole = nullptr;
    TFoldGuides *mFolds = nullptr;
    std::vector<TItemLabel *> mSlots;
};

} // namespace sleevo
