#include "surface/itemlabel.h"

#include "document/itemrules.h"
#include "output/painting.h"

#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>

namespace sleevo {

TItemLabel::TItemLabel(int ppi, QWidget *parent) : TMouseEvents<QWidget>(parent), mPpi(ppi)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TItemLabel::setText(const QString &text)
{
    if (text == mText)
        return;
    mText = text;
    mDrawing = {};
    adjustBounds();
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
    return mCentre - QPointF(pos());
}

QFont TItemLabel::drawFont() const
{
    return toQFont(mFont, mPpi);
}

const TBoxPixels &TItemLabel::drawing() const
{
    const QSize surface = parentWidget() ? parentWidget()->size() : size();
    const QRect shown = pixelBoxPart(geometry(), surface);
    if (!shown.isEmpty() && (mDrawingBox != size() || !mDrawing.part.contains(shown))) {
        const QRect kept = keptBoxPart(shown, size(), surface);
        mDrawing = {itemImage(size(), kept, mText, drawFont(), toQColor(mFont.color, palette()), mCurve,
                              centreFromCorner(), mTurn),
                    kept};
        mDrawingBox = size();
    }
    return mDrawing;
}

void TItemLabel::paintTo(QPainter &painter, QPoint origin) const
{
    const QRect box(origin, size());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    paintItemText(painter, box, mText, drawFont(), toQColor(mFont.color, palette()), mCurve,
                  centreFromCorner() + QPointF(origin), mTurn);
    painter.restore();
}

void TItemLabel::adjustBounds()
{
    if (mAutoSize)
        setGeometry(measuredItemBox(mText, mFont, mPpi, mCurve, mCentre, geometry(), mTurn));
}

// A move alone lays a curved text anew where it now stands; a resize with it (a
// node or Shift drag) keeps the box asked for, as on a straight item.
void TItemLabel::moveEvent(QMoveEvent *e)
{
    TMouseEvents<QWidget>::moveEvent(e);
    if (mCurve == TTextCurve::Straight)
        return;
    mDrawing = {};
    update();
    if (size() == mLastSize)
        adjustBounds();
}

void TItemLabel::resizeEvent(QResizeEvent *e)
{
    TMouseEvents<QWidget>::resizeEvent(e);
    mLastSize = size();
}

void TItemLabel::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    const TBoxPixels &d = drawing();
    const QRect r = e->rect() & d.part;
    if (!r.isEmpty())
        painter.drawImage(r, d.pixels, r.translated(-d.part.topLeft()));
}


} // namespace sleevo
