#include "document/history.h"

#include <set>

namespace sleevo {

namespace {

std::size_t stepBytes(const TDesignStep &step)
{
    return step.design.ownBytes() + step.selection.checked.size() / 8;
}

} // namespace

void TDesignHistory::reset(const TDesignStep &state)
{
    mStates.assign(1, state);
    mZoomRun.assign(1, false);
    mCurrent = 0;
    mSaved = state;
    mNothingSaved = false;
}

void TDesignHistory::record(const TDesignStep &state)
{
    if (mStates.empty()) {
        reset(state);
        return;
    }
    TDesignStep &current = mStates[mCurrent];
    if (state.design == current.design) {
        current.selection = state.selection;
        mZoomRun[mCurrent] = false;
        return;
    }
    const bool zoom = state.design.background.zoom != current.design.background.zoom
        && state.design.sameButZoom(current.design);
    mStates.resize(mCurrent + 1);
    mZoomRun.resize(mCurrent + 1);
    if (zoom && mZoomRun[mCurrent]) {
        mStates[mCurrent] = state;
        return;
    }
    mStates.push_back(state);
    mZoomRun.push_back(zoom);
    ++mCurrent;
    trim();
}

const TDesignStep *TDesignHistory::undo()
{
    if (mCurrent == 0)
        return nullptr;
    --mCurrent;
    mZoomRun[mCurrent] = false; // a zoom after this is a step of its own
    return &mStates[mCurrent];
}

const TDesignStep *TDesignHistory::redo()
{
    if (mCurrent + 1 >= mStates.size())
        return nullptr;
    ++mCurrent;
    mZoomRun[mCurrent] = false;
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
        mZoomRun.erase(mZoomRun.begin());
        --mCurrent;
    }
}

} // namespace sleevo
