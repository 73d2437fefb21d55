/*
 * Compares designs and estimates their memory cost. Both comparisons end in operator==, which goes
 * through sameBackground and samePicture, so a field added there counts in each.
 */
#include "document/design.h"

namespace sleevo {

bool samePicture(const TGraphic &a, const TGraphic &b)
{
    return a.size() == b.size() && a.identity() == b.identity();
}

namespace {

bool sameBackground(const TBackground &a, const TBackground &b)
{
    // zoomReference is left out on purpose: it is window state.
    return a.shown == b.shown && a.file == b.file && samePicture(a.picture, b.picture)
        && a.naturalSize == b.naturalSize && a.box == b.box && a.autoSize == b.autoSize
        && a.stretch == b.stretch && a.stretchMode == b.stretchMode && a.zoom == b.zoom;
}

} // namespace

bool TDesign::operator==(const TDesign &o) const
{
    return type == o.type && sameBackground(background, o.background) && items == o.items
        && mergeTable == o.mergeTable;
}

bool TDesign::sameButZoom(const TDesign &o) const
{
    // Levelling the zoom fields on a copy leaves operator== to check the rest.
    TDesign zoomed = o;
    zoomed.background.zoom = background.zoom;
    zoomed.background.box = background.box;
    zoomed.background.stretch = background.stretch;
    return *this == zoomed;
}

std::size_t TDesign::ownBytes() const
{
    // Two bytes per UTF-16 unit: a 5-letter text in a 5-letter font adds 20 to the item's own
    // size.
    std::size_t n = sizeof(*this) + std::size_t(background.file.size() + mergeTable.size()) * 2;
    for (const TDesignItem &item : items)
        n += sizeof(item) + std::size_t(item.text.size() + item.font.name.size()) * 2;
    return n;
}

} // namespace sleevo
