#pragma once

#include "platform/fonts.h"
#include "picture/graphic.h"

#include <QRect>
#include <QString>
#include <cstddef>
#include <vector>

namespace sleevo {

// The same decoded picture: a kept step shares it rather than holding a copy.
bool samePicture(const TGraphic &a, const TGraphic &b);

// One item of the design, with the slot it takes (its place in the stacking).
struct DesignItem {
    int slot = 0;
    QString text;
    QRect box;
    bool autoSize = true;
    TFont font;

    bool operator==(const DesignItem &o) const
    {
        return slot == o.slot && text == o.text && box == o.box && autoSize == o.autoSize
            && font == o.font;
    }
};

// The design as a label file holds it, and the item list's selection. The
// decoded picture is shared with the surface, not copied.
struct DesignState {
    int type = 0;
    bool pictureShown = false;
    QString backgroundFile;
    TGraphic picture;
    QSize naturalSize;
    QRect pictureBox;
    bool autoSize = false;
    bool stretch = false;
    int stretchMode = 0;
    int zoom = 10;
    int zoomReference = 10; // the zoom track bar's Tag; not part of the design
    std::vector<DesignItem> items; // in list order

    std::vector<bool> checked;
    int current = -1;

    // The same design: everything but the selection.
    bool sameDesign(const DesignState &o) const;
    // The same design but for what a zoom step changes: the zoom, the picture's
    // box and its stretch flag.
    bool sameButZoom(const DesignState &o) const;
    // What keeping the state costs, its picture left out.
    std::size_t ownBytes() const;
};

// The undo history: the design after each step, the current one among them, and
// the design last saved or opened.
class TDesignHistory {
public:
    // Starts again with state alone, as saved.
    void reset(const DesignState &state);
    // After each command: a step when the design differs from the current one;
    // otherwise the current state takes the selection, and a run of zoom steps
    // ends. A zoom step right after a zoom step replaces it, so a run of zoom
    // changes is one step. A new step drops the steps that could be redone.
    void record(const DesignState &state);
    // The state to go back or forward to; nullptr when there is none.
    const DesignState *undo();
    const DesignState *redo();
    void markSaved();
    bool isSaved(const DesignState &state) const { return state.sameDesign(mSaved); }

    std::size_t steps() const { return mStates.empty() ? 0 : mStates.size() - 1; }
    std::size_t undoable() const { return mCurrent; }

    // At least this many steps are kept, fewer only when they would take more than
    // kMaxBytes; the oldest go first.
    static constexpr std::size_t kMinSteps = 100;
    static constexpr std::size_t kMaxBytes = 64u << 20;

private:
    void trim();
    std::size_t bytes() const;

    std::vector<DesignState> mStates;
    std::vector<bool> mZoomRun; // the state ends a run of zoom changes still open
    std::size_t mCurrent = 0;
    DesignState mSaved;
};

} // namespace sleevo
