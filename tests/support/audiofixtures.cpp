#include "support/audiofixtures.h"

#include <QFile>
#include <QtEndian>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <stdexcept>

namespace sleevo::test {

namespace {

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
    out += QByteArray(ms, char(0x80));
    return out;
}

// The stream header alone says how long it is: 44100 samples a second.
QByteArray flac(int ms)
{
    QByteArray out("fLaC");
    out += char(0x80); // the last metadata block: STREAMINFO
    out += QByteArray("\x00\x00\x22", 3);
    out += QByteArray("\x10\x00\x10\x00", 4); // block sizes 4096
    out += QByteArray(6, '\0');               // frame sizes unknown
    const quint64 samples = quint64(ms) * 44100 / 1000;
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
    const int bytes = int(qint64(ms) * 128000 / 8 / 1000);
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    QByteArray out;
    while (out.size() < bytes)
        out += frame;
    return out;
}

TagLib::String toTagLib(const QString &s)
{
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
    }
    return {};
}

QString writeTaggedAudio(const QString &path, AudioKind kind, int milliseconds, const AudioTags &tags)
{
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeAudio(kind, milliseconds)) < 0)
            throw std::runtime_error("cannot write the audio fixture");
    }
    TagLib::FileRef file(QFile::encodeName(path).constData());
    if (file.isNull())
        throw std::runtime_error("TagLib does not take the audio fixture");
    file.tag()->setTitle(toTagLib(tags.title));
    file.tag()->setArtist(toTagLib(tags.artist));
    file.tag()->setAlbum(toTagLib(tags.album));
    file.tag()->setTrack(unsigned(tags.track));
    if (tags.disc > 0) {
        TagLib::PropertyMap properties = file.file()->properties();
        properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String::number(tags.disc)));
        file.file()->setProperties(properties);
    }
    if (!file.save())
        throw std::runtime_error("TagLib cannot save the audio fixture's tags");
    return path;
}

} // namespace sleevo::test
