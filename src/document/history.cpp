#include "document/history.h"

#include <set>
#include <utility>

namespace sleevo {

namespace {

constexpr int kZoomRun = -1;

std::size_t stepBytes(const TDesignStep &step)
{
    return step.design.ownBytes() + step.selection.checked.size() / 8;
}

// The design as it now stands, copying only the items that changed: a step of
// a run moves one item of a hundred (mover_bench's nudge step).
void takeChanges(TDesign &to, const TDesign &from)
{
    if (to.items.size() != from.items.size()) {
        to = from;
        return;
    }
    to.type = from.type;
    to.background = from.background;
    for (size_t i = 0; i < to.items.size(); ++i) {
        if (!(to.items[i] == from.items[i]))
            to.items[i] = from.items[i];
    }
}

} // namespace

void TDesignHistory::reset(const TDesignStep &state)
{
    mStates.assign(1, state);
    mRun.assign(1, TDesignHistory::kNoRun);
    mCurrent = 0;
    mSaved = state;
    mNothingSaved = false;
}

void TDesignHistory::record(const TDesign &design, TSelection selection, int run)
{
    if (mStates.empty()) {
        reset({design, std::move(selection)});
        return;
    }
    TDesignStep &current = mStates[mCurrent];
    if (design == current.design) {
        current.selection = std::move(selection);
        mRun[mCurrent] = kNoRun;
        return;
    }
    if (design.background.zoom != current.design.background.zoom && design.sameButZoom(current.design))
        run = kZoomRun;
    mStates.resize(mCurrent + 1);
    mRun.resize(mCurrent + 1);
    if (run != kNoRun && mRun[mCurrent] == run) {
        takeChanges(current.design, design);
        current.selection = std::move(selection);
        return;
    }
    mStates.push_back({design, std::move(selection)});
    mRun.push_back(run);
    ++mCurrent;
    trim();
}

const TDesignStep *TDesignHistory::undo()
{
    if (mCurrent == 0)
        return nullptr;
    --mCurrent;
    mRun[mCurrent] = kNoRun; // a zoom or nudge after this is a step of its own
    return &mStates[mCurrent];
}

const TDesignStep *TDesignHistory::redo()
{
    if (mCurrent + 1 >= mStates.size())
        return nullptr;
    ++mCurrent;
    mRun[mCurrent] = kNoRun;
    return &mStates[mCurrent];
}

void TDesignHistory::markSaved()
{
    if (!mStates.empty()) {
        mSaved = mStates[mCurrent];
        mNothingSaved = false;
    }
}

// Pictures count once however many states share them, and the one on the
// surface not at all: the history costs only what it alone keeps alive.
std::size_t TDesignHistory::bytes() const
{
    std::size_t n = 0;
    std::set<const void *> pictures{mStates[mCurrent].design.background.picture.identity()};
    for (const TDesignStep &s : mStates) {
        const TGraphic &picture = s.design.background.picture;
        n += stepBytes(s);
        if (pictures.insert(picture.identity()).second)
            n += std::size_t(picture.image().sizeInBytes());
    }
    return n;
}

void TDesignHistory::trim()
{
    while (mCurrent > 0 && (steps() > kMinSteps || (steps() > 1 && bytes() > kMaxBytes))) {
        mStates.erase(mStates.begin());
        mRun.erase(mRun.begin());
        --mCurrent;
    }
}

} // namespace sleevo
