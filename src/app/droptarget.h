#pragma once

#include <QObject>
#include <QString>

class QMimeData;

namespace sleevo {

class TSleevoForm;

// The file a drag offers the window: the first of its files when that is a label
// file or a picture; empty when the drag offers nothing the window takes.
QString droppedFile(const QMimeData *data);

// Makes the window take label files and pictures dropped on it: a label as Open
// would take it, a picture as "Select Image" would.
class TDropTarget : public QObject {
public:
    explicit TDropTarget(TSleevoForm *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSleevoForm *mForm;
};

} // namespace sleevo
