/*
 * Shows one text item as a widget, with its box in design pixels and its geometry in the view's.
 * Setters store the new value, drop the kept drawing where it depends on that value, and measure
 * the box again through adjustBounds and setBox. Painting only copies from the image that drawing
 * makes on demand, while paintTo bypasses image and zoom and draws the text itself.
 */
#include "surface/itemlabel.h"

#include "document/itemrules.h"
#include "output/painting.h"
#include "surface/labelsurface.h"

#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>

namespace sleevo {

TItemLabel::TItemLabel(int ppi, QWidget *parent) : TMouseEvents<QWidget>(parent), mPpi(ppi)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TItemLabel::setBox(const QRect &box)
{
    // Taken before place stores the new box, since boxChanged compares the two.
    const QRect old = this->box();
    if (box == old)
        return;
    mBox.place(*this, view(), box);
    boxChanged(old, box);
}

// A widget moved by itself (a tool working on widgets at 100 %) takes the box
// the way setBox does.
void TItemLabel::moveEvent(QMoveEvent *e)
{
    TMouseEvents<QWidget>::moveEvent(e);
    if (!mBox.movedBy(*this))
        return;
    const QRect old = mBox.last();
    boxChanged(old, box());
}

// A move alone lays a curved text anew where it now stands; a resize with it (a
// node or Shift drag) keeps the box asked for, as on a straight item.
void TItemLabel::boxChanged(const QRect &old, const QRect &box)
{
    // A straight text looks the same wherever it stands, and a resize alone is noticed by drawing
    // through the widget's size.
    if (mCurve == TTextCurve::Straight || box.topLeft() == old.topLeft())
        return;
    mDrawing = {};
    update();
    // adjustBounds comes back here through setBox. It ends when the measured box is unchanged or
    // has a new size, as only a move at equal size measures again.
    if (box.size() == old.size())
        adjustBounds();
}

const TViewTransform &TItemLabel::view() const
{
    return mView ? *mView : designView();
}

void TItemLabel::placeInView()
{
    const TViewTransform &v = view();
    // Placed directly because setBox would return early: the design box is the same, only its
    // geometry in the view changes.
    mBox.place(*this, v, box());
    if (mDrawingScale != v.scale) {
        mDrawing = {};
        update();
    }
}

void TItemLabel::setText(const QString &text)
{
    if (text == mText)
        return;
    mText = text;
    mDrawing = {};
    adjustBounds();
    // Needed even after adjustBounds, which changes nothing when auto-size is off or the new text
    // measures the same.
    update();
}

void TItemLabel::setAutoSize(bool on)
{
    if (on == mAutoSize)
        return;
    mAutoSize = on;
    adjustBounds();
}

void TItemLabel::setItemFont(const TFont &font)
{
    if (font == mFont)
        return;
    mFont = font;
    mDrawing = {};
    adjustBounds();
    update();
}

void TItemLabel::setFontColor(TColor color)
{
    TFont font = mFont;
    font.color = color;
    setItemFont(font);
}

void TItemLabel::setCurve(TTextCurve curve)
{
    if (curve == mCurve)
        return;
    mCurve = curve;
    curveChanged();
}

void TItemLabel::setTurn(TItemTurn turn)
{
    if (turn == mTurn)
        return;
    mTurn = turn;
    mDrawing = {};
    adjustBounds();
    update();
}

void TItemLabel::setLabelCentre(QPointF centre)
{
    if (centre == mCentre)
        return;
    // Stored for a straight item too, so a later setCurve bends it round the right centre.
    mCentre = centre;
    if (mCurve != TTextCurve::Straight)
        curveChanged();
}

void TItemLabel::curveChanged()
{
    mDrawing = {};
    adjustBounds();
    update();
}

QPointF TItemLabel::centreFromCorner() const
{
    // With the label's centre at (100, 100) and the box's corner at (40, 20) this gives (60, 80),
    // in design pixels.
    return mCentre - QPointF(box().topLeft());
}

QFont TItemLabel::drawFont() const
{
    return toQFont(mFont, mPpi);
}

const TBoxPixels &TItemLabel::drawing() const
{
    const TViewTransform &v = view();
    const QRect shown = shownBoxPart(geometry(), v);
    // Setters reset mDrawing, whose empty part contains no shown pixels, so this test also catches
    // a changed text or font. When nothing shows, the old drawing is returned as it is.
    if (!shown.isEmpty()
        && (mDrawingBox != size() || mDrawingScale != v.scale || !mDrawing.part.contains(shown))) {
        const QRect kept = keptViewPart(shown, size(), v);
        mDrawing = {itemImage(box().size(), size(), v.scale, kept, mText, drawFont(),
                              toQColor(mFont.color, palette()), mCurve, centreFromCorner(), mTurn),
                    kept};
        mDrawingBox = size();
        mDrawingScale = v.scale;
    }
    return mDrawing;
}

void TItemLabel::paintTo(QPainter &painter, QPoint origin) const
{
    const QRect box(origin, this->box().size());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    // Adding origin moves the circle's centre along with the box, so the curve keeps its shape
    // wherever the target puts it.
    paintItemText(painter, box, mText, drawFont(), toQColor(mFont.color, palette()), mCurve,
                  centreFromCorner() + QPointF(origin), mTurn);
    painter.restore();
}

void TItemLabel::adjustBounds()
{
    if (mAutoSize)
        setBox(measuredItemBox(mText, mFont, mPpi, mCurve, mCentre, box(), mTurn));
}

void TItemLabel::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    const TBoxPixels &d = drawing();
    // The image starts at the part's corner, not the widget's: with a part from (200, 0), widget
    // pixel (250, 10) is image pixel (50, 10).
    const QRect r = e->rect() & d.part;
    if (!r.isEmpty())
        painter.drawImage(r, d.pixels, r.translated(-d.part.topLeft()));
}


} // namespace sleevo
