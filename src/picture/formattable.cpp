/*
 * Turns rows of description and extension into one filter string, in which descriptions and
 * patterns alternate, separated by bars.
 */
#include "picture/formattable.h"

#include <QStringList>

namespace sleevo {

namespace {

QString patternOf(const FilterEntry &entry)
{
    return QStringLiteral("*.") + QLatin1String(entry.extension);
}

} // namespace

QString filterEntry(const FilterEntry &entry)
{
    const QString pattern = patternOf(entry);
    return QLatin1String(entry.description) + QStringLiteral(" (") + pattern + QStringLiteral(")|") + pattern;
}

QString filterOfAll(const std::vector<FilterEntry> &entries)
{
    QStringList patterns;
    for (const FilterEntry &e : entries)
        patterns << patternOf(e);
    const QString all = patterns.join(u';');
    // With no entries this still gives "All ()|", an empty pattern.
    QStringList parts{QStringLiteral("All (") + all + QStringLiteral(")|") + all};
    for (const FilterEntry &e : entries)
        parts << filterEntry(e);
    // The bar also splits description from pattern inside an entry, so a description containing
    // one would shift every later pair.
    return parts.join(u'|');
}

} // namespace sleevo
