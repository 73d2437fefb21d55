/*
 * Checks how a background picture is sized, shrunk, loaded, stretched, zoomed and dragged. The
 * first tests call the sizing functions on plain numbers; the rest drive a form through its
 * buttons, radio group and track bar and read the result back from Image. A test that loads
 * through the dialog queues the scripted answer first, then clicks, then compares the box. Several
 * tests reset Modified beforehand so that it speaks for one step alone. A geometry set directly on
 * the widget is followed by takeShown() before the form acts on it.
 */
#include "mover/mover.h"
#include "support/formfixture.h"
#include "support/picturefixtures.h"
#include "surface/picture.h"
#include "document/picturerules.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace sleevo;
using namespace sleevo::test;

TEST(PictureRules, ExtendedPrecisionArithmetic)
{
    // The height for a full width is truncated and then raised by 3: 453 * 600 / 800 = 339.75
    // gives 339 + 3 = 342. The width for a full height gets no such addition: 453 * 800 / 600 =
    // 604.
    EXPECT_EQ(maxWidthHeight(453, 800, 600), 342);
    EXPECT_EQ(maxHeightWidth(453, 800, 600), 604);
    // 453 ÷ 13 × 13 is just below 453 in extended precision: trunc 452, plus 3.
    EXPECT_EQ(maxWidthHeight(453, 13, 13), 455);
    // A side is scaled by position / reference and rounded to the nearest integer, halves to even.
    // In the last three rows a result is the next row's side: 217 * 9 / 10 = 195.3, 195 * 8 / 9 =
    // 173.3, 173 * 7 / 8 = 151.4.
    struct Zoom {
        int side, position, reference, zoomed;
    } zooms[] = {
        {217, 5, 10, 108}, // 108.5 to the even 108
        {215, 5, 10, 108}, // 107.5 to the even 108
        {108, 10, 5, 216},
        {217, 9, 10, 195},
        {195, 8, 9, 173},
        {173, 7, 8, 151},
    };
    for (const Zoom &z : zooms)
        EXPECT_EQ(zoomedSide(z.side, z.position, z.reference), z.zoomed) << z.side << " " << z.position;
    EXPECT_EQ(zoomedSide(217, 5, 0), INT_MAX) << "no reference: held, not undefined";
}

TEST(PictureRules, ScreenCopyOnlyForLargePicturesStretchedSmall)
{
    // A halving counts only while the halved picture covers the box in both directions: 6000 x
    // 4000 for a box 800 wide stops at 1500 x 1000, as 750 would be too narrow. An empty box gives
    // 0 rather than halving on.
    struct Case {
        QSize picture, box;
        int halvings;
    } cases[] = {
        {{6000, 4000}, {453, 456}, 3}, // 750 x 500 still covers the box, 375 x 250 not
        {{6000, 4000}, {800, 456}, 2},
        {{6000, 4000}, {3000, 2000}, 1},
        {{6000, 4000}, {6000, 4000}, 0},
        {{6000, 4000}, {8000, 100}, 0},
        {{6000, 4000}, {0, 0}, 0},
        {{2000, 2000}, {453, 453}, 2}, // just large enough
        {{1999, 2000}, {453, 453}, 0}, // a little less: its own pixels
        {{1600, 1200}, {100, 100}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(previewHalvings(c.picture, c.box), c.halvings) << c.picture.width() << " " << c.box.width();
}

TEST(PictureRules, HalvedPictureIsTheRoundedMeanOfEachBlock)
{
    QImage picture(5, 3, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xffffffff);
    // The first block: each channel 0, 1, 2, 3 (mean 1.5 goes up), then a
    // premultiplied half-transparent block over transparent.
    const QRgb first[4] = {0x00000000, 0x01010101, 0x02020202, 0x03030303};
    // Means are taken on the premultiplied values, alpha included: (0x80 + 0x80 + 0 + 0) / 4 =
    // 0x40, and likewise 0x40 gives 0x20, 0x20 gives 0x10 and 0x10 gives 0x08.
    const QRgb second[4] = {0x80402010, 0x80402010, 0x00000000, 0x00000000};
    for (int i = 0; i < 4; ++i) {
        picture.setPixel(i % 2, i / 2, first[i]);
        picture.setPixel(2 + i % 2, i / 2, second[i]);
    }
    const QImage half = halvedPicture(picture);
    ASSERT_EQ(half.size(), QSize(2, 1)); // the odd last row and column are left out
    EXPECT_EQ(half.pixel(0, 0), 0x02020202u);
    EXPECT_EQ(half.pixel(1, 0), 0x40201008u);
}

class BackgroundTest : public FormFixture {
protected:
    // Writes a plain red picture and returns its path. The bytes are PNG whatever the name says,
    // so a name with another extension tests the extension alone. The default name carries the
    // size, which keeps pictures of different sizes apart.
    QString picture(int w, int h, const char *name = nullptr)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 0));
        const QString file = name ? QString(name) : QStringLiteral("pic%1x%2.png").arg(w).arg(h);
        return writeFile(dir.filePath(file), encodeWithQt(image, "PNG"));
    }
    void select(const QString &path)
    {
        // The answer has to be in place before the click, since the handler asks for the file
        // while it runs.
        dialogs->answerFile(path);
        dispatchEvent([&] { form->SelectSpeedButtonClick(form->SelectSpeedButton); });
    }
    QRect box() { return state(form).Image->geometry(); }

    // Deleted with its files when the fixture is destroyed; gtest builds a new fixture for each
    // test, so no picture carries over.
    QTemporaryDir dir;
};

TEST_F(BackgroundTest, LoadPlacesThePictureAtTheTopCentredWhenSmall)
{
    // Only a narrow picture is centred: 100 gives (453 - 100) / 2 = 176, while 226, which would
    // also fit, already starts at 0. The cases share one form, so the later ones replace a loaded
    // picture.
    struct Case {
        int w, h;
        QRect box;
    } cases[] = {
        {100, 80, QRect(176, 0, 100, 80)},
        {300, 100, QRect(0, 0, 300, 100)},
        {226, 10, QRect(0, 0, 226, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        const QString path = picture(c.w, c.h);
        select(path);
        EXPECT_EQ(box(), c.box);
        EXPECT_FALSE(state(form).Image->isHidden());
        EXPECT_TRUE(state(form).Image->stretch());
        EXPECT_FALSE(state(form).Image->autoSize());
        EXPECT_EQ(state(form).ImageNaturalWidth, c.w);
        EXPECT_EQ(state(form).BackgroundFile, path);
        EXPECT_EQ(state(form).ImagePath, dir.path() + "/");
        EXPECT_TRUE(state(form).Modified);
    }
    EXPECT_EQ(dialogs->lastFileDialog.Filter, pictureFilter());
    EXPECT_EQ(dialogs->lastFileDialog.InitialDir, dir.path() + "/") << "the remembered folder";
    EXPECT_EQ(QDir::currentPath(), dir.path());
}

TEST_F(BackgroundTest, StretchModesOfAn800By600Picture)
{
    select(picture(800, 600));
    // None comes last because a load leaves it selected, and choosing the selected mode again does
    // nothing.
    struct Case {
        const char *name;
        int mode;
        QRect box;
    } cases[] = {
        {"Stretch", 1, QRect(0, 0, 453, 456)},
        {"Max Width", 2, QRect(0, 0, 453, 342)},
        {"Max Height", 3, QRect(0, 0, 604, 456)},
        {"None", 0, QRect(0, 0, 800, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state(form).Modified = false;
        form->StretchRadioGroup->setItemIndex(c.mode);
        EXPECT_EQ(box(), c.box);
        EXPECT_TRUE(state(form).Modified);
        EXPECT_TRUE(form->ZoomTrackBar->isEnabled());
        EXPECT_EQ(form->ZoomTrackBar->position(), 10);
    }
}

TEST_F(BackgroundTest, ZoomIsRelativeToTheCurrentBox)
{
    state(form).Image->show(); // a shown element without a picture is zoomed all the same
    state(form).Image->setGeometry(29, 26, 217, 217);
    state(form).takeShown();
    // Tag keeps the position last applied, which is the reference for the next change: 217 * 5 /
    // 10 gives 108, then 108 * 10 / 5 = 216, so zooming back does not restore 217.
    form->ZoomTrackBar->setPosition(5);
    EXPECT_EQ(box(), QRect(29, 26, 108, 108));
    EXPECT_EQ(form->ZoomTrackBar->Tag, 5);
    form->ZoomTrackBar->setPosition(10);
    EXPECT_EQ(box().size(), QSize(216, 216));

    state(form).Image->resize(217, 100);
    state(form).takeShown();
    // The width goes 195, 173, 151 and the height 90, 80, 70. One jump from 10 to 7 would give 217
    // * 7 / 10 = 151.9, rounded to 152.
    for (int position : {9, 8, 7})
        form->ZoomTrackBar->setPosition(position);
    EXPECT_EQ(box().size(), QSize(151, 70)) << "rounded at each step";
    EXPECT_EQ(form->ZoomTrackBar->Tag, 7);

    form->StretchRadioGroup->setItemIndex(1);
    EXPECT_EQ(box(), QRect(0, 0, 453, 456));
    EXPECT_EQ(form->ZoomTrackBar->position(), 10) << "a mode sets the zoom back without rescaling";
    state(form).Modified = false;
    form->StretchRadioGroup->setItemIndex(1);
    EXPECT_FALSE(state(form).Modified) << "the mode already selected runs nothing";

    state(form).Image->resize(300, 200); // as the mover would
    state(form).takeShown();
    // 300 * 5 / 10 = 150 shows that the mode also set the reference back to 10; with the earlier 7
    // the width would be 214.
    form->ZoomTrackBar->setPosition(5);
    EXPECT_EQ(box().size(), QSize(150, 100));
}

TEST_F(BackgroundTest, LoadingWhileMaxWidthIsSelectedGoesBackToNone)
{
    select(picture(800, 600));
    form->StretchRadioGroup->setItemIndex(2);
    select(picture(100, 80));
    EXPECT_EQ(form->StretchRadioGroup->itemIndex(), 0);
    EXPECT_EQ(box(), QRect(176, 0, 100, 80));
}

TEST_F(BackgroundTest, FailedLoadKeepsThePictureAndReportsTheMessage)
{
    const QString good = picture(100, 80);
    select(good);
    // Moved off the origin so that the jump back to (0, 0) can be seen.
    state(form).Image->move(40, 40);
    state(form).takeShown();
    state(form).Modified = false;

    // PNG data under a .PSD name, so the extension alone makes the load fail. Its size differs
    // from the good picture's, which lets the later checks tell which of the two is held.
    const QString psd = picture(50, 50, "photo.PSD");
    select(psd);

    EXPECT_EQ(dialogs->calls.last(), "error: Unknown picture file extension (.PSD)");
    // A failed load still marks the document modified and leaves auto-size on, whereas a completed
    // load leaves it off.
    EXPECT_TRUE(state(form).Modified);
    EXPECT_EQ(box(), QRect(0, 0, 100, 80)) << "at (0, 0) with the previous picture's size";
    EXPECT_TRUE(state(form).Image->autoSize());
    EXPECT_EQ(state(form).BackgroundFile, good);
    EXPECT_EQ(state(form).Image->picture().size(), QSize(100, 80));
}

TEST_F(BackgroundTest, CancelChangesNothing)
{
    dialogs->cancelDialog();
    dispatchEvent([&] { form->SelectSpeedButtonClick(form->SelectSpeedButton); });
    EXPECT_FALSE(state(form).Modified);
    EXPECT_TRUE(state(form).Image->isHidden());
    EXPECT_EQ(box(), QRect(29, 26, 217, 217));
}

TEST_F(BackgroundTest, OpenLoadsTheNamedFileWithoutADialog)
{
    state(form).OpenPictureDialog.FileName = picture(100, 80);
    // The sender chooses the path through the shared handler: for OpenSpeedButton the name comes
    // from OpenPictureDialog.
    form->SelectSpeedButtonClick(form->OpenSpeedButton);
    EXPECT_EQ(box(), QRect(176, 0, 100, 80));
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(BackgroundTest, PictureIsDraggedAndFramedLikeAnItemWithAutoSizeHoldingItsSize)
{
    form->show();
    select(picture(100, 80));
    // A marker: a press that also counted as a click on the surface would change this group.
    form->HorizontalRadioGroup->setItemIndex(1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), state(form).Image->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, {});
    // The fixture's cursor is kept at the same global point as the mouse events, and is set before
    // the event is sent.
    cursor->position = state(form).Image->mapToGlobal(QPoint(5, 5));
    QApplication::sendEvent(state(form).Image, &press);
    EXPECT_EQ(state(form).Mover->target(), state(form).Image);
    EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), 1) << "no surface-click step";
    cursor->position += QPoint(0, 50);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 55), QPointF(cursor->position), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    state(form).Image->setAutoSize(true);
    QApplication::sendEvent(state(form).Image, &move);
    EXPECT_EQ(box().size(), QSize(100, 80)) << "auto-size ignores the resize";
}
