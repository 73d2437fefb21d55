// Writes the fuzzers' seed corpora: small valid files made by the program's own
// encoders, its test fixtures and its label writer.

#include "app/sleevoform.h"
#include "picture/encoders.h"
#include "support/modernpictures.h"
#include "support/picturefixtures.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// Fills one folder per fuzz target, or per picture format, below a root taken from the first
// argument, or "corpus" when there is none. Pictures come from small computed samples passed
// through several encoders, while label files come from a real form driven by scripted dialogs.
// Text formats are spelled out as literals chosen for their edge cases. Seeds written through put
// get their folder made on the way; those written by the form or by QFile::copy need the folder to
// exist beforehand. The profile seeds are copies of the label files, so they have to come after
// them.
void put(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    writeFile(folder + u'/' + name, bytes);
}

// Each channel climbs at its own rate, so neighbouring pixels differ and a swapped channel or row
// would show. With alpha, pixel (3, 2) gets red 120, green 120, blue 100 and opacity 150, and
// column 0 is fully transparent; without it, opacity is 255 throughout.
QImage sample(int w, int h, bool alpha)
{
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 40 % 256, y * 60 % 256, (x + y) * 20 % 256, alpha ? (x * 50) % 256 : 255));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object is made, because Qt picks its platform plugin
    // there; this lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sleevo"));
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("corpus");

    const QImage small = sample(7, 5, false), alpha = sample(6, 6, true);
    put(root + "/picture_bmp", "qt.bmp", encodeWithQt(small, "BMP"));
    put(root + "/picture_bmp", "ours.bmp", encodeBmp(small));
    put(root + "/picture_bmp", "mono.bmp", encodeWithQt(small.convertToFormat(QImage::Format_Mono), "BMP"));
    // BMP rows are padded to a multiple of four bytes, so the width of 7 matters: a row of 7
    // one-byte pixels takes 8 bytes.
    put(root + "/picture_bmp", "indexed.bmp", encodeWithQt(small.convertToFormat(QImage::Format_Indexed8), "BMP"));
    put(root + "/picture_ico", "alpha.ico", encodeWithQt(alpha, "ICO"));
    put(root + "/picture_ico", "plain.ico", encodeWithQt(small, "ICO"));
    put(root + "/picture_png", "alpha.png", encodeWithQt(alpha, "PNG"));
    put(root + "/picture_png", "ours.png", encodePng(small));
    put(root + "/picture_png", "indexed.png", encodeWithQt(small.convertToFormat(QImage::Format_Indexed8), "PNG"));
    put(root + "/picture_jpg", "qt.jpg", encodeWithQt(sample(16, 16, false), "JPG"));
    // JPEG codes blocks of 8 by 8, so 9 by 7 pixels leave blocks that are only partly covered,
    // unlike the 16 by 16 sample above.
    put(root + "/picture_jpg", "ours.jpg", encodeJpeg(sample(9, 7, false)));
    put(root + "/picture_jpg", "grey.jpg", encodeWithQt(sample(8, 8, false).convertToFormat(QImage::Format_Grayscale8), "JPG"));
    put(root + "/picture_gif", "ours.gif", encodeGif(small));
    put(root + "/picture_gif", "transparent.gif", makeGif(small, 2));
    // Metafiles record drawing operations instead of pixels, so these two are built from a
    // rectangle and a colour rather than from a sample.
    put(root + "/picture_emf", "rect.emf", makeEmf(30, QRect(3, 4, 10, 8), Qt::red));
    put(root + "/picture_wmf", "rect.wmf", makeWmf(30, QRect(3, 4, 10, 8), Qt::blue));
    const QImage photo = sample(24, 16, false), photoAlpha = sample(24, 16, true);
    put(root + "/picture_webp", "lossless.webp", makeWebp(alpha, true));
    put(root + "/picture_webp", "lossy.webp", makeWebp(photo, false));
    // The second picture is scaled to 6 by 6 to match the size of the first.
    put(root + "/picture_webp", "animated.webp", makeAnimatedWebp(alpha, small.scaled(6, 6), 3));
    put(root + "/picture_heic", "alpha.heic", makeHeic(photoAlpha));
    put(root + "/picture_heic", "turned-10bit.heic", makeHeic(photo, 6, 10));
    put(root + "/picture_avif", "plain.avif", makeAvif(photo));
    put(root + "/picture_tiff", "tiles.tif", makeTiff(photoAlpha, TiffKind::Rgba8Tiles));
    put(root + "/picture_tiff", "pages.tif", makeTiff(small, TiffKind::Rgb8Strips, 5, 2));
    put(root + "/picture_tiff", "palette.tif", makeTiff(small, TiffKind::Palette4));
    put(root + "/picture_tiff", "cmyk.tif", makeTiff(small, TiffKind::Cmyk8));
    put(root + "/picture_tiff", "grey16.tif", makeTiff(small, TiffKind::Grey16));
    put(root + "/picture_tiff", "bilevel.tif", makeTiff(small, TiffKind::Bilevel));
    put(root + "/picture_jxl", "lossless.jxl", makeJxl(alpha));
    // One small drawing reaches many parts of an SVG reader: a gradient applied through a style
    // rule, a path reused by reference, a quadratic curve, partial opacity and text.
    put(root + "/picture_svg", "shapes.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="20" height="10">)"
        R"(<defs><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/>)"
        R"(</linearGradient><path id="p" d="M1 1 L9 1 Q9 9 1 9 z"/></defs><style>rect{fill:url(#g)}</style>)"
        R"(<rect width="10" height="5" opacity="0.5"/><use xlink:href="#p" x="10"/><text y="9">Aa</text></svg>)");

    // Label files written by the program itself, and the settings file.
    QDir().mkpath(root + "/labelfile");
    {
        auto d = std::make_unique<FakeDesktop>();
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // Taken before the dialogs are moved into the form, which owns them from then on; the
        // pointer is good only while the form lives.
        ScriptedDialogs *scripted = dialogs.get();
        TSleevoForm form(std::move(dialogs), std::move(d), std::make_unique<FakeCursor>());
        // Written before anything is inserted, so this seed is the label of an untouched form.
        form.WriteLabelFile(root + "/labelfile/empty.lbl");
        form.TypeRadioGroup->setItemIndex(2);
        for (const char *text : {"Title & more", "Second line"}) {
            // The text must be waiting when the insert command asks for it, so it is queued ahead
            // of each click.
            scripted->answerQuery(QString::fromLatin1(text));
            form.InsertSpeedButtonClick(form.InsertSpeedButton);
        }
        // The same handler with another sender; no answer is queued for this one.
        form.InsertSpeedButtonClick(form.LineSpeedButton);
        form.WriteLabelFile(root + "/labelfile/items.lbl");
    }
    // Mixes number spellings: a negative, and hexadecimal with the prefixes 0x, $ and x, where
    // 0x10 is 16 and $40 is 64. The count says 2 while only one item section follows, and the
    // items start at textline1.
    put(root + "/labelfile", "background.lbl",
        "[background]\r\nvisible=1\r\nimage=/nowhere.png\r\nstretch=1\r\nzoom=5\r\nleft=-3\r\ntop=0x10\r\n"
        "width=$40\r\nheight=x20\r\nautosize=0\r\n[textline]\r\ncount=2\r\n[textline1]\r\ntext=!LINE\r\n");
    QDir().mkpath(root + "/profile");
    // Runs once the labelfile folder is complete. QFile::copy does not overwrite, so on a second
    // run into the same root the copies already there stay as they are.
    for (const QString &f : QDir(root + "/labelfile").entryList(QDir::Files))
        QFile::copy(root + "/labelfile/" + f, root + "/profile/" + f);
    put(root + "/profile", "config.ini", "[config]\nopenpath=/a/\nImagepath=/b/\nsavepath=/c/\n");

    // Track lists of each kind, in each encoding label files are read in.
    const QString tracks = root + "/tracklist";
    // Covers a quoted and an unquoted title, a track without one, a pregap index before the start
    // index, and a second FILE where times begin again at zero. CUE times are minutes, seconds and
    // frames of 1/75 second, so 64:07:45 is 3847.6 seconds.
    put(tracks, "album.cue",
        "REM GENRE Rock\r\nPERFORMER \"The Band\"\r\nTITLE \"Live & Loud\"\r\nFILE \"live.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n    TITLE \"Opening\"\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n"
        "  TRACK 02 AUDIO\r\n    TITLE Unquoted title\r\n    PERFORMER \"Guest\"\r\n    INDEX 01 64:07:45\r\n"
        "FILE \"second.flac\" FLAC\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    // Starts with a UTF-8 byte order mark and gives one entry of each form: a drive path, a stream
    // address with length -1, a file URL with an escaped space, and a bare name without an #EXTINF
    // line.
    put(tracks, "mix.m3u8",
        "\xEF\xBB\xBF#EXTM3U\n#PLAYLIST:Road Mix\n#EXTART:Various\n#EXTINF:215,Artist - Caf\xC3\xA9\n"
        "C:\\music\\a.mp3\n#EXTINF:-1,Radio\nhttp://radio.example/stream\nfile:///music/b%20c.flac\nplain.ogg\n");
    // The high bytes here do not form valid UTF-8, so a reader has to fall back to a single-byte
    // encoding.
    put(tracks, "latin.m3u", "#EXTINF:61,Na\xEFve \x96 \x80\r\nn.mp3\r\n");
    // Entry numbers jump from 1 to 10, so they cannot be taken as a gapless run up to
    // NumberOfEntries.
    put(tracks, "radio.pls",
        "[playlist]\nFile1=a.mp3\nTitle1=First\nLength1=61\nFile10=b.ogg\nLength10=-1\nNumberOfEntries=2\n");
    // Merge tables with each delimiter, quoting and encoding the reader takes.
    const QString tables = root + "/mergetable";
    // The quoted field holds a comma, doubled quotes and a line break, so it must not be split at
    // any of them. A blank line follows, then a row with two fields under three headings.
    put(tables, "guests.csv", "Name,Disc,Note\r\nAnn,1,\"Smith, \"\"Jr\"\"\r\nline two\"\r\n\r\nBob,2\r\n");
    put(tables, "semicolon.csv", "\xEF\xBB\xBFName;City\nJos\xC3\xA9;K\xC3\xB6ln\n");
    // The quoted tab belongs to the third heading, which makes three columns; the row below has an
    // empty middle field.
    put(tables, "tab.csv", "A\tB\t\"C\tD\"\n1\t\t3\n");
    // The lengths are given because UTF-16 text contains zero bytes, and a QByteArray made from a
    // bare literal would end at the first one.
    put(tables, "utf16.csv", QByteArray("\xFF\xFE", 2) + QByteArray("N\0\n\0x\0\n\0", 8));
    put(tracks, "titles.txt", QByteArray("\xFF\xFE", 2) + QByteArray("O\0n\0e\0\n\0\n\0T\0w\0o\0", 16));

    // Label templates: each element and unit, an alias, an equivalent, and
    // the installed library's files when it is there.
    const QString stocks = root + "/stocks";
    // Lengths appear in points, inches, centimetres, millimetres, picas and without a unit;
    // 27.94cm equals 11 inches, so that sheet is 8.5 by 11. Part J8676 has no label element, only
    // a reference to L7676, which stands before it.
    put(stocks, "elements.xml",
        "<?xml version=\"1.0\"?>\n<Glabels-templates xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
        "<Template brand=\"Avery\" part=\"L7676\" size=\"A4\" _description=\"CD/DVD Labels\">\n"
        " <Meta category=\"media\"/>\n"
        " <Label-cd id=\"0\" radius=\"165.827pt\" hole=\"24.9449pt\" waste=\"5.66929pt\">\n"
        "  <Markup-margin size=\"5.66929pt\"/>\n"
        "  <Layout nx=\"1\" ny=\"2\" x0=\"131.811pt\" y0=\"62.3622pt\" dx=\"342.992pt\" dy=\"388.346pt\"/>\n"
        " </Label-cd>\n <Alias brand=\"Zweckform\" part=\"L7676-Z\"/>\n</Template>\n"
        "<Template brand=\"Avery\" part=\"J8676\" equiv=\"L7676\"/>\n"
        "<Template brand=\"M\" part=\"R\" size=\"Other\" width=\"8.5in\" height=\"27.94cm\">\n"
        " <Label-rectangle id=\"0\" width=\"121mm\" height=\"120\" round=\"1pc\">\n"
        "  <Layout nx=\"1\" ny=\"2\" x0=\"0.5in\" y0=\"3mm\" dy=\"130mm\"/>\n </Label-rectangle>\n</Template>\n"
        "<Template brand=\"M\" part=\"Round\" size=\"A4\">\n"
        " <Label-round id=\"0\" radius=\"39mm\"><Layout nx=\"2\" ny=\"3\" x0=\"0\" y0=\"0\" dx=\"90mm\" dy=\"90mm\"/></Label-round>\n"
        "</Template>\n</Glabels-templates>\n");
    // Where the folder is missing the list is empty and the loop does nothing; the target folder
    // already exists from the seed above.
    for (const QFileInfo &library : QDir(QStringLiteral("/usr/share/libglabels-3.0/templates"))
                                        .entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
        if (library.size() < 64 * 1024)
            QFile::copy(library.filePath(), stocks + u'/' + library.fileName());
    }
    return 0;
}
