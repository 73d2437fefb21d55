#pragma once

#include "document/design.h"

#include <cstddef>
#include <vector>

namespace sleevo {

// The undo history: the design after each step, the current one among them, and
// the design last saved or opened.
class TDesignHistory {
public:
    // Starts again with state alone, as saved.
    void reset(const TDesignStep &state);
    // After each command: a step when the design differs from the current one;
    // otherwise the current state takes the selection, and a run ends. A step of
    // a run right after a step of the same run replaces it, so a run of changes
    // is one step: the caller names a run by a number above 0 (a run of nudges of
    // one element), and zoom steps are a run of their own. A new step drops the
    // steps that could be redone.
    void record(const TDesign &design, TSelection selection, int run = kNoRun);
    void record(const TDesignStep &state, int run = kNoRun) { record(state.design, state.selection, run); }
    static constexpr int kNoRun = 0;
    // The state to go back or forward to; nullptr when there is none.
    const TDesignStep *undo();
    const TDesignStep *redo();
    void markSaved();
    // No state is the saved one: the label shown is in no file (a recovered copy).
    void forgetSaved() { mNothingSaved = true; }
    bool isSaved(const TDesign &design) const { return !mNothingSaved && design == mSaved.design; }

    std::size_t steps() const { return mStates.empty() ? 0 : mStates.size() - 1; }
    std::size_t undoable() const { return mCurrent; }

    // At least this many steps are kept, fewer only when they would take more than
    // kMaxBytes; the oldest go first.
    static constexpr std::size_t kMinSteps = 100;
    static constexpr std::size_t kMaxBytes = 64u << 20;

private:
    void trim();
    std::size_t bytes() const;

    std::vector<TDesignStep> mStates;
    std::vector<int> mRun; // the run the state ends while the run is still open
    std::size_t mCurrent = 0;
    TDesignStep mSaved;
    bool mNothingSaved = false;
};

} // namespace sleevo
