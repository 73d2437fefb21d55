/*
 * Drives the editor's form and the output functions, then reads back what leaves them: exported
 * pictures, PDF pages, printed pages and calibration pages. Dialog answers are set before the
 * click that uses them, and a print goes to a QImage or a PDF printer that the test can inspect.
 * PDFs are listed or rasterised by the poppler tools and mostly compared with renderLabelImage,
 * with the exact sizes in millimetres, or with the ink found on the page. Within a test the form
 * keeps its label type, picture and items from case to case, so the order of the setup lines
 * matters.
 */
#include "mover/mover.h"
#include "print/calibration.h"
#include "output/exportrules.h"
#include "output/printpicture.h"
#include "output/render.h"
#include "output/sheets.h"
#include "picture/imagecodecs.h"
#include "platform/qtdialogs.h"
#include "support/documentfixture.h"
#include "support/filelimits.h"
#include "document/labelgeometry.h"
#include "document/labeltypes.h"
#include "surface/picture.h"
#include "document/picturerules.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtMath>
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QRadioButton>
#include <QTest>
#include <climits>
#include <optional>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// The colour is a TColor, whose lowest byte is red: 0xFF0000 is drawn as QColor(0, 0, 255). The
// expected QColor values in the tests therefore look reversed beside the numbers given here.
TFont bigFont(TColor color)
{
    TFont f = windowFont();
    f.name = "DejaVu Sans";
    f.size = 24;
    f.color = color;
    return f;
}

// A poppler tool's standard output; a failure to run it fails the test.
QByteArray runTool(const QString &program, const QStringList &args)
{
    // The failure below is added without leaving the function, so a caller still gets whatever the
    // tool wrote, perhaps nothing, and goes on to its own checks.
    QProcess process;
    process.start(program, args);
    // The order of the three tests matters: exit status and code mean something once the process
    // has finished. waitForFinished is false after a minute, and also when the program could not
    // be started at all.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The rows of "pdfimages -list" below its two header lines, split at blanks.
QList<QStringList> pdfImages(const QString &pdf)
{
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(runTool("pdfimages", {"-list", pdf})).split(u'\n', Qt::SkipEmptyParts);
    // The callers pick columns by number: 2 is the kind of image (a mask has another word there),
    // 3 and 4 its width and height, 8 its encoding and 10 its object number. Output without rows
    // gives an empty list, which the callers' checks of the count then catch.
    for (qsizetype i = 2; i < lines.size(); ++i)
        rows << lines[i].split(u' ', Qt::SkipEmptyParts);
    return rows;
}

// Out from centre along 360 rays: past the paper every ray meets ink within reach
// pixels, and paper again within thickness pixels after it. Answers the first ray
// that does not, or -1.
int rayThroughNoRing(const QImage &image, QPointF centre, qreal reach, qreal thickness,
                     const std::function<bool(QRgb)> &ink, const std::function<bool(QRgb)> &paper)
{
    for (int degree = 0; degree < 360; ++degree) {
        const qreal angle = degree * M_PI / 180;
        // An eighth of a pixel per step, so that a slanted ray samples the pixels it crosses
        // rather than jumping over a thin outline. Distances in pixels are multiplied by 8 below
        // to give steps.
        const QPointF step(std::cos(angle) / 8, std::sin(angle) / 8);
        QPointF at = centre;
        // The lambda holds the point by reference and so reads the pixel under its present place.
        // Nothing checks the bounds: the image must reach at least reach plus thickness pixels
        // beyond the centre on all sides.
        const auto pixel = [&] { return image.pixel(qFloor(at.x()), qFloor(at.y())); };
        int steps = 0;
        while (paper(pixel()) && steps++ < 8 * reach)
            at += step;
        // The walk also stops on a shade that is neither paper nor ink, or when reach is used up
        // while still on paper. Both mean a gap in the ring at this angle.
        if (!ink(pixel()))
            return degree;
        // The count starts again from zero for the ring's thickness. Shades between ink and paper
        // are passed over here, so a smoothed inner or outer edge is allowed as long as paper
        // follows in time.
        for (steps = 0; steps < 8 * thickness && !paper(pixel()); ++steps)
            at += step;
        if (!paper(pixel()))
            return degree;
    }
    return -1;
}

// Offsets kept in memory, calibration pages counted.
struct MemoryCalibration : TPrintCalibration {
    // QMap::value answers a default offset for an unknown printer without adding it to the map.
    // The tab tests rely on that when they check that showing a printer stores nothing; operator[]
    // would insert an entry.
    PrintOffset offset(const QString &printer) override { return offsets.value(printer); }
    void setOffset(const QString &printer, PrintOffset offset) override { offsets[printer] = offset; }
    void printCalibrationPage(QPaintDevice &, PrintOffset offset, const PrintPlacement &placement) override
    {
        // Nothing is painted. Both lists grow together, so the same index gives the offset and the
        // placement of one calibration page.
        pages << offset;
        pagePlacements << placement;
    }
    PrintPlacement placement(const QString &printer) override { return placements.value(printer); }
    void setPlacement(const QString &printer, const PrintPlacement &placement) override { placements[printer] = placement; }
    // The type is read at the time of the call, so a test that wants the sheets of another label
    // type sets it before it builds the tab.
    QList<SheetChoice> sheets() const override { return sheetChoices(type); }
    int type = ltStandard; // the label printed
    QMap<QString, PrintPlacement> placements;
    QList<PrintPlacement> pagePlacements;
    QMap<QString, PrintOffset> offsets;
    QList<PrintOffset> pages;
};

} // namespace

// Works the form through the same click handlers as its buttons, with the dialogs' answers laid
// ready first. The helpers act on the form current at the time, so a test that calls createForm
// for another resolution or folder does so before it adds items.
class OutputTest : public DocumentFixture {
protected:
    TItemLabel *block(TColor color, QPoint at)
    {
        // Full block characters fill their cells, so the item is a solid rectangle of one colour.
        // A probe well inside it reads the exact colour, without the blended edges that letters
        // would give.
        TItemLabel *item = insertText(QString(4, QChar(0x2588))); // full blocks
        item->setItemFont(bigFont(color));
        item->move(at);
        state(form).takeShown();
        return item;
    }
    void loadPicture(const QImage &picture)
    {
        // PNG is lossless, so tests can compare pixels on the page with the very image they passed
        // in. The file name is set before the click because the click loads the file the dialog
        // names; a second call writes the same file anew.
        state(form).OpenPictureDialog.FileName = writeFile(path("back.png"), encodeWithQt(picture, "PNG"));
        form->SelectSpeedButtonClick(form->OpenSpeedButton);
    }
    QString exportAs(const QString &name, MsgButton overwrite = MsgButton::None)
    {
        // The answers are laid ready in the order the export asks for them, file name first and
        // then the question about overwriting. With MsgButton::None no answer is prepared, for
        // exports that are expected to ask nothing.
        dialogs->answerFile(name);
        if (overwrite != MsgButton::None)
            dialogs->answerQuestion(overwrite);
        // An error the handler raises ends up as an "error: ..." entry in dialogs->calls, where
        // the tests look for it. The value returned is the name as typed, which is not always the
        // file written: "label" becomes "label.jpg".
        dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
        return name;
    }
};

TEST_F(OutputTest, RenderingIsTheSurfaceWithWhiteOutsideTheDiscAndInTheHole)
{
    QImage red(600, 600, QImage::Format_RGB32);
    red.fill(Qt::red);
    loadPicture(red); // larger than the surface
    block(0x00FF00, QPoint(40, 40)); // reaches beyond the disc's edge
    block(0xFF0000, QPoint(190, 210)); // over the hole

    const QImage out = renderLabelImage(form->labelView());
    ASSERT_EQ(out.size(), QSize(453, 453));
    EXPECT_EQ(out.pixelColor(2, 2), QColor(Qt::white)) << "outside the disc";
    // The two probes lie in the same item on either side of the disc's edge. The surface is 453
    // pixels wide, so the radius is about 226: (50, 45) is some 253 pixels from the centre and
    // (110, 45) some 216.
    EXPECT_EQ(out.pixelColor(50, 45), QColor(Qt::white)) << "the item outside the disc";
    EXPECT_EQ(out.pixelColor(110, 45), QColor(0, 255, 0)) << "the item inside it";
    EXPECT_EQ(out.pixelColor(226, 226), QColor(Qt::white)) << "the hole over picture and item";
    EXPECT_EQ(out.pixelColor(100, 100), QColor(Qt::red)) << "the picture";
    // The hole is 56 pixels across, a radius of 28, and this pixel is 31 to the left of the
    // centre: just clear of the hole, and still on the item that the hole cuts through.
    EXPECT_EQ(out.pixelColor(195, 225), QColor(0, 0, 255)) << "the item around the hole";
}

TEST_F(OutputTest, ExportEqualsTheScreenInsideTheLabel)
{
    loadPicture(colourful(300, 200));
    form->StretchRadioGroup->setItemIndex(3);
    insertText("Screen and export & print");
    insertLine()->move(120, 300);
    state(form).takeShown();
    block(0x336699, QPoint(150, 180));
    form->show();
    // Both images are brought to RGB32, so that the comparison is of colours and not of how each
    // format stores alpha.
    const QImage screen = state(form).Panel3->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage out = renderLabelImage(form->labelView());
    // The panel's mask is the disc, and the hole's panel is taken out as a rectangle. Its corners,
    // which belong to the label, go uncompared with it.
    const QRegion label = state(form).Panel3->mask() - state(form).Panel5->geometry();
    int compared = 0;
    for (const QRect &r : label) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++compared)
                ASSERT_EQ(screen.pixel(x, y), out.pixel(x, y)) << x << "," << y;
    }
    // Guards against an empty or shrunken region that would let the loop pass without comparing
    // much. The disc has about 161,000 pixels and the hole's square 3,136, which leaves some
    // 158,000.
    EXPECT_GT(compared, 150000);
}

// The covers at 100 %, larger than the workspace and scrolled: what the window
// shows of them is the export's pixels, but for the fold guides, which only the
// screen draws.
TEST_F(OutputTest, CoversExportAsTheScreenShowsThemWithoutTheFoldGuides)
{
    loadPicture(colourful(300, 200));
    form->StretchRadioGroup->setItemIndex(1);
    insertText("Across the panel");
    insertText("Along the spine");
    form->TurnClick(nullptr, TItemTurn::Left);
    form->show();
    for (int type = ltBackCard; type < kLabelTypeCount; ++type) {
        SCOPED_TRACE(type);
        form->CoverTypeClick(nullptr, type);
        // The view is set after the type, since each cover has its own size. The assertion on the
        // zoom that follows is what makes a comparison pixel by pixel meaningful.
        form->ViewActualSizeClick(nullptr);
        TLabelSurface &surface = *state(form).Panel3;
        ASSERT_EQ(surface.zoom(), 1.0);
        const QImage screen = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage out = renderLabelImage(form->labelView());
        ASSERT_EQ(out.size(), labelSize(type, 96));
        // Where the design's corner is on the surface; it may be scrolled away.
        const QPoint origin = surface.view().toView(QRect(0, 0, 1, 1)).topLeft();
        const std::vector<int> folds = foldPixels(type, 96);
        ASSERT_FALSE(folds.empty());
        int compared = 0, guidePixels = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                // The walk goes over the surface and not over the export, because part of the
                // cover may be scrolled out of sight. Subtracting the origin gives the design's
                // pixel; surface pixels beside the label are skipped.
                const QPoint d = QPoint(x, y) - origin;
                if (!out.rect().contains(d))
                    continue;
                // A guide may touch the fold's own column and one on either side, so three columns
                // for each fold are kept out of the comparison.
                const bool onFold = std::any_of(folds.begin(), folds.end(),
                                                [&](int f) { return std::abs(d.x() - f) <= 1; });
                if (onFold) {
                    // Adds one for a differing pixel. The sum shows that the guides are on the
                    // screen and absent from the export; without it, a screen that had lost its
                    // guides would pass as well.
                    guidePixels += screen.pixel(x, y) != out.pixel(d);
                    continue;
                }
                ASSERT_EQ(screen.pixel(x, y), out.pixel(d)) << x << "," << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, 150000);
        EXPECT_GT(guidePixels, 40) << "the guides show on the screen";
    }
}

// A stretched box far larger than the surface is scaled only where it can show:
// it draws within a little memory, on the screen as in the output, and follows
// the box as it moves.
// A photo far larger than its box: the screen may show a copy scaled from a
// reduced one, but export and print scale the photo's own pixels as before.
TEST_F(OutputTest, LargePhotoIsExportedFromItsOwnPixelsWhateverTheScreenShows)
{
    // JPEG is lossy, so the encoded bytes are kept: the loaded picture is compared with a decoding
    // of these same bytes, not with the image they were made from.
    const QByteArray jpeg = encodeWithQt(colourful(2400, 1800), "JPG");
    state(form).OpenPictureDialog.FileName = writeFile(path("photo.jpg"), jpeg);
    form->SelectSpeedButtonClick(form->OpenSpeedButton);
    form->StretchRadioGroup->setItemIndex(1);
    form->show();
    const TImage &image = *state(form).Image;
    ASSERT_EQ(image.geometry(), QRect(0, 0, 453, 456));
    // The test says something only while the screen uses a reduced copy. If the photo were small
    // enough to need no halving, screen and export would scale the same pixels and agree anyway.
    ASSERT_GT(previewHalvings(image.picture().size(), image.size()), 0) << "the screen's own copy is in use";
    // The decoder's pixels, taken as they are, equal their conversion.
    ASSERT_TRUE(image.picture().image()
                == decodeJpeg(jpeg).convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const QImage screen = state(form).Panel3->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The expected export, made here without the form: the full photo scaled smoothly in a single
    // step to the size of the box.
    const QImage own = image.picture().image()
                           .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
    // BMP stores the pixels unchanged, so what is read back can be held to exact equality.
    exportAs(path("photo.bmp"));
    const QImage exported(path("photo.bmp"));
    ASSERT_EQ(exported.size(), QSize(453, 453));
    const QImage out = exported.convertToFormat(QImage::Format_RGB32);
    // The hole is widened by two pixels on each side to leave out its ring, which the export draws
    // and the bare photo does not have.
    const QRegion label = state(form).Panel3->mask() - state(form).Panel5->geometry().adjusted(-2, -2, 2, 2);
    int compared = 0, worst = 0;
    for (const QRect &r : label) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x, ++compared) {
                // The export must match to the last bit, while the screen is only measured: worst
                // keeps the largest difference seen in a single colour channel, and the limit on
                // it is checked at the end.
                ASSERT_EQ(out.pixel(x, y), own.pixel(x, y)) << x << "," << y;
                const QRgb a = screen.pixel(x, y), b = own.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
    }
    EXPECT_GT(compared, 150000);
    EXPECT_LE(worst, 24) << "the screen's copy looks like the photo";
}

TEST_F(OutputTest, HugePictureBoxDrawsThePartThatShows)
{
    // Red on the left, blue on the right: stretched, the left quarter of the box is
    // red, the right quarter blue, and the middle their blend.
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixel(0, 0, qRgb(255, 0, 0));
    halves.setPixel(1, 0, qRgb(0, 0, 255));
    loadPicture(halves);
    // Two pixels stretched over 20000 x 20000 make the colour at a point tell where in the box
    // that point lies, which is how the cases below notice a part drawn from the wrong place.
    state(form).Image->setBoxWidth(20000);
    state(form).Image->setBoxHeight(20000);
    state(form).takeShown();
    form->show();

    // Set after the form is shown and held until the test ends, so it covers the drawing on the
    // screen and in the output. Where such a limit is not available the colours are still checked.
    std::optional<AddressSpaceLimit> limit;
    if (AddressSpaceLimit::available())
        limit.emplace(256 << 20); // the whole box scaled would take 1.6 GB
    const struct {
        const char *name;
        int left;
        QColor colour;
    } cases[] = {
        {"left quarter", -1000, QColor(255, 0, 0)},
        {"right quarter", -19000, QColor(0, 0, 255)},
        {"middle", 100 - 10000, QColor(128, 0, 128)},
        {"left again", 0, QColor(255, 0, 0)},
    };
    // The probe's place in the box is 100 minus the box's left: 1100 of 20000 in the red quarter,
    // 19100 in the blue one, and 100 - (100 - 10000) = 10000, the exact middle, for the blend. The
    // last case returns to red, so a part kept from an earlier position would show.
    const QPoint probe(100, 226); // on the disc, off the hole
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state(form).Image->move(c.left, -5000);
        state(form).takeShown();
        const QColor out = renderLabelImage(form->labelView()).pixelColor(probe);
        const QColor screen = state(form).Panel3->grab().toImage().pixelColor(probe);
        EXPECT_EQ(out, screen);
        // One level of tolerance is for rounding in the blend of red and blue; green is in neither
        // pixel and must stay at exactly zero.
        EXPECT_NEAR(out.red(), c.colour.red(), 1);
        EXPECT_EQ(out.green(), 0);
        EXPECT_NEAR(out.blue(), c.colour.blue(), 1);
    }
}

TEST_F(OutputTest, HigherSlotOnTopAndCaseLabelsSquare)
{
    block(0x0000FF, QPoint(100, 100));
    block(0x00FF00, QPoint(110, 100));
    // The square case label has neither a round edge nor a hole, so the corner pixel belongs to
    // the outline and the middle is plain paper.
    form->TypeRadioGroup->setItemIndex(1);
    const QImage out = renderLabelImage(form->labelView());
    EXPECT_EQ(out.pixelColor(130, 115), QColor(0, 255, 0)) << "slot 2 over slot 1";
    EXPECT_EQ(out.pixelColor(0, 0), QColor(Qt::black)) << "the outline on the outermost pixels";
    EXPECT_EQ(out.pixelColor(452, 200), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(226, 226), QColor(Qt::white)) << "no hole outline";
}

TEST_F(OutputTest, EmptyLabelIsWhiteWithItsOutlines)
{
    const QImage out = renderLabelImage(form->labelView());
    EXPECT_LT(out.pixelColor(0, 226).lightness(), 128);
    // The hole's first column is (453 - 56) / 2 = 198, so column 197 is the pixel just outside it,
    // where the ring runs.
    EXPECT_LT(out.pixelColor(197, 226).lightness(), 200) << "the hole's outline around the hole";
    EXPECT_EQ(out.pixelColor(100, 226), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(226, 226), QColor(Qt::white));
}

TEST_F(OutputTest, EnlargementMakesExactBlocks)
{
    block(0xFF0000, QPoint(100, 100));
    const QImage label = renderLabelImage(form->labelView());
    struct Case {
        int dw, dh;
    } cases[] = {{906, 906}, {906, 453}};
    // The first case doubles both ways, the second across only, which shows that the two axes are
    // scaled apart from each other. The grey fill would show through wherever the drawing left a
    // pixel untouched.
    for (const Case &c : cases) {
        QImage target(c.dw, c.dh, QImage::Format_RGB32);
        target.fill(Qt::gray);
        QPainter p(&target);
        RenderLabel(form->labelView(), p, c.dw, c.dh);
        p.end();
        const int fx = c.dw / 453, fy = c.dh / 453;
        // Steps of 7 and 5 keep the loop short, and being odd they land on both halves of a
        // doubled pixel. Whole-number division by the factor leads back to the label's pixel: with
        // a factor of 2, columns 10 and 11 both come from 5.
        for (int y = 0; y < c.dh; y += 7)
            for (int x = 0; x < c.dw; x += 5)
                ASSERT_EQ(target.pixel(x, y), label.pixel(x / fx, y / fy)) << x << "," << y;
    }
}

TEST_F(OutputTest, ExportNamesAndFormats)
{
    struct Case {
        const char *typed;
        const char *written; // empty: nothing written
        QByteArray magic;
        const char *error;
    } cases[] = {
        {"label", "label.jpg", "\xFF\xD8\xFF", ""},
        {"label.PNG", "label.PNG", "\x89PNG", ""},
        {"a.jpeg", "a.jpeg", "\xFF\xD8\xFF", ""},
        {"b.jpg", "b.jpg", "\xFF\xD8\xFF", ""},
        {"c.bmp", "c.bmp", "BM", ""},
        {"d.GIF", "d.GIF", "GIF87a", ""},
        {"e.pdf", "e.pdf", "%PDF-", ""},
        {"label.tif", "", {}, "Unknown picture file extension (.tif)"},
        {"LABEL.Tif", "", {}, "Unknown picture file extension (.Tif)"},
        {"kept.tif", "", {}, "Unknown picture file extension (.tif)"},
        {"dot.", "", {}, "Unknown picture file extension (.)"},
    };
    // This file is there before the export with the refused extension. That its old content
    // survives, and that no question about overwriting was needed, shows the extension is judged
    // before the file is touched.
    writeFile(path("kept.tif"), "old");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset for every case, so that the folder and the errors found afterwards come from this
        // export and not from an earlier one.
        state(form).SavePath.clear();
        dialogs->calls.clear();
        exportAs(path(c.typed));
        EXPECT_EQ(state(form).SavePath, dir.path() + "/") << "also when nothing is written";
        // An empty written name marks an extension that is refused. The comparison with a list of
        // one string then demands exactly one error, with the extension quoted in the case it was
        // typed.
        if (*c.written) {
            EXPECT_TRUE(contents(path(c.written)).startsWith(c.magic));
            EXPECT_TRUE(dialogs->calls.filter("error").isEmpty());
        } else {
            EXPECT_EQ(dialogs->calls.filter("error"), QStringList{QStringLiteral("error: ") + c.error});
        }
    }
    EXPECT_FALSE(QFile::exists(path("label.tif")));
    EXPECT_FALSE(QFile::exists(path("dot.")));
    EXPECT_EQ(contents(path("kept.tif")), "old") << "an unwritable name asks nothing and keeps the file";
    EXPECT_EQ(state(form).SavePictureDialog.FileName, path("dot.")) << "the last name, kept";
    EXPECT_EQ(dialogs->lastFileDialog.DefaultExt, "");
    EXPECT_EQ(dialogs->lastFileDialog.Filter,
              "All (*.png;*.gif;*.jpg;*.jpeg;*.bmp)|*.png;*.gif;*.jpg;*.jpeg;*.bmp|Portable Network Graphics "
              "(*.png)|*.png|GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
              "Bitmaps (*.bmp)|*.bmp|Portable Document Format (*.pdf)|*.pdf");
    EXPECT_TRUE(dialogs->calls.filter("question").isEmpty());
}

TEST_F(OutputTest, ExportAsksBeforeOverwritingTheNameWithJpgAdded)
{
    exportAs(path("label"));
    const QByteArray before = contents(path("label.jpg"));
    // Emptied so that a declined export which remembered its folder anyway would be seen. The name
    // typed again has no extension, yet the question must name label.jpg, the file that would
    // really be replaced.
    state(form).SavePath.clear();
    exportAs(path("label"), MsgButton::No);
    EXPECT_EQ(dialogs->calls.last(), "question: \"label.jpg\" exists, do you want to overwrite it?");
    EXPECT_EQ(dialogs->lastDefaultButton, MsgButton::No);
    EXPECT_EQ(state(form).SavePath, "") << "declined: nothing remembered";
    EXPECT_EQ(contents(path("label.jpg")), before);
}

TEST_F(OutputTest, ExportSizeFollowsTheLabelType)
{
    for (int type : {0, 3}) {
        form->TypeRadioGroup->setItemIndex(type);
        const QImage out = QImage::fromData(contents(exportAs(path(QStringLiteral("t%1.png").arg(type)))));
        EXPECT_EQ(out.size(), type == 0 ? QSize(453, 453) : QSize(302, 302));
    }
}

TEST_F(OutputTest, NodesShownBeforeExportAreNeitherInTheOutputNorShownAfter)
{
    TItemLabel *item = block(0x0000FF, QPoint(100, 300));
    form->show();
    // A press and a release sent straight to the item make a click on it, which is what brings the
    // nodes up. sendEvent delivers at once, so the state can be checked without running an event
    // loop.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), item->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(item, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), item->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(item, &release);
    ASSERT_FALSE(state(form).Mover->node(0)->isHidden());
    // Changed just before the export so that a side effect can be seen: hiding the nodes by way of
    // a click on the surface would have altered this choice.
    form->HorizontalRadioGroup->setItemIndex(1);

    const QImage out = QImage::fromData(contents(exportAs(path("nodes.png"))));
    EXPECT_TRUE(state(form).Mover->node(0)->isHidden());
    EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), 1) << "no surface-click step";
    // The node's place is read while it is hidden, since hiding does not move it. It lies on white
    // label here, so a node left in the picture would colour the pixel.
    const QPoint node2 = state(form).Mover->node(2)->geometry().center();
    EXPECT_EQ(out.pixelColor(node2), QColor(Qt::white));
}

TEST_F(OutputTest, FailedExportReportsLeavesNothingAndKeepsSavePath)
{
    // An ordinary file used as if it were a folder makes the export fail whatever rights the user
    // running the tests has, which taking away write permission would not do for root.
    writeFile(path("blocker"), "a file, not a folder");
    state(form).SavePath = "/before/";
    exportAs(path("blocker") + "/label.png");
    EXPECT_TRUE(dialogs->calls.last().startsWith("error: Cannot create file \"" + path("blocker") + "/label.png\""))
        << dialogs->calls.last().toStdString();
    EXPECT_EQ(state(form).SavePath, "/before/");

    exportAs(path("good.png"));
    const QByteArray good = contents(path("good.png"));
    // Set again because the successful export just before has replaced it.
    state(form).SavePath = "/before/";
    {
        // The limit ends with this block, so the export fails under it while reading the files and
        // listing the folder afterwards are free of it.
        FileSizeLimit limit(100);
        exportAs(path("good.png"), MsgButton::Yes);
    }
    EXPECT_EQ(contents(path("good.png")), good) << "the good file stays";
    EXPECT_EQ(state(form).SavePath, "/before/");
    // The full list of files also shows that no half-written or temporary file is left beside the
    // good one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"blocker", "good.png"}));
}

TEST_F(OutputTest, PdfExportIsTheLabelInVectorsAtItsPhysicalSize)
{
    const QImage picture = colourful(700, 500); // finer than the screen shows it
    loadPicture(picture);
    form->StretchRadioGroup->setItemIndex(3);
    insertText("Selectable title");
    insertText("Sleevo && co");
    block(0x2080E0, QPoint(150, 300));
    struct Case {
        int type;
        // A point is 1/72 inch: 120 / 25.4 * 72 = 340.157 and 80 / 25.4 * 72 = 226.772.
        double pt; // 120 or 80 mm in points
    } cases[] = {{0, 340.157}, {3, 226.772}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        form->TypeRadioGroup->setItemIndex(c.type);
        const QString pdf = exportAs(path(QStringLiteral("label%1.PDF").arg(c.type)));
        EXPECT_EQ(state(form).SavePath, dir.path() + "/");

        const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}));
        EXPECT_TRUE(info.contains(QRegularExpression("Pages: +1\n"))) << info.toStdString();
        const QRegularExpressionMatch size = QRegularExpression("Page size: +([0-9.]+) x ([0-9.]+) pts").match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        EXPECT_NEAR(size.captured(1).toDouble(), c.pt, 0.01);
        EXPECT_NEAR(size.captured(2).toDouble(), c.pt, 0.01);

        // Blanks come out where the reader guesses them from the glyphs' places.
        const QString text = QString::fromUtf8(runTool("pdftotext", {pdf, "-"})).remove(u' ');
        EXPECT_TRUE(text.contains("Selectabletitle")) << text.toStdString();
        EXPECT_TRUE(text.contains("Sleevo&co")) << "one & drawn for two";

        QList<QStringList> images = pdfImages(pdf);
        // pdfimages lists transparency masks as rows of their own. Without this the count of one
        // picture would depend on whether the PDF stores a mask beside it.
        images.removeIf([](const QStringList &row) { return row.value(2) != "image"; }); // masks
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].mid(3, 2), (QStringList{"700", "500"})) << "the picture's own pixels";
        EXPECT_EQ(images[0].value(8), "image") << "deflated, not jpeg";
        runTool("pdfimages", {"-png", pdf, path("picture")});
        EXPECT_TRUE(QImage(path("picture-000.png")).convertToFormat(QImage::Format_RGB32) == picture);
        // The next label type reads the same names, so files left from this one could hide an
        // extraction that failed. Removing one that does not exist does no harm.
        QFile::remove(path("picture-000.png"));
        QFile::remove(path("picture-001.png"));

        // At the screen's 96 pixels per inch the page shows the PNG export, up to
        // the smoothing of edges: each pixel has a close match among its neighbours.
        const QImage png = renderLabelImage(form->labelView());
        runTool("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, path("page")});
        const QImage page = QImage(path("page.png")).convertToFormat(QImage::Format_RGB32);
        // 120 mm at 96 pixels per inch is 453.54 pixels. The export cuts that to 453, while the
        // page's raster may take a whole pixel for the rest and come to 454.
        ASSERT_GE(page.width(), png.width());
        ASSERT_LE(page.width(), png.width() + 1);
        // Adds up the differences of the three channels, so a slight shift in all of them counts
        // like a larger one in a single channel.
        auto close = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 96;
        };
        int unmatched = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                bool found = false;
                // Looks in the 3 x 3 pixels around the same place and stops at the first match.
                // Neighbours beyond the page are skipped by valid, which has to come before the
                // pixel is read.
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = page.valid(x + dx, y + dy) && close(png.pixel(x, y), page.pixel(x + dx, y + dy));
                unmatched += !found;
            }
        // One pixel in 500 may stay unmatched: for the 453 x 453 label that is 410 of 205,209.
        EXPECT_LT(unmatched, png.width() * png.height() / 500) << unmatched << " pixels unlike the export";
    }
}

TEST(ExportRules, Extension)
{
    struct Case {
        const char *name, *ext;
    } cases[] = {
        {"/out/label", ""},      {"/out/label.jpg", ".jpg"}, {"/out/label.", "."},
        {"/o.ut/label", ""},     {"/out/a.b.PNG", ".PNG"},   {"label.gif", ".gif"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exportExtension(c.name), QString(c.ext)) << c.name;
    // Only A to Z are lowered. The accented capital stays as it is, where QString::toLower would
    // have changed it.
    EXPECT_EQ(asciiLower(QString::fromUtf8(".JPG\u00c9")), QString::fromUtf8(".jpg\u00c9"));
}

// The PDF cuts the hole as a curve; the hole's ring stays whole around it.
TEST_F(OutputTest, PdfKeepsTheHolesRingWhole)
{
    for (const int type : {0, 2}) {
        SCOPED_TRACE(type);
        form->TypeRadioGroup->setItemIndex(type);
        const QString pdf = exportAs(path(QStringLiteral("label%1.pdf").arg(type)));
        runTool("pdftoppm", {"-r", "384", "-png", "-singlefile", pdf, path("page")});
        const QImage page(path("page.png"));
        ASSERT_FALSE(page.isNull());
        // How many pixels of the raster make one surface pixel: about 4, as 384 is four times 96.
        // Centre, reach and thickness are all given in surface pixels and multiplied by it.
        const qreal scale = qreal(page.width()) / state(form).Panel3->width();
        const QRectF h = state(form).Panel5->geometry();
        // The two tests for ink and paper complement each other at grey 128, so the smoothed edges
        // of a curve always fall on one side and cannot stop a ray in between.
        EXPECT_EQ(rayThroughNoRing(page, h.center() * scale, (h.width() / 2 + 3) * scale, 3 * scale,
                                   [](QRgb c) { return qGray(c) < 128; },
                                   [](QRgb c) { return qGray(c) >= 128; }),
                  -1);
    }
}

TEST_F(OutputTest, PrintsAtThePrintersResolutionOnEachAxis)
{
    form->TypeRadioGroup->setItemIndex(1); // square: the outline marks the label's extent
    struct Case {
        int dpiX, dpiY, type;
        // Sizes are cut to whole printer pixels, not rounded: 120 mm at 600 pixels per inch is
        // 2834.6 and prints as 2834, 80 mm at 300 is 944.9 and prints as 944.
        QSize printed;
    } cases[] = {
        {600, 600, 1, QSize(2834, 2834)},
        {1200, 600, 1, QSize(5669, 2834)},
        {600, 600, 3, QSize(1889, 1889)},
        {300, 300, 3, QSize(944, 944)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpiX);
        form->TypeRadioGroup->setItemIndex(c.type);
        QImage page(6000, 3000, QImage::Format_RGB32);
        page.fill(Qt::gray);
        // QImage stores its resolution in whole dots per metre, so 600 per inch becomes 23622. The
        // painted image is handed to the form as the printer and must live until the click
        // returns.
        page.setDotsPerMeterX(qRound(c.dpiX / 0.0254));
        page.setDotsPerMeterY(qRound(c.dpiY / 0.0254));
        dialogs->printer = &page;
        dialogs->answerPrint();
        form->PrintSpeedButtonClick(form->PrintSpeedButton);
        const int w = c.printed.width(), h = c.printed.height();
        // The last outline pixel is black and the next one still the page's grey, which together
        // fix the printed size to the pixel on that axis.
        EXPECT_EQ(page.pixelColor(w - 1, h / 2), QColor(Qt::black)) << "the right outline";
        EXPECT_EQ(page.pixelColor(w, h / 2), QColor(Qt::gray)) << "nothing beyond";
        EXPECT_EQ(page.pixelColor(w / 2, h), QColor(Qt::gray));
        EXPECT_EQ(page.pixelColor(w / 2, h - 1), QColor(Qt::black));
    }
}

TEST_F(OutputTest, PrintedPageHoldsTheLabelsOwnPixelsAtThePrintableOrigin)
{
    loadPicture(colourful(300, 200));
    block(0x2080E0, QPoint(120, 150)); // coloured text: a lossy copy fringes it
    form->TypeRadioGroup->setItemIndex(1); // square: the outline marks the label's extent
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path("label.pdf"));
    // The printer's resolution is what turns the label's millimetres into the 2834 pixels expected
    // further down; the image inside the PDF keeps its own 453 x 453 pixels.
    pdf.setResolution(600);
    pdf.setPageOrientation(QPageLayout::Landscape);
    dialogs->printer = &pdf;
    dialogs->answerPrint();
    form->PrintSpeedButtonClick(form->PrintSpeedButton);
    EXPECT_EQ(pdf.pageLayout().orientation(), QPageLayout::Landscape) << "the dialog's choice kept";

    const QList<QStringList> images = pdfImages(path("label.pdf"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].mid(3, 2), (QStringList{"453", "453"}));
    EXPECT_EQ(images[0].value(8), "image") << "deflated, not jpeg";
    runTool("pdfimages", {"-png", path("label.pdf"), path("image")});
    EXPECT_TRUE(QImage(path("image-000.png")).convertToFormat(QImage::Format_RGB32) == renderLabelImage(form->labelView()))
        << "the label's pixels, unchanged";

    // 120 mm at 600 pixels per inch is 2834 pixels, from the page's very corner.
    runTool("pdftoppm", {"-r", "600", "-x", "0", "-y", "0", "-W", "2900", "-H", "2900", "-gray", "-png",
                         "-singlefile", path("label.pdf"), path("page")});
    const QImage page(path("page.png"));
    ASSERT_EQ(page.size(), QSize(2900, 2900));
    // The first and the last of the label's 2834 pixels. The checks for white at 2836 leave two
    // pixels beyond it for the reader's rounding.
    for (int at : {0, 2833}) {
        SCOPED_TRACE(at);
        EXPECT_LT(qGray(page.pixel(at, 1400)), 64) << "the left and right outline";
        EXPECT_LT(qGray(page.pixel(1400, at)), 64) << "the top and bottom outline";
    }
    EXPECT_EQ(qGray(page.pixel(2836, 1400)), 255) << "nothing beyond the label";
    EXPECT_EQ(qGray(page.pixel(1400, 2836)), 255);
}

TEST_F(OutputTest, PrintToPdfAndWithoutAPrinter)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path("label.pdf"));
    pdf.setResolution(600);
    dialogs->printer = &pdf;
    dialogs->answerPrint();
    form->PrintSpeedButtonClick(form->PrintSpeedButton);
    EXPECT_TRUE(contents(path("label.pdf")).startsWith("%PDF"));

    // A cancelled dialog is no error. This click is not wrapped in dispatchEvent, so an exception
    // out of the handler would end the test here.
    dialogs->cancelDialog();
    form->PrintSpeedButtonClick(form->PrintSpeedButton);

    dialogs->printer = nullptr;
    dispatchEvent([&] { form->PrintSpeedButtonClick(form->PrintSpeedButton); });
    EXPECT_EQ(dialogs->calls.last(), "error: There is no default printer currently selected.");
}

TEST(PrintDialog, NoPrinterAtAllGivesTheMessage)
{
    // With a printer present the real dialog could open and wait for a user, so the test is left
    // out on such a machine.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    QtDialogs dialogs;
    MemoryCalibration calibration;
    try {
        dialogs.printDialog(calibration);
        // FAIL leaves the test function at once, and the catch below takes AppError alone; another
        // exception would reach the test framework as a failure. The exception's text has no full
        // stop, whereas the message the form shows for a missing printer ends in one.
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), "There is no default printer currently selected");
    }
}

// Side lengths and hole widths in pixels at one resolution. The sides are 120 and 80 mm cut to
// whole pixels: at 144 per inch they are 680.3 and 453.5, hence 680 and 453.
struct ResolutionCase {
    const char *name;
    int ppi;
    int standard, standardHole, mini, miniHole;
};

// GoogleTest finds this overload next to the type and prints the case by its name; without it a
// failure would show the struct as raw bytes.
inline void PrintTo(const ResolutionCase &c, std::ostream *os) { *os << c.name; }

class ResolutionTest : public OutputTest, public ::testing::WithParamInterface<ResolutionCase> {};

// Every type at every resolution: the surface and hole sizes, the hole centred, the
// export at the surface's size, and an outline that is one solid black pixel wide
// all round (walked from each side of every row and column).
TEST_P(ResolutionTest, LabelGeometryExportAndOutline)
{
    const ResolutionCase c = GetParam();
    // Replaces the form the fixture made with one at this case's resolution, so it has to come
    // before the first use of the form.
    createForm(c.ppi);
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        form->TypeRadioGroup->setItemIndex(type);
        // The type's number holds two things: types 2 and 3 are the small labels, and the even
        // ones are discs with a hole.
        const bool mini = type >= 2, disc = type == 0 || type == 2;
        const int side = mini ? c.mini : c.standard;
        const int hole = mini ? c.miniHole : c.standardHole;
        EXPECT_EQ(state(form).Panel3->size(), QSize(side, side));
        if (disc) {
            EXPECT_EQ(state(form).Panel5->geometry(),
                      QRect((side - hole) / 2, (side - hole) / 2, hole, hole));
        }

        const QImage label = renderLabelImage(form->labelView()).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(label.size(), QSize(side, side));
        const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
        // From each edge of each line, the first pixel that is not white is black,
        // and the one after it is white again where the outline runs across.
        for (int line = 0; line < side; ++line) {
            // One walk for all four sides: dir picks left, right, top or bottom, line picks the
            // row or column, and step counts inward from that side, starting at 0 on the outermost
            // pixel.
            const auto at = [&](int dir, int step) {
                const int far = side - 1 - step;
                switch (dir) {
                case 0: return label.pixel(step, line);
                case 1: return label.pixel(far, line);
                case 2: return label.pixel(line, step);
                default: return label.pixel(line, far);
                }
            };
            for (int dir = 0; dir < 4; ++dir) {
                int step = 0;
                // The bound is tested before the pixel is read. On a line the disc misses
                // altogether the walk ends with step equal to side, which the code below handles
                // as a case of its own.
                while (step < side && at(dir, step) == white)
                    ++step;
                // A square label's outline lies on the outermost pixels, so the very first pixel
                // of every line must already be ink.
                if (!disc) {
                    ASSERT_EQ(step, 0) << "dir " << dir << " line " << line;
                    continue;
                }
                if (step == side) { // the disc's extreme lines may fall between pixels
                    ASSERT_TRUE(line < 2 || line > side - 3) << "dir " << dir << " line " << line;
                    continue;
                }
                // Exactly black and not merely dark: a smoothed edge would give a grey first and
                // fail here.
                ASSERT_EQ(at(dir, step), black) << "dir " << dir << " line " << line;
                // Only in the middle third of the lines does the disc's outline cross the walk
                // steeply enough to be one pixel thick. Towards the ends the walk runs nearly
                // along the curve and meets several black pixels in a row.
                const bool across = line > side / 3 && line < side - side / 3;
                if (across) {
                    ASSERT_EQ(at(dir, step + 1), white) << "dir " << dir << " line " << line;
                }
            }
        }
        if (disc) {
            // The hole's ring is whole: every ray out from the hole's centre meets it
            // close to the hole's edge, and the white label right after it.
            const QRectF h = state(form).Panel5->geometry();
            // Here the ink and paper tests take pure black and pure white alone, so any grey in or
            // beside the ring is reported as the angle where it was met.
            EXPECT_EQ(rayThroughNoRing(label, h.center(), hole / 2 + 3, 3,
                                       [&](QRgb c) { return c == black; },
                                       [&](QRgb c) { return c == white; }),
                      -1);
        } else {
            EXPECT_EQ(label.pixel(side / 2, 1), white) << "one pixel wide";
            EXPECT_EQ(label.pixel(1, side / 2), white) << "one pixel wide";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Output, ResolutionTest,
    ::testing::Values(ResolutionCase{"ppi96", 96, 453, 56, 302, 83},
                      ResolutionCase{"ppi120", 120, 566, 70, 377, 103},
                      ResolutionCase{"ppi144", 144, 680, 85, 453, 124},
                      ResolutionCase{"ppi192", 192, 907, 113, 604, 166}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Calibration, OffsetTexts)
{
    struct Case {
        const char *text;
        PrintOffset offset;
    } cases[] = {
        {"1.5,-0.7", {15, -7}}, {" -20.0 , 20.0", {-200, 200}}, {"25,-99", {200, -200}},
        {"0.25,0.35", {2, 4}}, // halves to even
        {"1.5", {}},            {"a,b", {}},                      {"", {}},
        {"nan,1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(parseOffset(c.text) == c.offset) << parseOffset(c.text).x << "," << parseOffset(c.text).y;
    }
    EXPECT_EQ(formatOffset({15, -7}), "1.5,-0.7");
    EXPECT_EQ(formatOffset({-200, 0}), "-20.0,0.0");
    // 1.5 mm at 600 per inch is 35.4 pixels and -0.7 mm at 1200 is -33.07; cutting the fractions
    // gives 35 and -33.
    EXPECT_EQ(offsetPixels({15, -7}, 600, 1200), QPoint(35, -33)) << "per axis, truncated toward zero";
}

namespace {
// Where the right and bottom outlines of a square label lie on a page.
void expectLabelAt(const QImage &page, QPoint at, QSize size)
{
    const int right = at.x() + size.width() - 1, bottom = at.y() + size.height() - 1;
    // A label shifted upwards begins above the page, at y = -16 for instance. Starting from the
    // page's edge in that case keeps the probed row on the page and inside the label.
    const int midX = at.x() + size.width() / 2, midY = std::max(0, at.y()) + 100;
    EXPECT_EQ(page.pixelColor(right, midY), QColor(Qt::black)) << "the right outline";
    EXPECT_EQ(page.pixelColor(right + 1, midY), QColor(Qt::gray)) << "nothing beyond";
    EXPECT_EQ(page.pixelColor(midX, bottom), QColor(Qt::black)) << "the bottom outline";
    EXPECT_EQ(page.pixelColor(midX, bottom + 1), QColor(Qt::gray));
    // At x = 0 there is no pixel to the left to compare with, and a negative x puts the outline
    // off the page, so the left side is checked just when the label stands clear of the edge.
    if (at.x() > 0) {
        EXPECT_EQ(page.pixelColor(at.x(), midY), QColor(Qt::black)) << "the left outline";
        EXPECT_EQ(page.pixelColor(at.x() - 1, midY), QColor(Qt::gray));
    }
}
} // namespace

TEST_F(OutputTest, CalibrationMovesEveryPrintOnItsPrinterOnly)
{
    form->TypeRadioGroup->setItemIndex(1); // square: the outline marks the label's extent
    struct Case {
        int dpiX, dpiY;
        QPoint shift; // of 1.5 mm right and 0.7 mm up
        // 1.5 mm is 35 pixels at 600 per inch and 70 at 1200, 0.7 mm is 16, each cut towards zero.
        // The vertical resolution is 600 in both cases, so the upward shift is the same.
        QSize printed;
    } cases[] = {{600, 600, {35, -16}, {2834, 2834}}, {1200, 600, {70, -16}, {5669, 2834}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpiX);
        QImage page(6000, 3000, QImage::Format_RGB32);
        page.setDotsPerMeterX(qRound(c.dpiX / 0.0254));
        page.setDotsPerMeterY(qRound(c.dpiY / 0.0254));
        dialogs->printer = &page;
        // Clears the page to grey before each print, so that traces of the previous one cannot
        // pass for this one. The callback runs as the user's change in the dialog's tab, before
        // the page is printed.
        auto print = [&](const QString &printer, std::function<void(TPrintCalibration &)> inTab = {}) {
            page.fill(Qt::gray);
            dialogs->answerPrint(printer, std::move(inTab));
            form->PrintSpeedButtonClick(form->PrintSpeedButton);
        };
        // The steps show that an offset entered in the dialog already moves that very print, is
        // remembered for the next one, leaves another printer alone, and is gone again once set
        // back to zero.
        print("Disc printer", [](TPrintCalibration &tab) { tab.setOffset("Disc printer", {15, -7}); });
        expectLabelAt(page, c.shift, c.printed);
        print("Disc printer");
        expectLabelAt(page, c.shift, c.printed);
        print("Office printer");
        expectLabelAt(page, {0, 0}, c.printed);
        print("Disc printer", [](TPrintCalibration &tab) { tab.setOffset("Disc printer", {}); });
        expectLabelAt(page, {0, 0}, c.printed);
        print("Disc printer", [](TPrintCalibration &tab) { tab.setOffset("Disc printer", {15, -7}); });
    }
}

TEST_F(OutputTest, OffsetsKeptPerPrinterInASectionOfTheirOwnNeverInLabelsOrExports)
{
    QTemporaryDir exeFolder;
    // The folder given here is where the form keeps its config.ini. A temporary one keeps the
    // machine's real settings out of the test, and both windows of this test share it.
    createForm(96, QSize(1920, 1040), exeFolder.path());
    QImage page(3000, 3000, QImage::Format_RGB32);
    dialogs->printer = &page;
    for (const auto &[printer, offset] : {std::pair{"Disc printer", PrintOffset{15, -7}},
                                         std::pair{"Label Writer", PrintOffset{-200, 3}}}) {
        dialogs->answerPrint(printer, [&](TPrintCalibration &tab) { tab.setOffset(printer, offset); });
        form->PrintSpeedButtonClick(form->PrintSpeedButton);
    }
    insertText("Calibrated");
    saveAs(path("label.lbl"));
    const QByteArray labelFile = contents(path("label.lbl"));
    EXPECT_FALSE(labelFile.contains("calibration") || labelFile.contains("Disc printer")) << labelFile.toStdString();
    const QImage exported = QImage::fromData(contents(exportAs(path("label.png"))));
    EXPECT_TRUE(exported.convertToFormat(QImage::Format_RGB32) == renderLabelImage(form->labelView())) << "exports never move";

    createForm(96, QSize(1920, 1040), exeFolder.path()); // closes the first window
    const QString ini = QString::fromUtf8(contents(exeFolder.filePath("config.ini")));
    // The expression starts at the beginning of the file and spells out the sections one after the
    // other, so it checks their order as well as their content. Offsets are written in millimetres
    // with one decimal: -200 tenths is -20.0.
    EXPECT_TRUE(ini.contains(QRegularExpression("^\\[config\\]\r?\nsavepath=[^\n]*\n+\\[calibration\\]\r?\n"
                                                "Disc printer=1.5,-0.7\r?\nLabel Writer=-20.0,0.3\r?\n")))
        << ini.toStdString();
    EXPECT_TRUE(state(form).PrinterOffsets.offset("Disc printer") == (PrintOffset{15, -7}));
    EXPECT_TRUE(state(form).PrinterOffsets.offset("label writer") == (PrintOffset{-200, 3})) << "names match as keys do";
    EXPECT_TRUE(state(form).PrinterOffsets.offset("Other") == PrintOffset{});
}

TEST_F(OutputTest, CalibrationPageShowsTheOutlineAndCentreWhereTheOffsetPutsThem)
{
    QImage page(3000, 3000, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(600 / 0.0254));
    page.setDotsPerMeterY(qRound(600 / 0.0254));
    state(form).PrinterOffsets.printCalibrationPage(page, {10, 20}, {}); // 23 and 47 pixels
    // The disc is 2834 pixels across at this resolution, so its centre is at 1417. The offset adds
    // 1 mm and 2 mm, 23.6 and 47.2 pixels, cut to 23 and 47.
    const QPoint centre(1417 + 23, 1417 + 47);
    EXPECT_LT(qGray(page.pixel(centre)), 128) << "the cross";
    EXPECT_LT(qGray(page.pixel(centre + QPoint(200, 0))), 128);
    EXPECT_LT(qGray(page.pixel(centre - QPoint(0, 200))), 128);
    // Diagonally off the centre, between the arms of the cross, the paper must be blank; otherwise
    // a filled area would pass the checks of the arms.
    EXPECT_EQ(qGray(page.pixel(centre + QPoint(200, 200))), 255);
    // The disc's edge, away from the scales: dark on it, white just outside.
    for (double degrees : {150.0, 240.0, 330.0}) {
        SCOPED_TRACE(degrees);
        const double a = qDegreesToRadians(degrees);
        auto at = [&](double r) { return centre + QPoint(qRound(r * std::cos(a)), qRound(r * std::sin(a))); };
        // The radius of 60 mm is 1417.3 pixels, so 1416 is on the line and 1421 a few pixels
        // outside it.
        EXPECT_LT(qGray(page.pixel(at(1416))), 128);
        EXPECT_EQ(qGray(page.pixel(at(1421))), 255);
    }
}

TEST(CalibrationTab, ShowsAndKeepsTheOffsetsOfThePrinterShown)
{
    MemoryCalibration calibration;
    calibration.offsets["Disc printer"] = {15, -7};
    TCalibrationTab tab(calibration);
    EXPECT_EQ(tab.windowTitle(), "Calibration");
    EXPECT_EQ(tab.Horizontal->minimum(), -20.0);
    EXPECT_EQ(tab.Horizontal->maximum(), 20.0);
    EXPECT_EQ(tab.Vertical->singleStep(), 0.1);
    EXPECT_EQ(tab.Vertical->decimals(), 1);

    tab.setPrinter("Disc printer");
    EXPECT_EQ(tab.Horizontal->value(), 1.5);
    EXPECT_EQ(tab.Vertical->value(), -0.7);
    // A change in the field is stored at once for the printer shown, and the other axis keeps its
    // value of 15.
    tab.Vertical->setValue(-0.9);
    EXPECT_TRUE(calibration.offsets["Disc printer"] == (PrintOffset{15, -9}));
    tab.setPrinter("Office printer");
    EXPECT_EQ(tab.Horizontal->value(), 0.0);
    EXPECT_FALSE(calibration.offsets.contains("Office printer")) << "showing keeps nothing";
    // The field holds the value to its maximum of 20 mm, so 200 tenths are stored, and the
    // calibration page printed next uses that same offset.
    tab.Horizontal->setValue(25);
    EXPECT_TRUE(calibration.offsets["Office printer"] == (PrintOffset{200, 0}));
    tab.PrintPageButton->click();
    ASSERT_EQ(calibration.pages.size(), 1);
    EXPECT_TRUE(calibration.pages[0] == (PrintOffset{200, 0}));
}

namespace {

// The ink (anything darker than light grey) of a page within a window.
QRectF inkBox(const QImage &anyPage, const QRect &within)
{
    // One byte per pixel is needed for the scan lines read below. A page that is grey already is
    // used as it is, which spares a copy of a large sheet for each position measured on it.
    const QImage page = anyPage.format() == QImage::Format_Grayscale8 ? anyPage
                                                                      : anyPage.convertToFormat(QImage::Format_Grayscale8);
    const QRect r = within & page.rect();
    // Starting values that the first dark pixel replaces on all four sides. If right is still -1
    // at the end there was no ink, and the empty rectangle returned lets callers ask with isEmpty.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (page.constScanLine(y)[x] < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    // The far edges lie one past the last dark pixel, so width and centre are those of the area
    // covered: a single pixel at 5 gives a box from 5 to 6 with its centre at 5.5.
    return right < 0 ? QRectF() : QRectF(left, top, right - left + 1, bottom - top + 1);
}

// pdftoppm adds ".png" to the name itself, so the name is given without it. If the tool fails the
// image comes back null, or holds what an earlier run left under that name.
QImage rasterise(const QString &pdf, int ppi, const QString &png)
{
    runTool("pdftoppm", {"-r", QString::number(ppi), "-gray", "-png", "-singlefile", pdf, png});
    QImageReader reader(png + ".png");
    reader.setAllocationLimit(0); // a whole sheet at 600 ppi
    return reader.read();
}

// The result keeps its fractions, so that no part of the one-pixel tolerance in the placement
// tests is used up by rounding the expected point.
QPointF mmToPixels(QPointF mm, int dpiX, int dpiY)
{
    return {mm.x() * dpiX / 25.4, mm.y() * dpiY / 25.4};
}

// The label type a stock takes.
int takenType(const Stock &stock)
{
    // The lowest type number that fits wins. The callers use the answer without looking for -1, so
    // each built-in stock is expected to take at least one type.
    for (int type = 0; type < kLabelTypeCount; ++type) {
        if (stockFit(stock, type).fits)
            return type;
    }
    return -1;
}

// Builds the placement that the dialog's tab would store. Positions are counted from 1 as on the
// tab, while a stock's centres are stored from 0.
PrintPlacement onSheet(const QString &sheet, QList<int> positions, PrintQuality quality = PrintQuality::ScreenPixels)
{
    PrintPlacement p;
    p.where = PrintWhere::Sheet;
    p.sheet = sheet;
    p.positions = positions;
    p.quality = quality;
    return p;
}

} // namespace

// Measures where a label lands on a page by the box round its ink. A test calls inkLabel first,
// which also records screenSkew, and sets turned to suit the stock before it calls measuredCentre.
// Each print stores its placement and offset for one printer name, replacing those of the print
// before.
class PlacementTest : public OutputTest {
protected:
    // A label that is ink wherever it is the label: its centre is the centre of
    // its ink on the page, less (for screen pixels) how far the surface's own
    // ink is off its centre.
    void inkLabel(int type)
    {
        form->ChooseLabelType(type);
        // Black and stretched over the label, so the ink reaches the label's edges whatever its
        // type, and its box stands for the label's own extent.
        QImage black(700, 700, QImage::Format_RGB32);
        black.fill(Qt::black);
        loadPicture(black);
        form->StretchRadioGroup->setItemIndex(3);
        const QRectF own = inkBox(renderLabelImage(form->labelView()), QRect(QPoint(0, 0), state(form).Panel3->size()));
        // The surface's pixels need not lie evenly about its exact centre. This difference, in
        // surface pixels, is what a print of those pixels carries along, enlarged.
        screenSkew = own.center() - QRectF(QPointF(0, 0), QSizeF(state(form).Panel3->size())).center();
    }
    QPointF measuredCentre(const QImage &page, QPointF expected, int dpiX, int dpiY, PrintQuality quality)
    {
        const LabelTypeInfo &row = labelTypeInfo(state(form).Design.type);
        // A label turned on its position lies the other way on the page.
        const QSizeF printed = turned ? QSizeF(pixelsFromHundredthsMm(dpiX, row.height), pixelsFromHundredthsMm(dpiY, row.width))
                                      : QSizeF(pixelsFromHundredthsMm(dpiX, row.width), pixelsFromHundredthsMm(dpiY, row.height));
        // A little more than the label: a sheet's labels may lie only 7 mm apart.
        const QRect around = QRectF(expected - QPointF(printed.width() * 0.52, printed.height() * 0.52), printed * 1.04)
                                 .toRect();
        // The window grows with the label by 4 percent in all. That finds a label which is
        // slightly off, and still keeps clear of the neighbours whose ink would stretch the box.
        QPointF centre = inkBox(page, around).center();
        // The skew is enlarged with the pixels: at 600 per inch 2834 printer pixels come from 453,
        // so half a surface pixel would be about 3 printer pixels, more than the tests allow. A
        // sharp print is drawn from the exact sizes and needs no correction.
        if (quality == PrintQuality::ScreenPixels) {
            const QSize screen = state(form).Panel3->size();
            // Turned clockwise, the label's x runs down the page and its y to the left.
            if (turned)
                centre -= QPointF(-screenSkew.y() * printed.width() / screen.height(),
                                  screenSkew.x() * printed.height() / screen.width());
            else
                centre -= QPointF(screenSkew.x() * printed.width() / screen.width(),
                                  screenSkew.y() * printed.height() / screen.height());
        }
        return centre;
    }
    void print(QPaintDevice *printer, const PrintPlacement &placement, PrintOffset offset = {})
    {
        dialogs->printer = printer;
        // The callback runs later, inside the click, and so takes copies of what it needs. It sets
        // the offset even when that is zero, which clears the one left by an earlier print.
        dialogs->answerPrint("Tray printer", [=](TPrintCalibration &tabs) {
            tabs.setPlacement("Tray printer", placement);
            tabs.setOffset("Tray printer", offset);
        });
        dispatchEvent([&] { form->PrintSpeedButtonClick(form->PrintSpeedButton); });
    }
    QPointF screenSkew;
    bool turned = false; // the stock printed has its labels turned
};

// Every stock and position, through a PDF printer at 600 ppi and onto a page of
// 1200 x 600 ppi, in both qualities: the label's centre within a printer pixel
// of the position's centre moved by the printer's calibration.
TEST_F(PlacementTest, LabelCentreOnEveryPositionOfEveryStock)
{
    const PrintOffset offset{15, -7};
    for (const Stock &stock : builtInStocks()) {
        const QString name = stock.name();
        SCOPED_TRACE(name.toStdString());
        inkLabel(takenType(stock));
        turned = stockFit(stock, takenType(stock)).turned;
        // Odd and even positions on pages of their own: jewel-case inserts meet.
        for (const PrintQuality quality : {PrintQuality::ScreenPixels, PrintQuality::Sharp}) {
            for (const int parity : {1, 0}) {
                SCOPED_TRACE(quality == PrintQuality::Sharp ? "sharp" : "screen pixels");
                QList<int> positions;
                for (int p = 1; p <= int(stock.centres.size()); ++p) {
                    // For parity 1 this takes positions 1, 3, 5 and so on, for 0 the even ones.
                    // Neighbours that touch would otherwise run together into one patch of ink
                    // with the wrong centre.
                    if (p % 2 == parity)
                        positions << p;
                }
                QPrinter pdf(QPrinter::HighResolution);
                pdf.setOutputFormat(QPrinter::PdfFormat);
                pdf.setOutputFileName(path("sheet.pdf"));
                pdf.setResolution(600);
                pdf.setPageSize(QPageSize(stock.paper, QPageSize::Millimeter));
                print(&pdf, onSheet(name, positions, quality), offset);
                const QImage page = rasterise(path("sheet.pdf"), 600, path("sheet"));
                const QPoint shift = offsetPixels(offset, 600, 600);
                for (int p : positions) {
                    SCOPED_TRACE(p);
                    // The offset is cut to whole pixels just as the print does it, while the
                    // position's centre keeps its fraction.
                    const QPointF expected = mmToPixels(stock.centres[size_t(p - 1)], 600, 600) + shift;
                    const QPointF centre = measuredCentre(page, expected, 600, 600, quality);
                    EXPECT_NEAR(centre.x(), expected.x(), 1.0);
                    EXPECT_NEAR(centre.y(), expected.y(), 1.0);
                }
            }
        }
        // 1200 x 600 ppi: a page of the paper's size in printer pixels.
        const QSize paper(qRound(stock.paper.width() / 25.4 * 1200), qRound(stock.paper.height() / 25.4 * 600));
        QImage page(paper, QImage::Format_Grayscale8);
        page.fill(Qt::white);
        page.setDotsPerMeterX(qRound(1200 / 0.0254));
        page.setDotsPerMeterY(qRound(600 / 0.0254));
        // The first and the last odd position, when there is more than one.
        QList<int> ends{1};
        // With an even number of positions, one less than the count is the last odd one: 5 on a
        // sheet of six. A sheet of one or two positions is covered by position 1 alone.
        if (stock.centres.size() > 2)
            ends << int(stock.centres.size()) - 1;
        print(&page, onSheet(name, ends), offset);
        for (int p : ends) {
            SCOPED_TRACE(p);
            // The paper is whole printer pixels: its size says where millimetres fall.
            const QPointF mm = stock.centres[size_t(p - 1)];
            // The page is a whole number of pixels, so its scale is not exactly 1200 per inch: 210
            // mm would be 9921.26 pixels and is 9921. Using the page's own ratio keeps that error
            // from growing across the sheet.
            const QPointF expected(mm.x() * paper.width() / stock.paper.width(), mm.y() * paper.height() / stock.paper.height());
            const QPointF centre = measuredCentre(page, expected + offsetPixels(offset, 1200, 600), 1200, 600,
                                                  PrintQuality::ScreenPixels);
            EXPECT_NEAR(centre.x(), expected.x() + offsetPixels(offset, 1200, 600).x(), 1.0);
            EXPECT_NEAR(centre.y(), expected.y() + offsetPixels(offset, 1200, 600).y(), 1.0);
        }
    }
}

// A disc tray: the label on the centre of the paper, whatever its size.
// Every disc template of the installed label-template library, on the whole
// sheet as sleevo-export writes it: each label's centre on the page is the
// centre its layout gives the position, within 0.1 mm. A label's centre is
// measured by the middle of its white hole amid the ink, less where the hole
// lies in a label printed alone at a known point.
TEST_F(PlacementTest, EveryDiscTemplateOfTheInstalledLibrary)
{
    const QString folder = "/usr/share/libglabels-3.0/templates";
    if (!QFileInfo(folder).isDir())
        GTEST_SKIP() << "no label-template library in " << folder.toStdString() << " (Debian package glabels-data)";
    const StockLibrary library = readStockLibrary({folder});
    constexpr int ppi = 100;
    constexpr double pixelsPerMm = ppi / 25.4;
    // The sheet's page with the label at every position.
    const auto sheetPage = [&](const TLabelView &view, const Stock &stock) {
        // All the positions are printed on one page. The rows of white holes can then be measured
        // from a single raster, with the label's ink around each hole keeping them apart.
        QList<int> all;
        for (int p = 1; p <= int(stock.centres.size()); ++p)
            all << p;
        writeFile(path("sheet.pdf"), renderSheetPdf(view, stock, all));
        return rasterise(path("sheet.pdf"), ppi, path("sheet")).convertToFormat(QImage::Format_Grayscale8);
    };
    // The middle of the white within a few millimetres of a point, in mm.
    const auto holeCentre = [&](const QImage &page, QPointF mm, double around) {
        // The middle is an average of pixel centres weighted by their brightness, so half-covered
        // pixels at the hole's rim count in part. That gives a result finer than a pixel, as
        // needed here: 0.1 mm is about 0.4 of a pixel at 100 per inch.
        const QPointF expected = mm * pixelsPerMm;
        double sx = 0, sy = 0, sw = 0;
        for (int y = int(expected.y() - around); y <= int(expected.y() + around); ++y) {
            for (int x = int(expected.x() - around); x <= int(expected.x() + around); ++x) {
                const QPointF at(x + 0.5, y + 0.5);
                // A round window treats all directions alike. The corners of a square one would
                // reach further from the hole and could take in white that belongs to something
                // else.
                if (!page.rect().contains(x, y) || QLineF(at, expected).length() > around)
                    continue;
                const double white = page.constScanLine(y)[x];
                sx += at.x() * white, sy += at.y() * white, sw += white;
            }
        }
        // Where no white was found, the division would be by zero. The far-off point returned
        // instead fails the comparison with the position.
        return sw > 0 ? QPointF(sx / sw, sy / sw) / pixelsPerMm : QPointF(-1000, -1000);
    };
    int checked = 0;
    for (const int type : {int(ltStandard), int(ltMiniDisk)}) {
        inkLabel(type);
        const TLabelView view = form->labelView();
        // The hole's size is in hundredths of a millimetre across, so dividing by 200 gives its
        // radius in millimetres. Three more leave room for a label that is slightly off: a 15 mm
        // hole gives 10.5 mm, about 41 pixels.
        const double around = (labelTypeInfo(type).holeSize / 200.0 + 3) * pixelsPerMm;
        // The reference: the same label alone in the middle of a 150 mm page. What its hole is off
        // from (75, 75) comes from the label and the rasterising, and is subtracted from every
        // later measurement.
        Stock alone;
        alone.shape = StockShape::Disc;
        alone.label = labelSizeMm(type);
        alone.paper = QSizeF(150, 150);
        alone.centres = {{75, 75}};
        const QPointF holeSkew = holeCentre(sheetPage(view, alone), {75, 75}, around) - QPointF(75, 75);
        for (const Stock &stock : library.stocks) {
            // The built-in stocks have a test of their own above, and a template counts for the
            // disc size it takes.
            if (stock.source == "built in" || !stockFit(stock, type).fits)
                continue;
            SCOPED_TRACE(stock.name().toStdString() + " from " + stock.source.toStdString());
            const QImage page = sheetPage(view, stock);
            for (int p = 1; p <= int(stock.centres.size()); ++p) {
                SCOPED_TRACE(p);
                const QPointF mm = stock.centres[size_t(p - 1)];
                const QPointF centre = holeCentre(page, mm, around) - holeSkew;
                EXPECT_NEAR(centre.x(), mm.x(), 0.1);
                EXPECT_NEAR(centre.y(), mm.y(), 0.1);
            }
            ++checked;
        }
    }
    // Guards against a library that was read as empty or nearly so, where the loops would have
    // compared nothing.
    EXPECT_GT(checked, 80) << "disc templates checked";
}

TEST_F(PlacementTest, CentreOfThePaper)
{
    inkLabel(ltStandard);
    PrintPlacement centre;
    centre.where = PrintWhere::PaperCentre;
    struct Case {
        const char *name;
        QSizeF paperMm;
    } cases[] = {{"A4", {210, 297}}, {"Letter", {215.9, 279.4}}, {"tray", {120, 120}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path("tray.pdf"));
        pdf.setResolution(600);
        // ExactMatch keeps Qt from replacing the size with a standard one close to it, which would
        // move the middle of the paper.
        pdf.setPageSize(QPageSize(c.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        print(&pdf, centre);
        const QImage page = rasterise(path("tray.pdf"), 600, path("tray"));
        // The middle is taken from the raster itself, so that the rounding of the page to whole
        // pixels does not count as an error of the placement. On the 120 mm tray the paper is just
        // as large as the label.
        const QPointF expected(page.width() / 2.0, page.height() / 2.0);
        const QPointF measured = measuredCentre(page, expected, 600, 600, PrintQuality::ScreenPixels);
        EXPECT_NEAR(measured.x(), expected.x(), 1.0);
        EXPECT_NEAR(measured.y(), expected.y(), 1.0);
    }
}

// "Sharp" keeps the item texts as text, and differs from "Screen pixels" only
// along edges: the same ink in the same place.
TEST_F(PlacementTest, SharpKeepsTextsAndPlacesEverythingAsScreenPixelsDo)
{
    form->TypeRadioGroup->setItemIndex(ltJewelCase);
    loadPicture(colourful(300, 200));
    block(0x2080E0, QPoint(120, 150));
    insertText("Sharp as text")->move(60, 330);
    state(form).takeShown();
    insertLine()->move(40, 380);
    state(form).takeShown();
    QRectF boxes[2];
    int n = 0;
    // The order fixes the indices used afterwards: boxes[0] is the print in screen pixels,
    // boxes[1] the sharp one.
    for (const PrintQuality quality : {PrintQuality::ScreenPixels, PrintQuality::Sharp}) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path("q.pdf"));
        pdf.setResolution(1200);
        PrintPlacement placement;
        placement.quality = quality;
        print(&pdf, placement);
        const QString text = QString::fromUtf8(runTool("pdftotext", {path("q.pdf"), "-"}));
        // In screen pixels the whole label is one picture, so the reader finds no text in it. The
        // sharp print must yield the words.
        EXPECT_EQ(text.contains("Sharp as text"), quality == PrintQuality::Sharp) << text.toStdString();
        // Rendered at 1200 ppi, the ink of the text below the picture.
        runTool("pdftoppm", {"-r", "1200", "-x", "0", "-y", "0", "-W", "5700", "-H", "5700", "-gray", "-png",
                             "-singlefile", path("q.pdf"), path("q")});
        const QImage page(path("q.png"));
        const double scale = 1200.0 / 96;
        // The window is given in surface pixels, 55 to 355 across and 325 to 405 down, and
        // enlarged by 1200 / 96 = 12.5. It holds the text and the line.
        boxes[n++] = inkBox(page, QRectF(55 * scale, 325 * scale, 300 * scale, 80 * scale).toRect());
    }
    ASSERT_FALSE(boxes[0].isEmpty());
    // One surface pixel is the allowance, 12.5 pixels of this raster, because the edges of the
    // coarse print can be no finer than that.
    const double screenPixel = 1200.0 / 96;
    EXPECT_NEAR(boxes[1].left(), boxes[0].left(), screenPixel);
    EXPECT_NEAR(boxes[1].top(), boxes[0].top(), screenPixel);
    EXPECT_NEAR(boxes[1].right(), boxes[0].right(), screenPixel);
    EXPECT_NEAR(boxes[1].bottom(), boxes[0].bottom(), screenPixel);
}

// A "Sharp" print writes the picture in strips and only where the label
// shows it: rasterised, it is the PDF export's picture, with no seam where two
// strips meet, and a picture far larger than the label costs little more than
// the label's part of it.
TEST_F(PlacementTest, SharpPictureIsTheExportsWithoutSeamsAndOnlyWhereItShows)
{
    // Smooth, so that a seam or a shifted strip stands out; over a megapixel,
    // so that it takes more than one strip.
    const auto gradient = [](int w, int h, bool holes) {
        // Colour rises evenly to the right and downwards, so neighbouring pixels barely differ and
        // a step can only come from a seam. With holes set, every second square of 100 x 100
        // pixels is fully transparent.
        QImage image(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgba(x * 200 / w, y * 200 / h, 60, holes && (x / 100 + y / 100) % 2 ? 0 : 255));
        return image;
    };
    struct Case {
        const char *name;
        QImage picture;
        int stretchMode;
        int ppi; // the device's
        // Limits on how much of the picture may be written. At its natural size 453 x 453 of 2400
        // x 1800 pixels can show, under 5 percent; blocks of 2 x 2 leave a quarter, with a little
        // over for strips that end in part of a block.
        double mostWritten; // of the picture's pixels
    } cases[] = {
        {"stretched wider than the label", gradient(2000, 1400, false), 3, 1200, 0.85},
        {"at its natural size, far larger", gradient(2400, 1800, false), 0, 1200, 0.06},
        {"with transparent squares", gradient(1600, 1200, true), 1, 1200, 1.0},
        // 3000 pixels on 1417 device pixels: blocks of 2 x 2.
        {"finer than the device", gradient(3000, 3000, false), 1, 300, 0.26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadPicture(c.picture);
        form->StretchRadioGroup->setItemIndex(c.stretchMode);
        const TLabelView label = form->labelView();
        // 12000 hundredths of a millimetre are the label's 120 mm, in pixels of the device; at 300
        // per inch that is 1417.
        const int side = pixelsFromHundredthsMm(c.ppi, 12000);
        writeFile(path("sharp.pdf"), renderPdfPage(QPageSize(QSizeF(120, 120), QPageSize::Millimeter), c.ppi,
                                                   [&](QPainter &p) { RenderLabelSharp(label, p, side, side); }));
        writeFile(path("export.pdf"), renderLabelPdf(label));

        qint64 written = 0;
        for (const QStringList &row : pdfImages(path("sharp.pdf"))) {
            // Masks are left out of the count. What remains is the sum over the strips, so strips
            // that overlapped widely or a picture written in full would exceed the limit.
            if (row.value(2) == "image")
                written += row.value(3).toLongLong() * row.value(4).toLongLong();
        }
        EXPECT_GT(written, 0);
        EXPECT_LE(written, c.mostWritten * c.picture.width() * c.picture.height());

        // Fine enough that the reader enlarges every picture: reduced, each
        // strip's pixels would be averaged from its own corner.
        const QImage sharp = rasterise(path("sharp.pdf"), 600, path("sharp")).convertToFormat(QImage::Format_Grayscale8);
        const QImage exported =
            rasterise(path("export.pdf"), 600, path("export")).convertToFormat(QImage::Format_Grayscale8);
        // The export's page is the label's exact size, a point's fraction more.
        // Compared two pixels away from edges (the outlines', the label's, the
        // squares'), which the reader may round to another pixel in a strip.
        const QSize both = sharp.size().boundedTo(exported.size());
        ASSERT_GT(both.width(), 2800);
        int compared = 0, unlike = 0, worst = 0;
        for (int y = 2; y < both.height() - 2; ++y) {
            for (int x = 2; x < both.width() - 2; ++x) {
                int low = 255, high = 0;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        low = std::min(low, int(exported.constScanLine(y + dy)[x + dx]));
                        high = std::max(high, int(exported.constScanLine(y + dy)[x + dx]));
                    }
                }
                // Within the 5 x 5 pixels around this one the export varies by more than 24, which
                // means an edge. The smooth gradient stays far below that, so a seam, being in the
                // sharp print alone, is not skipped.
                if (high - low > 24)
                    continue;
                const int d = std::abs(sharp.constScanLine(y)[x] - exported.constScanLine(y)[x]);
                worst = std::max(worst, d);
                unlike += d > 24;
                ++compared;
            }
        }
        // Shows that the rule about edges has not skipped most of the page, which would leave the
        // small number of unlike pixels without meaning.
        EXPECT_GT(compared, both.width() * both.height() / 2);
        EXPECT_LT(unlike, 50) << "worst difference " << worst;
    }
}

// The label at two positions of a sheet draws the same strips twice, and the
// PDF holds them once, as it held a whole picture drawn twice.
TEST_F(PlacementTest, SheetPositionsShareThePicturesStrips)
{
    QImage photo(1800, 1200, QImage::Format_RGB32); // two strips and more
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 251, y % 241, (x + y) % 239));
    loadPicture(photo);
    form->StretchRadioGroup->setItemIndex(1);
    const Stock &stock = builtInStocks()[0];
    QSet<QString> objects[2];
    int drawn[2] = {};
    for (int n = 1; n <= 2; ++n) {
        QList<int> positions;
        for (int p = 1; p <= n; ++p)
            positions << p;
        writeFile(path("sheet.pdf"), renderSheetPdf(form->labelView(), stock, positions));
        for (const QStringList &row : pdfImages(path("sheet.pdf"))) {
            if (row.value(2) == "image") {
                // Column 10 is the number of the PDF object an image is stored as. One object
                // drawn twice gives two rows with the same number, so the set counts stored images
                // and drawn counts uses.
                objects[n - 1] << row.value(10);
                ++drawn[n - 1];
            }
        }
    }
    ASSERT_GT(drawn[0], 1) << "in strips";
    // Two positions draw twice as many strips, yet the set of objects must be the one the single
    // position had: the second label adds no image to the file.
    EXPECT_EQ(drawn[1], 2 * drawn[0]);
    EXPECT_EQ(objects[1], objects[0]);
}

// A picture finer than the printer is drawn from blocks of its pixels no
// larger than a printer pixel, each the mean of its pixels.
TEST(PrintPicture, BlocksOfPixelsNoLargerThanTheDevicesAndTheirMeans)
{
    const struct {
        QSize image;
        QSizeF device;
        QSize block;
    } blocks[] = {
        {{6000, 4000}, {5669, 5707}, {1, 1}}, // 1200 ppi: a little finer across only
        {{6000, 4000}, {2835, 2853}, {2, 1}},
        {{6000, 4000}, {1417, 1427}, {4, 2}},
        {{300, 200}, {5669, 5707}, {1, 1}},
        {{6000, 4000}, {0, 0}, {1, 1}},
    };
    // Each side is the whole number of picture pixels that fit in a device pixel, and at least 1:
    // 6000 / 1417 is 4.2 and gives 4, 4000 / 1427 is 2.8 and gives 2. A device size of zero must
    // not lead to a division and also gives 1 x 1.
    for (const auto &b : blocks)
        EXPECT_EQ(pixelBlock(b.image, b.device), b.block) << b.device.width();

    // 5 x 3 pixels in blocks of 2 x 2: the last column and row are cut short.
    QImage image(5, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(0, 0, 0, 0));
    image.setPixel(0, 0, qRgba(200, 100, 0, 255));
    image.setPixel(1, 1, qRgba(100, 100, 100, 255));
    image.setPixel(4, 0, qRgba(50, 0, 0, 255));
    image.setPixel(4, 1, qRgba(150, 0, 0, 255));
    image.setPixel(2, 2, qRgba(40, 40, 40, 40)); // premultiplied
    const QImage reduced = reducedPart(image, image.rect(), QSize(2, 2));
    ASSERT_EQ(reduced.size(), QSize(3, 2));
    // The mean over four pixels, two of them empty: red (200 + 100) / 4 = 75, green 200 / 4 = 50,
    // blue 100 / 4 = 25, and alpha 510 / 4 = 127.5, rounded up to 128.
    EXPECT_EQ(reduced.pixel(0, 0), qRgba(75, 50, 25, 128));
    // A block cut short by the picture's edge is divided by the pixels it really has: (50 + 150) /
    // 2 = 100 with full alpha. Dividing by four would leave the last column half transparent.
    EXPECT_EQ(reduced.pixel(2, 0), qRgba(100, 0, 0, 255));
    EXPECT_EQ(reduced.pixel(1, 1), qRgba(20, 20, 20, 20));
    EXPECT_EQ(reduced.pixel(2, 1), qRgba(0, 0, 0, 0));
    // A part of the picture, from its own corner.
    EXPECT_EQ(reducedPart(image, QRect(4, 0, 1, 2), QSize(2, 2)).pixel(0, 0), qRgba(100, 0, 0, 255));
}

// A type the sheet does not take is said so, and nothing is printed.
TEST_F(PlacementTest, ATypeTheSheetDoesNotTakePrintsNothing)
{
    form->TypeRadioGroup->setItemIndex(ltJewelCase);
    QImage page(3000, 3000, QImage::Format_RGB32);
    // The grey fill lets the last check tell an untouched page from one that was painted, even if
    // only with white.
    page.fill(Qt::gray);
    print(&page, onSheet("A4 2 disc labels 117 mm (L7676)", {1}));
    EXPECT_EQ(dialogs->calls.last(),
              "error: A \"Jewel Case\" label does not fit the sheet \"Avery L7676\": its positions take \"Standard\" labels.");
    EXPECT_EQ(page.pixelColor(1000, 1000), QColor(Qt::gray)) << "nothing printed";
}

// The calibration page at each chosen position of a sheet.
TEST_F(PlacementTest, CalibrationPageAtEachPosition)
{
    const Stock &stock = builtInStocks()[0];
    QImage page(qRound(210 / 25.4 * 300), qRound(297 / 25.4 * 300), QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(300 / 0.0254));
    page.setDotsPerMeterY(qRound(300 / 0.0254));
    state(form).PrinterOffsets.printCalibrationPage(page, {}, onSheet(stock.name(), {1, 2}));
    // The darkest pixel next to a point: the cross's lines are thin.
    const auto darkest = [&](QPoint at) {
        int gray = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                gray = std::min(gray, qGray(page.pixel(at + QPoint(dx, dy))));
        return gray;
    };
    for (const QPointF mm : stock.centres) {
        // The point is rounded here because pixels are read at it. Forty pixels along an arm are
        // dark, while forty both across and down must be blank even to the neighbouring pixels.
        const QPoint centre = mmToPixels(mm, 300, 300).toPoint();
        EXPECT_LT(darkest(centre + QPoint(40, 0)), 128) << "the cross";
        EXPECT_LT(darkest(centre - QPoint(0, 40)), 128);
        EXPECT_EQ(darkest(centre + QPoint(40, 40)), 255);
    }
}

TEST(Placement, TextsRoundTripAndBadOnesAreTodaysPlacement)
{
    const QString a4 = "A4 2 disc labels 117 mm (L7676)";
    PrintPlacement centre;
    centre.where = PrintWhere::PaperCentre;
    centre.quality = PrintQuality::Sharp;
    PrintPlacement marked = centre;
    marked.marks = true;
    PrintPlacement markedSheet = onSheet(a4, {1}, PrintQuality::Sharp);
    markedSheet.marks = true;
    // The set covers each place, both qualities, one and two positions, and marks with and without
    // a sheet. Equality after writing and reading shows that no field is lost on the way.
    for (const PrintPlacement &p : {PrintPlacement{}, centre, onSheet(a4, {2}), onSheet(a4, {1, 2}, PrintQuality::Sharp),
                                    marked, markedSheet}) {
        SCOPED_TRACE(formatPlacement(p).toStdString());
        EXPECT_TRUE(parsePlacement(formatPlacement(p)) == p);
    }
    EXPECT_EQ(formatPlacement(onSheet(a4, {1, 2})), "sheet,pixels,1 2," + a4);
    // Marks only where asked for: a placement without them is kept as before.
    EXPECT_EQ(formatPlacement(centre), "centre,sharp");
    EXPECT_EQ(formatPlacement(marked), "centre,sharp+marks");
    // Each text is wrong in another way: empty, an unknown place, a sheet nobody has, positions
    // beyond the sheet's two, an unknown quality. All fall back as a whole to the default
    // placement, and none of the readable fields is kept.
    for (const char *bad : {"", "corner", "sheet,pixels,1,No such sheet", "sheet,pixels,3 4,A4 2 disc labels 117 mm (L7676)",
                            "centre,blurred", "middle,sharp"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(parsePlacement(bad) == PrintPlacement{});
    }
    // A list with some usable positions is kept rather than refused: 9 is beyond this sheet and is
    // dropped, and the second 2 counts once.
    EXPECT_TRUE(parsePlacement("sheet,sharp,2 9 2," + a4) == onSheet(a4, {2}, PrintQuality::Sharp));
}

// The placements go in a section of their own after today's, whose keys stay as
// they were; a config.ini without it prints as before.
TEST_F(OutputTest, PlacementsKeptPerPrinterAfterTodaysSections)
{
    QTemporaryDir exeFolder;
    createForm(96, QSize(1920, 1040), exeFolder.path());
    QImage page(3000, 3000, QImage::Format_RGB32);
    dialogs->printer = &page;
    const PrintPlacement sheet = onSheet("A4 6 mini disc labels 78 mm", {2, 5}, PrintQuality::Sharp);
    // The type must be one the sheet takes, or the print would be refused for that reason.
    form->TypeRadioGroup->setItemIndex(ltMiniDisk);
    dialogs->answerPrint("Disc printer", [&](TPrintCalibration &tabs) {
        tabs.setOffset("Disc printer", {15, -7});
        tabs.setPlacement("Disc printer", sheet);
    });
    dispatchEvent([&] { form->PrintSpeedButtonClick(form->PrintSpeedButton); });
    saveAs(path("label.lbl"));
    // Opening the second window closes the first, and the settings file is read after that, once
    // it has been written. The same folder lets the new window load what the old one kept.
    createForm(96, QSize(1920, 1040), exeFolder.path());
    const QString ini = QString::fromUtf8(contents(exeFolder.filePath("config.ini")));
    EXPECT_TRUE(ini.contains(QRegularExpression("^\\[config\\]\r?\nsavepath=[^\n]*\n+\\[calibration\\]\r?\n"
                                                "Disc printer=1.5,-0.7\r?\n+\\[placement\\]\r?\n"
                                                "Disc printer=sheet,sharp,2 5,A4 6 mini disc labels 78 mm\r?\n$")))
        << ini.toStdString();
    EXPECT_TRUE(state(form).PrinterOffsets.placement("Disc printer") == sheet);
    EXPECT_TRUE(state(form).PrinterOffsets.placement("Office printer") == PrintPlacement{});

    // Without the section: the corner, in screen pixels, as ever.
    QTemporaryDir plain;
    writeFile(QDir(plain.path()).filePath("config.ini"), "[config]\r\nsavepath=/tmp/\r\n[calibration]\r\nDisc printer=1.5,-0.7\r\n");
    createForm(96, QSize(1920, 1040), plain.path());
    EXPECT_TRUE(state(form).PrinterOffsets.placement("Disc printer") == PrintPlacement{});
}

// Typing a code narrows the sheets to those that hold it; the drawing shows the
// chosen sheet's positions, the checked ones filled, and a click on one checks
// or unchecks it as its box does. A search that finds nothing changes nothing.
TEST(PlacementTab, SearchAndTheSheetDrawing)
{
    MemoryCalibration calibration;
    TPlacementTab tab(calibration);
    tab.setPrinter("Disc printer");
    const int all = tab.SheetComboBox->count();
    QTest::keyClicks(tab.SheetSearchEdit, "7676");
    const int found = tab.SheetComboBox->findText("Avery L7676", Qt::MatchStartsWith);
    // Checked before the index is used: findText answers -1 when nothing matches, and choosing -1
    // would leave the box without a sheet.
    ASSERT_GE(found, 0);
    EXPECT_LT(tab.SheetComboBox->count(), all);
    tab.SheetComboBox->setCurrentIndex(found);
    ASSERT_EQ(tab.PositionBoxes.size(), 2);
    // Its stickers' hole (17.6 mm) is larger than the 120 mm disc's.
    EXPECT_FALSE(tab.SheetWarningLabel->isHidden());
    EXPECT_TRUE(tab.SheetWarningLabel->text().startsWith("Its labels' hole is 17.6 mm across, larger than the label's 15 mm"))
        << tab.SheetWarningLabel->text().toStdString();

    tab.SheetDrawing->resize(tab.SheetDrawing->size());
    // The clicks toggle, as the boxes do: the first turns position 2 on, the second turns position
    // 1, which was checked to begin with, off. That leaves 2 alone in the stored placement.
    QTest::mouseClick(tab.SheetDrawing, Qt::LeftButton, {}, tab.SheetDrawing->positionRect(2).center().toPoint());
    EXPECT_TRUE(tab.SheetButton->isChecked()) << "a position chosen chooses the sheet";
    QTest::mouseClick(tab.SheetDrawing, Qt::LeftButton, {}, tab.SheetDrawing->positionRect(1).center().toPoint());
    EXPECT_TRUE(!tab.PositionBoxes[0]->isChecked() && tab.PositionBoxes[1]->isChecked());
    EXPECT_TRUE(calibration.placements["Disc printer"] == onSheet("Avery L7676", {2}));

    // Inside each label's ring, beside its number: filled when checked.
    const QImage drawn = tab.SheetDrawing->grab().toImage();
    const auto ring = [&](int p) {
        // A little over a third of the width to the right of the centre lies on the ring between
        // the hole and the outer edge, clear of the number.
        const QRectF r = tab.SheetDrawing->positionRect(p);
        return drawn.pixelColor((r.center() + QPointF(r.width() * 0.35, 0)).toPoint());
    };
    EXPECT_EQ(ring(1), QColor(Qt::white));
    EXPECT_EQ(ring(2), tab.SheetDrawing->palette().color(QPalette::Highlight));

    QTest::keyClicks(tab.SheetSearchEdit, "no such sheet");
    EXPECT_TRUE(tab.SheetComboBox->currentText().startsWith("Avery L7676"));
    EXPECT_TRUE(calibration.placements["Disc printer"] == onSheet("Avery L7676", {2}));
}

TEST(PlacementTab, ShowsAndKeepsThePlacementOfThePrinterShown)
{
    MemoryCalibration calibration;
    const QString mini = "A4 6 mini disc labels 78 mm";
    // The placement and the type are set before the tab is made, because the tab asks for the list
    // of sheets and the stored placement rather than being told.
    calibration.placements["Disc printer"] = onSheet(mini, {2, 5}, PrintQuality::Sharp);
    calibration.type = ltMiniDisk;
    TPlacementTab tab(calibration);
    EXPECT_EQ(tab.windowTitle(), "Placement");
    EXPECT_EQ(tab.CornerButton->text(), "Printable-area corner");
    EXPECT_EQ(tab.CentreButton->text(), "Centre of the paper");
    EXPECT_EQ(tab.SheetButton->text(), "Label sheet");
    EXPECT_EQ(tab.PixelsButton->text(), "Screen pixels");
    EXPECT_EQ(tab.SharpButton->text(), "Sharp");
    EXPECT_EQ(tab.SheetComboBox->count(), int(sheetChoices(ltMiniDisk).size()));

    tab.setPrinter("Disc printer");
    EXPECT_TRUE(tab.SheetButton->isChecked());
    EXPECT_TRUE(tab.SharpButton->isChecked());
    EXPECT_EQ(tab.SheetComboBox->currentText(), mini);
    ASSERT_EQ(tab.PositionBoxes.size(), 6);
    EXPECT_EQ(tab.PositionBoxes[1]->text(), "2");
    EXPECT_TRUE(tab.PositionBoxes[1]->isChecked() && tab.PositionBoxes[4]->isChecked() && !tab.PositionBoxes[0]->isChecked());
    // Box 1 stands for position 2 and box 4 for position 5. After the first is unchecked the
    // second is the last one left and refuses to go, so a sheet placement always has a position to
    // print on.
    tab.PositionBoxes[1]->setChecked(false);
    tab.PositionBoxes[4]->setChecked(false);
    EXPECT_TRUE(tab.PositionBoxes[4]->isChecked()) << "the last one stays checked";
    EXPECT_TRUE(calibration.placements["Disc printer"] == onSheet(mini, {5}, PrintQuality::Sharp));

    tab.setPrinter("Office printer");
    // A printer without a stored placement shows the default, the corner in screen pixels, and is
    // stored once something is changed for it.
    EXPECT_TRUE(tab.CornerButton->isChecked());
    EXPECT_TRUE(tab.PixelsButton->isChecked());
    EXPECT_FALSE(calibration.placements.contains("Office printer")) << "showing keeps nothing";
    tab.CentreButton->setChecked(true);
    PrintPlacement centre;
    centre.where = PrintWhere::PaperCentre;
    EXPECT_TRUE(calibration.placements["Office printer"] == centre);
    tab.SheetButton->setChecked(true);
    tab.SheetComboBox->setCurrentIndex(0);
    EXPECT_TRUE(calibration.placements["Office printer"].where == PrintWhere::Sheet);
    // Choosing a sheet without touching its boxes must already leave a position chosen, or the
    // placement would print nothing.
    EXPECT_FALSE(calibration.placements["Office printer"].positions.isEmpty());

    // The calibration page goes where the placement shown puts labels.
    TCalibrationTab calibrationTab(calibration);
    // The two tabs share one calibration object, so this tab finds the placement the other has
    // stored without a link between them.
    calibrationTab.setPrinter("Office printer");
    calibrationTab.PrintPageButton->click();
    ASSERT_EQ(calibration.pagePlacements.size(), 1);
    EXPECT_TRUE(calibration.pagePlacements[0] == calibration.placements["Office printer"]);
}

// The covers: a PDF page of the cover's own size, and on paper upright when the
// cover fits so, else turned a quarter and centred, else refused before printing.
TEST(CoverOutput, PdfPageIsTheCoversPhysicalSize)
{
    QTemporaryDir dir;
    for (int type : {ltBackCard, ltBooklet, ltDvdCase, ltSlimDvdCase}) {
        SCOPED_TRACE(type);
        TDesign design;
        design.type = type;
        const QString pdf = dir.filePath("cover.pdf");
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(renderLabelPdf(labelView(design, 96)));
        // Closed before the tool runs, since the last bytes could otherwise still be in the file's
        // buffer and pdfinfo would see a PDF cut short.
        file.close();
        const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}));
        const QRegularExpressionMatch size = QRegularExpression("Page size: +([0-9.]+) x ([0-9.]+) pts").match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        const QSizeF mm = labelSizeMm(type);
        // From points back to millimetres, 25.4 / 72 each; the tolerance of 0.1 mm is about a
        // quarter of a point.
        EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, mm.width(), 0.1);
        EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, mm.height(), 0.1);
    }
}

TEST(CoverOutput, UprightTurnedOrRefusedOnPaper)
{
    const QSizeF a4(210, 297), letter(215.9, 279.4), a5(148, 210);
    struct Case {
        const char *name;
        int type;
        QSizeF paper;
        int expect; // 0 upright, 1 turned, -1 refused
    } cases[] = {
        {"back card, A4", ltBackCard, a4, 0},
        {"booklet, A4", ltBooklet, a4, 1},
        {"booklet, A4 landscape", ltBooklet, a4.transposed(), 0},
        {"DVD, A4", ltDvdCase, a4, 1},
        {"DVD, Letter", ltDvdCase, letter, 1},
        {"DVD, A4 landscape", ltDvdCase, a4.transposed(), 0},
        {"slim DVD, Letter", ltSlimDvdCase, letter, 1},
        {"DVD, A5", ltDvdCase, a5, -1},
        {"booklet, A5 landscape", ltBooklet, a5.transposed(), -1},
        {"disc on a small tray: as always", ltStandard, QSizeF(100, 100), 0},
        {"no paper known", ltDvdCase, QSizeF(), 0},
    };
    // Upright is preferred where it fits. The booklet, 240 x 120 mm, is too wide for A4's 210 but
    // fits when turned; the DVD cover, 273 x 183 mm, still goes turned on Letter, whose height is
    // 279.4. On A5 neither way fits. Discs are not refused, and an unknown paper counts as
    // upright.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Refusal is an exception, so a return from the call is itself the failure. The message
        // must give both sizes, the cover's and the paper's, the paper as it lies: 148 × 210 or
        // 210 × 148.
        if (c.expect < 0) {
            try {
                turnedOnPaper(c.type, c.paper);
                ADD_FAILURE() << "not refused";
            } catch (const AppError &e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8("273 × 183 mm"))
                            || e.message().contains(QString::fromUtf8("240 × 120 mm")))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8("148 × 210 mm"))
                            || e.message().contains(QString::fromUtf8("210 × 148 mm")))
                    << e.message().toStdString();
            }
            continue;
        }
        EXPECT_EQ(turnedOnPaper(c.type, c.paper), c.expect == 1);
    }
}

// A cover printed at the corner or the centre of A4 and Letter portrait: turned
// and centred, its outline where the turn puts it, in both qualities.
TEST(CoverOutput, TurnedCoverCentredOnThePaper)
{
    constexpr int dpi = 100;
    for (const QSizeF paper : {QSizeF(210, 297), QSizeF(215.9, 279.4)}) {
        for (int type : {ltBooklet, ltDvdCase, ltSlimDvdCase}) {
            // For these covers both places lead to the same result: turning implies centring, so
            // the corner is not kept even when it was asked for.
            for (const PrintWhere where : {PrintWhere::Corner, PrintWhere::PaperCentre}) {
                for (const PrintQuality quality : {PrintQuality::ScreenPixels, PrintQuality::Sharp}) {
                    SCOPED_TRACE(testing::Message() << paper.width() << " mm paper, type " << type << ", "
                                                    << int(where) << ", quality " << int(quality));
                    const PageFrame page{dpi, dpi, paper, {}};
                    PrintPlacement placement;
                    placement.where = where;
                    const std::vector<PlacedLabel> placed = labelCorners(placement, type, page);
                    ASSERT_EQ(placed.size(), 1u);
                    EXPECT_TRUE(placed[0].turned);

                    QImage sheet(qRound(paper.width() / 25.4 * dpi), qRound(paper.height() / 25.4 * dpi),
                                 QImage::Format_Grayscale8);
                    sheet.fill(Qt::white);
                    TDesign design;
                    design.type = type;
                    {
                        // The painter lives in a block of its own so that it has finished with the
                        // image before the ink is looked for.
                        QPainter p(&sheet);
                        paintPlacedLabels(labelView(design, 96), p, page, placed, quality);
                    }
                    // The outline's ink: the cover's height across, its width down.
                    const QRectF ink = inkBox(sheet, sheet.rect());
                    const QSizeF mm = labelSizeMm(type);
                    // At 100 pixels per inch a pixel is 0.254 mm, so 0.5 mm allows about two
                    // pixels for the whole width and 0.3 mm about one for the centre.
                    EXPECT_NEAR(ink.width() * 25.4 / dpi, mm.height(), 0.5);
                    EXPECT_NEAR(ink.height() * 25.4 / dpi, mm.width(), 0.5);
                    EXPECT_NEAR(ink.center().x() * 25.4 / dpi, paper.width() / 2, 0.3);
                    EXPECT_NEAR(ink.center().y() * 25.4 / dpi, paper.height() / 2, 0.3);
                }
            }
        }
    }
}

// Cut and fold marks: ink outside the label at its corners and at each fold,
// none on the label itself.
TEST(CoverOutput, CutAndFoldMarksLieOutsideTheLabel)
{
    constexpr int dpi = 100;
    const QSizeF paper(297, 210); // A4 landscape: the back card upright
    const PageFrame page{dpi, dpi, paper, {}};
    PrintPlacement placement;
    placement.where = PrintWhere::PaperCentre;
    const std::vector<PlacedLabel> placed = labelCorners(placement, ltBackCard, page);
    ASSERT_EQ(placed.size(), 1u);
    QImage sheet(qRound(paper.width() / 25.4 * dpi), qRound(paper.height() / 25.4 * dpi), QImage::Format_Grayscale8);
    sheet.fill(Qt::white);
    {
        QPainter p(&sheet);
        // The marks are painted without the label, so any ink found inside the label's rectangle
        // can only come from a mark.
        paintCutMarks(p, placed[0], ltBackCard, page);
    }
    const auto px = [](qreal mm) { return int(std::lround(mm * dpi / 25.4)); };
    // The back card is 151 x 118 mm, given in hundredths. Its folds further down lie 6.5 mm from
    // the left edge and 144.5 mm, which is 6.5 mm from the right.
    const QRect label(placed[0].corner, QSize(pixelsFromHundredthsMm(dpi, 15100), pixelsFromHundredthsMm(dpi, 11800)));
    EXPECT_TRUE(inkBox(sheet, label.adjusted(1, 1, -1, -1)).isEmpty()) << "nothing on the label";
    // Above the top left corner, left of it, and above and below each fold.
    const int top = label.top(), bottom = label.top() + label.height(), left = label.left();
    // Looks in the 5 x 5 pixels around a point, so a thin mark is found even if rounding puts it a
    // pixel or two aside.
    const auto inkAt = [&](int x, int y) { return !inkBox(sheet, QRect(x - 2, y - 2, 5, 5)).isEmpty(); };
    EXPECT_TRUE(inkAt(left, top - px(4)));
    EXPECT_TRUE(inkAt(left - px(4), top));
    for (int fold : {650, 14450}) {
        const int x = left + pixelsFromHundredthsMm(dpi, fold);
        EXPECT_TRUE(inkAt(x, top - px(4)));
        EXPECT_TRUE(inkAt(x, bottom + px(4)));
    }
    // Some 70 mm along the top edge, far from corners and folds, at the height where the marks
    // were found. A line drawn along the whole edge would fail here.
    EXPECT_FALSE(inkAt(left + px(70), top - px(4))) << "no mark where nothing folds";
}
