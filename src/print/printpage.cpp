#include "print/printpage.h"

#include "picture/apperror.h"

#include <QPagedPaintDevice>
#include <QPrinter>

namespace sleevo {

TPrintPage::TPrintPage(QPaintDevice *printer) : mPrinter(printer)
{
    // The toolkit's default margins would move the label off the printable corner.
    if (auto *paper = dynamic_cast<QPrinter *>(printer)) {
        paper->setFullPage(false);
        const QPageLayout layout = paper->pageLayout();
        paper->setPageMargins(layout.minimumMargins(), layout.units());
    }
    if (!mPainter.begin(printer))
        throw AppError(QStringLiteral("The print job could not be started"));
    // The label's own pixels on the page, not a JPEG copy of them.
    mPainter.setRenderHint(QPainter::LosslessImageRendering);
}

void TPrintPage::newPage()
{
    auto *paged = dynamic_cast<QPagedPaintDevice *>(mPrinter);
    if (!paged || !paged->newPage())
        throw AppError(QStringLiteral("The print job could not go on to the next page"));
}

} // namespace sleevo
