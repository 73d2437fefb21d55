#include "surface/itemlabel.h"

#include "document/itemrules.h"
#include "output/painting.h"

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
    mDrawing = QImage();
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
    mDrawing = QImage();
    adjustBounds();
    update();
}

void TItemLabel::setFontColor(TColor color)
{
    TFont font = mFont;
    font.color = color;
    setItemFont(font);
}

QFont TItemLabel::drawFont() const
{
    return toQFont(mFont, mPpi);
}

const QImage &TItemLabel::drawing() const
{
    if (mDrawing.size() != size() && !size().isEmpty())
        mDrawing = itemImage(size(), mText, drawFont(), toQColor(mFont.color, palette()));
    return mDrawing;
}

void TItemLabel::paintTo(QPainter &painter, QPoint origin) const
{
    const QRect box(origin, size());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    paintItemText(painter, box, mText, drawFont(), toQColor(mFont.color, palette()));
    painter.restore();
}

void TItemLabel::adjustBounds()
{
    if (!mAutoSize)
        return;
    resize(itemTextSize(mText, mFont, mPpi));
}

void TItemLabel::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    painter.drawImage(e->rect(), drawing(), e->rect());
}


} // namespace sleevo
