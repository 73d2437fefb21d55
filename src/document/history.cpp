#include "document/history.h"

#include <set>

namespace sleevo {

bool samePicture(const TGraphic &a, const TGraphic &b)
{
    return a.size() == b.size() && a.identity() == b.identity();
}

bool DesignState::sameDesign(const DesignState &o) const
{
    return type == o.type && pictureShown == o.pictureShown && backgroundFile == o.backgroundFile
        && samePicture(picture, o.picture) && naturalSize == o.naturalSize
        && pictureBox == o.pictureBox && autoSize == o.autoSize && stretch == o.stretch
        && stretchMode == o.stretchMode && zoom == o.zoom && items == o.items;
}

bool DesignState::sameButZoom(const DesignState &o) const
{
    DesignState zoomed = o;
    zoomed.zoom = zoom;
    zoomed.pictureBox = pictureBox;
    zoomed.stretch = stretch;
    return sameDesign(zoomed);
}

std::size_t DesignState::ownBytes() const
{
    std::size_t n = sizeof(*this) + std::size_t(backgroundFile.size()) * 2 + checked.size() / 8;
    for (const DesignItem &item : items)
        n += sizeof(item) + std::size_t(item.text.size() + item.font.name.size()) * 2;
    return n;
}

void TDesignHistory::reset(const DesignState &state)
{
    mStates.assign(1, state);
    mZoomRun.assign(1, false);
    mCurrent = 0;
    mSaved = state;
}

void TDesignHistory::record(const DesignState &state)
{
    if (mStates.empty()) {
        reset(state);
        return;
    }
    DesignState &current = mStates[mCurrent];
    if (state.sameDesign(current)) {
        current.checked = state.checked;
        current.current = state.current;
        mZoomRun[mCurrent] = false;
        return;
    }
    const bool zoom = state.zoom != current.zoom && state.sameButZoom(current);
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

const DesignState *TDesignHistory::undo()
{
    if (mCurrent == 0)
        return nullptr;
    --mCurrent;
    mZoomRun[mCurrent] = false; // a zoom after this is a step of its own
    return &mStates[mCurrent];
}

const DesignState *TDesignHistory::redo()
{
    if (mCurrent + 1 >= mStates.size())
        return nullptr;
    ++mCurrent;
    mZoomRun[mCurrent] = false;
    return &mStates[mCurrent];
}

void TDesignHistory::markSaved()
{
    if (!mStates.empty())
        mSaved = mStates[mCurrent];
}

// Pictures count once however many states share them, and the one on the
// surface not at all: the history costs only what it alone keeps alive.
std::size_t TDesignHistory::bytes() const
{
    std::size_t n = 0;
    std::set<const void *> pictures{mStates[mCurrent].picture.identity()};
    for (const DesignState &s : mStates) {
        n += s.ownBytes();
        if (pictures.insert(s.picture.identity()).second)
            n += std::size_t(s.picture.image().sizeInBytes());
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
