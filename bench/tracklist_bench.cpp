// Track lists to items on screen: a 99-track CUE sheet (target under 50 ms) and a
// folder of 500 tagged audio files (target under 1 s), each through the window's
// own command with the repaint it causes; undone between runs.

#include "benchsupport.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace sleevo;
using namespace sleevo::bench;

// Both inputs are written to a temporary folder first, then the window is built and its pending
// events are drained, so none of that falls inside a measurement. The helper addAndUndo times a
// dispatched AddTrackList together with the event processing after it, then takes the step back
// off the clock, so each run starts from the same design. The CUE sheet goes first and the folder
// second, and each median is printed beside its target.
int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    QTemporaryDir dir;

    QByteArray sheet = "PERFORMER \"The Band\"\nTITLE \"A Long Album\"\nFILE \"album.wav\" WAVE\n";
    for (int t = 1; t <= 99; ++t) {
        // The width of 2 is a minimum, so minutes may grow to three digits: track 5 starts at
        // 15:05:00 and track 99 at 297:39:00. Start times rise from track to track, even where the
        // seconds wrap from 59 to 0.
        sheet += QStringLiteral("  TRACK %1 AUDIO\n    TITLE \"Song number %1 & more\"\n    INDEX 01 %2:%3:00\n")
                     .arg(t, 2, 10, QChar(u'0'))
                     .arg(t * 3, 2, 10, QChar(u'0'))
                     .arg(t % 60, 2, 10, QChar(u'0'))
                     .toUtf8();
    }
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    {
        // The inner scope closes the file, so the whole sheet is on disk before any run reads it.
        QFile f(cue);
        f.open(QIODevice::WriteOnly);
        f.write(sheet);
    }
    const QString folder = dir.filePath(QStringLiteral("music"));
    QDir().mkpath(folder);
    for (int i = 1; i <= 500; ++i) {
        const test::AudioKind kind = i % 3 == 0 ? test::AudioKind::Flac
            : i % 3 == 1                        ? test::AudioKind::Mp3
                                                : test::AudioKind::Wav;
        const char *extension = kind == test::AudioKind::Flac ? "flac" : kind == test::AudioKind::Mp3 ? "mp3" : "wav";
        // The last two numbers count 1 to 20 within groups 1 to 25: file 20 gets 20 and 1, file 21
        // gets 1 and 2.
        test::writeTaggedAudio(QStringLiteral("%1/%2.%3").arg(folder).arg(i, 3, 10, QChar(u'0')).arg(extension),
                               kind, 1000, {QStringLiteral("Title %1").arg(i), QStringLiteral("Artist"),
                                            QStringLiteral("Box Set"), (i - 1) % 20 + 1, (i - 1) / 20 + 1});
    }

    BenchForm bench;
    TSleevoForm &form = *bench.form;
    QApplication::processEvents();
    const auto addAndUndo = [&](const QString &path, int runs) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            times.push_back(timeMs([&] {
                dispatchEvent([&] { form.AddTrackList(path); });
                QApplication::processEvents();
            }, 1));
            dispatchEvent([&] { form.UndoDesign(nullptr); });
            QApplication::processEvents();
        }
        return median(times);
    };

    const double cueMs = addAndUndo(cue, 21);
    // The timed runs leave the label undone, so the sheet is added once more for the item count
    // printed next; the undo after it gives the folder runs the same starting design.
    dispatchEvent([&] { form.AddTrackList(cue); });
    std::printf("99-track CUE sheet to items on screen: median %.1f ms (target 50 ms: %.2f of it); %d items\n",
                cueMs, cueMs / 50, form.TextCheckListBox->count());
    dispatchEvent([&] { form.UndoDesign(nullptr); });

    const double folderMs = addAndUndo(folder, 5);
    std::printf("folder of 500 tagged audio files to items on screen: median %.0f ms (target 1000 ms: %.2f of it)\n",
                folderMs, folderMs / 1000);
    std::printf("messages: %s\n", qPrintable(bench.dialogs->calls.mid(0, 2).join(QStringLiteral("; "))));
    return 0;
}
