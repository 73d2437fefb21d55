#pragma once

#include "document/recovery.h"

#include <QTimer>
#include <optional>

namespace sleevo {

class TSleevoForm;

// The program's window keeps recovery copies in the state folder the environment
// names, writes its copy first when a signal ends the session, and offers a copy
// an earlier run left. Run before the window takes a file from the command line.
void keepRecoveryCopies(TSleevoForm &form);

// What a window keeps of its recovery copy.
struct TWindowRecovery {
    TWindowRecovery(QString folder, TRecoverySchedule::Clock clock)
        : folder(folder), copy(std::move(folder)), schedule(std::move(clock))
    {
        timer.setSingleShot(true);
    }

    QString folder;
    TRecoveryCopy copy;
    TRecoverySchedule schedule;
    QTimer timer;
    // The label last written, or tried: a failed write waits for the next change.
    struct Tried {
        TDesign design;
        QString fileName;
    };
    std::optional<Tried> tried;
    bool off = false; // the last write failed, and the caption says so
};

} // namespace sleevo
