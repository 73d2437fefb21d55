#include "output/exportrules.h"

#include "picture/encoders.h"
#include "picture/formattable.h"

namespace sleevo {

namespace {

constexpr FilterEntry kPdf{"Portable Document Format", "pdf"};

} // namespace

bool isPdfExtension(const QString &extension)
{
    return extension == QLatin1String(kPdf.extension);
}

QString exportFilter()
{
    return pictureEncoderFilter() + u'|' + filterEntry(kPdf);
}

QString exportExtension(const QString &name)
{
    const qsizetype start = name.lastIndexOf(u'/') + 1;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= start ? name.mid(dot) : QString();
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
