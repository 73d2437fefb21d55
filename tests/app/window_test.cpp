/*
 * Checks the main window: its layout at several resolutions, its fonts, icons and captions, the
 * shape of the label surface for four label types, and the clicks that reset alignment, close the
 * window or open the web link. The pixel numbers belong to a 96 pixels per inch window on a work
 * area of 1920 x 1040, which the fixture provides; createForm replaces that window when another
 * resolution is wanted. The WindowRules tests check the arithmetic behind the layout on plain
 * numbers, without a window.
 */
#include "app/windowrules.h"
#include "document/metrics.h"
#include "platform/captions.h"
#include "support/formfixture.h"
#include "surface/shape.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// Installed as an event filter on the window; it returns false, so the events it counts still
// reach the window.
class TitleChangeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::WindowTitleChange)
            ++count;
        return false;
    }
};

// The ellipse inscribed in size: inside the box, holding the centre, not the corner.
void expectEllipse(const QRegion &region, QSize size)
{
    EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(region.boundingRect()));
    EXPECT_TRUE(region.contains(QPoint(size.width() / 2, size.height() / 2)));
    EXPECT_FALSE(region.contains(QPoint(1, 1)));
}

// The strict bounds keep black outline pixels and the white of the disc from passing as grey.
bool isGrey(const QColor &c)
{
    return c.red() == c.green() && c.green() == c.blue() && c.red() > 40 && c.red() < 240;
}

} // namespace

using WindowTest = FormFixture;

TEST_F(WindowTest, LayoutAt96PixelsPerInch)
{
    // The label is 120 mm across: 120 / 25.4 * 96 = 453.5, cut to 453. The same sum gives the 566
    // and 680 of the next test at 120 and 144 pixels per inch.
    EXPECT_EQ(state(form).StandardWidth, 453);
    EXPECT_EQ(state(form).MiniHoleHeight, 83);
    EXPECT_EQ(form->size(), QSize(734, 588));
    EXPECT_EQ(form->LogoImage->x(), 227);
    EXPECT_EQ(form->WebLabel->x(), 301);
    EXPECT_EQ(form->RightPanel->geometry(), QRect(546, 47, 188, 541));
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 45, 546, 496));
    EXPECT_EQ(state(form).Panel3->geometry(), QRect(46, 21, 453, 453));
    // Anchored to the bottom of the tool column and the right of the command strip.
    EXPECT_EQ(form->RightPanel->height() - form->TextGroupBox->geometry().bottom() - 1, 10);
    // QRect's right() and bottom() name the last pixel inside, so one more is taken off to get the
    // gap that remains.
    EXPECT_EQ(form->MenuPanel->width() - form->CloseSpeedButton->geometry().right() - 1, 6);
    EXPECT_EQ(form->pos(), QPoint((1920 - 734) / 2, (1040 - 588) / 2));
}

TEST_F(WindowTest, LayoutScalesWithResolution)
{
    struct Case {
        int ppi, standard;
    } cases[] = {{120, 566}, {144, 680}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ppi);
        // Replaces the fixture's window, so pointers taken from the old form must not be used
        // after this.
        createForm(c.ppi);
        EXPECT_EQ(state(form).StandardWidth, c.standard);
        EXPECT_EQ(state(form).Panel3->width(), c.standard);
        EXPECT_GT(form->width(), 734);
        const int textHeight = windowTextHeight(c.ppi);
        // The heights 535 and 47 are those of the 96 pixels per inch layout, and they grow with
        // the text height over 13, not directly with the resolution. The label's own side comes
        // from its millimetres.
        EXPECT_EQ(form->height(), formClientHeight(c.standard, mulDiv(535, textHeight, 13),
                                                   mulDiv(47, textHeight, 13)));
        // The label sits centred in the workspace.
        EXPECT_EQ(state(form).Panel3->x(), (form->Panel1->width() - c.standard) / 2);
    }
}

TEST_F(WindowTest, TahomaDrawsWithAFaceOfItsWidths)
{
    // The layout's captions are sized for Tahoma; a wider stand-in cuts them.
    const QString family = QFontInfo(form->font()).family();
    EXPECT_TRUE(family == "Tahoma" || family == "Liberation Sans" || family == "Arimo") << family.toStdString();
    EXPECT_LE(QFontMetrics(form->font()).horizontalAdvance("Max Width"), 52);
}

// At a higher resolution the style asks the command strip for larger icons; each
// must come at the size asked for, none stay small beside the others.
TEST_F(WindowTest, CommandIconsComeAtEverySizeAsked)
{
    const TSpeedButton *strip[] = {form->NewSpeedButton, form->OpenSpeedButton, form->SaveSpeedButton,
                                   form->SaveasSpeedButton, form->PrintSpeedButton,
                                   form->ExportSpeedButton, form->CloseSpeedButton};
    for (const TSpeedButton *button : strip) {
        SCOPED_TRACE(button->objectName().toStdString());
        for (const int side : {16, 24, 32, 48}) {
            const QSize size(side, side);
            // actualSize may answer with less than was asked when an icon has no picture that
            // large, which is how a small icon would show up.
            EXPECT_EQ(button->icon().actualSize(size), size) << side;
            const QImage picture = button->icon().pixmap(size).toImage();
            EXPECT_EQ(picture.size(), size) << side;
            int opaque = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x)
                    opaque += qAlpha(picture.pixel(x, y)) > 128;
            }
            // An eighth of the area is the least for a drawn icon, more than 32 of the 256 pixels
            // at 16 x 16. A transparent pixmap of the right size fails here.
            EXPECT_GT(opaque, side * side / 8) << side << ": a picture, not a blank";
        }
    }
}

// Every caption of the window is whole at the common resolutions: each control's
// text takes no more width than its style leaves for it.
TEST_F(WindowTest, EveryCaptionFitsItsControl)
{
    // The second pass takes the fit kept from the first.
    std::map<int, int> measured;
    for (const int ppi : {96, 120, 144, 192, 96, 120, 144, 192}) {
        SCOPED_TRACE(ppi);
        createForm(ppi);
        // emplace leaves an existing entry alone and returns it. In the first pass the size is
        // compared with itself, in the second with the size measured before.
        const auto first = measured.emplace(ppi, form->font().pixelSize());
        EXPECT_EQ(form->font().pixelSize(), first.first->second) << "kept as measured";
        const QList<Caption> captions = captionsOf(form.get());
        // Guards the loop below, which would pass on an empty or shortened list of captions.
        EXPECT_GE(captions.size(), 35) << "group titles, radio entries, buttons, the web link";
        for (const Caption &c : captions) {
            EXPECT_LE(captionWidth(c.control->font(), c.text), c.room)
                << c.control->objectName().toStdString() << " " << c.text.toStdString();
        }
        // The font may be made smaller until the captions fit, but not below three quarters of the
        // height of 8 points.
        EXPECT_GE(form->font().pixelSize(), fontPixelHeight(8, ppi) * 3 / 4) << "still legible";
    }
}

TEST(WindowRules, ClientSize)
{
    // The height is the taller of label and tool column, plus the top and 6: 535 + 47 + 6 = 588.
    // The width is the larger of the strip and the label with 60 around it, plus the tool column:
    // 546 + 188 = 734 beats 453 + 60 + 188 = 701, while a 500 label over a 300 strip gives 748.
    struct Case {
        const char *name;
        int label, rightW, rightH, top, menuW;
        QSize client;
    } cases[] = {
        {"tool column taller", 453, 188, 535, 47, 546, QSize(734, 588)},
        {"label taller", 680, 188, 535, 47, 546, QSize(680 + 188 + 60, 680 + 47 + 6)},
        {"label wider than strip", 500, 188, 535, 47, 300, QSize(748, 588)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formClientHeight(c.label, c.rightH, c.top), c.client.height());
        EXPECT_EQ(formClientWidth(c.label, c.rightW, c.menuW), c.client.width());
    }
}

TEST(WindowRules, CentredOnWorkArea)
{
    EXPECT_EQ(centredWindowPos(QSize(1920, 1040), QSize(750, 620)), QPoint(585, 210));
    // A window larger than the work area gets a negative position and is not pushed back to the
    // corner. Half of -201 is cut towards zero, hence -100.
    EXPECT_EQ(centredWindowPos(QSize(800, 600), QSize(1001, 700)), QPoint(-100, -50));
}

TEST(WindowRules, CaptionForms)
{
    // An unnamed label takes the star inside its brackets, a named one after the path.
    struct Case {
        const char *file;
        bool modified;
        const char *caption;
    } cases[] = {
        {"", false, "Sleevo - [new]"},
        {"", true, "Sleevo - [new*]"},
        {"/home/a/disc.lbl", false, "Sleevo - /home/a/disc.lbl"},
        {"/home/a/disc.lbl", true, "Sleevo - /home/a/disc.lbl*"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(captionText("Sleevo", c.file, c.modified), QString(c.caption));
}

TEST_F(WindowTest, CaptionFollowsModifiedAndIsSetOnlyWhenItDiffers)
{
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");
    EXPECT_FALSE(state(form).Modified);
    TitleChangeCounter counter;
    form->installEventFilter(&counter);
    // The second call finds the caption already right and must not set it again, so one title
    // event is expected from two calls.
    form->SetModified();
    form->SetModified();
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]");
    EXPECT_EQ(counter.count, 1);
    form->removeEventFilter(&counter);
}

// One label type at 96 pixels per inch, with its side in pixels. The two rectangles stay empty for
// a type without a hole, where the test does not look at them.
struct TypeCase {
    const char *name;
    int type;
    int side;
    bool hole;
    QRect holeRect;
    QRect shape2Rect;
};

// Names the case in test listings.
inline void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.name; }


class LabelTypeGeometry : public FormFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(LabelTypeGeometry, SurfaceOutlineAndHole)
{
    const TypeCase c = GetParam();
    form->TypeRadioGroup->setItemIndex(c.type);

    EXPECT_EQ(state(form).Panel3->size(), QSize(c.side, c.side));
    // Centred in the 546 x 496 workspace with halves cut off: a side of 453 gives 46, 21 and a
    // side of 302 gives 122, 97.
    EXPECT_EQ(state(form).Panel3->pos(), QPoint((546 - c.side) / 2, (496 - c.side) / 2));
    // The form is not shown here, so isVisible() would be false for all of it; isVisibleTo asks
    // whether the part would appear along with the form.
    EXPECT_EQ(state(form).Panel5->isVisibleTo(form.get()), c.hole);
    EXPECT_EQ(state(form).Shape2->isVisibleTo(form.get()), c.hole);
    if (c.hole) {
        // The circle is one pixel smaller than the surface both ways, while the rectangle below
        // fills it.
        EXPECT_EQ(state(form).Shape1->geometry(), QRect(0, 0, c.side - 1, c.side - 1));
        EXPECT_EQ(state(form).Shape1->shape(), ShapeKind::Circle);
        EXPECT_EQ(state(form).Panel5->geometry(), c.holeRect);
        expectEllipse(state(form).Panel3->mask(), QSize(c.side, c.side));
        expectEllipse(state(form).Panel5->mask(), c.holeRect.size());
        EXPECT_EQ(state(form).Shape2->geometry(), c.shape2Rect);
        EXPECT_EQ(state(form).Shape2->penWidth(), 2);
    } else {
        EXPECT_EQ(state(form).Shape1->geometry(), QRect(0, 0, c.side, c.side));
        EXPECT_EQ(state(form).Shape1->shape(), ShapeKind::Rectangle);
        EXPECT_EQ(state(form).Panel3->mask(), QRegion(0, 0, c.side, c.side));
    }
}

// The holes sit in the middle: (453 - 56) / 2 = 198 and (302 - 83) / 2 = 109, with the outline one
// pixel up and left of each. GoogleTest takes only letters, digits and underscores in these names,
// so they have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Window, LabelTypeGeometry,
    ::testing::Values(TypeCase{"Standard", 0, 453, true, QRect(198, 198, 56, 56), QRect(197, 197, 56, 56)},
                      TypeCase{"JewelCase", 1, 453, false, {}, {}},
                      TypeCase{"MiniDisk", 2, 302, true, QRect(109, 109, 83, 83), QRect(108, 108, 83, 83)},
                      TypeCase{"MiniCase", 3, 302, false, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowTest, AnotherTypeMarksModifiedAndTheSameTypeRunsNothing)
{
    form->TypeRadioGroup->setItemIndex(0);
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");

    form->HorizontalRadioGroup->setItemIndex(1);
    // Cleared after the alignment is set, so that the flag checked next can only come from the
    // change of type.
    state(form).Modified = false;
    form->TypeRadioGroup->setItemIndex(2);
    EXPECT_TRUE(state(form).Modified);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]");
    EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), 0) << "the surface-click step resets alignment";
}

TEST_F(WindowTest, SurfaceClickResetsAlignmentUnlessAnAlignmentGroupAsks)
{
    struct Case {
        const char *name;
        QObject *sender;
        int horizontalAfter;
    } cases[] = {
        {"workspace", form->Panel1, 0},
        {"hole", state(form).Panel5, 0},
        {"outline", state(form).Shape1, 0},
        {"alignment frame", form->AlignmentRadioGroup, 2},
        {"horizontal group", form->HorizontalRadioGroup, 2},
        {"vertical group", form->VerticalRadioGroup, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the case before may have reset it to 0.
        form->HorizontalRadioGroup->setItemIndex(2);
        form->FormClick(c.sender);
        EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), c.horizontalAfter);
    }
}

TEST_F(WindowTest, PressOnOutlineOrClickOnWorkspaceRunsSurfaceClick)
{
    form->show();
    form->VerticalRadioGroup->setItemIndex(3);
    // The point lies in the disc's middle row, left of the hole, which starts at 198. The check
    // comes before the release, to show that the outline acts on the press, and with the right
    // button too.
    QTest::mousePress(state(form).Shape1, Qt::RightButton, {}, QPoint(50, 226));
    EXPECT_EQ(form->VerticalRadioGroup->itemIndex(), 0) << "the press alone acts";
    QTest::mouseRelease(state(form).Shape1, Qt::RightButton, {}, QPoint(50, 226));

    form->VerticalRadioGroup->setItemIndex(3);
    QTest::mouseClick(form->Panel1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(form->VerticalRadioGroup->itemIndex(), 0);
}

TEST_F(WindowTest, SurfaceDrawsWhiteDiscWithOutlineAndGreyHole)
{
    form->show();
    // In the 453 pixel surface 226 is the middle. The hole covers 198 to 253, so row 100 is plain
    // disc and column 199 lies on the hole's outline.
    const QImage img = state(form).Panel3->grab().toImage();
    EXPECT_TRUE(isGrey(img.pixelColor(226, 226))) << "hole";
    EXPECT_EQ(img.pixelColor(226, 100), QColor(Qt::white)) << "disc";
    EXPECT_LT(img.pixelColor(0, 226).lightness(), 128) << "outline at the disc's left edge";
    EXPECT_LT(img.pixelColor(199, 226).lightness(), 200) << "hole outline";

    form->TypeRadioGroup->setItemIndex(1);
    const QImage square = state(form).Panel3->grab().toImage();
    EXPECT_EQ(square.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(square.pixelColor(452, 452), QColor(Qt::black));
    EXPECT_EQ(square.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(square.pixelColor(226, 226), QColor(Qt::white)) << "no hole";
}

TEST_F(WindowTest, ExitClosesTheWindow)
{
    form->show();
    ASSERT_TRUE(form->isVisible());
    QTest::mouseClick(form->CloseSpeedButton, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, WebLinkOpensTheProductsAddress)
{
    form->show();
    QTest::mouseClick(form->WebLabel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(desktop->openedUrls, QStringList{TSleevoForm::WebAddress});
    EXPECT_FALSE(state(form).Modified);
}

TEST_F(WindowTest, ErrorInAHandlerIsReportedWithTheApplicationTitleBox)
{
    form->show();
    // Replaces the window's own handler. The exception must be caught on its way out through the
    // event dispatch, and the box adds the full stop that the message lacks.
    form->TypeRadioGroup->OnClick = [](QObject *) { throw AppError("Unable to write to /x"); };
    auto buttons = form->TypeRadioGroup->findChildren<QAbstractButton *>();
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(dialogs->calls, QStringList{"error: Unable to write to /x."});
    EXPECT_EQ(form->TypeRadioGroup->itemIndex(), 1) << "state changed before the error stays";
}
