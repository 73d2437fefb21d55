/*
 * Window caption, size and position worked out from the arguments alone, with no state kept
 * between calls.
 */
#include "app/windowrules.h"

#include "document/metrics.h"

#include <algorithm>

namespace sleevo {

QString captionText(const QString &title, const QString &fileName, bool modified)
{
    if (fileName.isEmpty())
        return title + (modified ? QStringLiteral(" - [new*]") : QStringLiteral(" - [new]"));
    return title + QStringLiteral(" - ") + fileName + (modified ? QStringLiteral("*") : QString());
}

int formClientHeight(int standardHeight, int rightPanelHeight, int topPanelHeight)
{
    // The 6 is added whichever height wins: 400, 450 and 80 give 536.
    return std::max(standardHeight, rightPanelHeight) + topPanelHeight + 6;
}

int formClientWidth(int standardWidth, int rightPanelWidth, int menuPanelWidth)
{
    // Only the label's side gets the 60: 500, 200 and 600 give max(760, 800) = 800.
    return std::max(standardWidth + rightPanelWidth + 60, rightPanelWidth + menuPanelWidth);
}

QPoint centredWindowPos(QSize workArea, QSize outerSize)
{
    // Halves round towards zero: 101 pixels too wide gives x = -50.
    return QPoint((workArea.width() - outerSize.width()) / 2,
                  (workArea.height() - outerSize.height()) / 2);
}

} // namespace sleevo
