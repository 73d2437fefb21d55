// The module "taglib": music files' tags and embedded covers read with TagLib,
// loaded only when a track list first needs them.

#include "tracklist/audiotags.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>

namespace sleevo {

namespace {

// Trimmed, so a tag of nothing but blanks counts as empty and readTags keeps the title it was
// given.
QString fromTagLib(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString()).trimmed();
}

// Text before the slash that is no number gives 0, which is what toInt answers on failure.
int leadingNumber(const TagLib::String &s)
{
    // "2/3" is disc 2 of 3.
    return QString::fromStdWString(s.toWString()).section(u'/', 0, 0).trimmed().toInt();
}

TagLib::FileRef openFile(const QString &path, bool audioProperties)
{
    // The encoded name is a temporary that lives until the FileRef is built. With audioProperties
    // false TagLib does not work out the length, so audioProperties() must not be relied on
    // afterwards.
    return TagLib::FileRef(QFile::encodeName(path).constData(), audioProperties,
                           TagLib::AudioProperties::Average);
}

bool readTags(const QString &path, Track *track, QString *album)
{
    const TagLib::FileRef file = openFile(path, true);
    if (file.isNull())
        return false;
    if (const TagLib::Tag *tag = file.tag()) {
        const QString title = fromTagLib(tag->title());
        // The caller may have set a title from the file's name; a blank tag must not wipe it.
        if (!title.isEmpty())
            track->title = title;
        track->performer = fromTagLib(tag->artist());
        // track() is unsigned, and 0 when the tag has no number; capping it before the conversion
        // keeps a huge value from turning negative: 4294967295 becomes 9999.
        track->number = int(std::min(tag->track(), 9999u));
        if (album)
            *album = fromTagLib(tag->album());
        // TagLib's general Tag has no disc field, so the number comes from the property map. The
        // clamp below turns "-1" into 0 and "1200" into 999.
        const TagLib::PropertyMap properties = file.file()->properties();
        const auto disc = properties.find("DISCNUMBER");
        if (disc != properties.end() && !disc->second.isEmpty())
            track->disc = std::clamp(leadingNumber(disc->second.front()), 0, 999);
    }
    if (const TagLib::AudioProperties *audio = file.audioProperties())
        track->milliseconds = audio->lengthInMilliseconds();
    return true;
}

qint64 milliseconds(const QString &path)
{
    const TagLib::FileRef file = openFile(path, true);
    if (file.isNull() || !file.audioProperties())
        return -1;
    return file.audioProperties()->lengthInMilliseconds();
}

// The front cover among a tag's pictures, else one of no stated kind, which is
// how many taggers write the cover.
template <class Pictures, class Kind, class Take>
bool takeFrontCover(const Pictures &pictures, Kind front, Kind other, const Take &take)
{
    // The kind is the outer loop, so the whole list is searched for a front cover before a picture
    // of the other kind is considered: of {Other, FrontCover} the second is taken.
    for (const Kind kind : {front, other}) {
        for (const auto *p : pictures) {
            if (p->type() == kind)
                return take(*p);
        }
    }
    return false;
}

bool keep(const TagLib::ByteVector &data, const TagLib::String &mimeType, qint64 maxBytes,
          EmbeddedPicture *picture)
{
    // Checked before anything is written, so *picture is untouched when the answer is false.
    if (data.isEmpty() || qint64(data.size()) > maxBytes)
        return false;
    // Copies the bytes, so the picture outlives the TagLib file, which frontCover closes when it
    // returns.
    picture->bytes = QByteArray(data.data(), int(data.size()));
    picture->mimeType = fromTagLib(mimeType);
    return true;
}

bool fromXiph(const TagLib::List<TagLib::FLAC::Picture *> &pictures, qint64 maxBytes, EmbeddedPicture *picture)
{
    return takeFrontCover(pictures, TagLib::FLAC::Picture::FrontCover, TagLib::FLAC::Picture::Other,
                          [&](const TagLib::FLAC::Picture &p) { return keep(p.data(), p.mimeType(), maxBytes, picture); });
}

bool fromId3v2(TagLib::ID3v2::Tag *tag, qint64 maxBytes, EmbeddedPicture *picture)
{
    if (!tag)
        return false;
    std::vector<const TagLib::ID3v2::AttachedPictureFrame *> frames;
    for (const TagLib::ID3v2::Frame *f : tag->frameList("APIC")) {
        // TagLib lists frames by their base class; one that is not a picture frame underneath is
        // left out instead of being misread.
        if (const auto *apic = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(f))
            frames.push_back(apic);
    }
    return takeFrontCover(frames, TagLib::ID3v2::AttachedPictureFrame::FrontCover,
                          TagLib::ID3v2::AttachedPictureFrame::Other,
                          [&](const TagLib::ID3v2::AttachedPictureFrame &p) {
                              return keep(p.picture(), p.mimeType(), maxBytes, picture);
                          });
}

bool fromMp4(TagLib::MP4::Tag *tag, qint64 maxBytes, EmbeddedPicture *picture)
{
    if (!tag || !tag->contains("covr"))
        return false;
    // covr says no kind: its first picture is the cover.
    for (const TagLib::MP4::CoverArt &art : tag->item("covr").toCoverArtList()) {
        // An empty type will do for other formats, since cover.cpp goes by the picture's first
        // bytes before its type.
        const char *mime = art.format() == TagLib::MP4::CoverArt::PNG ? "image/png"
                         : art.format() == TagLib::MP4::CoverArt::JPEG ? "image/jpeg"
                         : art.format() == TagLib::MP4::CoverArt::GIF ? "image/gif"
                         : art.format() == TagLib::MP4::CoverArt::BMP ? "image/bmp" : "";
        return keep(art.data(), mime, maxBytes, picture);
    }
    return false;
}

bool frontCover(const QString &path, qint64 maxBytes, EmbeddedPicture *picture)
{
    // ref owns the file and the tags and pictures reached through it, so it must live until keep
    // has copied the bytes.
    const TagLib::FileRef ref = openFile(path, false);
    TagLib::File *file = ref.file();
    if (!file)
        return false;
    // The FLAC picture blocks are asked first, an ID3v2 tag in the same file only when they yield
    // nothing.
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file))
        return fromXiph(flac->pictureList(), maxBytes, picture) || fromId3v2(flac->ID3v2Tag(), maxBytes, picture);
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        return fromId3v2(mpeg->ID3v2Tag(), maxBytes, picture);
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file))
        return fromMp4(mp4->tag(), maxBytes, picture);
    if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
        return vorbis->tag() && fromXiph(vorbis->tag()->pictureList(), maxBytes, picture);
    if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(file))
        return opus->tag() && fromXiph(opus->tag()->pictureList(), maxBytes, picture);
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return fromId3v2(wav->ID3v2Tag(), maxBytes, picture);
    return false;
}

// The order must follow the fields of AudioTagReader. Static storage keeps the pointer handed out
// below valid for as long as the module is loaded.
constexpr AudioTagReader kReader{readTags, milliseconds, frontCover};

} // namespace

// extern "C" keeps the name plain, since audioTagReader looks it up as a string; default
// visibility exports it even where the build hides symbols.
extern "C" __attribute__((visibility("default"))) const AudioTagReader *sleevo_audio_tag_reader()
{
    return &kReader;
}

} // namespace sleevo
