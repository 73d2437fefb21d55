#pragma once

#include "document/design.h"
#include "platform/controls.h"
#include "platform/viewtransform.h"

#include <functional>
#include <vector>

class QScrollBar;

namespace sleevo {

class TImage;
class TItemLabel;
class TShape;
class TFoldGuides;

// The label as the window shows it: a white panel cut to the label's shape,
// holding, bottom to top, the label's outline, the hole's outline, the background
// picture, the item slots and the hole. It shows the design through its view
// transform (the zoom): centred in the workspace (its parent) while it fits,
// else scrolled there with scroll bars, the wheel and Shift+wheel.
class TLabelSurface : public TPanel {
public:
    // The item slots, numbered 1 to 100 by their stacking order: slot n is
    // slots()[n - 1].
    static constexpr int SlotCount = 100;

    TLabelSurface(int ppi, QWidget *parent);

    int labelType() const { return mType; }
    // The type's shape at the screen's pixels per inch, shown at the zoom a label
    // opens at: 100 %, or the zoom that fits when it is larger than the workspace.
    void setLabelType(int type);

    // The map from design pixels to the surface's own.
    const TViewTransform &view() const { return mView; }
    double zoom() const { return mView.scale; }
    // The zoom (clamped to 25 % to 800 %) about a point of the workspace: the
    // design point under it stays there, as far as scrolling allows.
    void setZoom(double zoom, QPointF about);
    void setZoom(double zoom) { setZoom(zoom, workspaceCentre()); }
    // The zoom at which the whole label fits the workspace, with a margin.
    double fitZoom() const;
    QPointF workspaceCentre() const;
    // After each change of the zoom.
    std::function<void()> OnZoomChanged;

    QScrollBar *horizontalScrollBar() const { return mBars[0]; }
    QScrollBar *verticalScrollBar() const { return mBars[1]; }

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

protected:
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The shapes, the surface's size and region at the zoom, and every element
    // placed through the view.
    void showAtZoom();
    // The scroll bars and the surface's place in the workspace; wanted is where
    // the surface's corner should come (workspace coordinates).
    void placeInWorkspace(QPointF wanted);
    void scrolled();
    void updateShown();
    // Ctrl+wheel zooms, the wheel scrolls (Shift+wheel across); at is in
    // workspace coordinates.
    bool wheel(QWheelEvent *e, QPointF at);
    int margin() const;

    int mPpi;
    TViewTransform mView;
    QScrollBar *mBars[2] = {nullptr, nullptr};
    int mWheelZoom = 0; // the wheel's turn toward the next zoom step
    bool mPlacing = false;
    int mType = -1;
    TShape *mOutline = nullptr;
    TShape *mHoleOutline = nullptr;
    TImage *mPicture = nullptr;
    TPanel *mHole = nullptr;
    TFoldGuides *mFolds = nullptr;
    std::vector<TItemLabel *> mSlots;
};

// The identity view of an element no surface shows: design pixels, all shown.
const TViewTransform &designView();
// The part of an element's box in the view (viewBox, surface coordinates) that
// is kept as pixels, in the box's own coordinates: at 100 % as output keeps them
// (pixelBoxPart over what the workspace shows); zoomed, only what shows, so a
// zoomed-in photo costs no more than the workspace (zoom_bench).
QRect shownBoxPart(const QRect &viewBox, const TViewTransform &view);
// What is kept around that (keptBoxPart's margin): at 100 % half what shows,
// zoomed a quarter.
QRect keptViewPart(const QRect &shown, QSize boxSize, const TViewTransform &view);
QSize viewMargin(const TViewTransform &view);

} // namespace sleevo
