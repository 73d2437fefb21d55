/*
 * Lets the user move and resize widgets with the mouse while the mover is active. SetActive(true)
 * puts the mover's handlers on the controls listed by then. A press on a control captures the
 * cursor and makes that control the Target, with the nodes placed around it; dragging a node then
 * resizes the Target. Both kinds of drag work in design pixels, keep the last cursor position in
 * LastPos, and end each step that changes the box with PlaceNodes before the owner is notified.
 */
#include "mover/mover.h"

#include "mover/noderules.h"
#include "platform/viewtransform.h"

namespace sleevo {

namespace {

// Elements are moved in design pixels, through the view that shows them; a
// plain widget's design pixels are its own.
const TViewTransform &viewOf(const QWidget *element)
{
    // Returned by reference, so it has to outlive the call.
    static const TViewTransform identity;
    const auto *shown = dynamic_cast<const TViewElement *>(element);
    return shown ? shown->view() : identity;
}

// Design pixels for an element shown through a view, unlike geometry(), which PlaceNodes uses
// because the nodes are plain widgets in the container.
QRect boxOf(const QWidget *element)
{
    const auto *shown = dynamic_cast<const TViewElement *>(element);
    return shown ? shown->box() : element->geometry();
}

// The box of an element; a picture that sizes itself keeps its size.
void setBounds(QWidget *element, const QRect &box)
{
    // The accepted size can differ from the one asked for, so callers that set a box in two steps
    // read boxOf again in between.
    const auto *control = dynamic_cast<const TMouseControl *>(element);
    const QRect accepted(box.topLeft(), control ? control->acceptedSize(box.size()) : box.size());
    if (auto *shown = dynamic_cast<TViewElement *>(element))
        shown->setBox(accepted);
    else
        element->setGeometry(accepted);
}

// The design pixel under the cursor, in the element's container.
QPoint designPoint(const QWidget *element, QPoint globalPos)
{
    // Measured in the container because the element itself moves during a drag, which would shift
    // its own coordinates under a still cursor. The element must have a parent.
    return viewOf(element).toDesign(element->parentWidget()->mapFromGlobal(globalPos));
}

} // namespace

TMover::TMover(QObject *Owner, TCursor &cursor) : QObject(Owner), mCursor(cursor)
{
    Active = false;
    Moving = false;
    CreateNodes();
}

void TMover::notifyModified()
{
    if (OnModified)
        OnModified();
}

TMover::~TMover()
{
    mControlList.reset();
    Nodes.clear();
    // The nodes live in the label surface once placed, but belong to the mover.
    for (TPanel *&node : NodePanels) {
        delete node;
        node = nullptr;
    }
}

QList<QWidget *> &TMover::ControlList()
{
    if (!mControlList)
        mControlList = std::make_unique<QList<QWidget *>>();
    return *mControlList;
}

void TMover::CreateNodes()
{
    for (int i = 0; i < kNodeCount; ++i) {
        auto *node = new TPanel(nullptr);
        NodePanels[i] = node;
        node->setBevel(TPanel::Bevel::None);
        node->setColor(0x000000);
        node->setObjectName(QStringLiteral("Node%1").arg(i));
        node->resize(kNodeSize, kNodeSize);
        node->hide();
        // The index is the node's identity: nodeCursor and nodeCorner take it, and NodeMouseMove
        // recovers it with Nodes.indexOf to learn which edges to drag.
        Nodes.append(node);
        node->setCursor(nodeCursor(i));
        node->OnMouseDown = [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                   int y) { NodeMouseDown(s, b, m, x, y); };
        node->OnMouseMove = [this](QObject *s, Qt::KeyboardModifiers m, int x, int y) {
            NodeMouseMove(s, m, x, y);
        };
        node->OnMouseUp = [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                 int y) { NodeMouseUp(s, b, m, x, y); };
    }
}

// A control added while the mover is active is not hooked at once, since handlers are swapped only
// when SetActive turns it on.
void TMover::AddControl(QWidget *Control)
{
    ControlList().append(Control);
}

void TMover::SetActive(bool Value)
{
    // 1.
    if (Value == Active)
        return;
    Active = Value;
    if (!Value)
        return;

    // 2.
    const auto count = static_cast<size_t>(ControlList().size());
    // The slots run parallel to ControlList; an entry that is not a TMouseControl keeps its null
    // slots and its index.
    SavedOnClick.assign(count, nullptr);
    SavedOnMouseDown.assign(count, nullptr);
    SavedOnMouseMove.assign(count, nullptr);
    SavedOnMouseUp.assign(count, nullptr);

    // 3. The elements' own handlers are put aside; the mover's take their place.
    for (size_t i = 0; i < count; ++i) {
        auto *control = dynamic_cast<TMouseControl *>(ControlList()[static_cast<qsizetype>(i)]);
        if (!control)
            continue;
        // A move need not leave its source empty, so the handler is cleared explicitly. Unlike the
        // mouse handlers, OnClick gets no replacement.
        SavedOnClick[i] = std::move(control->OnClick);
        control->OnClick = nullptr;
        SavedOnMouseDown[i] = std::move(control->OnMouseDown);
        control->OnMouseDown = [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m,
                                      int x, int y) { ControlMouseDown(s, b, m, x, y); };
        SavedOnMouseMove[i] = std::move(control->OnMouseMove);
        control->OnMouseMove = [this](QObject *s, Qt::KeyboardModifiers m, int x, int y) {
            ControlMouseMove(s, m, x, y);
        };
        SavedOnMouseUp[i] = std::move(control->OnMouseUp);
        control->OnMouseUp = [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                    int y) { ControlMouseUp(s, b, m, x, y); };
    }
}

void TMover::FollowTarget()
{
    // The nodes are shown and hidden together, so the first one answers for all.
    if (Target && !NodePanels[0]->isHidden())
        PlaceNodes(Target);
}

void TMover::SetNodesVisible(bool Value)
{
    for (TPanel *node : NodePanels) {
        // Equality means the node is in the wrong state: hidden when it should show, or the
        // reverse. isHidden is the node's own flag, unaffected by a hidden container.
        if (node->isHidden() == Value)
            node->setVisible(Value);
    }
}

// Target stays null while the nodes move, so a NodeMouseMove or FollowTarget arriving meanwhile
// does nothing. Qt hides a widget when its parent changes, so the nodes are shown only after they
// are placed.
void TMover::PlaceNodes(QWidget *Control)
{
    // 1.
    Target = nullptr;

    // 2. Each node centred on its corner or edge midpoint, in the element's container.
    for (int i = 0; i < kNodeCount; ++i) {
        const QPoint corner = nodeCorner(i, Control->geometry());
        TPanel *node = NodePanels[i];
        if (node->parentWidget() != Control->parentWidget())
            node->setParent(Control->parentWidget());
        node->move(node->x(), corner.y());
        node->move(corner.x(), corner.y());
    }

    // 3.-4.
    Target = Control;
    SetNodesVisible(true);
}

void TMover::ControlMouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    // 1. Any button starts a drag.
    auto *control = qobject_cast<QWidget *>(Sender);
    if (!Active || !control)
        return;

    // 2.-5.
    Moving = true;
    mCursor.capture(control);
    // The first move step is measured from here.
    LastPos = designPoint(control, mCursor.pos());
    PlaceNodes(control);
}

void TMover::ControlMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int, int)
{
    auto *control = qobject_cast<QWidget *>(Sender);
    if (!Moving || !control)
        return;

    // 1. The cursor's design pixel.
    const QPoint C = designPoint(control, mCursor.pos());
    const QRect box = boxOf(control);

    bool modified;
    if (Shift & Qt::ShiftModifier) {
        // 2. Resizing from the bottom-right corner; a side is only set above 20.
        mCursor.setOverride(Qt::SizeFDiagCursor);
        // The cursor's offset from the top-left corner is the new size. With the box at (100, 50)
        // and the cursor at (180, 65), P is (80, 15): the width becomes 80 and the height is left
        // alone.
        const QPoint P = C - box.topLeft();
        modified = box.width() != P.x() || box.height() != P.y();
        if (P.x() > 20)
            setBounds(control, QRect(box.topLeft(), QSize(P.x(), boxOf(control).height())));
        if (P.y() > 20)
            setBounds(control, QRect(box.topLeft(), QSize(boxOf(control).width(), P.y())));
    } else {
        // 3. Moving by the cursor's travel.
        mCursor.setOverride(Qt::SizeAllCursor);
        modified = C != LastPos;
        // One axis at a time, each from the current box. From LastPos (40, 40) to C (47, 38) the
        // box goes 7 right, then 2 up.
        setBounds(control, boxOf(control).translated(C.x() - LastPos.x(), 0));
        setBounds(control, boxOf(control).translated(0, C.y() - LastPos.y()));
        LastPos = C;
    }

    // 4. The owner is told once the box is what the step made it.
    PlaceNodes(control);
    if (modified)
        notifyModified();
}

// Tests Moving rather than Active, so a drag still ends properly if the mover is switched off
// midway.
void TMover::ControlMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (!Moving)
        return;
    mCursor.clearOverride();
    mCursor.release();
    Moving = false;
}

// Needs a Target, which PlaceNodes sets. The node takes the capture, but positions are measured in
// the Target's container.
void TMover::NodeMouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    // 1.
    auto *node = qobject_cast<QWidget *>(Sender);
    if (!Target || !Active || !node)
        return;

    // 2.-4.
    Sizing = true;
    mCursor.capture(node);
    LastPos = designPoint(Target, mCursor.pos());
}

void TMover::NodeMouseMove(QObject *Sender, Qt::KeyboardModifiers, int, int)
{
    if (!Target || !Sizing)
        return;

    // 1.-2.
    const QPoint C = designPoint(Target, mCursor.pos());
    mCursor.setOverride(Qt::SizeFDiagCursor);

    // 3.-4.
    const QWidget *container = Target->parentWidget();
    const QPoint P = C;
    const QRect box = boxOf(Target);
    const int edges = nodeEdges(static_cast<int>(Nodes.indexOf(static_cast<TPanel *>(Sender))));

    // 5. At a limit the cursor is held there; the move it causes comes back here.
    if (const std::optional<QPoint> held = nodeLimit(edges, P, box)) {
        // The reverse of designPoint: design pixel to view, then to the screen. The box and
        // LastPos stay as they were for this step.
        mCursor.setPos(container->mapToGlobal(viewOf(Target).toView(*held)));
        return;
    }

    // 6.
    setBounds(Target, nodeDragBox(edges, P, box));

    // 7.-9.
    const bool modified = C != LastPos;
    // Here LastPos only tells whether the cursor moved; the box comes from the cursor's position
    // itself, not from its travel.
    LastPos = C;
    PlaceNodes(Target);
    if (modified)
        notifyModified();
}

// Target is kept, so the nodes stay around the element, ready for another drag.
void TMover::NodeMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (!Target || !Sizing)
        return;
    mCursor.clearOverride();
    mCursor.release();
    Sizing = false;
}

} // namespace sleevo
