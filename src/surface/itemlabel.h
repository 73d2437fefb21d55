#pragma once

#include "platform/controls.h"
#include "platform/viewtransform.h"
#include "surface/viewbox.h"
#include "document/curvedtext.h"
#include "document/fonts.h"
#include "output/painting.h"

#include <QImage>
#include <QWidget>

namespace sleevo {

// One item slot on the label surface: a text drawn in its font, in a box that
// follows the text while auto-size is on and keeps its size while it is off.
// Its box is in design pixels; the widget shows it through the view's transform.
class TItemLabel : public TMouseEvents<QWidget>, public TViewElement {
public:
    TItemLabel(int ppi, QWidget *parent = nullptr);

    QRect box() const override { return mBox.get(*this, view()); }
    void setBox(const QRect &box) override;
    const TViewTransform &view() const override;
    // The view the box is shown through (none: design pixels are the widget's);
    // placeInView follows a change of it.
    void setView(const TViewTransform *view) { mView = view; }
    void placeInView();

    const QString &text() const { return mText; }
    void setText(const QString &text);
    bool autoSize() const { return mAutoSize; }
    void setAutoSize(bool on);
    const TFont &itemFont() const { return mFont; }
    void setItemFont(const TFont &font);
    void setFontColor(TColor color);
    // Straight, or along the circle round the label's centre (in the surface's
    // coordinates) through the box's middle. A curved auto-size item is measured
    // again around its middle whenever it moves.
    TTextCurve curve() const { return mCurve; }
    void setCurve(TTextCurve curve);
    void setLabelCentre(QPointF centre);
    // Turned by quarter turns: the box is what it covers, the text turned in it.
    TItemTurn turn() const { return mTurn; }
    void setTurn(TItemTurn turn);

    // The font the item draws with at the window's resolution.
    QFont drawFont() const;
    // The item as drawn in its box in the view, with a transparent background, and
    // the part of the view's box it covers: the whole box unless the box is huge
    // (see shownBoxPart), else what shows and around it. Kept until the text, font or
    // size changes, or a move shows pixels it lacks, so repaints over it, and the
    // drags of any item but a huge one, only copy pixels.
    const TBoxPixels &drawing() const;
    // Draws the text into painter, its box's top-left corner at origin and cut at
    // the box's edges, as text the target keeps (selectable in a PDF).
    void paintTo(QPainter &painter, QPoint origin) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void moveEvent(QMoveEvent *e) override;

private:
    // Measures the box again from the text while auto-size is on, keeping left and
    // top, or a curved item's middle: measuredItemBox, as the design's item edits
    // and a label file's items are measured.
    void adjustBounds();
    // A curved item is drawn from where it stands: its drawing is made again.
    void curveChanged();
    void boxChanged(const QRect &old, const QRect &box);
    // The label's centre from the box's corner.
    QPointF centreFromCorner() const;

    QString mText;
    bool mAutoSize = true;
    TFont mFont;
    int mPpi;
    TTextCurve mCurve = TTextCurve::Straight;
    TItemTurn mTurn = TItemTurn::None;
    QPointF mCentre;
    TViewBox mBox;
    const TViewTransform *mView = nullptr;
    mutable TBoxPixels mDrawing;
    mutable QSize mDrawingBox;
    mutable double mDrawingScale = 1;
};

} // namespace sleevo
