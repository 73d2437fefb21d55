#include "surface/labelsurface.h"

#include "document/curvedtext.h"
#include "document/labelgeometry.h"
#include "output/painting.h"
#include "surface/itemlabel.h"
#include "surface/picture.h"
#include "surface/shape.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace sleevo {

// Thin dashed lines down the label where a cover folds: a guide on screen only,
// never in a picture or print, which draw the design and not these widgets.
class TFoldGuides : public QWidget {
public:
    explicit TFoldGuides(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("FoldGuides"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setFolds(std::vector<int> x)
    {
        mX = std::move(x);
        setVisible(!mX.empty());
        update();
    }
    const std::vector<int> &folds() const { return mX; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(QColor(0, 120, 215));
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        for (int x : mX)
            p.drawLine(x, 0, x, height() - 1);
    }

private:
    std::vector<int> mX;
};

namespace {

void placeOutline(TShape *shape, const TOutline &o)
{
    shape->setGeometry(o.box);
    shape->setPenWidth(o.penWidth);
    shape->setShape(o.kind);
    shape->setDisc(o.disc);
}

// A wheel notch.
constexpr int kWheelStep = 120;

} // namespace

const TViewTransform &designView()
{
    static const TViewTransform identity{1, QRect(QPoint(-(1 << 20), -(1 << 20)), QSize(1 << 21, 1 << 21))};
    return identity;
}

QRect shownBoxPart(const QRect &viewBox, const TViewTransform &view)
{
    if (view.scale == 1)
        return pixelBoxPart(viewBox.translated(-view.shown.topLeft()), view.shown.size());
    return (view.shown & viewBox).translated(-viewBox.topLeft());
}

QSize viewMargin(const TViewTransform &view)
{
    return view.scale == 1 ? view.shown.size() : view.shown.size() / 2;
}

QRect keptViewPart(const QRect &shown, QSize boxSize, const TViewTransform &view)
{
    return keptBoxPart(shown, boxSize, viewMargin(view));
}

TLabelSurface::TLabelSurface(int ppi, QWidget *parent) : TPanel(parent), mPpi(ppi)
{
    setObjectName(QStringLiteral("Panel3"));
    setColor(clWhite);

    mOutline = new TShape(this);
    mOutline->setObjectName(QStringLiteral("Shape1"));
    mOutline->setView(&mView);
    mHoleOutline = new TShape(this);
    mHoleOutline->setObjectName(QStringLiteral("Shape2"));
    mHoleOutline->setView(&mView);

    mPicture = new TImage(this);
    mPicture->setObjectName(QStringLiteral("Image"));
    mPicture->setView(&mView);
    mPicture->hide();

    mHole = new TPanel(this);
    mHole->setObjectName(QStringLiteral("Panel5"));
    mHole->setColor(clAppWorkSpace);

    mSlots.reserve(SlotCount);
    for (int n = 1; n <= SlotCount; ++n) {
        auto *slot = new TItemLabel(ppi, this);
        slot->setObjectName(QStringLiteral("ItemSlot%1").arg(n));
        slot->setView(&mView);
        slot->setBox(QRect(0, 0, 100, 30));
        slot->hide();
        // Above the picture and the lower slots, below the hole.
        slot->stackUnder(mHole);
        mSlots.push_back(slot);
    }

    // Over the items, under the hole.
    mFolds = new TFoldGuides(this);
    mFolds->stackUnder(mHole);
    mFolds->hide();

    for (int i = 0; i < 2; ++i) {
        auto *bar = new QScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical, parent);
        bar->setObjectName(i == 0 ? QStringLiteral("WorkspaceHorizontalScrollBar")
                                  : QStringLiteral("WorkspaceVerticalScrollBar"));
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); });
        mBars[i] = bar;
    }
    parent->installEventFilter(this);
}

QWidget *TLabelSurface::foldGuides() const
{
    return mFolds;
}

void TLabelSurface::setLabelType(int type)
{
    mType = type;

    // Curved texts follow the circle round the new label's centre.
    const QSize design = labelSize(type, mPpi);
    for (TItemLabel *slot : mSlots)
        slot->setLabelCentre(labelCentre(design));

    // A label opens at 100 %, or smaller when that is what fits.
    const QSize inside = parentWidget()->contentsRect().size();
    mView.scale = design.width() <= inside.width() && design.height() <= inside.height() ? 1.0 : fitZoom();
    showAtZoom();
    placeInWorkspace(QPointF());
    if (OnZoomChanged)
        OnZoomChanged();
}

void TLabelSurface::showAtZoom()
{
    // 1. The type's shape at the screen's pixels per inch, at the zoom.
    const TLabelGeometry g = labelGeometry(mType, mPpi, mView.scale);

    // 2. The surface's height, then its width.
    resize(width(), g.size.height());
    resize(g.size);

    // 3. (Its place in the workspace: placeInWorkspace.)

    // 4. The surface's region; it clips every element on the surface.
    setMask(g.region);

    // 5. The label outline, and a cover's folds through the view.
    placeOutline(mOutline, g.outline);
    mFolds->setGeometry(QRect(QPoint(0, 0), g.size));
    std::vector<int> folds = foldPixels(mType, mPpi);
    for (int &x : folds)
        x = mView.toView(x);
    mFolds->setFolds(folds);

    // The elements through the view.
    mPicture->placeInView();
    for (TItemLabel *slot : mSlots)
        slot->placeInView();

    // 6. Case labels have no hole.
    if (!g.hasHole) {
        mHole->hide();
        mHoleOutline->hide();
        return;
    }

    // 7. The hole, centred. Its outline's box lies one pixel up and left of it and
    // the outline's pen lies inside that box, so the hole's region is the circle
    // inside the pen's outer pixel: the ring shows whole around it.
    mHole->resize(mHole->width(), g.holeBox.height());
    mHole->setGeometry(g.holeBox);
    mHole->setMask(g.hole);

    // 8. The hole's outline, one pixel up and left of the hole.
    placeOutline(mHoleOutline, g.holeOutline);
    mHoleOutline->show();
    mHole->show();
}

int TLabelSurface::margin() const
{
    return std::max(1, mPpi / 12);
}

double TLabelSurface::fitZoom() const
{
    return fitViewZoom(labelSize(mType, mPpi), parentWidget()->contentsRect().size(), margin());
}

QPointF TLabelSurface::workspaceCentre() const
{
    return QRectF(parentWidget()->contentsRect()).center();
}

void TLabelSurface::setZoom(double zoom, QPointF about)
{
    zoom = clampViewZoom(zoom);
    if (zoom == mView.scale)
        return;
    const double old = mView.scale;
    const QPointF wanted(posAbout(x(), about.x(), old, zoom), posAbout(y(), about.y(), old, zoom));
    mView.scale = zoom;
    // Hidden while it changes, the surface is painted once, at its new place.
    const bool shown = isVisible();
    if (shown)
        setUpdatesEnabled(false);
    showAtZoom();
    placeInWorkspace(wanted);
    if (shown)
        setUpdatesEnabled(true);
    if (OnZoomChanged)
        OnZoomChanged();
}

void TLabelSurface::placeInWorkspace(QPointF wanted)
{
    QWidget *workspace = parentWidget();
    const QRect inside = workspace->contentsRect();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mBars[1]);
    const TScrollBars bars = scrollBarsFor(size(), inside.size(), extent);
    const QSize room(inside.width() - (bars.vertical ? extent : 0),
                     inside.height() - (bars.horizontal ? extent : 0));
    const TScrollAxis across = scrollAxis(workspace->width(), inside.left(), room.width(), width(), margin(),
                                          wanted.x());
    const TScrollAxis down = scrollAxis(workspace->height(), inside.top(), room.height(), height(), margin(),
                                        wanted.y());

    mPlacing = true;
    const TScrollAxis *axes[2] = {&across, &down};
    for (int i = 0; i < 2; ++i) {
        QScrollBar *bar = mBars[i];
        const TScrollAxis &a = *axes[i];
        bar->setRange(0, a.maximum);
        bar->setPageStep(std::max(1, a.page));
        bar->setSingleStep(std::max(1, a.page / 20));
        bar->setValue(a.value);
        bar->setVisible(a.scrolls);
    }
    mBars[0]->setGeometry(inside.left(), inside.top() + room.height(), room.width(), extent);
    mBars[1]->setGeometry(inside.left() + room.width(), inside.top(), extent, room.height());
    for (QScrollBar *bar : mBars)
        bar->raise();
    mPlacing = false;
    move(across.pos, down.pos);
    updateShown();
}

void TLabelSurface::scrolled()
{
    if (mPlacing)
        return;
    const QRect inside = parentWidget()->contentsRect();
    QPoint pos = this->pos();
    if (!mBars[0]->isHidden())
        pos.setX(scrollAxisPos(inside.left(), margin(), mBars[0]->value()));
    if (!mBars[1]->isHidden())
        pos.setY(scrollAxisPos(inside.top(), margin(), mBars[1]->value()));
    move(pos);
    updateShown();
}

// What the workspace shows of the surface, in the surface's coordinates.
void TLabelSurface::updateShown()
{
    const bool across = !mBars[0]->isHidden(), down = !mBars[1]->isHidden();
    QRect room = parentWidget()->contentsRect();
    if (across)
        room.setBottom(mBars[0]->geometry().top() - 1);
    if (down)
        room.setRight(mBars[1]->geometry().left() - 1);
    // A label that fits shows whole, as output keeps it.
    mView.shown = across || down ? room.translated(-pos()) & rect() : rect();
}

bool TLabelSurface::wheel(QWheelEvent *e, QPointF at)
{
    const QPoint delta = e->angleDelta();
    if (e->modifiers() & Qt::ControlModifier) {
        // Notches, or a touchpad's small turns added up to one.
        mWheelZoom += delta.y() != 0 ? delta.y() : delta.x();
        const int steps = mWheelZoom / kWheelStep;
        mWheelZoom -= steps * kWheelStep;
        if (steps != 0)
            setZoom(viewZoomStep(mView.scale, steps), at);
        return true;
    }
    // Shift+wheel scrolls across; some systems turn it into a sideways turn.
    const bool across = (e->modifiers() & Qt::ShiftModifier) || (delta.y() == 0 && delta.x() != 0);
    QScrollBar *bar = mBars[across ? 0 : 1];
    if (bar->isHidden())
        return false;
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    bar->setValue(bar->value() - turn * bar->singleStep() * 3 / kWheelStep);
    return true;
}

void TLabelSurface::wheelEvent(QWheelEvent *e)
{
    if (wheel(e, mapToParent(e->position())))
        e->accept();
    else
        e->ignore();
}

bool TLabelSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Wheel) {
            auto *e = static_cast<QWheelEvent *>(event);
            if (wheel(e, e->position()))
                return true;
        } else if (event->type() == QEvent::Resize && mType >= 0) {
            placeInWorkspace(pos());
        }
    }
    return TPanel::eventFilter(watched, event);
}

void TLabelSurface::capturePicture(TBackground &b) const
{
    b.shown = !mPicture->isHidden();
    b.picture = mPicture->picture();
    b.box = mPicture->box();
    b.autoSize = mPicture->autoSize();
    b.stretch = mPicture->stretch();
}

TDesignItem TLabelSurface::captureItem(const TItemLabel *slot) const
{
    const auto n = std::find(mSlots.begin(), mSlots.end(), slot) - mSlots.begin();
    return {int(n), slot->text(), slot->box(), slot->autoSize(), slot->itemFont(), slot->curve(), slot->turn()};
}

void TLabelSurface::showDesign(const TDesign &d, const std::function<void(TItemLabel *)> &release,
                               const std::function<void(TItemLabel *)> &fill)
{
    if (d.type != mType)
        setLabelType(d.type);

    showPicture(d.background);

    // The items into their own slots; slots that match are left alone.
    std::vector<const TDesignItem *> bySlot(mSlots.size(), nullptr);
    for (const TDesignItem &item : d.items)
        bySlot[size_t(item.slot)] = &item;
    for (size_t n = 0; n < mSlots.size(); ++n) {
        TItemLabel *slot = mSlots[n];
        const TDesignItem *item = bySlot[n];
        if (!item) {
            if (!slot->isHidden())
                release(slot);
            continue;
        }
        if (!slot->isHidden() && captureItem(slot) == *item)
            continue;
        showItem(slot, *item);
        fill(slot);
    }
}

// A photo already shown is not scaled again unless its box changed.
void TLabelSurface::showPicture(const TBackground &b)
{
    mPicture->setAutoSize(false);
    mPicture->setStretch(b.stretch);
    if (!samePicture(mPicture->picture(), b.picture))
        mPicture->setPicture(b.picture);
    mPicture->setBox(b.box);
    mPicture->setAutoSize(b.autoSize);
    mPicture->setVisible(b.shown);
}

void TLabelSurface::showItem(TItemLabel *slot, const TDesignItem &item)
{
    // Auto-size off while the values go in, so none is measured from another's;
    // turning it on measures the text, and the kept box stands over that: an
    // auto-size item keeps a size the mover gave it until its text changes.
    // A slot that shows the item elsewhere only takes its box: a nudge measures
    // nothing again.
    if (slot->text() != item.text || slot->itemFont() != item.font || slot->curve() != item.curve
        || slot->turn() != item.turn
        || slot->autoSize() != item.autoSize) {
        slot->setAutoSize(false);
        slot->setItemFont(item.font);
        slot->setText(item.text);
        slot->setCurve(item.curve);
        slot->setTurn(item.turn);
        slot->setBox(item.box);
        slot->setAutoSize(item.autoSize);
    }
    slot->setBox(item.box);
    slot->show();
}

} // namespace sleevo
