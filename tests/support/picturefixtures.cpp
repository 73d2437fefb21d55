/*
 * Makes picture files for tests, as bytes in memory or as paths in a folder. The encoders return a
 * whole file: encodeWithQt leaves the work to Qt and makeGif to giflib, while the two metafile
 * makers string records together in the order a player runs them, so a brush is created, then
 * selected, then used. writeFile puts such bytes on disk for a reader that wants a path.
 * makeHostilePictures pairs each path with the message that loading it must give, and messageOf
 * catches the message actually given, so that a test can compare the two.
 */
#include "support/picturefixtures.h"

#include "picture/apperror.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cstring>
#include <sys/stat.h>

#include <gif_lib.h>

extern "C" {
#include <uemf.h>
}

namespace sleevo::test {

// Red grows by column, green by row, and blue is x * y modulo 256. The first two stay below 255:
// with w = 4 the reds are 0, 63, 127 and 191.
QImage colourful(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y) % 256));
    return img;
}

// The format has to be named, because a buffer has no file name whose ending could tell Qt which
// encoder to use.
QByteArray encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

namespace {

// Output callback for giflib. UserData is the pointer given to EGifOpen, here the byte array being
// filled; returning length reports the whole block as written.
int gifWrite(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Copies the value's bytes as they lie in memory, so the little-endian fields of the metafiles
// come out right on a little-endian machine. Callers name T, since its size is the width of the
// field.
template <class T>
void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

// Collects the palette and the pixel indices in one pass, then writes the GIF from them. An index
// is one byte, so a 257th colour would wrap round to index 0.
QByteArray makeGif(const QImage &image, int transparentIndex)
{
    QHash<QRgb, int> indexOf;
    QList<QRgb> colors;
    std::vector<GifPixelType> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque, so pixels that differ in alpha alone share one palette
            // entry.
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            if (!indexOf.contains(c)) {
                indexOf.insert(c, int(colors.size()));
                colors << c;
            }
            pixels.push_back(GifPixelType(indexOf.value(c)));
        }
    }
    // giflib makes colour maps only in powers of two: 5 colours get a map of 8, a single colour a
    // map of 2.
    int mapSize = 2;
    while (mapSize < colors.size())
        mapSize *= 2;
    ColorMapObject *map = GifMakeMapObject(mapSize, nullptr);
    for (int i = 0; i < colors.size(); ++i)
        map->Colors[i] = GifColorType{GifByteType(qRed(colors[i])), GifByteType(qGreen(colors[i])),
                                      GifByteType(qBlue(colors[i]))};
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, gifWrite, &error);
    // The transparency extension belongs to GIF89a. The version must be chosen before the screen
    // description, which writes the file's signature.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map);
    // A graphics control block applies to the image that follows it, so it goes out before the
    // image description.
    if (transparentIndex >= 0) {
        GraphicsControlBlock gcb{0, false, 0, transparentIndex};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    // With no colour map of its own, the image uses the screen's map.
    EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr);
    for (int y = 0; y < image.height(); ++y)
        EGifPutLine(gif, pixels.data() + size_t(y) * size_t(image.width()), image.width());
    // Closing writes the trailer, so out is a complete file only after this call. giflib keeps its
    // own copy of the map, which leaves ours to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

QByteArray makeEmf(int size, QRect rect, QColor color)
{
    QByteArray out;
    // Takes ownership of a record allocated by the library: copies as many bytes as its own size
    // field says, then frees it.
    auto append = [&](char *record) {
        const auto *emr = reinterpret_cast<const U_EMR *>(record);
        out.append(record, int(emr->nSize));
        std::free(record);
    };
    const U_RECTL bounds{0, 0, size - 1, size - 1};
    // The frame is in hundredths of a millimetre, 2540 to the inch at 96 pixels per inch: size 96
    // gives 2540.
    const U_RECTL frame{0, 0, size * 2540 / 96, size * 2540 / 96};
    append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, U_SIZEL{1024, 768},
                           U_SIZEL{270, 203}, 0));
    U_LOGBRUSH brush{U_BS_SOLID, U_COLORREF{uint8_t(color.red()), uint8_t(color.green()),
                                            uint8_t(color.blue()), 0},
                     0};
    // Handle 1 is the first one free, as index 0 stands for the metafile itself.
    append(U_EMRCREATEBRUSHINDIRECT_set(1, brush));
    append(U_EMRSELECTOBJECT_set(1));
    // Without a pen the rectangle gets no outline, only the brush's fill.
    append(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    // QRect's right and bottom are the last pixels inside, while the record takes the edges beyond
    // them: QRect(2, 3, 4, 5) is written as 2, 3, 6, 8.
    append(U_EMRRECTANGLE_set(U_RECTL{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}));
    // The end record: no palette.
    put<uint32_t>(out, U_EMR_EOF);
    // The record is five 4-byte fields, 20 bytes, and its size is repeated as the last field.
    put<uint32_t>(out, 20);
    put<uint32_t>(out, 0);
    put<uint32_t>(out, 16);
    put<uint32_t>(out, 20);
    return out;
}

QByteArray makeWmf(int size, QRect rect, QColor color)
{
    QByteArray out;
    // Placeable header.
    put<uint32_t>(out, 0x9AC6CDD7);
    put<uint16_t>(out, 0);
    put<int16_t>(out, 0);
    put<int16_t>(out, 0);
    put<int16_t>(out, int16_t(size));
    put<int16_t>(out, int16_t(size));
    put<uint16_t>(out, 96);
    put<uint32_t>(out, 0);
    // The checksum is the XOR of the ten 16-bit words before it, so those 20 bytes must already be
    // in place.
    uint16_t checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= uint16_t(uint8_t(out[i]) | (uint8_t(out[i + 1]) << 8));
    put<uint16_t>(out, checksum);
    // Header.
    put<uint16_t>(out, 1);
    put<uint16_t>(out, 9);
    put<uint16_t>(out, 0x0300);
    put<uint32_t>(out, 0); // size, set below
    put<uint16_t>(out, 1);
    // Sizes in this format count 16-bit words. The largest record has 7: two for its size, one for
    // its function and four of parameters.
    put<uint32_t>(out, 7);
    put<uint16_t>(out, 0);
    // CreateBrushIndirect: solid.
    put<uint32_t>(out, 7);
    put<uint16_t>(out, 0x02FC);
    put<uint16_t>(out, 0);
    out.append(char(color.red())).append(char(color.green())).append(char(color.blue())).append('\0');
    put<uint16_t>(out, 0);
    // SelectObject 0.
    put<uint32_t>(out, 4);
    // The brush is the first object created, so it has handle 0.
    put<uint16_t>(out, 0x012D);
    put<uint16_t>(out, 0);
    // Rectangle: bottom, right, top, left.
    put<uint32_t>(out, 7);
    put<uint16_t>(out, 0x041B);
    put<int16_t>(out, int16_t(rect.bottom() + 1));
    put<int16_t>(out, int16_t(rect.right() + 1));
    put<int16_t>(out, int16_t(rect.top()));
    put<int16_t>(out, int16_t(rect.left()));
    // End.
    put<uint32_t>(out, 3);
    put<uint16_t>(out, 0);
    // The size leaves out the 22 bytes of the placeable header: 9 words of header and records of
    // 7, 4, 7 and 3 make 30. It belongs 6 bytes into the header, after three 16-bit fields.
    const uint32_t words = uint32_t((out.size() - 22) / 2);
    std::memcpy(out.data() + 22 + 6, &words, 4);
    return out;
}

// Only an AppError is turned into text; an exception of another type passes on to the caller.
QString messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Replaces what the file held. The file is closed when f goes out of scope, so the bytes are
// written out before the caller uses the path.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

std::vector<HostilePicture> makeHostilePictures(const QString &folder)
{
    const QString zero = folder + QStringLiteral("/zero.png");
    const QString random = folder + QStringLiteral("/random.jpg");
    const QString pipe = folder + QStringLiteral("/pipe.png");
    const QString directory = folder + QStringLiteral("/folder.gif");
    const QString sparse = folder + QStringLiteral("/sparse.bmp");
    QFile::link(QStringLiteral("/dev/zero"), zero);
    QFile::link(QStringLiteral("/dev/urandom"), random);
    ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
    QDir().mkdir(directory);
    QFile big(sparse);
    big.open(QIODevice::WriteOnly);
    // The shift is done in 64 bits because 2 << 30 does not fit an int. Resizing sets the length
    // without writing any data.
    big.resize(qint64(2) << 30);

    // Both markers are filled by one arg call, so a "%2" within the path is not taken for the
    // second marker.
    auto cannotOpen = [](const QString &path, const char *reason) {
        return QStringLiteral("Cannot open file \"%1\". %2").arg(path, QLatin1String(reason));
    };
    // The first four are refused for what they are. The sparse file is a regular one, so its
    // message is about its contents instead.
    return {
        {"link to /dev/zero", zero, cannotOpen(zero, "Is a device, not a file")},
        {"link to /dev/urandom", random, cannotOpen(random, "Is a device, not a file")},
        {"pipe", pipe, cannotOpen(pipe, "Is a pipe, not a file")},
        {"directory", directory, cannotOpen(directory, "Is a directory")},
        {"2 GB sparse bitmap", sparse, QStringLiteral("Bitmap image is not valid")},
    };
}

} // namespace sleevo::test
