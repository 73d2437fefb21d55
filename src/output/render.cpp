#include "output/render.h"

#include "platform/dispatch.h"
#include "surface/itemlabel.h"
#include "surface/labeltypes.h"
#include "surface/painting.h"
#include "surface/picture.h"
#include "surface/shape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

namespace sleevo {

namespace {

void paintShapeElement(QPainter &p, const TShape *shape)
{
    p.save();
    p.translate(shape->pos());
    // Cut at the box, as the shape's own window is on screen.
    p.setClipRect(QRect(QPoint(0, 0), shape->size()), Qt::IntersectClip);
    paintShape(p, shape->size(), shape->shape(), shape->penWidth(), shape->disc());
    p.restore();
}

// Device units of the PDF page: fine enough that no coordinate is rounded visibly.
constexpr int kPdfResolution = 1200;

// The toolkit rounds a PDF page to whole points (120 mm would be 340 pt, 0.06 mm
// short) but writes the box with six decimals: the exact size, written in the
// same number of characters, leaves every offset in the file as it was.
void setExactMediaBox(QByteArray &pdf, qreal sidePt)
{
    const QByteArray rounded = QByteArray::number(std::round(sidePt), 'f', 6);
    const QByteArray exact = QByteArray::number(sidePt, 'f', 6);
    const QByteArray from = "/MediaBox [0 0 " + rounded + ' ' + rounded + ']';
    const qsizetype at = pdf.indexOf(from);
    if (at < 0 || exact.size() != rounded.size())
        return;
    pdf.replace(at, from.size(), "/MediaBox [0 0 " + exact + ' ' + exact + ']');
}

// The label's elements over white in the surface's paint order, clipped to the
// label's shape. For pixels the clip and the hole are the surface's own pixel
// regions and each item is copied as the screen shows it; for a vector target
// they are exact curves, texts stay text and the picture keeps its own pixels.
void paintLabel(const TLabelView &label, QPainter &p, bool vector)
{
    const QRect all(QPoint(0, 0), label.size);
    const bool disc = !label.holeBox.isEmpty();

    // 1. White everywhere, also where the window shows the workspace.
    p.fillRect(all, Qt::white);

    // 2. The surface's contents in its paint order, clipped to the label's shape.
    if (vector) {
        QPainterPath shape;
        if (isCaseType(label.type))
            shape.addRect(all);
        else
            shape.addEllipse(all);
        if (disc) {
            QPainterPath hole;
            hole.addEllipse(label.holeBox);
            shape -= hole;
        }
        p.setClipPath(shape);
    } else {
        p.setClipRegion(label.region);
    }
    for (const TShape *shape : label.outlines)
        paintShapeElement(p, shape);
    if (label.picture)
        label.picture->paintTo(p, label.picture->pos(), vector);
    for (const TItemLabel *item : label.items) {
        if (vector)
            item->paintTo(p, item->pos());
        else
            p.drawImage(item->pos(), item->drawing());
    }

    // 3. The hole, white over everything (cut out of the clip for vectors).
    if (disc && !vector) {
        p.setClipRegion(label.hole);
        p.fillRect(label.holeBox, Qt::white);
    }
}

} // namespace

QImage renderLabelImage(const TLabelView &label)
{
    QImage image(label.size, QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    QPainter p(&image);
    paintLabel(label, p, false);
    return image;
}

QByteArray renderLabelPdf(const TLabelView &label)
{
    const int sizeMm = labelTypeInfo(label.type).size / 100;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QCoreApplication::applicationName());
    pdf.setResolution(kPdfResolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(sizeMm, sizeMm), QPageSize::Millimeter, QString(),
                                            QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&pdf))
        throw AppError(QStringLiteral("The PDF could not be made"));
    // Pictures go in deflated, never as JPEG, and a stretched one is smoothed by
    // the viewer as on screen.
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // The surface's W × H pixels span the label's physical size.
    const qreal across = sizeMm / 25.4 * kPdfResolution;
    p.scale(across / label.size.width(), across / label.size.height());
    paintLabel(label, p, true);
    if (!p.end())
        throw AppError(QStringLiteral("The PDF could not be made"));
    setExactMediaBox(bytes, QPageSize(QSizeF(sizeMm, sizeMm), QPageSize::Millimeter).definitionSize()
                                .width() / 25.4 * 72);
    return bytes;
}

TPrintPage::TPrintPage(QPaintDevice *printer)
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

void RenderLabel(const TLabelView &label, QPainter &target, int DW, int DH)
{
    const QImage image = renderLabelImage(label);
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform, false);
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(QRect(0, 0, DW, DH), image);
    target.restore();
}

void RenderLabelSharp(const TLabelView &label, QPainter &target, int DW, int DH)
{
    target.save();
    target.setRenderHint(QPainter::LosslessImageRendering);
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.setRenderHint(QPainter::Antialiasing);
    target.scale(qreal(DW) / label.size.width(), qreal(DH) / label.size.height());
    paintLabel(label, target, true);
    target.restore();
}

} // namespace sleevo
