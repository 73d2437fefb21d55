/*
 * Turns a QImage into the bytes of a JPEG, BMP, PNG or GIF file, held in a QByteArray. Each
 * encoder first converts the pixels to one fixed layout, then writes the format by hand (BMP) or
 * through a C library whose output is collected in memory. JPEG and PNG errors come back by
 * longjmp into a small C-style function, and its caller turns the result into an AppError. GIF
 * needs two passes first: an octree picks the palette, then error diffusion maps each pixel to an
 * entry. A static table ties file extensions to the encoders.
 */
#include "picture/encoders.h"

#include "picture/apperror.h"
#include "picture/gifhandle.h"
#include "picture/formattable.h"
#include "picture/jpegerrors.h"

#include <csetjmp>
#include <cstdlib>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace sleevo {

// ---- JPEG

namespace {

// The frame libjpeg may longjmp to holds only C data; rows are 24-bit RGB.
int compressJpeg(const unsigned char *const *rows, int width, int height, unsigned char **out,
                 unsigned long *outSize)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = jpegErrorExit;
    jerr.code = 0;
    // Set before the first library call that can fail, so that a later error can land here and
    // release the compressor. The caller takes zero as success, so an error without a recorded
    // code becomes -1.
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return jerr.code ? jerr.code : -1;
    }
    // 1.-2. The compressor, into memory.
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    // 3. Three-component RGB with the library's defaults, quality 90.
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The order matters: jpeg_set_defaults reads in_color_space, so the input fields come first,
    // and it resets the quality, so the 90 comes after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // 4. The rows from the top.
    jpeg_start_compress(&cinfo, TRUE);
    // The library advances next_scanline itself as it takes each row, so the loop needs no counter
    // of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char *>(rows[cinfo.next_scanline]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // 5.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

// The picture as 24-bit RGB, with a pointer to each of its rows for the C libraries.
struct RgbRows {
    explicit RgbRows(const QImage &image) : rgb(image.convertToFormat(QImage::Format_RGB888))
    {
        // Rows of a QImage are padded to 4 bytes (3 pixels take 9 bytes but occupy 12), hence a
        // pointer per row instead of one packed block. The pointers lead into the pixels of rgb
        // and hold only while that image lives unchanged; constScanLine is used because scanLine
        // could detach and move the data.
        for (int y = 0; y < rgb.height(); ++y)
            rows.push_back(rgb.constScanLine(y));
    }
    QImage rgb;
    std::vector<const unsigned char *> rows;
};

} // namespace

QByteArray encodeJpeg(const QImage &image)
{
    const RgbRows rgb(image);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int code = compressJpeg(rgb.rows.data(), rgb.rgb.width(), rgb.rgb.height(), &out, &size);
    // jpeg_mem_dest allocates with malloc, so the buffer must go back through free and not delete.
    // The QByteArray built below copies the bytes before that happens.
    std::unique_ptr<unsigned char, void (*)(void *)> owned(out, std::free);
    if (code)
        throw AppError(QStringLiteral("JPEG error #%1").arg(code));
    return QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
}

// ---- BMP

namespace {

// Appends the value low byte first, whatever the byte order of the machine: 40 as quint32 becomes
// 28 00 00 00 in hex. Callers name T explicitly because its size decides how many bytes are
// written. The unsigned cast keeps the sign of a negative value out of the shift.
template <class T>
void put(QByteArray &out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.append(char((std::make_unsigned_t<T>(value) >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray encodeBmp(const QImage &image)
{
    const QImage px = image.convertToFormat(QImage::Format_RGB32);
    const quint32 rowBytes = quint32(px.width()) * 4; // 32 bits: always a multiple of 4
    const quint32 dataSize = rowBytes * quint32(px.height());
    QByteArray out;
    // 54 is the 14-byte file header plus the 40-byte info header, and also the offset of the
    // pixels. A picture 2 wide and 3 high has rows of 8 bytes, 24 bytes of pixels and a file of
    // 78.
    out.reserve(int(54 + dataSize));
    out.append("BM", 2);
    put<quint32>(out, 54 + dataSize);
    put<quint16>(out, 0);
    put<quint16>(out, 0);
    put<quint32>(out, 54);
    put<quint32>(out, 40);
    put<qint32>(out, px.width());
    put<qint32>(out, px.height()); // positive: bottom-up
    put<quint16>(out, 1);
    put<quint16>(out, 32);
    put<quint32>(out, 0); // no compression
    put<quint32>(out, dataSize);
    put<qint32>(out, 0);
    put<qint32>(out, 0);
    put<quint32>(out, 0);
    put<quint32>(out, 0);
    // The last row goes first to match the positive height in the header. Pixels are copied as
    // they lie in memory, which on a little-endian machine is blue, green, red and a filler byte.
    for (int y = px.height() - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char *>(px.constScanLine(y)), qsizetype(rowBytes));
    return out;
}

// ---- PNG

namespace {

struct PngSink {
    QByteArray *out;
    bool failed;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto *sink = static_cast<PngSink *>(png_get_io_ptr(png));
    // A C++ exception must not travel through libpng's C frames, so it is caught here and reported
    // as a libpng error instead.
    try {
        sink->out->append(reinterpret_cast<const char *>(data), qsizetype(length));
    } catch (...) {
        sink->failed = true;
        png_error(png, "out of memory");
    }
}

// There is nothing to flush in memory, but the function must exist: given a null one, libpng falls
// back to its default, which treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// The frame libpng may longjmp to holds only C data and pointers.
bool compressPng(const unsigned char *const *rows, int width, int height, PngSink *sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Errors from the calls below return to this point. Neither png nor info is assigned after
    // setjmp, so both still hold their values after a jump and can be destroyed.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Sub stores each byte as its difference from the same channel of the pixel to the left, so no
    // earlier row is consulted.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 7);
    png_set_compression_buffer_size(png, 65535); // each IDAT chunk at most this long
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows[y]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray encodePng(const QImage &image)
{
    const RgbRows rgb(image);
    QByteArray out;
    PngSink sink{&out, false};
    // A failure may leave part of a file in out; the throw discards it. A null image ends here
    // too, since libpng rejects a zero width or height.
    if (!compressPng(rgb.rows.data(), rgb.rgb.width(), rgb.rgb.height(), &sink))
        throw AppError(QStringLiteral("PNG image could not be written"));
    return out;
}

// ---- GIF: the octree quantiser

namespace {

constexpr int kOctreeDepth = 6;

struct OctreeNode {
    OctreeNode *children[8] = {};
    bool leaf = false;
    quint64 count = 0, red = 0, green = 0, blue = 0;
};

// Each level splits the colour cube by one bit of red, green and blue, so a path of six steps uses
// the top 6 bits per channel, and colours differing only in the low 2 bits share a leaf. Leaves
// hold sums and counts, from which the palette averages are made.
class Octree {
public:
    Octree() : mRoot(newNode(0)) {}

    void add(QRgb c)
    {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        OctreeNode *node = mRoot;
        for (int level = 0; !node->leaf; ++level) {
            const int shift = 7 - level;
            // The bits form a number from 0 to 7, red highest. For (200, 100, 50) the top bits are
            // 1, 0, 0, giving child 4; the next bits are 1, 1, 0, giving child 6.
            const int index = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
            if (!node->children[index])
                node->children[index] = newNode(level + 1);
            node = node->children[index];
        }
        node->count += 1;
        node->red += quint64(r);
        node->green += quint64(g);
        node->blue += quint64(b);
    }

    // Merges the most recently created node of the deepest level that has children.
    void reduceTo(int maxLeaves)
    {
        // The children of the chosen node are all leaves, because every deeper level has no
        // reducible nodes left. Once merged, the node is a leaf itself, and add stops there for
        // later colours of that region.
        while (mLeaves > maxLeaves) {
            int level = kOctreeDepth - 1;
            while (level > 0 && mReducible[level].empty())
                --level;
            if (mReducible[level].empty())
                return;
            OctreeNode *node = mReducible[level].back();
            mReducible[level].pop_back();
            int merged = 0;
            for (OctreeNode *&child : node->children) {
                if (!child)
                    continue;
                node->count += child->count;
                node->red += child->red;
                node->green += child->green;
                node->blue += child->blue;
                child = nullptr;
                ++merged;
            }
            node->leaf = true;
            // The merged leaves vanish and the node becomes one: three children lower the count by
            // 2. A single child lowers it by 0, so the loop may need several rounds.
            mLeaves -= merged - 1;
        }
    }

    void palette(const OctreeNode *node, std::vector<QRgb> &out) const
    {
        if (node->leaf) {
            // Integer division rounds down: reds of 10 and 13 average to 11. A tree that received
            // no pixels has a childless root that is not a leaf, and so yields an empty palette.
            if (node->count)
                out.push_back(qRgb(int(node->red / node->count), int(node->green / node->count),
                                   int(node->blue / node->count)));
            return;
        }
        for (const OctreeNode *child : node->children) {
            if (child)
                palette(child, out);
        }
    }
    const OctreeNode *root() const { return mRoot; }

private:
    OctreeNode *newNode(int level)
    {
        mNodes.push_back(std::make_unique<OctreeNode>());
        OctreeNode *node = mNodes.back().get();
        if (level == kOctreeDepth) {
            node->leaf = true;
            ++mLeaves;
        } else {
            mReducible[level].push_back(node);
        }
        return node;
    }

    // Owns every node until the tree is destroyed, including merged children, so the plain
    // pointers elsewhere need no deletion.
    std::vector<std::unique_ptr<OctreeNode>> mNodes;
    std::vector<OctreeNode *> mReducible[kOctreeDepth];
    int mLeaves = 0;
    // Must stay the last member: its initialiser calls newNode, which uses the three members
    // above, and members are constructed in order of declaration.
    OctreeNode *mRoot;
};

} // namespace

std::vector<QRgb> octreePalette(const QImage &image, int maxColors)
{
    const QImage px = image.convertToFormat(QImage::Format_RGB32);
    Octree tree;
    for (int y = 0; y < px.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(px.constScanLine(y));
        for (int x = 0; x < px.width(); ++x) {
            tree.add(row[x]);
            // Reducing after each pixel keeps the tree small, since one pixel adds at most one
            // leaf. It also makes the palette depend on the order in which pixels are visited.
            tree.reduceTo(maxColors);
        }
    }
    std::vector<QRgb> palette;
    tree.palette(tree.root(), palette);
    return palette;
}

namespace {

// The nearest palette entry by squared RGB distance; the first of equals wins.
class NearestColor {
public:
    explicit NearestColor(const std::vector<QRgb> &palette) : mPalette(palette), mCache(kCacheSize) {}

    uchar operator()(int r, int g, int b)
    {
        const quint32 key = quint32(r << 16 | g << 8 | b);
        // The product wraps at 32 bits and its top 16 bits select the slot. Different colours can
        // meet in one slot; the stored key tells them apart, and the newer one replaces the older.
        Slot &slot = mCache[(key * 2654435761u) >> (32 - kCacheBits)];
        if (slot.key == key + 1)
            return slot.index;
        int best = 0;
        int bestDistance = INT_MAX;
        for (size_t i = 0; i < mPalette.size(); ++i) {
            const int dr = r - qRed(mPalette[i]), dg = g - qGreen(mPalette[i]), db = b - qBlue(mPalette[i]);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = int(i);
            }
        }
        slot = Slot{key + 1, uchar(best)};
        return uchar(best);
    }

private:
    static constexpr int kCacheBits = 16;
    static constexpr size_t kCacheSize = size_t(1) << kCacheBits;
    struct Slot {
        quint32 key = 0; // colour + 1; 0 is empty
        uchar index = 0;
    };
    const std::vector<QRgb> &mPalette;
    std::vector<Slot> mCache;
};

} // namespace

// Error diffusion in a serpentine: even rows run left to right, odd rows right to left, and the
// neighbours receiving the error are mirrored with dir. An empty palette gives all zero indexes.
std::vector<uchar> ditherToPalette(const QImage &image, const std::vector<QRgb> &palette)
{
    const QImage px = image.convertToFormat(QImage::Format_RGB32);
    const int w = px.width(), h = px.height();
    std::vector<uchar> indexes(size_t(w) * size_t(h));
    if (palette.empty() || w == 0)
        return indexes;
    NearestColor nearest(palette);
    // Errors carried to the current and the next row, per channel, two pixels of
    // margin on each side.
    std::vector<int> current(size_t(w + 2) * 3), next(size_t(w + 2) * 3);
    for (int y = 0; y < h; ++y) {
        const bool leftToRight = y % 2 == 0;
        const int dir = leftToRight ? 1 : -1;
        const QRgb *row = reinterpret_cast<const QRgb *>(px.constScanLine(y));
        std::fill(next.begin(), next.end(), 0);
        for (int i = 0; i < w; ++i) {
            const int x = leftToRight ? i : w - 1 - i;
            // Cell x + 1 belongs to pixel x. Errors pushed past either edge land in cell 0 or w +
            // 1, which are never read, so the inner loop needs no edge tests.
            int *e = &current[size_t(x + 1) * 3];
            const int r = std::clamp(qRed(row[x]) + e[0], 0, 255);
            const int g = std::clamp(qGreen(row[x]) + e[1], 0, 255);
            const int b = std::clamp(qBlue(row[x]) + e[2], 0, 255);
            const uchar index = nearest(r, g, b);
            indexes[size_t(y) * size_t(w) + size_t(x)] = index;
            const QRgb chosen = palette[index];
            // Measured from the clamped value, which keeps the error within -255 to 255 and stops
            // it building up where the palette cannot reach a colour.
            const int err[3] = {r - qRed(chosen), g - qGreen(chosen), b - qBlue(chosen)};
            for (int c = 0; c < 3; ++c) {
                // With only black and white, a grey of 100 becomes black and passes 100 * 7 / 16 =
                // 43 ahead; an equal neighbour then counts as 143 and becomes white. Each share is
                // truncated toward zero, so a little error is lost.
                current[size_t(x + 1 + dir) * 3 + size_t(c)] += err[c] * 7 / 16;
                next[size_t(x + 1 - dir) * 3 + size_t(c)] += err[c] * 3 / 16;
                next[size_t(x + 1) * 3 + size_t(c)] += err[c] * 5 / 16;
                next[size_t(x + 1 + dir) * 3 + size_t(c)] += err[c] / 16;
            }
        }
        // The errors gathered for the row below become the current ones; the old buffer is cleared
        // at the start of the next row.
        std::swap(current, next);
    }
    return indexes;
}

namespace {

// giflib hands back the pointer given to EGifOpen in UserData, and takes any result other than
// length as a failed write.
int gifWrite(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

} // namespace

QByteArray encodeGif(const QImage &image)
{
    const std::vector<QRgb> palette = octreePalette(image);
    const std::vector<uchar> indexes = ditherToPalette(image, palette);

    // The local table, padded with black to a power of two.
    int tableSize = 2;
    // GifMakeMapObject accepts only powers of two: 5 colours give a table of 8. Padding goes at
    // the end, so the dithered indexes still point to the right entries.
    while (tableSize < int(palette.size()))
        tableSize *= 2;
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> map(GifMakeMapObject(tableSize, nullptr),
                                                                    GifFreeMapObject);
    if (!map)
        throw AppError(QStringLiteral("GIF image could not be written"));
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[size_t(i)] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    QByteArray out;
    int error = 0;
    // Declared after out, so that on a throw it is destroyed first, while the array it writes to
    // still exists.
    GifWriter gif(EGifOpen(&out, gifWrite, &error));
    const int w = image.width(), h = image.height();
    bool ok = gif != nullptr;
    if (ok) {
        // Must precede EGifPutScreenDesc, which writes the version into the file. That call gets
        // no global colour table, so the image descriptor carries the palette.
        EGifSetGifVersion(gif.get(), false); // GIF87a: no extension blocks
        ok = EGifPutScreenDesc(gif.get(), w, h, 8, 0, nullptr) == GIF_OK
            && EGifPutImageDesc(gif.get(), 0, 0, w, h, false, map.get()) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) {
            ok = EGifPutLine(gif.get(), const_cast<GifPixelType *>(indexes.data() + size_t(y) * size_t(w)), w)
                == GIF_OK;
        }
    }
    if (!ok)
        throw AppError(QStringLiteral("GIF image could not be written"));
    gif.reset(); // writes the trailer
    return out;
}

const std::vector<PictureEncoder> &pictureEncoders()
{
    // Static, so a pointer to one of its rows stays valid for the rest of the program. The two
    // JPEG spellings are separate rows sharing one encoder.
    static const std::vector<PictureEncoder> encoders = {
        {"png", "Portable Network Graphics", encodePng}, {"gif", "GIF Image", encodeGif},
        {"jpg", "JPEG Image File", encodeJpeg},          {"jpeg", "JPEG Image File", encodeJpeg},
        {"bmp", "Bitmaps", encodeBmp},
    };
    return encoders;
}

const PictureEncoder *pictureEncoder(const QString &extension)
{
    return rowOfExtension(pictureEncoders(), extension);
}

QString pictureEncoderFilter()
{
    return filterOfAll(pictureEncoders());
}

} // namespace sleevo
