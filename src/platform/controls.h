#pragma once

// Controls with the change-notification rules the program relies on:
// - a radio group runs its click handler whenever its selection changes to another
//   entry, by the user or from code; selecting the entry already selected, or -1,
//   runs nothing;
// - a track bar runs its change handler whenever its position changes, by the user
//   or from code;
// - the check-list box reports clicks into it and keyboard moves of its current
//   entry; marks and the current entry set from code report nothing;
// - panels, pictures and labels report presses, moves, releases and clicks.
// Every handler gets the control as its sender and runs through dispatchEvent.

#include "document/colors.h"
#include "platform/dispatch.h"
#include "platform/events.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <vector>

class QRadioButton;

namespace sleevo {

// The mouse events of a control. Handlers may be replaced at any time (the mover
// binds the press, move and release of the elements it drags).
class TMouseControl {
public:
    virtual ~TMouseControl() = default;
    NotifyEvent OnClick;
    // A double click with the left button; without a handler the second press
    // is a press as any other.
    NotifyEvent OnDblClick;
    MouseEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;

    // The size the control takes when asked for requested; a control that sizes
    // itself answers with its own size.
    virtual QSize acceptedSize(QSize requested) const { return requested; }
};

// Delivers a widget's mouse events to its handlers: press, move and release, and a
// click (a left press and release over the widget) just before the release.
template <class Base>
class TMouseEvents : public Base, public TMouseControl {
public:
    using Base::Base;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        if (e->button() == Qt::LeftButton)
            mLeftPressed = true;
        if (OnMouseDown) {
            const QPoint p = e->position().toPoint();
            dispatchEvent([&] { OnMouseDown(this, e->button(), e->modifiers(), p.x(), p.y()); });
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        e->accept();
        if (OnMouseMove) {
            const QPoint p = e->position().toPoint();
            dispatchEvent([&] { OnMouseMove(this, e->modifiers(), p.x(), p.y()); });
        }
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (!OnDblClick || e->button() != Qt::LeftButton) {
            mousePressEvent(e);
            return;
        }
        e->accept();
        dispatchEvent([this] { OnDblClick(this); });
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        const QPoint p = e->position().toPoint();
        const bool click = mLeftPressed && e->button() == Qt::LeftButton && this->rect().contains(p);
        if (e->button() == Qt::LeftButton)
            mLeftPressed = false;
        if (click && OnClick)
            dispatchEvent([this] { OnClick(this); });
        if (OnMouseUp)
            dispatchEvent([&] { OnMouseUp(this, e->button(), e->modifiers(), p.x(), p.y()); });
    }

private:
    bool mLeftPressed = false;
};

// A panel: a plain area in a colour of the program's encoding, with an optional bevel.
class TPanel : public TMouseEvents<QFrame> {
public:
    enum class Bevel { None, Raised, Lowered };

    explicit TPanel(QWidget *parent = nullptr);

    void setBevel(Bevel bevel);
    TColor color() const { return mColor; }
    void setColor(TColor color);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    TColor mColor = clBtnFace;
};

using TImageView = TMouseEvents<QLabel>;
using TTextLabel = TMouseEvents<QLabel>;

class TRadioGroup : public QGroupBox {
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    ~TRadioGroup() override;

    void setItems(const QStringList &items);
    int count() const { return mButtons.size(); }
    QString item(int index) const;
    void setColumns(int columns);

    int itemIndex() const { return mIndex; }
    // Runs OnClick when the selection moves to another entry; -1 clears it silently.
    void setItemIndex(int index);

    NotifyEvent OnClick;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void arrangeButtons();
    void showSelection();
    void userClicked(int index);

    QList<QRadioButton *> mButtons;
    int mIndex = -1;
    int mColumns = 1;
};

class TTrackBar : public QSlider {
public:
    explicit TTrackBar(QWidget *parent = nullptr);

    int position() const { return value(); }
    // Runs OnChange when the position changes; values are kept within the range.
    void setPosition(int position);

    int Tag = 0;
    NotifyEvent OnChange;

private:
    void changed();
    bool mSettingFromCode = false;
};

// The item list: entries with a text, a reference to their item and a check mark.
class TCheckListBox : public QListWidget {
public:
    explicit TCheckListBox(QWidget *parent = nullptr);

    int count() const { return QListWidget::count(); }
    // Appends an unchecked entry at the end and returns its index.
    int append(const QString &text, QObject *object);
    // Removes an entry; the others keep their marks, the current entry stays on the
    // same entry, and removing the current entry leaves no current entry.
    void remove(int index);
    QString text(int index) const;
    // Keeps the entry's place, object, mark and the current entry.
    void setText(int index, const QString &text);
    QObject *object(int index) const;
    int indexOfObject(const QObject *object) const;
    bool checked(int index) const;
    void setChecked(int index, bool checked);
    // The checked entries' indexes, in list order.
    std::vector<int> checkedEntries() const;
    int itemIndex() const { return currentRow(); }
    void setItemIndex(int index);
    void setItemHeight(int height) { mItemHeight = height; }

    NotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    void click();
    int mItemHeight = 13;
    bool mPressed = false;
};

// A flat command button with a picture and an access letter ("&New").
class TSpeedButton : public QToolButton {
public:
    explicit TSpeedButton(QWidget *parent = nullptr);
    // Whether the access letter of the caption acts as a shortcut; a second button
    // with the same letter leaves it to the first.
    void setAccessLetterActive(bool active);

    NotifyEvent OnClick;
};

} // namespace sleevo
