// Windows bitmaps, read here rather than by Qt's reader, which refuses files
// that every other reader shows and lets through run-length codes that write
// beyond the picture. A bitmap is refused only for what leaves its pixels
// unknown or unsafe to read: a layout no reader knows, or pixel data the file
// does not hold. The file size, image size and resolution fields change no
// pixel and are not read at all.

#include "picture/imagecodecs.h"

#include "picture/apperror.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <iterator>
#include <new>

namespace sleevo {

namespace {

enum : quint32 { biRgb = 0, biRle8 = 1, biRle4 = 2, biBitfields = 3, biAlphaBitfields = 6 };

constexpr qsizetype kFileHeader = 14;

// The information headers by size. The core header has sizes of 16 bits and
// palette entries of 3 bytes; OS/2's headers give the compression codes past
// run-length other meanings, so they have no colour masks.
struct HeaderKind {
    quint32 size;
    bool core;
    bool masks;
};
constexpr HeaderKind kHeaderKinds[] = {
    {12, true, false},  {16, false, false}, {40, false, true},  {52, false, true},
    {56, false, true},  {64, false, false}, {108, false, true}, {124, false, true},
};

// Each bit count with the compressions it allows.
struct Coding {
    int bits;
    quint32 compression;
};
constexpr Coding kCodings[] = {
    {1, biRgb},  {2, biRgb},        {4, biRgb},             {4, biRle4},  {8, biRgb},
    {8, biRle8}, {16, biRgb},       {16, biBitfields},      {16, biAlphaBitfields},
    {24, biRgb}, {32, biRgb},       {32, biBitfields},      {32, biAlphaBitfields},
};

[[noreturn]] void refuse()
{
    throw AppError(QStringLiteral("Bitmap image is not valid"));
}

// A channel of n bits widened to 8 with its high bits repeated below, so that
// full scale stays 255; a wider channel keeps its top 8 bits.
int widenChannel(quint32 value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return int(value >> (bits - 8));
    int wide = 0;
    for (int filled = 0; filled < 8; filled += bits)
        wide |= int((value << 8 >> bits) >> filled);
    return wide & 0xFF;
}

struct ChannelMask {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    // False for a mask whose bits are not one run.
    bool set(quint32 m)
    {
        mask = m;
        shift = m ? qCountTrailingZeroBits(m) : 0;
        bits = qPopulationCount(m);
        return !m || ((m >> shift) & ((m >> shift) + 1)) == 0;
    }
    int of(quint32 pixel) const { return widenChannel((pixel & mask) >> shift, bits); }
};

// What the headers say about the pixels.
struct Layout {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bits = 0;
    quint32 compression = biRgb;
    qint64 pixelsAt = 0;
    std::array<QRgb, 256> palette{}; // black past the entries the file holds
    ChannelMask red, green, blue, alpha;
};

Layout layoutOf(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (size < kFileHeader + 4 || !bytes.startsWith("BM"))
        refuse();
    const quint32 headerSize = qFromLittleEndian<quint32>(data + 14);
    const auto kind = std::find_if(std::begin(kHeaderKinds), std::end(kHeaderKinds),
                                   [&](const HeaderKind &k) { return k.size == headerSize; });
    if (kind == std::end(kHeaderKinds) || size < kFileHeader + headerSize)
        refuse();
    auto le16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(data + at); };
    auto le32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(data + at); };
    // A short OS/2 header leaves out the fields at its end: they are zero.
    auto field32 = [&](qsizetype at) { return at + 4 <= kFileHeader + headerSize ? le32(at) : 0; };

    Layout l;
    int planes = 0;
    quint32 colours = 0;
    qint64 height = 0;
    if (kind->core) {
        l.width = le16(18);
        height = le16(20);
        planes = le16(22);
        l.bits = le16(24);
    } else {
        l.width = qint32(le32(18));
        height = qint32(le32(22));
        planes = le16(26);
        l.bits = le16(28);
        l.compression = field32(30);
        colours = field32(46);
    }
    const bool masked = l.compression == biBitfields || l.compression == biAlphaBitfields;
    const bool known = std::any_of(std::begin(kCodings), std::end(kCodings), [&](const Coding &c) {
        return c.bits == l.bits && c.compression == l.compression;
    });
    if (planes != 1 || !known || (masked && !kind->masks))
        refuse();
    l.topDown = height < 0;
    l.height = std::abs(height);
    if (!pictureSizeAllowed(l.width, l.height))
        refuse();

    // The colour masks follow a 40-byte header, or stand inside a longer one.
    qint64 paletteAt = kFileHeader + headerSize;
    bool contiguous = true;
    if (masked) {
        const qsizetype masks = kFileHeader + 40;
        const int count = l.compression == biAlphaBitfields || headerSize >= 56 ? 4 : 3;
        if (size < masks + count * 4)
            refuse();
        contiguous = l.red.set(le32(masks)) && l.green.set(le32(masks + 4)) && l.blue.set(le32(masks + 8))
            && (count < 4 || l.alpha.set(le32(masks + 12)));
        if (headerSize == 40)
            paletteAt += count * 4;
    } else if (l.bits == 16) {
        l.red.set(0x7C00);
        l.green.set(0x03E0);
        l.blue.set(0x001F);
    } else {
        l.red.set(0xFF0000);
        l.green.set(0x00FF00);
        l.blue.set(0x0000FF);
    }
    if (!contiguous)
        refuse();

    // The palette lies between the headers and the pixels: as many entries as
    // the header declares, the bit count allows and that room holds.
    l.pixelsAt = le32(10);
    if (l.pixelsAt < paletteAt || l.pixelsAt > size)
        refuse();
    if (l.bits <= 8) {
        const int entry = kind->core ? 3 : 4;
        const qint64 allowed = qint64(1) << l.bits;
        const qint64 declared = colours && colours < allowed ? colours : allowed;
        const qint64 held = std::min(declared, (l.pixelsAt - paletteAt) / entry);
        l.palette.fill(qRgb(0, 0, 0));
        for (qint64 i = 0; i < held; ++i) {
            const uchar *p = data + paletteAt + i * entry;
            l.palette[size_t(i)] = qRgb(p[2], p[1], p[0]);
        }
    }
    return l;
}

QImage newPicture(const Layout &l)
{
    QImage out(int(l.width), int(l.height), QImage::Format_ARGB32);
    if (out.isNull())
        throw std::bad_alloc();
    return out;
}

QRgb *rowOf(QImage &out, const Layout &l, qint64 stored)
{
    return reinterpret_cast<QRgb *>(out.scanLine(int(l.topDown ? stored : l.height - 1 - stored)));
}

void readRow(const Layout &l, const uchar *src, QRgb *dst)
{
    const qint64 w = l.width;
    if (l.bits <= 8) {
        const int bits = l.bits, max = (1 << bits) - 1;
        for (qint64 x = 0; x < w; ++x) {
            const qint64 bit = x * bits;
            dst[x] = l.palette[size_t((src[bit / 8] >> (8 - bits - bit % 8)) & max)];
        }
        return;
    }
    if (l.bits == 24) {
        for (qint64 x = 0; x < w; ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
        return;
    }
    const int bytes = l.bits / 8;
    for (qint64 x = 0; x < w; ++x, src += bytes) {
        const quint32 p = bytes == 2 ? qFromLittleEndian<quint16>(src) : qFromLittleEndian<quint32>(src);
        dst[x] = qRgba(l.red.of(p), l.green.of(p), l.blue.of(p), l.alpha.mask ? l.alpha.of(p) : 255);
    }
}

// Every row must be in the file, the last one without its padding.
QImage uncompressed(const Layout &l, const QByteArray &bytes)
{
    const qint64 rowBytes = (l.width * l.bits + 7) / 8;
    const qint64 stride = (rowBytes + 3) / 4 * 4;
    if (l.pixelsAt + stride * (l.height - 1) + rowBytes > bytes.size())
        refuse();
    QImage out = newPicture(l);
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData()) + l.pixelsAt;
    for (qint64 y = 0; y < l.height; ++y)
        readRow(l, data + stride * y, rowOf(out, l, y));
    return out;
}

// Pixels that no code reaches are not drawn; codes that would write outside
// the picture, or that the file cuts short, refuse it. Data that ends without
// the end code leaves the rest undrawn.
QImage runLength(const Layout &l, const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    // Two bytes stand for at most 255 pixels: a small file that declares a
    // huge picture is refused before anything is made.
    if (l.width * l.height > (size - l.pixelsAt) * 128)
        refuse();
    QImage out = newPicture(l);
    out.fill(0);
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    const bool four = l.compression == biRle4;
    qint64 x = 0, y = 0, pos = l.pixelsAt;
    auto put = [&](qint64 count, auto indexAt) {
        if (y >= l.height || x + count > l.width)
            refuse();
        QRgb *dst = rowOf(out, l, y) + x;
        for (qint64 i = 0; i < count; ++i)
            dst[i] = l.palette[size_t(indexAt(i))];
        x += count;
    };
    while (pos + 1 < size) {
        const int n = data[pos], c = data[pos + 1];
        pos += 2;
        if (n > 0) {
            put(n, [&](qint64 i) { return four ? (i % 2 ? c & 15 : c >> 4) : c; });
        } else if (c == 0) { // end of line
            x = 0;
            ++y;
        } else if (c == 1) { // end of picture
            break;
        } else if (c == 2) { // move right and up
            if (pos + 2 > size)
                refuse();
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > l.width || y > l.height)
                refuse();
        } else { // c pixels as they stand, padded to a 16-bit boundary
            const qint64 stored = four ? (c + 1) / 2 : c;
            if (pos + stored > size)
                refuse();
            const uchar *p = data + pos;
            put(c, [&](qint64 i) { return four ? (i % 2 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]; });
            pos += (stored + 1) / 2 * 2;
        }
    }
    return out;
}

} // namespace

QImage decodeBmp(const QByteArray &bytes)
{
    const Layout layout = layoutOf(bytes);
    const bool rle = layout.compression == biRle8 || layout.compression == biRle4;
    QImage image = rle ? runLength(layout, bytes) : uncompressed(layout, bytes);
    // Many writers leave a declared alpha channel at zero: a picture with no
    // visible pixel at all is taken as opaque.
    if (layout.alpha.mask) {
        bool seen = false;
        for (int y = 0; y < image.height() && !seen; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            seen = std::any_of(row, row + image.width(), [](QRgb p) { return qAlpha(p) != 0; });
        }
        for (int y = 0; y < image.height() && !seen; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] |= 0xFF000000;
        }
    }
    // Every pixel of the bottom-left pixel's colour is not drawn.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == key)
                row[x] = 0;
        }
    }
    return image;
}

} // namespace sleevo
