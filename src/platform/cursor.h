#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

namespace sleevo {

// The mouse services the mover works with: the screen cursor, the mouse capture
// and the application-wide cursor override.
class TCursor {
public:
    virtual ~TCursor() = default;
    virtual QPoint pos() const = 0;
    virtual void setPos(QPoint screenPos) = 0;
    // Every mouse move and the release go to widget until release().
    virtual void capture(QWidget *widget) = 0;
    virtual void release() = 0;
    // While set, every window of the program shows this cursor.
    virtual void setOverride(Qt::CursorShape shape) = 0;
    virtual void clearOverride() = 0;
};

class QtCursor : public TCursor {
public:
    QPoint pos() const override;
    void setPos(QPoint screenPos) override;
    void capture(QWidget *widget) override;
    void release() override;
    void setOverride(Qt::CursorShape shape) override;
    void clearOverride() override;
};

} // namespace sleevo
