#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace sleevo {

// "Sleevo - [new]", "Sleevo - [new*]", "Sleevo - " + path, and the same with "*".
QString captionText(const QString &title, const QString &fileName, bool modified);

// The client size FormCreate gives the window: room for the 120 mm label or the
// tool column, whichever is taller, below the header; room for the label and the
// tool column, or for the command strip and the tool column, whichever is wider.
int formClientHeight(int standardHeight, int rightPanelHeight, int topPanelHeight);
int formClientWidth(int standardWidth, int rightPanelWidth, int menuPanelWidth);

// The window's position centred on a work area measured from the screen's corner;
// a window larger than the area gets a negative position.
QPoint centredWindowPos(QSize workArea, QSize outerSize);

} // namespace sleevo
