/*
 * Decodes the picture formats whose libraries sit behind loadable modules, and filters SVG before
 * its renderer sees it. The raster decoders differ only in module name and messages:
 * decodeRaster() fetches the module's entry point, passes the size limits and takes over the pixel
 * buffer that comes back. decodeSvg() first has sanitizeSvg() rewrite the document without scripts
 * and outside references, while ElementCount works out how much the inner references would repeat.
 * The rewritten text is then recorded into a QPicture. Input found damaged ends in AppError.
 */
#include "picture/moduledecoders.h"

#include "picture/apperror.h"
#include "picture/decodermodule.h"
#include "picture/imagecodecs.h"
#include "picture/modules.h"

#include <QHash>
#include <QPicture>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace sleevo {

QString pictureNotValid(const char *format)
{
    return QStringLiteral("%1 image is not valid").arg(QLatin1String(format));
}

namespace {

QString needsPackage(const char *pictures, const char *package)
{
    return QStringLiteral("%1 pictures need the package %2").arg(QLatin1String(pictures), QLatin1String(package));
}

TGraphic decodeRaster(const char *module, const QString &missing, const QString &damaged, const QByteArray &bytes)
{
    const auto decode = reinterpret_cast<SleevoDecodeFunction>(moduleEntry(module, "sleevoDecode", missing));
    const SleevoPictureLimits limits{kMaxPictureSide, kMaxPicturePixels};
    SleevoPixels px{nullptr, 0, 0, 0, 0, 0};
    const int status = decode(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
                              &limits, &px);
    // Lack of memory says nothing about the file, so it is not reported as damage.
    if (status == SleevoOutOfMemory)
        throw std::bad_alloc();
    // The buffer's shape is checked as well as the status, because QImage will read whole rows
    // from it: a width of 100 needs a stride of at least 400 bytes.
    if (status != SleevoDecoded || !px.pixels || !pictureSizeAllowed(px.width, px.height)
        || px.stride < px.width * 4) {
        // Until QImage takes the buffer over, it has to be freed here; std::free accepts null, so
        // missing pixels need no case of their own.
        std::free(px.pixels);
        throw AppError(damaged);
    }
    // Opaque pixels are the same premultiplied or not: taken as they stand, no copy is made.
    const QImage::Format format = px.premultiplied || px.opaque ? QImage::Format_ARGB32_Premultiplied
                                                                : QImage::Format_ARGB32;
    // QImage wraps the buffer without copying it and calls the cleanup function when its last
    // shared copy goes.
    QImage image(px.pixels, px.width, px.height, px.stride, format, [](void *p) { std::free(p); }, px.pixels);
    return TGraphic::fromImage(std::move(image));
}

} // namespace

TGraphic decodeWebp(const QByteArray &bytes)
{
    return decodeRaster("webp", needsPackage("WebP", "libwebpdemux2"), pictureNotValid("WebP"), bytes);
}

// AVIF is HEIF holding AV1: the same library reads it, through dav1d.
TGraphic decodeHeic(const QByteArray &bytes)
{
    return decodeRaster("heif", needsPackage("HEIC", "libheif1"), pictureNotValid("HEIF"), bytes);
}

TGraphic decodeHeif(const QByteArray &bytes)
{
    return decodeRaster("heif", needsPackage("HEIF", "libheif1"), pictureNotValid("HEIF"), bytes);
}

TGraphic decodeAvif(const QByteArray &bytes)
{
    return decodeRaster("heif", needsPackage("AVIF", "libheif1"), pictureNotValid("AVIF"), bytes);
}

TGraphic decodeTiff(const QByteArray &bytes)
{
    return decodeRaster("tiff", needsPackage("TIFF", "libtiff6"), pictureNotValid("TIFF"), bytes);
}

TGraphic decodeJxl(const QByteArray &bytes)
{
    return decodeRaster("jxl", needsPackage("JPEG XL", "libjxl0.7"), pictureNotValid("JPEG XL"), bytes);
}

// ---- SVG

namespace {

[[noreturn]] void svgDamaged()
{
    throw AppError(pictureNotValid("SVG"));
}

QStringView localName(QStringView qualified)
{
    // Cuts at the last colon, so xlink:href gives href; a name without a prefix comes back whole.
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon >= 0 ? qualified.mid(colon + 1) : qualified;
}

// Whether every url(…) in a value points inside the document ("#id").
bool urlsStayInside(QStringView value)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = value.indexOf(QLatin1String("url("), from, Qt::CaseInsensitive);
        if (at < 0)
            return true;
        // Steps over the four characters of "url(" and then blanks and quotes, so url( '#a')
        // passes and url(a.png) does not. A value that ends here counts as pointing outside.
        qsizetype i = at + 4;
        while (i < value.size() && (value[i].isSpace() || value[i] == u'"' || value[i] == u'\''))
            ++i;
        if (i >= value.size() || value[i] != u'#')
            return false;
        // One value may hold several references, so the search goes on behind this one.
        from = i;
    }
}

// An embedded picture the renderer may decode: PNG, JPEG or GIF data within the
// bound. Other kinds (an SVG among them) would be read by readers that nothing
// here has checked.
bool embeddedPictureAllowed(QStringView href)
{
    if (!href.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    const qsizetype comma = href.indexOf(u',');
    // Four base64 characters hold three bytes, so the size is bounded before anything is decoded:
    // 4000 characters count as 3000 bytes.
    if (comma < 0 || !href.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
        || (href.size() - comma) / 4 * 3 > kMaxSvgEmbeddedBytes)
        return false;
    // The leading bytes decide the kind, not the media type the URL declares.
    const QByteArray data = QByteArray::fromBase64(href.mid(comma + 1).toLatin1());
    return data.startsWith("\x89PNG\r\n\x1a\n") || data.startsWith("\xff\xd8\xff") || data.startsWith("GIF87a")
        || data.startsWith("GIF89a");
}

// Returns the first href under any prefix, or a null view, which embeddedPictureAllowed() refuses.
// The view points into the attributes and must not outlive them.
QStringView hrefOf(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (localName(a.qualifiedName()) == QLatin1String("href"))
            return a.value();
    }
    return {};
}

// How many elements the renderer visits: each element once, and each reference
// (a <use>, a gradient's href) its target's elements again. Elements are
// numbered in document order; an element's descendants are the numbers up to
// its end.
class ElementCount {
public:
    // The -1 marks an element still open; close() replaces it with the number after the last
    // descendant. Element 2 with descendants 3 and 4 ends at 5, which makes 5 - 2 = 3 elements.
    qint64 add() { mEnd.push_back(-1); return qint64(mEnd.size()) - 1; }
    void close(qint64 element) { mEnd[size_t(element)] = qint64(mEnd.size()); }
    // When an id occurs twice, the later element takes its place.
    void addId(const QString &id, qint64 element) { mIds.insert(id, element); }
    // Has to be called in document order: cost() runs a binary search over mUses by element
    // number.
    void addUse(qint64 element, const QString &targetId) { mUses.push_back({element, targetId}); }

    // Every element drawn; more than kMaxSvgElements, or a reference that leads
    // back to itself, refuses the picture.
    qint64 total()
    {
        mCost.assign(mEnd.size(), kUnknown);
        qint64 sum = qint64(mEnd.size());
        // Capping each step one above the limit keeps the sum from overflowing and still lets the
        // check below see the excess.
        for (const Use &u : mUses)
            sum = std::min(sum + targetCost(u, 0), kMaxSvgElements + 1);
        if (sum > kMaxSvgElements)
            svgDamaged();
        return sum;
    }

private:
    struct Use {
        qint64 element;
        QString targetId;
    };
    static constexpr qint64 kUnknown = -1;
    static constexpr qint64 kCounting = -2;

    qint64 targetCost(const Use &u, int depth)
    {
        const auto it = mIds.constFind(u.targetId);
        // A reference to an id that does not exist costs nothing.
        return it == mIds.constEnd() ? 0 : cost(*it, depth + 1);
    }

    // Counts an element with its descendants and whatever the references among them repeat: three
    // elements, one of them using a target that costs 5, make 8. The result is stored, so a target
    // shared by many references is worked out once.
    qint64 cost(qint64 element, int depth)
    {
        qint64 &c = mCost[size_t(element)];
        // Meeting kCounting means the element was reached again from within its own count, a loop.
        // The depth limit bounds the recursion on long chains without one.
        if (c == kCounting || depth > kMaxSvgDepth)
            svgDamaged();
        if (c != kUnknown)
            return c;
        c = kCounting;
        const qint64 end = mEnd[size_t(element)];
        qint64 sum = end - element;
        // Finds the first reference at or below this element; those before its end belong to its
        // subtree.
        auto u = std::lower_bound(mUses.begin(), mUses.end(), element,
                                  [](const Use &use, qint64 e) { return use.element < e; });
        for (; u != mUses.end() && u->element < end; ++u)
            sum = std::min(sum + targetCost(*u, depth), kMaxSvgElements + 1);
        mCost[size_t(element)] = sum;
        return sum;
    }

    std::vector<qint64> mEnd;
    std::vector<qint64> mCost;
    QHash<QString, qint64> mIds;
    std::vector<Use> mUses;
};

} // namespace

// Copies the document token by token from reader to writer, so whatever is not written is gone.
// The open stack holds the numbers of the written elements whose end tag is still to come.
QByteArray sanitizeSvg(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    // Names as written: the renderer looks attributes up by their prefixed names.
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    ElementCount count;
    std::vector<qint64> open;
    bool sawRoot = false;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(reader.qualifiedName());
            // The outermost element must be svg, and no second one may follow it.
            if (open.empty() && (sawRoot || name != QLatin1String("svg")))
                svgDamaged();
            sawRoot = true;
            if (qint64(open.size()) >= kMaxSvgDepth)
                svgDamaged();
            const QXmlStreamAttributes attributes = reader.attributes();
            const QStringView href = hrefOf(attributes);
            const bool image = name == QLatin1String("image");
            if (name == QLatin1String("script") || name == QLatin1String("foreignObject")
                || (image && !embeddedPictureAllowed(href))) {
                // Reads through the matching end tag, so the EndElement case does not meet it and
                // the open stack stays in step.
                reader.skipCurrentElement();
                break;
            }
            // Skipped elements get no number, so the count covers only what the renderer receives.
            const qint64 element = count.add();
            if (element >= kMaxSvgElements)
                svgDamaged();
            open.push_back(element);
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : attributes) {
                const QStringView attr = localName(a.qualifiedName());
                if (attr == QLatin1String("href")) {
                    // Another file or the network is never named; every reference
                    // inside (a <use>, a gradient's parent) counts as a repetition.
                    if (image ? !embeddedPictureAllowed(a.value()) : !a.value().startsWith(u'#'))
                        continue;
                    if (!image)
                        count.addUse(element, a.value().mid(1).toString());
                }
                // Applies to every attribute: a single url() pointing outside drops the whole
                // attribute.
                if (!urlsStayInside(a.value()))
                    continue;
                if (attr == QLatin1String("id"))
                    count.addId(a.value().toString(), element);
                writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            if (name == QLatin1String("style")) {
                // A style sheet's text as a whole: an @import or outside url() drops it.
                const QString css = reader.readElementText(QXmlStreamReader::SkipChildElements);
                if (!css.contains(QLatin1String("@import"), Qt::CaseInsensitive) && urlsStayInside(css))
                    writer.writeCharacters(css);
                // readElementText() has consumed the end tag, so the element is closed here and
                // not in the EndElement case.
                writer.writeEndElement();
                count.close(element);
                open.pop_back();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open.empty())
                svgDamaged();
            writer.writeEndElement();
            count.close(open.back());
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                writer.writeCharacters(reader.text().toString());
            break;
        default: // the document type and its entities, comments, instructions
            break;
        }
    }
    // Comes before total(), which relies on every element having its end recorded.
    if (reader.hasError() || !sawRoot || !open.empty())
        svgDamaged();
    // Called for its refusal; the sum itself is not needed.
    count.total();
    return out;
}

TGraphic decodeSvg(const QByteArray &bytes)
{
    const QByteArray svg = sanitizeSvg(bytes);
    using Record = int (*)(const char *, size_t, QPicture *, int, long long, int *, int *);
    // The cast is unchecked, so Record has to match the module's function exactly.
    const auto record = reinterpret_cast<Record>(
        moduleEntry("svg", "sleevoRecordSvg", needsPackage("SVG", "libqt6svg6")));
    QPicture drawing;
    int width = 0;
    int height = 0;
    if (record(svg.constData(), size_t(svg.size()), &drawing, kMaxPictureSide, kMaxPicturePixels, &width, &height)
        != SleevoDecoded)
        svgDamaged();
    return TGraphic::fromDrawing(std::move(drawing), QSize(width, height));
}

} // namespace sleevo
