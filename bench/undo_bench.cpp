// Undo and redo of one step on a label of 100 items over a 24-megapixel photo,
// each with the repaint it causes.

#include "benchsupport.h"
#include "picture/graphic.h"
#include "picture/imagecodecs.h"
#include "surface/itemlabel.h"

#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

using namespace sleevo;
using namespace sleevo::bench;

// Sets up one heavy label through the form's own handlers, then measures moving back and forth
// over a single history step. The photo is saved and opened, the stretch mode chosen and every
// item slot filled before a simulated drag adds the step to be measured. Undo and redo are timed
// in pairs, so each pass ends where it began. A second part does the same for a change of stretch
// mode, timing the undo alone.
int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        // At four bytes a pixel this image takes 96 MB; the scope frees it before the window is
        // built.
        QImage photo(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
            // The divisors keep each channel below 256 over the whole photo, so the masks cut
            // nothing: red ends at 5999 / 24 = 249 and green at 3999 / 16 = 249.
            for (int x = 0; x < photo.width(); ++x)
                row[x] = qRgb((x / 24) & 255, (y / 16) & 255, ((x + y) / 40) & 255);
        }
        photo.save(path, "JPG", 90);
    }

    BenchForm bench;
    TSleevoForm &form = *bench.form;
    const auto command = [](const std::function<void()> &f) { dispatchEvent(f); };
    command([&] {
        // With OpenSpeedButton as the sender, the handler skips its file dialog and loads the name
        // set here, so the name must be in place before the call.
        state(form).OpenPictureDialog.FileName = path;
        form.SelectSpeedButtonClick(form.OpenSpeedButton);
    });
    command([&] { form.StretchRadioGroup->setItemIndex(1); });
    for (int i = 0; i < TLabelSurface::SlotCount; ++i) {
        // The answer is queued before the click because the insert command asks for the item's
        // text while it runs.
        bench.dialogs->answerQuery(QStringLiteral("Item %1").arg(i));
        command([&] { form.InsertSpeedButtonClick(form.InsertSpeedButton); });
    }
    QApplication::processEvents();

    // One step: an item moved by a drag. A click first makes it the current
    // entry, so the step changes its box alone.
    TItemLabel *item = state(form).ItemSlots[50];
    // The target is worked out before any event is sent, since the drag changes the item's own
    // position.
    const QPoint to = item->pos() + QPoint(30, 20);
    const QPoint at = item->mapToGlobal(QPoint(5, 5));
    // The substitute cursor is moved along with the events, so code that asks for the cursor and
    // code that reads the event see the same point.
    bench.cursor->position = at;
    sendMouse(item, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(item, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    sendMouse(item, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    bench.cursor->position = at + QPoint(30, 20);
    sendMouse(item, QEvent::MouseMove, bench.cursor->position, Qt::NoButton, Qt::LeftButton);
    sendMouse(item, QEvent::MouseButtonRelease, bench.cursor->position, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    // A drag that left no step would make the figures below meaningless; the message goes to
    // stderr and the run still continues.
    if (item->pos() != to || form.history().undoable() == 0)
        std::fprintf(stderr, "undo_bench: the drag did not move the item\n");

    std::vector<double> undo, redo;
    // Each redo puts the drag back, so the next undo meets the same step again.
    for (int i = 0; i < 21; ++i) {
        undo.push_back(timeMs([&] {
            command([&] { form.UndoDesign(nullptr); });
            QApplication::processEvents();
        }, 1));
        redo.push_back(timeMs([&] {
            command([&] { form.RedoDesign(nullptr); });
            QApplication::processEvents();
        }, 1));
    }
    std::printf("100 items over a 24 MP photo: undo of one step median %.2f ms, redo median %.2f ms\n",
                median(undo), median(redo));

    // A step of the picture's own: the stretch mode, whose box is scaled again.
    command([&] { form.StretchRadioGroup->setItemIndex(2); });
    // Drains the repaint of the new mode, which would otherwise be counted in the first undo.
    QApplication::processEvents();
    std::vector<double> pictureUndo;
    for (int i = 0; i < 5; ++i) {
        pictureUndo.push_back(timeMs([&] {
            command([&] { form.UndoDesign(nullptr); });
            QApplication::processEvents();
        }, 1));
        // Returns to mode 2 outside the clock; without it the next undo would reach back to the
        // step before the mode change.
        command([&] { form.RedoDesign(nullptr); });
        QApplication::processEvents();
    }
    std::printf("undo of a stretch-mode step (the photo scaled again): median %.1f ms\n",
                median(pictureUndo));
    return 0;
}
