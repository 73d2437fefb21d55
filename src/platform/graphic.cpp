/*
 * Turns a picture file into a TGraphic and draws it at any size. loadPicture checks the extension
 * against the pictureFormats table and reads the file, then decodePicture picks the decoder;
 * raster decoders come back through fromImage, metafiles arrive already built with a drawing. The
 * same table feeds the open dialog's filter, so a format added there also needs a branch in
 * decodePicture, or its files end in the unknown-extension error.
 */
#include "platform/graphic.h"

#include "platform/dispatch.h"
#include "platform/imagecodecs.h"
#include "platform/metafile.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace sleevo {

TGraphic TGraphic::fromImage(QImage image)
{
    TGraphic g;
    // A null image stays null here and has no size, so the result reports isEmpty and draw skips
    // it.
    g.mImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    g.mSize = g.mImage.size();
    return g;
}

TGraphic TGraphic::fromDrawing(QPicture drawing, QSize naturalSize)
{
    TGraphic g;
    g.mDrawing = std::move(drawing);
    // draw divides by this size, so it must be the extent the drawing was recorded for.
    g.mSize = naturalSize;
    g.mIsDrawing = true;
    return g;
}

void TGraphic::draw(QPainter &painter, const QRect &target) const
{
    if (isEmpty() || target.isEmpty())
        return;
    if (!mIsDrawing) {
        painter.drawImage(target, mImage);
        return;
    }
    painter.save();
    painter.translate(target.topLeft());
    // A 200 by 100 drawing in a 50 by 50 target is scaled by 0.25 and 0.5: the target is filled,
    // the proportions are not kept.
    painter.scale(qreal(target.width()) / mSize.width(), qreal(target.height()) / mSize.height());
    painter.drawPicture(0, 0, mDrawing);
    painter.restore();
}

const std::vector<PictureFormat> &pictureFormats()
{
    static const std::vector<PictureFormat> formats = {
        {"gif", "GIF Image"},       {"png", "Portable Network Graphics"},
        {"jpg", "JPEG Image File"}, {"jpeg", "JPEG Image File"},
        {"bmp", "Bitmaps"},         {"ico", "Icons"},
        {"emf", "Enhanced Metafiles"}, {"wmf", "Metafiles"},
    };
    return formats;
}

QString pictureFilter()
{
    QStringList patterns;
    for (const PictureFormat &f : pictureFormats())
        patterns << QStringLiteral("*.") + QLatin1String(f.extension);
    const QString all = patterns.join(u';');
    // The list alternates caption and pattern, so joining it with bars gives the pairs a filter
    // string needs.
    QStringList entries{QStringLiteral("All (") + all + u')', all};
    for (const PictureFormat &f : pictureFormats()) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(f.extension);
        entries << QLatin1String(f.description) + QStringLiteral(" (") + pattern + u')' << pattern;
    }
    return entries.join(u'|');
}

TGraphic decodePicture(const QString &extension, const QByteArray &bytes)
{
    if (extension == u"gif")
        return TGraphic::fromImage(decodeGif(bytes));
    if (extension == u"png")
        return TGraphic::fromImage(decodePng(bytes));
    if (extension == u"jpg" || extension == u"jpeg")
        return TGraphic::fromImage(decodeJpeg(bytes));
    if (extension == u"bmp")
        return TGraphic::fromImage(decodeBmp(bytes));
    if (extension == u"ico")
        return TGraphic::fromImage(decodeIco(bytes));
    if (extension == u"emf")
        return decodeEmf(bytes);
    if (extension == u"wmf")
        return decodeWmf(bytes);
    throw AppError(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
}

TGraphic loadPicture(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    const QString lower = extension.toLower();
    // The extension is settled before the file is touched, so an unknown one is reported even when
    // the file does not exist.
    bool known = false;
    for (const PictureFormat &f : pictureFormats())
        known = known || lower == QLatin1String(f.extension);
    if (!known)
        throw AppError(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));

    QFile file(path);
    QString reason;
    // reason stays empty only when the file was opened.
    if (QFileInfo(path).isDir())
        reason = QStringLiteral("Is a directory");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (!reason.isEmpty())
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));

    return decodePicture(lower, file.readAll());
}

} // namespace sleevo
