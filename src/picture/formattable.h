#pragma once

// Tables of file formats, one row per file-name extension: looked up by
// extension and listed in a file dialog's filter, so that both come from the
// same rows.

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

// The same for a table whose rows have a description and an extension.
template <class Row>
QString filterOfAll(const std::vector<Row> &rows)
{
    std::vector<FilterEntry> entries;
    for (const Row &r : rows)
        entries.push_back({r.description, r.extension});
    return filterOfAll(entries);
}

// The row of an extension (lower case, without the dot); nullptr for none.
template <class Row>
const Row *rowOfExtension(const std::vector<Row> &rows, const QString &extension)
{
    for (const Row &r : rows) {
        if (extension == QLatin1String(r.extension))
            return &r;
    }
    return nullptr;
}

} // namespace sleevo
