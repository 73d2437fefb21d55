#pragma once

#include "platform/controls.h"
#include "platform/cursor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace sleevo {

// Moves and resizes the elements registered with it: a press frames the element
// with eight nodes and starts a drag; with Shift held the drag resizes from the
// bottom-right corner; a node drag moves the edges the node stands on. It works
// in design pixels: an element the view shows through its transform
// (TViewElement) is moved by the design pixels the cursor crosses.
class TMover : public QObject {
public:
    TMover(QObject *Owner, TCursor &cursor);
    ~TMover() override;

    void AddControl(QWidget *Control);
    void SetActive(bool Value);
    void SetNodesVisible(bool Value);
    // The nodes follow the framed element to where the view now shows it (after
    // a zoom).
    void FollowTarget();

    void ControlMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                          int X, int Y);
    void ControlMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void ControlMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                        int X, int Y);

    // After each drag step that changes an element's box (target() is the
    // element): the owner takes the box into its design and marks it changed.
    std::function<void()> OnModified;

    // Frames an element with the nodes as a press on it does, with no drag.
    void Frame(QWidget *Control) { PlaceNodes(Control); }
    // The element the nodes frame while they are shown; none while hidden.
    QWidget *framed() const { return NodePanels[0]->isHidden() ? nullptr : Target.data(); }

    bool active() const { return Active; }
    // Between the press and the release of a drag.
    bool dragging() const { return Moving || Sizing; }
    QWidget *target() const { return Target; }
    TPanel *node(int index) const { return NodePanels[index]; }

private:
    template <class Event>
    using TMethodArray = std::vector<Event>;

    QList<QWidget *> &ControlList();
    void notifyModified();
    void CreateNodes();
    void PlaceNodes(QWidget *Control);
    void NodeMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void NodeMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void NodeMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                     int Y);

    TCursor &mCursor;

    bool Moving = false;
    bool Sizing = false;
    QPoint LastPos;
    QList<TPanel *> Nodes;
    TMethodArray<NotifyEvent> SavedOnClick;
    TMethodArray<MouseEvent> SavedOnMouseDown;
    TMethodArray<MouseMoveEvent> SavedOnMouseMove;
    TMethodArray<MouseEvent> SavedOnMouseUp;
    std::unique_ptr<QList<QWidget *>> mControlList;
    bool Active = false;
    std::array<TPanel *, 8> NodePanels{};
    QPointer<QWidget> Target;
};

} // namespace sleevo
