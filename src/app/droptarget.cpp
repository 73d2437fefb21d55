/*
 * Answers drags over the window and turns a drop into an opened file. An event filter on the form
 * puts the drag and the drop through the same droppedFile check, so what the drag was promised is
 * what the drop does, and the accepted path then goes to openGivenFile in a queued call.
 */
#include "app/droptarget.h"

#include "app/givenfile.h"
#include "app/sleevoform.h"
#include "platform/dispatch.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace sleevo {

QString droppedFile(const QMimeData *data)
{
    // constFirst below needs a non-empty list.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl first = data->urls().constFirst();
    if (!first.isLocalFile())
        return {};
    const QString path = first.toLocalFile();
    return kindOfFile(path) == FileKind::Other ? QString() : path;
}

TDropTarget::TDropTarget(TSleevoForm *form) : QObject(form), mForm(form)
{
    form->setAcceptDrops(true);
    form->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (droppedFile(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Copied out now, because the event no longer exists when the queued call runs.
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The save question and any error report are modal: let the drag end first.
        QMetaObject::invokeMethod(
            mForm, [form = mForm, path] { dispatchEvent([&] { openGivenFile(*form, path); }); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace sleevo
