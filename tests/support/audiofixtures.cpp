/*
 * Builds small audio files byte by byte in memory, writes them to disk and has TagLib put tags and
 * pictures in them. makeAudio picks the builder for a kind; the two Ogg kinds share oggStream,
 * which wraps their header packets in checksummed pages. writeTaggedAudio writes those bytes,
 * closes the file and opens it again through TagLib to set the tags. embedPicture works on a file
 * already on disk, so it comes after writeTaggedAudio. Failures to write, open or save are thrown
 * as std::runtime_error.
 */
#include "support/audiofixtures.h"

#include <QFile>
#include <QtEndian>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <stdexcept>
#include <vector>

namespace sleevo::test {

namespace {

// T sets how many bytes go out, so callers name it: putLe<quint16>(out, 1) appends 01 00, while a
// plain 1 would append four bytes.
template <typename T>
void putLe(QByteArray &out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

// 8-bit mono PCM at 1000 samples a second: a byte a millisecond.
QByteArray wav(int ms)
{
    QByteArray out("RIFF");
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's header, then the samples. For 1000 ms that is 1036, in a file of 1044 bytes.
    putLe<quint32>(out, quint32(36 + ms));
    out += "WAVEfmt ";
    putLe<quint32>(out, 16);
    putLe<quint16>(out, 1);    // PCM
    putLe<quint16>(out, 1);    // mono
    putLe<quint32>(out, 1000); // samples a second
    putLe<quint32>(out, 1000); // bytes a second
    putLe<quint16>(out, 1);
    putLe<quint16>(out, 8);
    out += "data";
    putLe<quint32>(out, quint32(ms));
    // 8-bit WAV samples are unsigned, so silence is the middle value 0x80, not 0.
    out += QByteArray(ms, char(0x80));
    return out;
}

// The stream header alone says how long it is: 44100 samples a second.
QByteArray flac(int ms)
{
    QByteArray out("fLaC");
    out += char(0x80); // the last metadata block: STREAMINFO
    // The block's length, 34 bytes: 4 + 6 + 8 + 16 as appended below. The explicit 3 is needed
    // because the literal starts with zero bytes, where a plain C string would end.
    out += QByteArray("\x00\x00\x22", 3);
    out += QByteArray("\x10\x00\x10\x00", 4); // block sizes 4096
    out += QByteArray(6, '\0');               // frame sizes unknown
    const quint64 samples = quint64(ms) * 44100 / 1000;
    // From the top: 20 bits of sample rate, 3 of channels less one (1 is stereo), 5 of bits a
    // sample less one (15 is 16 bits), 36 of sample count. 1000 ms gives a count of 44100.
    const quint64 packed = (quint64(44100) << 44) | (quint64(1) << 41) | (quint64(15) << 36) | samples;
    char b[8];
    qToBigEndian(packed, b);
    out.append(b, 8);
    out += QByteArray(16, '\0'); // MD5 unknown
    out += QByteArray("\xFF\xF8\x69\x08\x00\x00", 6);
    return out;
}

// MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes each; without a
// VBR header TagLib takes the length from the stream's size.
QByteArray mp3(int ms)
{
    // 16 bytes a millisecond. The 64-bit product keeps lengths above some 16 seconds from
    // overflowing an int.
    const int bytes = int(qint64(ms) * 128000 / 8 / 1000);
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    QByteArray out;
    // Whole frames only, so the length rounds up: 1000 ms asks for 16000 bytes and gets 39 frames,
    // 16263 bytes. Zero milliseconds gives an empty array.
    while (out.size() < bytes)
        out += frame;
    return out;
}

template <typename T>
void putBe(QByteArray &out, T v)
{
    char b[sizeof(T)];
    qToBigEndian(v, b);
    out.append(b, sizeof(T));
}

// Ogg's own CRC: highest bit first, starting at 0 and with no final inversion, so zlib's crc32
// would give other values. The page's checksum field must be zero while this runs.
quint32 oggCrc(const QByteArray &page)
{
    quint32 crc = 0;
    for (const char c : page) {
        crc ^= quint32(quint8(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One Ogg page holding whole packets.
QByteArray oggPage(const std::vector<QByteArray> &packets, quint8 flags, qint64 granule, quint32 sequence)
{
    QByteArray lacing;
    QByteArray body;
    for (const QByteArray &packet : packets) {
        // A packet's length is a run of 255s ended by a smaller value: 600 bytes give 255, 255,
        // 90. An exact multiple still needs the closing 0, so 255 bytes give 255, 0.
        lacing += QByteArray(packet.size() / 255, char(255));
        lacing += char(packet.size() % 255);
        body += packet;
    }
    QByteArray page("OggS");
    page += char(0);
    page += char(flags);
    putLe<qint64>(page, granule);
    putLe<quint32>(page, 0x5EE70); // the stream's serial number
    putLe<quint32>(page, sequence);
    putLe<quint32>(page, 0); // the checksum, filled in below
    // The count of lacing values is a single byte, so the packets of one page may need at most 255
    // of them.
    page += char(lacing.size());
    page += lacing + body;
    const quint32 crc = oggCrc(page);
    // The checksum sits after 4 + 1 + 1 + 8 + 4 + 4 = 22 bytes. It is patched in last because it
    // covers the lacing and the body too.
    qToLittleEndian(crc, page.data() + 22);
    return page;
}

QByteArray oggStream(const QByteArray &identification, const std::vector<QByteArray> &headers, qint64 samples)
{
    // The identification packet has the first page to itself, flagged 0x02 as the stream's start.
    // The last page, flagged 0x04 as its end, carries the sample count as its granule, which gives
    // the stream its length.
    return oggPage({identification}, 0x02, 0, 0) + oggPage(headers, 0, 0, 1)
         + oggPage({QByteArray(1, '\0')}, 0x04, samples, 2);
}

// A Vorbis stream at 44100 samples a second.
QByteArray vorbis(int ms)
{
    QByteArray id("\x01vorbis");
    putLe<quint32>(id, 0);
    id += char(1);
    putLe<quint32>(id, 44100);
    putLe<qint32>(id, 0);
    putLe<qint32>(id, 128000);
    putLe<qint32>(id, 0);
    id += char(0xB8);
    id += char(1);
    QByteArray comment("\x03vorbis");
    putLe<quint32>(comment, 4);
    comment += "test";
    putLe<quint32>(comment, 0);
    // The framing byte that ends a Vorbis comment packet; the OpusTags packet below has none.
    comment += char(1);
    const QByteArray setup = QByteArray("\x05vorbis") + QByteArray(8, '\0');
    return oggStream(id, {comment, setup}, qint64(ms) * 44100 / 1000);
}

// An Opus stream: its granules count 48000 a second.
QByteArray opus(int ms)
{
    QByteArray head("OpusHead");
    head += char(1);
    head += char(1);
    // No samples to skip at the start, so the last granule is the whole length: 1000 ms gives
    // 48000.
    putLe<quint16>(head, 0);
    putLe<quint32>(head, 48000);
    putLe<qint16>(head, 0);
    head += char(0);
    QByteArray tags("OpusTags");
    putLe<quint32>(tags, 4);
    tags += "test";
    putLe<quint32>(tags, 0);
    return oggStream(head, {tags}, qint64(ms) * 48);
}

QByteArray mp4Box(const char *type, const QByteArray &content)
{
    QByteArray box;
    // The size is big-endian and counts its own 8 header bytes: 16 bytes of content give 24, an
    // empty box 8.
    putBe<quint32>(box, quint32(8 + content.size()));
    return box + type + content;
}

// A file type box, an empty movie box and a little media data: enough for
// TagLib to keep tags in, though it finds no length.
QByteArray m4a()
{
    return mp4Box("ftyp", QByteArray("M4A ") + QByteArray(4, '\0') + "M4A mp42") + mp4Box("moov", {})
         + mp4Box("mdat", QByteArray(16, '\0'));
}

TagLib::String toTagLib(const QString &s)
{
    // Goes through wide characters so that titles outside Latin-1 survive.
    return TagLib::String(s.toStdWString());
}

} // namespace

QByteArray makeAudio(AudioKind kind, int milliseconds)
{
    switch (kind) {
    case AudioKind::Wav:
        return wav(milliseconds);
    case AudioKind::Flac:
        return flac(milliseconds);
    case AudioKind::Mp3:
        return mp3(milliseconds);
    case AudioKind::Vorbis:
        return vorbis(milliseconds);
    case AudioKind::Opus:
        return opus(milliseconds);
    case AudioKind::M4a:
        return m4a();
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString writeTaggedAudio(const QString &path, AudioKind kind, int milliseconds, const AudioTags &tags)
{
    {
        // The inner scope closes the file, and so flushes it, before TagLib opens the same path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeAudio(kind, milliseconds)) < 0)
            throw std::runtime_error("cannot write the audio fixture");
    }
    // TagLib goes by the file name's extension first, so path should end in one that fits kind.
    TagLib::FileRef file(QFile::encodeName(path).constData());
    if (file.isNull())
        throw std::runtime_error("TagLib does not take the audio fixture");
    file.tag()->setTitle(toTagLib(tags.title));
    file.tag()->setArtist(toTagLib(tags.artist));
    file.tag()->setAlbum(toTagLib(tags.album));
    file.tag()->setTrack(unsigned(tags.track));
    // TagLib's common tag has no disc field, so the number goes in as a property; 0 leaves it out.
    // setProperties replaces the whole set, hence the start from the current properties, which
    // already hold the title and the rest.
    if (tags.disc > 0) {
        TagLib::PropertyMap properties = file.file()->properties();
        properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String::number(tags.disc)));
        file.file()->setProperties(properties);
    }
    if (!file.save())
        throw std::runtime_error("TagLib cannot save the audio fixture's tags");
    return path;
}

void embedPicture(const QString &path, const QByteArray &picture, const QString &mimeType, bool front)
{
    const TagLib::ByteVector data(picture.constData(), unsigned(picture.size()));
    const TagLib::String mime = toTagLib(mimeType);
    const QByteArray name = QFile::encodeName(path);
    // Makes a new picture at each call, as the FLAC file or the Ogg comment it is added to takes
    // ownership and deletes it.
    const auto xiphPicture = [&] {
        auto *p = new TagLib::FLAC::Picture;
        p->setType(front ? TagLib::FLAC::Picture::FrontCover : TagLib::FLAC::Picture::Artist);
        p->setMimeType(mime);
        p->setData(data);
        return p;
    };
    // Stays false for a WAV and for a file TagLib could not open, since no cast below then
    // succeeds; both end in the exception.
    bool saved = false;
    TagLib::FileRef ref(name.constData(), false);
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(ref.file())) {
        flac->addPicture(xiphPicture());
        saved = flac->save();
    } else if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(ref.file())) {
        auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setType(front ? TagLib::ID3v2::AttachedPictureFrame::FrontCover
                             : TagLib::ID3v2::AttachedPictureFrame::Artist);
        frame->setMimeType(mime);
        frame->setPicture(data);
        // The tag is created if the file has none yet, and it owns the frame from here on.
        mpeg->ID3v2Tag(true)->addFrame(frame);
        saved = mpeg->save();
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(ref.file())) {
        // MIME types other than image/png are marked as JPEG.
        const auto format = mimeType == u"image/png" ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG;
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(format, data));
        // Replaces any cover already there, while the other kinds add a further picture at each
        // call.
        mp4->tag()->setItem("covr", covers);
        saved = mp4->save();
    } else if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(ref.file())) {
        vorbis->tag()->addPicture(xiphPicture());
        saved = vorbis->save();
    } else if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(ref.file())) {
        opus->tag()->addPicture(xiphPicture());
        saved = opus->save();
    }
    if (!saved)
        throw std::runtime_error("TagLib cannot embed the picture in the audio fixture");
}

} // namespace sleevo::test
