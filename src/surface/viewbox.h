#pragma once

#include "platform/viewtransform.h"

#include <QWidget>

namespace sleevo {

// An element's box in design pixels and where its widget was last placed in the
// view. A geometry given to the widget itself (a tool working on widgets at
// 100 %) is taken back through the transform, so the box never lags the widget.
class TViewBox {
public:
    QRect get(const QWidget &widget, const TViewTransform &view) const
    {
        if (widget.geometry() != mPlaced) {
            mPlaced = widget.geometry();
            mBox = view.toDesign(mPlaced);
        }
        return mBox;
    }
    // The widget was given a geometry of its own since it was last placed; last()
    // is then the box before that.
    bool movedBy(const QWidget &widget) const { return widget.geometry() != mPlaced; }
    const QRect &last() const { return mBox; }
    void place(QWidget &widget, const TViewTransform &view, const QRect &box)
    {
        mBox = box;
        mPlaced = view.toView(box);
        widget.setGeometry(mPlaced);
        // A widget may refuse a geometry (its limits); what it took is the box.
        get(widget, view);
    }

private:
    mutable QRect mBox;
    mutable QRect mPlaced;
};

} // namespace sleevo
