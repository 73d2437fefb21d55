#include "surface/itemlabel.h"

#include "platform/dispatch.h"
#include "surface/painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace sleevo {

TItemLabel::TItemLabel(int ppi, QWidget *parent) : QWidget(parent), mPpi(ppi)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TItemLabel::setText(const QString &text)
{
    if (text == mText)
        return;
    mText = text;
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

void TItemLabel::paintTo(QPainter &painter, const QRect &box) const
{
    paintItemText(painter, box, mText, drawFont(), toQColor(mFont.color, palette()));
}

void TItemLabel::adjustBounds()
{
    if (!mAutoSize)
        return;
    resize(measureItemText(mText, drawFont()));
}

void TItemLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTo(painter, rect());
}

void TItemLabel::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    mLeftPressed = e->button() == Qt::LeftButton;
    if (!OnMouseDown)
        return;
    const QPoint p = e->position().toPoint();
    dispatchEvent([&] { OnMouseDown(this, e->button(), e->modifiers(), p.x(), p.y()); });
}

void TItemLabel::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    if (!OnMouseMove)
        return;
    const QPoint p = e->position().toPoint();
    dispatchEvent([&] { OnMouseMove(this, e->modifiers(), p.x(), p.y()); });
}

// A left press and release over the item is a click, delivered before the release.
void TItemLabel::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const QPoint p = e->position().toPoint();
    const bool click = mLeftPressed && e->button() == Qt::LeftButton && rect().contains(p);
    if (e->button() == Qt::LeftButton)
        mLeftPressed = false;
    if (click && OnClick)
        dispatchEvent([this] { OnClick(this); });
    if (OnMouseUp)
        dispatchEvent([&] { OnMouseUp(this, e->button(), e->modifiers(), p.x(), p.y()); });
}

} // namespace sleevo
