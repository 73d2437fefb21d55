// The view's zoom: keys, and the zoom shown in the header. The wheel is the
// surface's own; neither changes the design.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "surface/labelsurface.h"

#include <QShortcut>

namespace sleevo {

void TSleevoForm::CreateViewKeys()
{
    // In the header's free space at the right, level with the web address.
    ViewZoomLabel = new TTextLabel(TopPanel);
    ViewZoomLabel->setObjectName(QStringLiteral("ViewZoomLabel"));
    ViewZoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ViewZoomLabel->setGeometry(TopPanel->width() - scaled(8 + 100), scaled(32), scaled(100), scaled(13));
    ViewZoomLabel->setToolTip(QStringLiteral("Zoom of the view: Ctrl+wheel, Ctrl++ and Ctrl+- zoom, "
                                             "Ctrl+0 fits the label, Ctrl+1 shows 100 %"));
    anchor(ViewZoomLabel, true);

    const auto bind = [this](QKeySequence keys, void (TSleevoForm::*command)(QObject *)) {
        auto *shortcut = new QShortcut(keys, this);
        QObject::connect(shortcut, &QShortcut::activated, this,
                         [this, shortcut, command] { dispatchEvent([&] { (this->*command)(shortcut); }); });
    };
    bind(QKeySequence::ZoomIn, &TSleevoForm::ViewZoomInClick);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), &TSleevoForm::ViewZoomInClick);
    bind(QKeySequence::ZoomOut, &TSleevoForm::ViewZoomOutClick);
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), &TSleevoForm::ViewFitClick);
    bind(QKeySequence(Qt::CTRL | Qt::Key_1), &TSleevoForm::ViewActualSizeClick);
}

void TSleevoForm::ViewZoomInClick(QObject *)
{
    Panel3->setZoom(viewZoomStep(Panel3->zoom(), 1));
}

void TSleevoForm::ViewZoomOutClick(QObject *)
{
    Panel3->setZoom(viewZoomStep(Panel3->zoom(), -1));
}

void TSleevoForm::ViewFitClick(QObject *)
{
    Panel3->setZoom(Panel3->fitZoom());
}

void TSleevoForm::ViewActualSizeClick(QObject *)
{
    Panel3->setZoom(1);
}

// The nodes follow the framed element; the header shows the zoom.
void TSleevoForm::ViewZoomChanged()
{
    if (Mover)
        Mover->FollowTarget();
    ViewZoomLabel->setText(QStringLiteral("View %1 %").arg(std::lround(Panel3->zoom() * 100)));
}

} // namespace sleevo
