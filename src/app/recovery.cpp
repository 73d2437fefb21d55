// Recovery copies: written while the label is modified, removed once the work
// is saved or discarded, and offered at the next start.

#include "app/recovery.h"

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "platform/dispatch.h"
#include "platform/sessionsignals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <memory>

namespace sleevo {

void keepRecoveryCopies(TSleevoForm &form)
{
    form.StartRecovery(recoveryFolder(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath()));
    watchSessionEndSignals([&form](int signal) {
        form.WriteRecoveryCopy();
        endBySignal(signal);
    });
    dispatchEvent([&form] { form.OfferRecoveryCopy(); });
}

void TSleevoForm::StartRecovery(const QString &folder, std::function<std::int64_t()> clock)
{
    if (!clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        clock = [started] { return std::int64_t(started->elapsed()); };
    }
    mRecovery = std::make_unique<TWindowRecovery>(folder, std::move(clock));
    connect(&mRecovery->timer, &QTimer::timeout, this, [this] { RecoveryTimerTimeout(); });
}

void TSleevoForm::OfferRecoveryCopy()
{
    if (!mRecovery)
        return;
    TRecoveryOffer offer = chooseRecoveryCopy(mRecovery->folder);
    for (const QString &notice : offer.notices)
        mDialogs->notice(notice);
    if (offer.path.isEmpty())
        return;
    if (mDialogs->titledQuestion(QStringLiteral("Restore label"), restoreQuestion(offer.header), MsgButton::Yes)
        != MsgButton::Yes) {
        deleteRecoveryCopy(offer.path, std::move(offer.lock));
        return;
    }

    // Open's steps on the copy; the label keeps its own name, so Save writes it.
    // The copy is this window's from here, also when reading fails part way.
    NewSpeedButtonClick(OpenSpeedButton);
    mRecovery->copy.adopt(offer);
    ReadLabelFile(offer.path);
    FileName = offer.header.fileName;
    Modified = true;
    UpdateCaption();
    // What is shown is in no file: undo never reaches a saved label here.
    ResetHistory();
    mHistory.forgetSaved();
    mRecovery->tried = TWindowRecovery::Tried{mDesign, FileName};
}

// After each command: the copy goes once the label is unmodified (saved,
// discarded by New or Open, or undone back to the saved label); a change
// schedules a write.
void TSleevoForm::NoteRecoveryChange()
{
    if (!mRecovery)
        return;
    TWindowRecovery &r = *mRecovery;
    if (!Modified) {
        r.copy.remove();
        r.schedule.clear();
        r.timer.stop();
        r.tried.reset();
        return;
    }
    if (r.tried && r.tried->design == mDesign && r.tried->fileName == FileName)
        return;
    r.schedule.changed(Mover && Mover->dragging());
    const std::int64_t due = r.schedule.dueIn();
    if (due >= 0)
        r.timer.start(int(due));
}

void TSleevoForm::RecoveryTimerTimeout()
{
    // Not in the middle of a drag: its release is a change that writes.
    if (Mover && Mover->dragging())
        return;
    const std::int64_t due = mRecovery->schedule.dueIn();
    if (due == 0)
        WriteRecoveryCopy();
    else if (due > 0)
        mRecovery->timer.start(int(due));
}

void TSleevoForm::WriteRecoveryCopy()
{
    if (!mRecovery || !Modified)
        return;
    TWindowRecovery &r = *mRecovery;
    if (r.copy.exists() && r.tried && r.tried->design == mDesign && r.tried->fileName == FileName)
        return;
    const std::optional<QString> failed =
        r.copy.write({FileName, QDateTime::currentDateTimeUtc(), QStringLiteral(SLEEVO_VERSION)}, mDesign);
    r.schedule.wrote();
    r.timer.stop();
    r.tried = TWindowRecovery::Tried{mDesign, FileName};
    // Said once, in the caption, until a copy is written again; the work goes on.
    if (failed.has_value() != r.off) {
        r.off = failed.has_value();
        UpdateCaption();
    }
}

void TSleevoForm::DiscardRecoveryCopy()
{
    if (mRecovery)
        mRecovery->copy.remove();
}

QString TSleevoForm::RecoveryStatus() const
{
    return mRecovery && mRecovery->off ? QStringLiteral(" (recovery off)") : QString();
}

} // namespace sleevo
