/*
 * Text rules for export file names, working on the string alone without touching the disk.
 */
#include "output/exportrules.h"

namespace sleevo {

QString exportExtension(const QString &name)
{
    // Without a slash this is 0; for "a.b/c" it is 4, past the dot at 1, so no extension.
    const qsizetype start = name.lastIndexOf(u'/') + 1;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= start ? name.mid(dot) : QString();
}

QString withExportExtension(const QString &name)
{
    return exportExtension(name).isEmpty() ? name + QStringLiteral(".jpg") : name;
}

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

} // namespace sleevo
