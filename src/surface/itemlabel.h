#pragma once

#include "platform/events.h"
#include "platform/fonts.h"

#include <QWidget>

namespace sleevo {

// One item slot on the label surface: a text drawn in its font, in a box that
// follows the text while auto-size is on and keeps its size while it is off.
class TItemLabel : public QWidget {
public:
    TItemLabel(int ppi, QWidget *parent = nullptr);

    const QString &text() const { return mText; }
    void setText(const QString &text);
    bool autoSize() const { return mAutoSize; }
    void setAutoSize(bool on);
    const TFont &itemFont() const { return mFont; }
    void setItemFont(const TFont &font);
    void setFontColor(TColor color);

    // The font the item draws with at the window's resolution.
    QFont drawFont() const;
    void paintTo(QPainter &painter, const QRect &box) const;

    NotifyEvent OnClick;
    MouseEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    // Measures the box again from the text, keeping left and top, while auto-size is on.
    void adjustBounds();

    QString mText;
    bool mAutoSize = true;
    TFont mFont;
    int mPpi;
    bool mLeftPressed = false;
};

} // namespace sleevo
