// A track list given to the window: dropped, named on the command line or chosen
// with "Add track list…"; its items are ordinary items, added as one step.

#include "app/givenfile.h"
#include "document/background.h"
#include "document/labelgeometry.h"
#include "support/audiofixtures.h"
#include "support/documentfixture.h"
#include "support/picturefixtures.h"
#include "tracklist/layout.h"
#include "tracklist/tracklistfile.h"

#include <QCoreApplication>

#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// Cue times are minutes:seconds:frames. The sheet gives starts, not lengths, so a length comes
// from the next start: 3:10 for the first track, 7:00 - 3:10 = 3:50 for the second, none for the
// last. The ampersand is there to check that it is doubled in the item's text.
const QByteArray kCue = "PERFORMER \"The Band\"\nTITLE \"Album\"\nFILE \"a.wav\" WAVE\n"
                        "TRACK 01 AUDIO\nTITLE \"Intro\"\nINDEX 01 00:00:00\n"
                        "TRACK 02 AUDIO\nTITLE \"Rock & Roll\"\nINDEX 01 03:10:00\n"
                        "TRACK 03 AUDIO\nTITLE \"Outro\"\nINDEX 01 07:00:00\n";

class TrackListFormTest : public DocumentFixture {
protected:
    QString cue() { return label("album.cue", kCue); }
    void drop(const QString &file)
    {
        // The events keep a pointer to this data, not a copy, so it has to outlive both.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        // A drop follows only an accepted enter, so a refused one ends the helper here.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &event);
        // Delivers what the drop left in the event queue, so that callers can check the label as
        // soon as this returns.
        QCoreApplication::sendPostedEvents();
    }
    QStringList entryTexts()
    {
        QStringList texts;
        for (int i = 0; i < itemCount(); ++i)
            texts << form->TextCheckListBox->text(i);
        return texts;
    }
    // What kCue becomes: a heading from title and performer, then the numbered tracks. The heading
    // takes an entry of its own, so three tracks make four items.
    const QStringList kItems{"Album - The Band", "1. Intro (3:10)", "2. Rock && Roll (3:50)", "3. Outro"};
};

} // namespace

TEST_F(TrackListFormTest, DroppedCueAddsItemsAsOneStep)
{
    dispatchEvent([&] { insertText("kept"); });
    // Only calls made by the drop itself should count below.
    dialogs->calls.clear();
    TFont chosen;
    chosen.name = QStringLiteral("DejaVu Serif");
    chosen.style = fsBold;
    // Set directly, as if the user had picked font and colour in the dialogs; the new items have
    // to take both over.
    state(form).FontDialog.Font = chosen;
    state(form).ColorDialog.Color = 0x0000FF;

    drop(cue());
    EXPECT_TRUE(dialogs->calls.isEmpty()) << dialogs->calls.join('\n').toStdString();
    EXPECT_EQ(entryTexts(), QStringList{"kept"} + kItems);
    // Entry 0 is the text that was there before, now unchecked. The four new ones are checked, and
    // the first of them, the heading, is the current entry.
    EXPECT_EQ(marks(), QList<bool>({false, true, true, true, true})) << "the new items are the selection";
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), 1);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]");

    // Ordinary items, in the font last chosen at the size that fits, where the
    // layout put them.
    const TrackLayout layout = layoutTrackList(kItems[0], kItems.mid(1), chosen,
                                               labelAreaOf(0, form->ppi()), form->ppi(), 99);
    // The expected places come from the layout function itself. The 99 passed to it is the number
    // of free slots, 100 less the one that "kept" uses. Four boxes are the heading and three
    // tracks.
    ASSERT_EQ(layout.boxes.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        TItemLabel *item = entryItem(i);
        EXPECT_FALSE(item->isHidden());
        // Entry i is line i - 1 of the list, because "kept" holds entry 0.
        EXPECT_EQ(item->text(), kItems[i - 1]);
        EXPECT_TRUE(item->autoSize());
        EXPECT_EQ(item->itemFont().name, chosen.name);
        EXPECT_EQ(item->itemFont().style, fsBold);
        EXPECT_EQ(item->itemFont().size, layout.points);
        EXPECT_EQ(item->itemFont().color, 0x0000FF);
        // On the disc the heading follows the top of the ring.
        if (i == 1) {
            const std::optional<QRect> curved =
                headingAlongTheTop(kItems[0], layout, chosen, labelAreaOf(0, form->ppi()), form->ppi());
            // The curved box is optional; without this stop the next line could read an empty
            // value.
            ASSERT_TRUE(curved);
            EXPECT_EQ(item->geometry(), *curved);
            EXPECT_EQ(item->curve(), TTextCurve::AlongTop);
        } else {
            // boxes[0] belongs to the heading, which the curve has placed instead, so the tracks
            // start with boxes[1] at i = 2.
            EXPECT_EQ(item->geometry(), layout.boxes[size_t(i) - 1]);
            EXPECT_EQ(item->curve(), TTextCurve::Straight);
        }
        EXPECT_TRUE(item->OnClick);
    }
    // So short a list needs no shrinking and gets the largest size.
    EXPECT_EQ(layout.points, kLargestTrackPoints);

    // One Ctrl+Z takes the whole list away and leaves the item before it.
    dispatchEvent([&] { form->UndoDesign(nullptr); });
    EXPECT_EQ(entryTexts(), QStringList{"kept"});
    // The list could be right while the surface is not, so the shown labels are counted as well.
    // isHidden is the label's own flag and does not depend on the window being on screen.
    EXPECT_EQ(std::count_if(state(form).ItemSlots.begin(), state(form).ItemSlots.end(),
                            [](TItemLabel *s) { return !s->isHidden(); }), 1);
    dispatchEvent([&] { form->RedoDesign(nullptr); });
    EXPECT_EQ(entryTexts(), QStringList{"kept"} + kItems);
}

TEST_F(TrackListFormTest, CommandLineAndMenuAddTheList)
{
    startWith(*form, parseCommandLine({cue()}));
    EXPECT_TRUE(dialogs->calls.isEmpty()) << dialogs->calls.join('\n').toStdString();
    EXPECT_EQ(entryTexts(), kItems);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]");

    // "Add track list…": cancelled, nothing; chosen, the list again below.
    createForm();
    dialogs->cancelDialog();
    dispatchEvent([&] { form->AddTrackListClick(form->TextCheckListBox); });
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");
    // The blank line is skipped and takes no number. Plain titles give neither album nor times, so
    // there is no heading and no length.
    dialogs->answerFile(label("titles.txt", "One\n\nTwo\n"));
    dispatchEvent([&] { form->AddTrackListClick(form->TextCheckListBox); });
    EXPECT_EQ(entryTexts(), QStringList({"1. One", "2. Two"}));
    EXPECT_EQ(state(form).OpenTrackListDialog.InitialDir, dir.path() + "/");
    EXPECT_TRUE(state(form).OpenTrackListDialog.Filter.startsWith("Track Lists (*.cue *.m3u *.m3u8 *.pls *.txt)|"));
}

TEST_F(TrackListFormTest, FullSlotsAddWhatFitsAndSaySo)
{
    // Filling 98 of the 100 slots leaves two: one for the heading and one for a track. That is why
    // the notice says 1 of 3 although two items are added.
    for (int i = 0; i < 98; ++i) {
        dialogs->answerQuery(QStringLiteral("item %1").arg(i));
        form->InsertSpeedButtonClick(form->InsertSpeedButton);
    }
    dispatchEvent([&] { form->AddTrackList(cue()); });
    EXPECT_EQ(dialogs->calls.filter("notice:"), QStringList{"notice: Only 1 of 3 tracks fit on the label."});
    EXPECT_EQ(itemCount(), 100);
    EXPECT_EQ(entryTexts().mid(98), kItems.mid(0, 2));

    // No free slot: the message, and nothing changes.
    dialogs->calls.clear();
    // Cleared by hand, since the items added above have changed the label; otherwise the last
    // check could not tell whether the refused list touched the flag.
    state(form).Modified = false;
    dispatchEvent([&] { form->AddTrackList(cue()); });
    EXPECT_EQ(dialogs->calls, QStringList{"notice: Only 0 of 3 tracks fit on the label."});
    EXPECT_FALSE(state(form).Modified);
}

TEST_F(TrackListFormTest, RefusedFileAddsNothing)
{
    // One byte over the limit, the smallest size that is refused.
    const QString big = label("big.m3u", QByteArray(kMaxTrackListBytes + 1, 'x'));
    dispatchEvent([&] { form->AddTrackList(big); });
    EXPECT_EQ(dialogs->calls, QStringList{"error: \"" + big + "\" is too large for a track list; it may be 1 MiB at most."});
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");
    // No undo step either: an empty one would make a Ctrl+Z that seems to do nothing.
    EXPECT_EQ(form->history().undoable(), 0u);
}

// A folder of music brings its cover onto a label without a background,
// stretched over it, and one Ctrl+Z takes it away with the tracks.
TEST_F(TrackListFormTest, AlbumCoverOnALabelWithoutBackgroundInTheSameStep)
{
    // Covers are kept in the user's data folder: here one of the test's own.
    struct DataHome {
        QByteArray was = qgetenv("XDG_DATA_HOME");
        // Runs on every return from the test, a failed ASSERT included. A null array means that
        // the variable was not set, so it is removed again; one set to empty is put back as empty.
        ~DataHome() { was.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", was); }
    } dataHome;
    // Must follow dataHome, which has read the old value by now; the other way round the test's
    // own folder would be put back at the end.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray cover = encodeWithQt(image, "PNG");
    const QString album = path("album");
    QDir().mkpath(album);
    // The length is in milliseconds: 1000 shows as 0:01 in the item. The file has to exist before
    // embedPicture adds the cover to it.
    writeTaggedAudio(album + "/1.flac", AudioKind::Flac, 1000, {"One", "Band", "Album", 1, 0});
    embedPicture(album + "/1.flac", cover, "image/png");

    drop(album);
    EXPECT_TRUE(dialogs->calls.isEmpty()) << dialogs->calls.join('\n').toStdString();
    EXPECT_EQ(entryTexts(), QStringList({"Album - Band", "1. One (0:01)"}));
    const TBackground &shown = form->CaptureDesign().background;
    EXPECT_TRUE(shown.shown);
    // A background is named by its file, so the embedded picture has been written out under the
    // data folder.
    EXPECT_TRUE(shown.file.startsWith(path("data") + "/sleevo/covers/")) << shown.file.toStdString();
    EXPECT_EQ(shown.picture.size(), QSize(40, 30));
    EXPECT_EQ(shown.stretchMode, smStretch);
    EXPECT_EQ(form->StretchRadioGroup->itemIndex(), smStretch);
    EXPECT_EQ(shown.box.topLeft(), QPoint(0, 0));
    // The box is as wide as the label although the picture has only 40 pixels across.
    EXPECT_EQ(shown.box.width(), labelSize(0, form->ppi()).width());

    dispatchEvent([&] { form->UndoDesign(nullptr); });
    EXPECT_FALSE(form->CaptureDesign().background.shown);
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");
    dispatchEvent([&] { form->RedoDesign(nullptr); });
    EXPECT_TRUE(form->CaptureDesign().background.shown);
    EXPECT_EQ(itemCount(), 2);

    // A label with a background keeps it; a cover file beside the music is
    // taken before the embedded one.
    writeFile(album + "/Folder.PNG", cover);
    createForm();
    const QString own = writeFile(path("own.png"), encodeWithQt(QImage(10, 10, QImage::Format_RGB32), "PNG"));
    dispatchEvent([&] { form->SelectImageFile(own); });
    drop(album);
    // Path and mode are both still the user's own: the cover neither replaced the picture nor
    // brought its stretching along.
    EXPECT_EQ(form->CaptureDesign().background.file, own);
    EXPECT_EQ(form->CaptureDesign().background.stretchMode, smNone);
    createForm();
    drop(album);
    // The cover is used where it lies, not from the covers folder, and its upper-case extension is
    // no obstacle.
    EXPECT_EQ(form->CaptureDesign().background.file, album + "/Folder.PNG");

    // A cover that cannot be read is said, and the tracks stay.
    writeFile(album + "/cover.png", "not a picture");
    createForm();
    drop(album);
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_TRUE(dialogs->calls[0].startsWith("error: PNG image is not valid")) << dialogs->calls[0].toStdString();
    EXPECT_FALSE(form->CaptureDesign().background.shown);
    // The heading and the one track: a failed cover does not take the list back.
    EXPECT_EQ(itemCount(), 2);
}
