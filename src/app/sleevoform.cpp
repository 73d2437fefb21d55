/*
 * Builds the window, lays out and wires its controls, and holds the shell around the design:
 * caption, clicks on empty places, closing. The constructor's order matters: screen resolution and
 * text height come first because the layout is scaled by them, then the controls, the window font,
 * and FormCreate, which sets the final size, the mover, the settings and the first label. Undo and
 * recovery hang on a command observer that is installed last and removed first. What the label
 * contains is kept in mDesign; the panels show it.
 */
#include "app/sleevoform.h"

#include "app/merge.h"

#include "app/droptarget.h"
#include "app/programicon.h"
#include "app/recovery.h"
#include "app/saveasicon.h"
#include "app/windowrules.h"
#include "mover/mover.h"
#include "output/export.h"
#include "picture/graphic.h"
#include "document/metrics.h"
#include "document/labeltypes.h"
#include "platform/captions.h"
#include "surface/picture.h"
#include "surface/labelsurface.h"
#include "surface/shape.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <future>

namespace sleevo {


const QString TSleevoForm::WebAddress = QStringLiteral("https://sleevo.app/");

namespace {

// Design client size of the window at 96 pixels per inch.
constexpr int kDesignClientWidth = 736;
constexpr int kDesignClientHeight = 582;
constexpr int kTopPanelHeight = 47;
constexpr int kRightPanelWidth = 188;
constexpr int kMenuPanelHeight = 45;

// Drawn on an image so that it can be drawn off the main thread.
QImage makeLogo(QSize size, const QFont &boldFont)
{
    QImage logo(size, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    // For a height of 22, d is 20: the disc fills 20 pixels inside a margin of 1, the text is 20 *
    // 3 / 4 = 15 pixels high and starts at 28.
    const int d = size.height() - 2;
    drawDiscMark(p, QRectF(1, 1, d, d));
    QFont font = boldFont;
    font.setPixelSize(d * 3 / 4);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(d + 8, 0, size.width() - d - 8, size.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sleevo  disc label designer"));
    return logo;
}

// The command strip, left to right.
struct CommandButton {
    // A pointer to the form's member lets one loop create a button and store it in the field that
    // the rest of the form uses.
    TSpeedButton *TSleevoForm::*button;
    const char *name;
    int left;
    const char *caption;
    QStyle::StandardPixmap icon;
    QIcon (*drawn)() = nullptr; // in place of the style's picture
};
// The order counts: createControls makes the icons in this order and createLeftPanel picks them by
// the same index. Each button is 72 wide in design pixels, so New covers 8 to 80 and Open can
// start at 86.
constexpr CommandButton kCommandStrip[] = {
    {&TSleevoForm::NewSpeedButton, "NewSpeedButton", 8, "&New", QStyle::SP_FileIcon},
    {&TSleevoForm::OpenSpeedButton, "OpenSpeedButton", 86, "&Open", QStyle::SP_DialogOpenButton},
    {&TSleevoForm::SaveSpeedButton, "SaveSpeedButton", 162, "&Save", QStyle::SP_DialogSaveButton},
    {&TSleevoForm::SaveasSpeedButton, "SaveasSpeedButton", 238, "&Save as", QStyle::SP_DriveFDIcon,
     saveAsIcon},
    {&TSleevoForm::PrintSpeedButton, "PrintSpeedButton", 314, "&Print",
     QStyle::SP_FileDialogDetailedView},
    {&TSleevoForm::ExportSpeedButton, "ExportSpeedButton", 390, "&Export", QStyle::SP_ArrowRight},
    {&TSleevoForm::CloseSpeedButton, "CloseSpeedButton", 468, "E&xit", QStyle::SP_DialogCloseButton},
};

} // namespace

TSleevoForm::TSleevoForm(std::unique_ptr<TDialogs> dialogs, std::unique_ptr<TDesktop> desktop,
                         std::unique_ptr<TCursor> cursor, QWidget *parent)
    : QWidget(parent), mDialogs(std::move(dialogs)), mDesktop(std::move(desktop)),
      mCursor(std::move(cursor))
{
    // Set before the rest of the window is built, so that errors reported on the way reach the
    // dialogs. It holds `this`, and the destructor has to take it off again.
    setErrorReporter([this](const QString &message) { mDialogs->error(message); });

    // Both values must be known before a control is made: scaled() works from mTextHeight, and the
    // font's pixel size from mPpi.
    mPpi = mDesktop->logicalPpi();
    mTextHeight = windowTextHeight(mPpi);

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    installFontSubstitutes();
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPixelSize(fontPixelHeight(8, mPpi));
    setFont(windowFont);

    // The program sets the same icon on the application before it makes the
    // window; drawing it twice cost a visible part of the start.
    if (QApplication::windowIcon().isNull())
        setWindowIcon(programIcon());
    new TDropTarget(this);

    // The navigator needs Panel1 from createControls(), the font can be fitted only when the
    // captions are in place, and FormCreate works on finished panels. The history then starts from
    // the blank label that FormCreate leaves.
    createControls();
    CreateMergeNavigator();
    CreateTrackListMenu();
    fitWindowFont();
    FormCreate(this);
    ResetHistory();
    setCommandObserver([this] {
        RecordDesignStep();
        NoteRecoveryChange();
    });
}

TSleevoForm::~TSleevoForm()
{
    // The observer goes first, so that nothing is recorded while FormDestroy deletes the mover.
    // The reporter goes last; the dialogs it uses are a member and outlive this body.
    setCommandObserver(nullptr);
    FormDestroy(this);
    setErrorReporter(nullptr);
}

// The layout is sized for Tahoma; where a wider face stands in for it, the window
// font takes the largest size at which every caption is whole. Measuring every
// caption was a visible part of the start, and its answer changes only with the
// fonts, the screen and the program, so it is kept for the next start.
void TSleevoForm::fitWindowFont()
{
    // Usable because the constructor gave the font a size in pixels; a font sized in points would
    // answer -1 here.
    const int designed = font().pixelSize();
    const int smallest = designed * 3 / 4;
    const QString kept = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                         + QStringLiteral("/sleevo/caption-fit");
    // The kept size counts only for the same key, which is made from this window, its font and the
    // lower limit. With a designed size of 11 that limit is 11 * 3 / 4 = 8.
    const QByteArray key = captionFitKey(this, font(), smallest);
    int size = keptCaptionFit(kept, key);
    // A negative size means that no kept answer matches, so the captions are measured and the
    // result is stored under the key.
    if (size < 0) {
        size = fittingPixelSize(font(), designed, smallest, captionsOf(this));
        keepCaptionFit(kept, key, size);
    }
    if (size == designed)
        return;
    QFont fitted = font();
    fitted.setPixelSize(size);
    setFont(fitted);
}

int TSleevoForm::scaled(int designPixels) const
{
    // A text height of 13 leaves design pixels as they are; at 26 a width of 72 becomes 144.
    // Places and sizes go through the same rule, so the layout keeps its proportions.
    return mulDiv(designPixels, mTextHeight, 13);
}

// ---- Layout

void TSleevoForm::createControls()
{
    // The logo is the window's first text, and the first text meets the font
    // system cold: its configuration, the font list, the first face. That is
    // done on another core while this one loads the command strip's icons,
    // which need no font. The logo's font is a copy made here, so that the two
    // threads share nothing.
    QFont logoFont = font();
    logoFont.setBold(true);
    // The async policy starts a thread at once; the default one could put the drawing off until
    // logo.get() and gain nothing. The sizes are worked out here, before the thread starts, so
    // makeLogo never touches the form.
    std::future<QImage> logo = std::async(std::launch::async, makeLogo,
                                          QSize(scaled(280), scaled(22)), logoFont);
    std::vector<QIcon> commandIcons;
    for (const CommandButton &command : kCommandStrip)
        commandIcons.push_back(command.drawn ? command.drawn() : style()->standardIcon(command.icon));

    // No panel exists yet, so the alignControls() inside returns at once and the call further down
    // does the docking. Anchored controls measure their distances at this size, before FormCreate
    // replaces it.
    setClientSize(scaled(kDesignClientWidth), scaled(kDesignClientHeight));

    TopPanel = new TPanel(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    RightPanel = new TPanel(this);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    LeftPanel = new TPanel(this);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setBevel(TPanel::Bevel::Raised);
    MenuPanel = new TPanel(LeftPanel);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    alignControls();

    LogoImage = new TImageView(TopPanel);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    // get() waits for the drawing if it is not done, and may be called once only. The pixmap is
    // made here because pixmaps belong to the main thread, while a QImage can be painted on
    // another.
    LogoImage->setPixmap(QPixmap::fromImage(logo.get()));
    // Only the height of this position lasts: FormCreate moves the logo and the web label sideways
    // to the middle once the final width is known.
    LogoImage->setGeometry(scaled(193), scaled(7), scaled(280), scaled(22));
    LogoImage->OnClick = [this](QObject *s) { FormClick(s); };

    WebLabel = new TTextLabel(TopPanel);
    WebLabel->setObjectName(QStringLiteral("WebLabel"));
    WebLabel->setText(QStringLiteral("www.sleevo.app"));
    WebLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WebLabel->setCursor(Qt::PointingHandCursor);
    WebLabel->setGeometry(scaled(265), scaled(32), scaled(131), scaled(13));
    WebLabel->OnClick = [this](QObject *s) { WebLabelClick(s); };

    TopPanel->OnClick = [this](QObject *s) { FormClick(s); };
    RightPanel->OnClick = [this](QObject *s) { FormClick(s); };

    createRightPanel();
    createLeftPanel(commandIcons);
    // Comes after both panels, whose creators fill in the pointers used there. The stretch mode,
    // zoom and alignment have their starting values by then, so setting those did not run a
    // handler.
    wireHandlers();
}

void TSleevoForm::wireHandlers()
{
    // Wraps a member function as an event handler. The inner lambda copies `handler`, because it
    // is called long after this function has returned.
    auto on = [this](void (TSleevoForm::*handler)(QObject *)) -> NotifyEvent {
        return [this, handler](QObject *sender) { (this->*handler)(sender); };
    };
    InsertSpeedButton->OnClick = on(&TSleevoForm::InsertSpeedButtonClick);
    ModifySpeedButton->OnClick = on(&TSleevoForm::ModifySpeedButtonClick);
    DeleteSpeedButton->OnClick = on(&TSleevoForm::DeleteSpeedButtonClick);
    FontSpeedButton->OnClick = on(&TSleevoForm::FontSpeedButtonClick);
    ColorSpeedButton->OnClick = on(&TSleevoForm::ColorSpeedButtonClick);
    LineSpeedButton->OnClick = on(&TSleevoForm::LineSpeedButtonClick);
    TextCheckListBox->OnClick = on(&TSleevoForm::TextCheckListBoxClick);
    SelectSpeedButton->OnClick = on(&TSleevoForm::SelectSpeedButtonClick);
    NewSpeedButton->OnClick = on(&TSleevoForm::NewSpeedButtonClick);
    OpenSpeedButton->OnClick = on(&TSleevoForm::OpenSpeedButtonClick);
    SaveSpeedButton->OnClick = on(&TSleevoForm::SaveSpeedButtonClick);
    // Save and Save as share one handler, so the sender passed along is what tells them apart.
    SaveasSpeedButton->OnClick = on(&TSleevoForm::SaveSpeedButtonClick);
    ExportSpeedButton->OnClick = on(&TSleevoForm::ExportSpeedButtonClick);
    PrintSpeedButton->OnClick = on(&TSleevoForm::PrintSpeedButtonClick);
    StretchRadioGroup->OnClick = on(&TSleevoForm::StretchRadioGroupClick);
    ZoomTrackBar->OnChange = on(&TSleevoForm::ZoomTrackBarChange);
    HorizontalRadioGroup->OnClick = on(&TSleevoForm::HorizontalRadioGroupClick);
    VerticalRadioGroup->OnClick = on(&TSleevoForm::VerticalRadioGroupClick);
    CreateUndoKeys();
    CreateViewKeys();
    CreateEditKeys();
}

void TSleevoForm::createRightPanel()
{
    TypeRadioGroup = new TRadioGroup(RightPanel);
    TypeRadioGroup->setObjectName(QStringLiteral("TypeRadioGroup"));
    TypeRadioGroup->setTitle(QStringLiteral("Type"));
    TypeRadioGroup->setGeometry(scaled(8), scaled(8), scaled(170), scaled(52));
    TypeRadioGroup->setColumns(2);
    QStringList types;
    // A button's index is its label type, which holds because the first kRadioTypeCount entries of
    // kLabelTypes are shown here in table order. The menu below takes the remaining types from the
    // same table.
    for (int type = 0; type < kRadioTypeCount; ++type)
        types << QString::fromUtf16(kLabelTypes[type].caption);
    TypeRadioGroup->setItems(types);
    TypeRadioGroup->setItemIndex(0);
    TypeRadioGroup->OnClick = [this](QObject *s) { TypeRadioGroupClick(s); };

    // The covers beside the group's title, where the radio buttons leave room:
    // the four buttons keep their places and sizes.
    CoverTypeButton = new QToolButton(TypeRadioGroup);
    CoverTypeButton->setObjectName(QStringLiteral("CoverTypeButton"));
    CoverTypeButton->setAutoRaise(true);
    CoverTypeButton->setPopupMode(QToolButton::InstantPopup);
    CoverTypeButton->setToolTip(QStringLiteral("Back card, booklet and DVD covers"));
    CoverTypeButton->setGeometry(scaled(70), 0, scaled(96), scaled(15));
    auto *covers = new QMenu(CoverTypeButton);
    for (int type = kRadioTypeCount; type < kLabelTypeCount; ++type) {
        QAction *entry = covers->addAction(QString::fromUtf16(kLabelTypes[type].caption));
        entry->setCheckable(true);
        entry->setData(type);
        // `type` is captured by value, as the loop is long over when the entry is chosen. The call
        // goes through dispatchEvent, as the window's own mouse and close events do.
        connect(entry, &QAction::triggered, this,
                [this, type] { dispatchEvent([&] { CoverTypeClick(CoverTypeButton, type); }); });
    }
    CoverTypeButton->setMenu(covers);

    BackgroundGroupBox = new QGroupBox(QStringLiteral("Background"), RightPanel);
    BackgroundGroupBox->setObjectName(QStringLiteral("BackgroundGroupBox"));
    BackgroundGroupBox->setGeometry(scaled(8), scaled(68), scaled(170), scaled(163));
    // `false` ties the box to the panel's bottom edge: when FormCreate changes the window's
    // height, the box moves by the same amount and keeps its size.
    anchor(BackgroundGroupBox, false);

    SelectSpeedButton = new TSpeedButton(BackgroundGroupBox);
    SelectSpeedButton->setObjectName(QStringLiteral("SelectSpeedButton"));
    SelectSpeedButton->setText(QStringLiteral("Select Image"));
    SelectSpeedButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SelectSpeedButton->setAutoRaise(false);
    SelectSpeedButton->setGeometry(scaled(10), scaled(20), scaled(151), scaled(22));

    StretchRadioGroup = new TRadioGroup(BackgroundGroupBox);
    StretchRadioGroup->setObjectName(QStringLiteral("StretchRadioGroup"));
    StretchRadioGroup->setTitle(QStringLiteral("Stretch"));
    StretchRadioGroup->setGeometry(scaled(10), scaled(48), scaled(150), scaled(51));
    StretchRadioGroup->setColumns(2);
    StretchRadioGroup->setItems({QStringLiteral("None"), QStringLiteral("Stretch"),
                                 QStringLiteral("Max Width"), QStringLiteral("Max Height")});
    StretchRadioGroup->setItemIndex(0);

    ZoomGroupBox = new QGroupBox(QStringLiteral("Zoom"), BackgroundGroupBox);
    ZoomGroupBox->setObjectName(QStringLiteral("ZoomGroupBox"));
    ZoomGroupBox->setGeometry(scaled(10), scaled(105), scaled(150), scaled(51));

    ZoomTrackBar = new TTrackBar(ZoomGroupBox);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setRange(1, 10);
    ZoomTrackBar->setValue(10);
    ZoomTrackBar->setPageStep(2);
    ZoomTrackBar->setGeometry(scaled(3), scaled(18), scaled(146), scaled(26));

    TextGroupBox = new QGroupBox(QStringLiteral("Text && Line"), RightPanel);
    TextGroupBox->setObjectName(QStringLiteral("TextGroupBox"));
    TextGroupBox->setGeometry(scaled(6), scaled(237), scaled(170), scaled(288));
    anchor(TextGroupBox, false);

    TextCheckListBox = new TCheckListBox(TextGroupBox);
    TextCheckListBox->setObjectName(QStringLiteral("TextCheckListBox"));
    TextCheckListBox->setGeometry(scaled(10), scaled(17), scaled(150), scaled(56));
    TextCheckListBox->setItemHeight(scaled(13));

    auto textButton = [this](const char *name, const QString &caption, int left, int top) {
        auto *b = new TSpeedButton(TextGroupBox);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(false);
        b->setGeometry(scaled(left), scaled(top), scaled(46), scaled(22));
        return b;
    };
    // Three columns at 10, 62 and 114, each 46 wide with 6 between them, end at 160, in line with
    // the list above, which covers 10 to 160.
    InsertSpeedButton = textButton("InsertSpeedButton", QStringLiteral("Insert"), 10, 79);
    ModifySpeedButton = textButton("ModifySpeedButton", QStringLiteral("Modify"), 62, 79);
    DeleteSpeedButton = textButton("DeleteSpeedButton", QStringLiteral("Delete"), 114, 79);
    FontSpeedButton = textButton("FontSpeedButton", QStringLiteral("Font"), 10, 107);
    ColorSpeedButton = textButton("ColorSpeedButton", QStringLiteral("Color"), 62, 107);
    LineSpeedButton = textButton("LineSpeedButton", QStringLiteral("Line"), 114, 107);

    AlignmentRadioGroup = new TRadioGroup(TextGroupBox);
    AlignmentRadioGroup->setObjectName(QStringLiteral("AlignmentRadioGroup"));
    AlignmentRadioGroup->setTitle(QStringLiteral("Alignment"));
    AlignmentRadioGroup->setGeometry(scaled(10), scaled(135), scaled(151), scaled(146));

    // This group and the vertical one are siblings of the Alignment frame, not its children. They
    // are created after it and so lie above it; their positions are counted from TextGroupBox.
    HorizontalRadioGroup = new TRadioGroup(TextGroupBox);
    HorizontalRadioGroup->setObjectName(QStringLiteral("HorizontalRadioGroup"));
    HorizontalRadioGroup->setTitle(QStringLiteral("Horizontal"));
    HorizontalRadioGroup->setGeometry(scaled(19), scaled(151), scaled(64), scaled(122));
    HorizontalRadioGroup->setItems({QStringLiteral("None"), QStringLiteral("Left"),
                                    QStringLiteral("Center"), QStringLiteral("Right"),
                                    QStringLiteral("Equally")});
    HorizontalRadioGroup->setItemIndex(0);

    VerticalRadioGroup = new TRadioGroup(TextGroupBox);
    VerticalRadioGroup->setObjectName(QStringLiteral("VerticalRadioGroup"));
    VerticalRadioGroup->setTitle(QStringLiteral("Vertical"));
    VerticalRadioGroup->setGeometry(scaled(89), scaled(151), scaled(64), scaled(122));
    VerticalRadioGroup->setItems({QStringLiteral("None"), QStringLiteral("Top"),
                                  QStringLiteral("Center"), QStringLiteral("Bottom"),
                                  QStringLiteral("Equally")});
    VerticalRadioGroup->setItemIndex(0);
}

void TSleevoForm::createLeftPanel(const std::vector<QIcon> &commandIcons)
{
    // commandIcons must hold an icon for every entry of kCommandStrip, in the same order, as
    // createControls makes it.
    for (size_t i = 0; i < std::size(kCommandStrip); ++i) {
        const CommandButton &command = kCommandStrip[i];
        auto *b = new TSpeedButton(MenuPanel);
        b->setObjectName(QLatin1String(command.name));
        b->setText(QString::fromLatin1(command.caption));
        b->setIcon(commandIcons[i]);
        b->setGeometry(scaled(command.left), scaled(5), scaled(72), scaled(34));
        this->*command.button = b;
    }
    // Alt+S belongs to Save, the first of the two in the strip.
    SaveasSpeedButton->setAccessLetterActive(false);
    // At design size the strip is 736 - 188 - 2 = 546 wide and the button ends at 468 + 72 = 540,
    // so it stays 6 pixels from the right edge at any later width.
    anchor(CloseSpeedButton, true);
    CloseSpeedButton->OnClick = [this](QObject *s) { CloseSpeedButtonClick(s); };

    Panel1 = new TPanel(LeftPanel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevel(TPanel::Bevel::Lowered);
    Panel1->setColor(clAppWorkSpace);
    // alignControls() does not place Panel1, so FormCreate repeats this once the window has its
    // final size.
    Panel1->setGeometry(0, MenuPanel->height(), LeftPanel->width(),
                        LeftPanel->height() - MenuPanel->height());
    Panel1->OnClick = [this](QObject *s) { FormClick(s); };

    // Bottom to top: label outline, hole outline, background picture, items, hole.
    Panel3 = new TLabelSurface(mPpi, Panel1);
    Panel3->OnClick = [this](QObject *s) { FormClick(s); };
    Panel3->OnZoomChanged = [this] { ViewZoomChanged(); };
    Shape1 = Panel3->outline();
    Shape1->OnMouseDown = [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                 int y) { Shape1MouseDown(s, b, m, x, y); };
    Shape2 = Panel3->holeOutline();
    // The hole's outline gets a copy of the label outline's handler; the sender tells which of the
    // two was pressed.
    Shape2->OnMouseDown = Shape1->OnMouseDown;
    Image = Panel3->picture();
    // The box before a picture is chosen. FormCreate takes its size as the background's natural
    // size.
    mDesign.background.box = QRect(scaled(29), scaled(26), scaled(217), scaled(217));
    Panel3->showPicture(mDesign.background);
    Panel5 = Panel3->hole();
    Panel5->OnClick = [this](QObject *s) { FormClick(s); };

    OpenPictureDialog.Filter = pictureFilter();
    SavePictureDialog.Filter = exportFilter();
    for (TFileDialog *d : {&OpenDialog, &SaveDialog}) {
        d->Filter = QStringLiteral("Label Files (*.lbl)|*.lbl|All Files (*.*)|*.*");
        d->DefaultExt = QStringLiteral("lbl");
    }
}

void TSleevoForm::anchor(QWidget *widget, bool right)
{
    // The distance is measured from the geometry of this moment, so place the widget before
    // anchoring it. QRect's right() and bottom() name the last pixel inside, one less than the
    // edge, hence the further - 1.
    const QWidget *parent = widget->parentWidget();
    const int distance = right ? parent->width() - widget->geometry().right() - 1
                               : parent->height() - widget->geometry().bottom() - 1;
    mAnchors.push_back({widget, right, distance});
}

void TSleevoForm::setClientSize(int width, int height)
{
    // The panels are laid out again within the same call, because FormCreate reads their new sizes
    // straight after it.
    setFixedSize(width, height);
    alignControls();
}

// Docks the three panels and the command strip, and keeps anchored controls at
// their distance to the right or bottom edge of their parent.
void TSleevoForm::alignControls()
{
    if (!TopPanel)
        return;
    const int top = scaled(kTopPanelHeight);
    const int right = scaled(kRightPanelWidth);
    // At design size the right panel starts at 736 - 188 = 548, and the left one fills the 548 by
    // 535 pixels beside it, below the 47 of the top panel.
    TopPanel->setGeometry(0, 0, width(), top);
    RightPanel->setGeometry(width() - right, top, right, height() - top);
    LeftPanel->setGeometry(0, top, width() - right, height() - top);
    MenuPanel->setGeometry(1, 1, LeftPanel->width() - 2, scaled(kMenuPanelHeight));
    // Runs after the docking, since it reads the parents' new sizes. Only one coordinate of an
    // anchored control changes; its size and its other coordinate stay.
    for (const Anchor &a : mAnchors) {
        const QSize parent = a.widget->parentWidget()->size();
        QRect g = a.widget->geometry();
        if (a.right)
            g.moveLeft(parent.width() - a.distance - g.width());
        else
            g.moveTop(parent.height() - a.distance - g.height());
        a.widget->setGeometry(g);
    }
}

// ---- Application shell

void TSleevoForm::FormCreate(QObject *)
{
    // 1. The label pixel sizes.
    StandardWidth = StandardHeight = pixelsFromHundredthsMm(mPpi, kStandardSize);
    StandardHoleWidth = StandardHoleHeight = pixelsFromHundredthsMm(mPpi, kStandardHoleSize);
    MiniWidth = MiniHeight = pixelsFromHundredthsMm(mPpi, kMiniSize);
    MiniHoleWidth = MiniHoleHeight = pixelsFromHundredthsMm(mPpi, kMiniHoleSize);

    // 2. Client height.
    setClientSize(width(), formClientHeight(StandardHeight, RightPanel->height(), TopPanel->height()));

    // 3. Client width, from the widths as they are after step 2.
    setClientSize(formClientWidth(StandardWidth, RightPanel->width(), MenuPanel->width()), height());

    // 4. Header centred.
    LogoImage->move((TopPanel->width() - LogoImage->width()) / 2, LogoImage->y());
    WebLabel->move((TopPanel->width() - WebLabel->width()) / 2, WebLabel->y());

    // 5. The workspace below the command strip.
    Panel1->setGeometry(0, MenuPanel->height(), LeftPanel->width(),
                        LeftPanel->height() - MenuPanel->height());

    // 6. The zoom reference: the bar's position.
    ShowBackgroundChoices();

    // 7. Font and colour of new items.
    FontDialog.Font = windowFont();
    // New items start in the window font's own colour, so font and colour agree until the user
    // picks others.
    ColorDialog.Color = windowFont().color;

    // 8. Document state.
    mDesign.background.file.clear();
    // Cleared together with the modified mark before the caption is built from both.
    FileName.clear();
    Modified = false;
    UpdateCaption();

    // 9. The mover, with the background picture first.
    Mover = new TMover(this, *mCursor);
    // The dragged position is taken over before the label is marked modified, so the design
    // already holds it when the mark is set.
    Mover->OnModified = [this] {
        TakeDraggedBox();
        SetModified();
    };
    Mover->AddControl(Image);

    // 10. The item slots, each registered with the mover.
    AddItemSlotsToMover();

    // 11.
    Mover->SetActive(true);

    // 12. The picture's natural size: the element's design size.
    mDesign.background.naturalSize = mDesign.background.box.size();

    // 13. The remembered folders; what cannot be read stays empty.
    ReadSettings();

    // 14. The "Standard" label.
    SetLabelType(ltStandard);

    // 15. Centred on the work area, frame included.
    move(centredWindowPos(mDesktop->workAreaSize(), frameGeometry().size()));
}

void TSleevoForm::FormDestroy(QObject *)
{
    // Deleted by hand and set to null because recovery code tests Mover before asking it about a
    // drag.
    delete Mover;
    Mover = nullptr;
    WriteSettings();
}

void TSleevoForm::SetModified()
{
    Modified = true;
    UpdateCaption();
}

void TSleevoForm::UpdateCaption()
{
    const QString text = captionText(QCoreApplication::applicationName(), FileName, Modified) + RecoveryStatus();
    // Repeated changes to a modified label give the same caption; comparing first spares a
    // needless title change.
    if (windowTitle() != text)
        setWindowTitle(text);
}

void TSleevoForm::FormClick(QObject *Sender)
{
    // Commands call this first, as those of the merge do, to hide the mover's nodes and drop the
    // alignment choice. The three alignment groups are left out, since a click on one of them
    // would otherwise reset the choice just made.
    Mover->SetNodesVisible(false);
    if (Sender != AlignmentRadioGroup && Sender != HorizontalRadioGroup
        && Sender != VerticalRadioGroup)
        ResetAlignment();
}

void TSleevoForm::ApplyRememberedFolder(const QString &folder, TFileDialog &dialog)
{
    // With nothing remembered the dialog keeps the folder it has. Otherwise the current directory
    // of the whole process changes too, not just the dialog's.
    if (folder.isEmpty())
        return;
    QDir::setCurrent(folder); // a folder that is gone is no reason to stop
    dialog.InitialDir = folder;
}

void TSleevoForm::CloseSpeedButtonClick(QObject *)
{
    // Goes through closeEvent, so Exit asks the same question as the title bar's close button.
    close();
}

void TSleevoForm::WebLabelClick(QObject *)
{
    mDesktop->openUrl(WebAddress);
}

void TSleevoForm::closeEvent(QCloseEvent *e)
{
    // An error inside the question (a refused save) keeps the window open.
    bool canClose = false;
    // canClose is set as the very last step, so an exception from FormCloseQuery leaves it false.
    // `query` starts as true: the window closes unless the question turns it down.
    dispatchEvent([&] {
        bool query = true;
        FormCloseQuery(this, query);
        canClose = query;
    });
    if (canClose) {
        DiscardRecoveryCopy(); // the changes were saved or answered No
        e->accept();
    } else {
        // The window stays, and so does its recovery copy, because the changes are still unsaved.
        e->ignore();
    }
}

void TSleevoForm::mouseReleaseEvent(QMouseEvent *e)
{
    // A press that is dragged out of the window and released there does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        dispatchEvent([this] { FormClick(this); });
}

} // namespace sleevo
