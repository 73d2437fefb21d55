#pragma once

#include <QPainter>

class QPaintDevice;

namespace sleevo {

// A one-page print job: begun on printer with the page's origin at the corner of
// the printable area (paper and orientation as chosen), images kept lossless,
// and ended on every path once begun. Raises AppError when it cannot start.
class TPrintPage {
public:
    explicit TPrintPage(QPaintDevice *printer);
    ~TPrintPage() { mPainter.end(); }
    TPrintPage(const TPrintPage &) = delete;
    TPrintPage &operator=(const TPrintPage &) = delete;
    QPainter &painter() { return mPainter; }
    // Ends the page and starts the next of the same job; raises AppError.
    void newPage();

private:
    QPainter mPainter;
    QPaintDevice *mPrinter;
};

} // namespace sleevo
