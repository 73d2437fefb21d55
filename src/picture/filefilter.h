#pragma once

#include <QString>
#include <vector>

namespace sleevo {

// One kind of file in a file dialog's filter.
struct FilterEntry {
    const char *description;
    const char *extension; // without the dot
};

// "Description (*.ext)|*.ext".
QString filterEntry(const FilterEntry &entry);

// "All (*.a;*.b)|*.a;*.b", then each entry alone, in the order given.
QString filterOfAll(const std::vector<FilterEntry> &entries);

} // namespace sleevo
