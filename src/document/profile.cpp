#include "document/profile.h"

#include "platform/dispatch.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <climits>

namespace sleevo {

namespace {

// The characters Windows-1252 puts at 0x80 to 0x9F; the rest is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool hexDigit(QChar c, unsigned &v)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        v = u - '0';
    else if (u >= 'a' && u <= 'f')
        v = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        v = u - 'A' + 10;
    else
        return false;
    return true;
}

// Hex digits from pos to the end, at most eight, as a 32-bit pattern.
std::optional<std::uint32_t> parseHex(const QString &s, qsizetype pos)
{
    const qsizetype n = s.size() - pos;
    if (n < 1 || n > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (qsizetype i = pos; i < s.size(); ++i) {
        unsigned d;
        if (!hexDigit(s[i], d))
            return std::nullopt;
        v = (v << 4) | d;
    }
    return v;
}

} // namespace

int parseProfileInteger(const QString &value, int def)
{
    const QString s = value;
    if (s.size() >= 3 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        const auto v = parseHex(s, 2);
        return v ? static_cast<int>(*v) : def;
    }
    qsizetype pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        negative = s[pos] == u'-';
        ++pos;
    }
    if (pos >= s.size())
        return def;
    if (s[pos] == u'$' || s[pos] == u'x' || s[pos] == u'X') {
        const auto v = parseHex(s, pos + 1);
        if (!v)
            return def;
        const std::uint32_t bits = negative ? 0u - *v : *v;
        return static_cast<int>(bits);
    }
    qint64 v = 0;
    for (qsizetype i = pos; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u < '0' || u > '9')
            return def;
        v = v * 10 + (u - '0');
        if (v > qint64(INT_MAX) + 1)
            return def;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return def;
    return static_cast<int>(v);
}

QString decodeProfileText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QString latin;
    latin.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        latin.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return latin;
}

TProfile::TProfile(QString path) : mPath(std::move(path)) {}

TProfile::~TProfile()
{
    try {
        release();
    } catch (const AppError &) {
        // A release on the way out of an error has nothing left to report to.
    }
}

QStringView TProfile::Section::name() const
{
    const QStringView t = QStringView(header).trimmed();
    return t.isEmpty() ? t : t.mid(1, t.indexOf(u']') - 1).trimmed();
}

void TProfile::load() const
{
    if (mLoaded)
        return;
    mLoaded = true;
    mSections.push_back(Section{}); // the lines before the first header
    QFile file(mPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = decodeProfileText(file.readAll());
    const QStringView all(text);
    mCrLf = all.contains(QStringLiteral("\r\n"));
    mSections.reserve(size_t(all.count(QStringLiteral("\n["))) + 2);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0)
            end = all.size();
        QStringView raw = all.mid(start, end - start);
        start = end + 1;
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QStringView t = raw.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            Section s;
            s.header = raw.toString();
            // Of two sections of one name, the first one counts.
            const QString lower = s.name().toString().toLower();
            if (!mSectionIndex.contains(lower))
                mSectionIndex.insert(lower, mSections.size());
            mSections.push_back(std::move(s));
            continue;
        }
        Line line{raw.toString(), -1};
        if (const qsizetype eq = raw.indexOf(u'='); eq > 0 && !t.startsWith(u';')
            && !raw.left(eq).trimmed().isEmpty())
            line.eq = eq;
        mSections.back().lines.push_back(std::move(line));
    }
}

TProfile::Section *TProfile::section(const QString &name) const
{
    load();
    const auto it = mSectionIndex.constFind(name.toLower());
    return it == mSectionIndex.constEnd() ? nullptr : &mSections[*it];
}

// A section holds few keys: they are compared one by one.
std::optional<size_t> TProfile::keyLine(const Section &section, const QString &key)
{
    for (size_t i = 0; i < section.lines.size(); ++i) {
        const Line &l = section.lines[i];
        if (l.isKey() && l.key().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

const TProfile::Line *TProfile::find(const QString &sectionName, const QString &key) const
{
    const Section *s = section(sectionName);
    if (!s)
        return nullptr;
    const auto line = keyLine(*s, key);
    return line ? &s->lines[*line] : nullptr;
}

QString TProfile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = find(section, key);
    return l ? l->value().left(kMaxValueLength).toString() : def.left(kMaxValueLength);
}

int TProfile::readInteger(const QString &section, const QString &key, int def) const
{
    const Line *l = find(section, key);
    return l ? parseProfileInteger(l->value().left(kMaxValueLength).toString(), def) : def;
}

bool TProfile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void TProfile::writeString(const QString &sectionName, const QString &key, const QString &value)
{
    load();
    mDirty = true;
    Section *s = section(sectionName);
    if (!s) {
        Section added;
        added.header = u'[' + sectionName + u']';
        mSectionIndex.insert(sectionName.toLower(), mSections.size());
        mSections.push_back(std::move(added));
        s = &mSections.back();
    }
    if (const auto line = keyLine(*s, key)) {
        Line &l = s->lines[*line];
        l.text = l.key().toString() + u'=' + value;
        l.eq = l.text.size() - value.size() - 1;
        return;
    }
    // After the section's last key, ahead of the blank and comment lines that follow it.
    size_t at = 0;
    for (size_t i = 0; i < s->lines.size(); ++i) {
        if (s->lines[i].isKey())
            at = i + 1;
    }
    s->lines.insert(s->lines.begin() + qsizetype(at), Line{key + u'=' + value, key.size()});
}

void TProfile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void TProfile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TProfile::sectionExists(const QString &name) const
{
    return section(name) != nullptr;
}

int TProfile::lastNumberedSection(const QString &prefix) const
{
    load();
    int last = -1;
    for (const Section &s : mSections) {
        const QStringView name = s.name();
        if (name.size() <= prefix.size() || !name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView digits = name.mid(prefix.size());
        if (digits.size() > 9 || (digits.size() > 1 && digits[0] == u'0'))
            continue;
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (ok && digits[0].isDigit() && digits.back().isDigit())
            last = std::max(last, n);
    }
    return last;
}

QStringList TProfile::sections() const
{
    load();
    QStringList names;
    for (size_t i = 1; i < mSections.size(); ++i)
        names << mSections[i].name().toString();
    return names;
}

void TProfile::release()
{
    if (!mDirty)
        return;
    mDirty = false;
    QString text;
    const QString newline = mCrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    for (const Section &s : mSections) {
        if (!s.header.isEmpty())
            text += s.header + newline;
        for (const Line &l : s.lines)
            text += l.text + newline;
    }
    QSaveFile file(mPath);
    const QByteArray bytes = text.toUtf8();
    // A failed flush is checked here: commit() would rename a short file into place.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        file.cancelWriting();
        throw AppError(QStringLiteral("Unable to write to %1").arg(mPath));
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Unable to write to %1").arg(mPath));
}

} // namespace sleevo
