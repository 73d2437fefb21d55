#include "output/render.h"

#include "document/design.h"
#include "document/labelgeometry.h"
#include "document/labeltypes.h"
#include "output/painting.h"
#include "output/printpicture.h"
#include "picture/apperror.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace sleevo {

namespace {

void paintOutline(QPainter &p, const TOutline &outline)
{
    p.save();
    p.translate(outline.box.topLeft());
    // Cut at the box, as the shape's own window is on screen.
    p.setClipRect(QRect(QPoint(0, 0), outline.box.size()), Qt::IntersectClip);
    paintShape(p, outline.box.size(), outline.kind, outline.penWidth, outline.disc);
    p.restore();
}

// Device units of the PDF page: fine enough that no coordinate is rounded visibly.
constexpr int kPdfResolution = 1200;

// The toolkit rounds a PDF page to whole points (120 mm would be 340 pt, 0.06 mm
// short) but writes the box with six decimals: the exact size, written in the
// same number of characters, leaves every offset in the file as it was.
void setExactMediaBox(QByteArray &pdf, QSizeF sizePt)
{
    const auto box = [](qreal w, qreal h) {
        return "/MediaBox [0 0 " + QByteArray::number(w, 'f', 6) + ' ' + QByteArray::number(h, 'f', 6) + ']';
    };
    const QByteArray from = box(std::round(sizePt.width()), std::round(sizePt.height()));
    const QByteArray exact = box(sizePt.width(), sizePt.height());
    const qsizetype at = pdf.indexOf(from);
    if (at < 0 || exact.size() != from.size())
        return;
    pdf.replace(at, from.size(), exact);
}

// The label's shape cut at an item's box.
QPainterPath itemClip(const QPainterPath &shape, const QRect &box)
{
    QPainterPath clip;
    clip.addRect(box);
    return shape.contains(QRectF(box)) ? clip : shape.intersected(clip);
}

// How a label is drawn: the surface's pixels; vectors with the whole picture, as
// the PDF export hands it on; vectors with the part of the picture that shows,
// for a print.
enum class Drawing { Pixels, Vectors, PrintVectors };

// The label's elements over white in the surface's paint order, clipped to the
// label's shape. For pixels the clip and the hole are the surface's own pixel
// regions and each item is copied as the screen shows it; for a vector target
// they are exact curves, texts stay text and the picture keeps its own pixels.
void paintLabel(const TLabelView &label, QPainter &p, Drawing drawing, TPictureStrips *strips = nullptr)
{
    const bool vector = drawing != Drawing::Pixels;
    const TLabelGeometry &g = label.geometry;
    const QRect all(QPoint(0, 0), g.size);

    // 1. White everywhere, also where the window shows the workspace.
    p.fillRect(all, Qt::white);

    // 2. The surface's contents in its paint order, clipped to the label's shape.
    const QPainterPath shape = vector ? labelShapePath(g) : QPainterPath();
    if (vector)
        p.setClipPath(shape);
    else
        p.setClipRegion(g.region);
    paintOutline(p, g.outline);
    if (g.hasHole)
        paintOutline(p, g.holeOutline);
    if (label.picture) {
        const TLabelView::Picture &picture = *label.picture;
        if (drawing == Drawing::PrintVectors && !picture.picture.isDrawing())
            paintPictureShown(p, picture.picture.image(), picture.box, picture.stretch, strips);
        else
            paintPicture(p, picture.picture, picture.box, picture.stretch, g.size, vector,
                         picture.scaled ? &*picture.scaled : nullptr);
    }
    const QPointF centre = labelCentre(g.size);
    for (const TLabelView::Item &item : label.items) {
        if (vector) {
            // The item's part of the shape in place of the shape, never within
            // it: a PDF writes the whole clip again at each change, and the
            // shape's curves twice an item were most of a print's page
            // (print_bench). The shape is not needed again after the items.
            p.setClipPath(itemClip(shape, item.box), Qt::ReplaceClip);
            paintItemText(p, item.box, item.text, item.font, item.color, item.curve, centre, item.turn);
        } else {
            // As the screen keeps it: a huge box only where it can show.
            const QRect part = pixelBoxPart(item.box, g.size);
            p.drawImage(item.box.topLeft() + part.topLeft(),
                        itemImage(item.box.size(), part, item.text, item.font, item.color, item.curve,
                                  centre - item.box.topLeft(), item.turn));
        }
    }

    // 3. The hole, white over everything (cut out of the clip for vectors).
    if (g.hasHole && !vector) {
        p.setClipRegion(g.hole.translated(g.holeBox.topLeft()));
        p.fillRect(g.holeBox, Qt::white);
    }
}

} // namespace

TLabelView labelView(const TDesign &design, int ppi)
{
    TLabelView label;
    label.type = design.type;
    label.geometry = labelGeometry(design.type, ppi);
    const TBackground &b = design.background;
    if (b.shown)
        label.picture = TLabelView::Picture{b.picture, b.box, b.stretch, std::nullopt};
    std::vector<const TDesignItem *> bySlot;
    for (const TDesignItem &item : design.items)
        bySlot.push_back(&item);
    std::stable_sort(bySlot.begin(), bySlot.end(),
                     [](const TDesignItem *a, const TDesignItem *b) { return a->slot < b->slot; });
    for (const TDesignItem *item : bySlot)
        label.items.push_back(
            {item->text, item->box, toQFont(item->font, ppi), toQColor(item->font.color), item->curve, item->turn});
    return label;
}

QImage renderLabelImage(const TLabelView &label)
{
    QImage image(label.geometry.size, QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    QPainter p(&image);
    paintLabel(label, p, Drawing::Pixels);
    return image;
}

QByteArray renderPdfPage(const QPageSize &page, int resolution, const std::function<void(QPainter &)> &paint)
{
    return renderPdfPages(page, resolution, 1, [&](QPainter &p, int) { paint(p); });
}

QByteArray renderPdfPages(const QPageSize &page, int resolution, int pages,
                          const std::function<void(QPainter &, int)> &paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QCoreApplication::applicationName());
    pdf.setResolution(resolution);
    pdf.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&pdf))
        throw AppError(QStringLiteral("The PDF could not be made"));
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !pdf.newPage())
            throw AppError(QStringLiteral("The PDF could not be made"));
        paint(p, i);
    }
    if (!p.end())
        throw AppError(QStringLiteral("The PDF could not be made"));
    return bytes;
}

QByteArray renderLabelPdf(const TLabelView &label)
{
    const QSizeF sizeMm = labelSizeMm(label.type);
    QByteArray bytes = renderPdfPage(
        QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), kPdfResolution,
        [&](QPainter &p) {
            // Pictures go in deflated, never as JPEG, and a stretched one is
            // smoothed by the viewer as on screen.
            p.setRenderHint(QPainter::LosslessImageRendering);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::Antialiasing);
            // The surface's W × H pixels span the label's physical size.
            p.scale(sizeMm.width() / 25.4 * kPdfResolution / label.geometry.size.width(),
                    sizeMm.height() / 25.4 * kPdfResolution / label.geometry.size.height());
            paintLabel(label, p, Drawing::Vectors);
        });
    setExactMediaBox(bytes, sizeMm / 25.4 * 72);
    return bytes;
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

void RenderLabelSharp(const TLabelView &label, QPainter &target, int DW, int DH, TPictureStrips *strips)
{
    target.save();
    target.setRenderHint(QPainter::LosslessImageRendering);
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.setRenderHint(QPainter::Antialiasing);
    target.scale(qreal(DW) / label.geometry.size.width(), qreal(DH) / label.geometry.size.height());
    paintLabel(label, target, Drawing::PrintVectors, strips);
    target.restore();
}

} // namespace sleevo
