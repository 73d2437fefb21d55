/*
 * Reads, changes and writes back text made of "[section]" headers and "key=value" lines. The first
 * access decodes the whole text and cuts it into sections and lines, which are kept as offsets
 * into the text, not as copies. A lookup finds the section through a hash index and then compares
 * its keys one by one. Writes add their text to a second buffer and point the line at it, so
 * unchanged lines come out as they were read, line ends aside. Nothing reaches the disk until the
 * release, which the destructor also calls.
 */
#include "document/profile.h"

#include "picture/atomicwrite.h"
#include "picture/apperror.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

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
    // A prefix without digits fails, and more than eight digits would not fit the 32 bits.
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

// Equal for two names Qt's case-insensitive comparison has equal: unit by unit,
// a low surrogate folded with its high one, as the comparison folds.
size_t caseInsensitiveHash(QStringView text) noexcept
{
    // Names that sameText has equal must give one hash here, or a lookup would miss a section that
    // exists.
    std::uint64_t h = 0xcbf29ce484222325u;
    char16_t last = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char32_t folded;
        if (u < 0x80)
            folded = u >= 'A' && u <= 'Z' ? u + 32 : u;
        else if (QChar::isLowSurrogate(u) && QChar::isHighSurrogate(last))
            folded = QChar::toCaseFolded(QChar::surrogateToUcs4(last, u));
        else
            folded = QChar::toCaseFolded(char32_t(u));
        last = u;
        h = (h ^ folded) * 0x100000001b3u;
    }
    // The index takes the low bits: mix the high ones down.
    h ^= h >> 32;
    h *= 0x9e3779b97f4a7c15u;
    return size_t(h ^ (h >> 29));
}

// Qt's case-insensitive equality, quicker where both texts are ASCII.
bool sameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // A character beyond ASCII can equal an ASCII letter, as the Kelvin sign equals "k", so Qt
        // decides on the whole text.
        if ((x | y) >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Setting this bit lowers a letter, but it also makes "@" and "`" alike, hence the check
        // for a to z.
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < 'a' || lower > 'z')
            return false;
    }
    return true;
}

// The name between a header's brackets.
QStringView sectionName(QStringView header)
{
    const QStringView t = header.trimmed();
    // The header must start with "[" and hold a "]". The first "]" ends the name: "[ Label ] x"
    // gives "Label".
    return t.mid(1, t.indexOf(u']') - 1).trimmed();
}

} // namespace

int parseProfileInteger(const QString &value, int def)
{
    const QString s = value;
    // Hex digits are a bit pattern, not a magnitude: "0xFFFFFFFF" gives -1.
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
        // Negated as unsigned, where wrapping is defined: "-$10" gives -16.
        const std::uint32_t bits = negative ? 0u - *v : *v;
        return static_cast<int>(bits);
    }
    qint64 v = 0;
    for (qsizetype i = pos; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u < '0' || u > '9')
            return def;
        v = v * 10 + (u - '0');
        // One more than INT_MAX is let through for "-2147483648"; without its sign the range check
        // below refuses it. Stopping here also keeps a long run of digits from overflowing v.
        if (v > qint64(INT_MAX) + 1)
            return def;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return def;
    return static_cast<int>(v);
}

// The buffer at out needs room for one UTF-16 unit per byte, the most that each of these encodings
// yields. Returns the number of units written.
qsizetype decodeProfileText(QByteArrayView bytes, char16_t *out)
{
    QChar *const begin = reinterpret_cast<QChar *>(out);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8).appendToBuffer(begin, bytes.sliced(3)) - begin;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).appendToBuffer(begin, bytes.sliced(2)) - begin;
    // Stateless, so that a sequence cut off at the end counts as an error too, instead of being
    // held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar *const end = utf8.appendToBuffer(begin, bytes);
    if (!utf8.hasError())
        return end - begin;
    // Not UTF-8, so the buffer is filled again from its start, a unit per byte: 0x80 becomes
    // U+20AC, 0xE9 stays U+00E9.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return bytes.size();
}

QString decodeProfileText(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    text.resize(decodeProfileText(bytes, reinterpret_cast<char16_t *>(text.data())));
    return text;
}

namespace {

struct LargeBytes {
    LargeArray<char> data;
    qsizetype size = 0;
};

// A file's bytes, in memory that is quick to fill with millions of them.
LargeBytes readAll(QFile &file)
{
    LargeBytes bytes;
    const qint64 size = file.size();
    // A sequential file, or one that reports no size, does not tell its length beforehand and is
    // read until it ends.
    if (file.isSequential() || size <= 0 || size > std::numeric_limits<qsizetype>::max() / 2) {
        const QByteArray all = file.readAll();
        bytes.data.reset(static_cast<char *>(allocateLarge(size_t(all.size()))));
        if (!bytes.data)
            throw std::bad_alloc();
        std::memcpy(bytes.data.get(), all.constData(), size_t(all.size()));
        bytes.size = all.size();
        return bytes;
    }
    bytes.data.reset(static_cast<char *>(allocateLarge(size_t(size))));
    if (!bytes.data)
        throw std::bad_alloc();
    // A failed read returns -1 and counts as no bytes; a short one keeps the bytes that came.
    bytes.size = std::max<qint64>(file.read(bytes.data.get(), size), 0);
    return bytes;
}

} // namespace

TProfile::TProfile(QString path) : mPath(std::move(path)) {}

TProfile::TProfile(InMemory, const QByteArray &bytes) : mInMemory(true), mBytes(bytes) {}

// A caller that must learn of a failed write calls release() itself beforehand, because an
// exception leaving a destructor would end the program.
TProfile::~TProfile()
{
    try {
        release();
    } catch (const AppError &) {
        // A release on the way out of an error has nothing left to report to.
    }
}

// Runs once, at the first access, even from const readers. A file that cannot be opened leaves an
// empty text, and the profile then has only its unnamed first section.
void TProfile::load() const
{
    if (mLoaded)
        return;
    mLoaded = true;
    if (mInMemory) {
        decode(mBytes);
        mBytes = QByteArray(); // the text holds it now
    } else if (QFile file(mPath); !mPath.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const LargeBytes bytes = readAll(file);
        decode(QByteArrayView(bytes.data.get(), bytes.size));
    }
    const QStringView all(mFileText.get(), mFileSize);
    // Both counts are upper limits, so neither list has to grow while the text is cut up.
    mLines.reserve(size_t(all.count(u'\n')) + 1);
    mSections.reserve(size_t(all.count(u'[')) + 1);

    // It takes place 0 and is never indexed, which leaves 0 free to mean "not found" in
    // sectionNumber.
    mSections.push_back(Section{}); // the lines before the first header
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0)
            end = all.size();
        Text raw{start, end - start};
        start = end + 1;
        // The "\r" is dropped from the line, and counts as a line end's part only when "\n"
        // follows. One such line makes text() end all its lines with "\r\n".
        if (raw.size > 0 && all[raw.start + raw.size - 1] == u'\r') {
            --raw.size;
            mCrLf = mCrLf || end < all.size();
        }
        const QStringView line = view(raw);
        const QStringView t = line.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            const QStringView name = sectionName(line);
            // The trimmed name is a view into the same text, so the pointer difference gives its
            // offset. The section's lines start at the present end of mLines and are counted as
            // they arrive.
            mSections.push_back(Section{raw, Text{raw.start + (name.data() - line.data()), name.size()},
                                        mLines.size(), 0, false});
            continue;
        }
        Line l{raw, -1};
        // "=x", a blank before the "=" and ";a=b" are no keys; they keep -1 and are written back
        // as they stand.
        if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !t.startsWith(u';')
            && !line.left(eq).trimmed().isEmpty())
            l.eq = eq;
        mLines.push_back(l);
        ++mSections.back().count;
    }
    reindex();
}

void TProfile::decode(QByteArrayView bytes) const
{
    mFileText.reset(static_cast<char16_t *>(allocateLarge(size_t(bytes.size()) * sizeof(char16_t))));
    if (!mFileText && bytes.size() > 0)
        throw std::bad_alloc();
    mFileSize = decodeProfileText(bytes, mFileText.get());
}

// Offsets below mFileSize lie in the file's text, the others in mWritten: with 100 units read, 112
// is unit 12 of mWritten. Offsets outlast a reallocation of mWritten, but a view taken from it
// does not outlast the next append.
QStringView TProfile::view(Text t) const
{
    if (t.start < mFileSize)
        return QStringView(mFileText.get() + t.start, t.size);
    return QStringView(mWritten).mid(t.start - mFileSize, t.size);
}

TProfile::Text TProfile::append(QStringView text)
{
    const Text t{mFileSize + mWritten.size(), text.size()};
    mWritten.append(text);
    return t;
}

namespace {

// An index entry holds the section's place plus one in its low 40 bits and the hash's top 24 bits
// above them. The plus one keeps a used entry from being 0, which marks an empty slot.
constexpr int kSectionBits = 40;
constexpr std::uint64_t kSectionMask = (std::uint64_t(1) << kSectionBits) - 1;

} // namespace

// The slot of the section of this name, or the empty slot where it would go.
size_t TProfile::slot(QStringView name, std::uint64_t hash) const
{
    const std::uint64_t tag = hash & ~kSectionMask;
    const size_t mask = mIndex.size() - 1;
    // Wrapping by the mask needs a power of two for the size, and the search ends only because
    // some slots are always empty.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t entry = mIndex[i];
        if (entry == 0)
            return i;
        // The hash bits are compared first, so a name is fetched from memory only when it is
        // likely to match.
        if ((entry & ~kSectionMask) == tag
            && sameText(this->name(mSections[(entry & kSectionMask) - 1]), name))
            return i;
    }
}

// Of two sections of one name, the first one counts: a later one is not indexed.
void TProfile::index(size_t section, std::uint64_t hash) const
{
    std::uint64_t &entry = mIndex[slot(name(mSections[section]), hash)];
    if (entry == 0) {
        entry = (hash & ~kSectionMask) | (section + 1);
        mSections[section].indexed = true;
    }
}

// Sizes the index for the sections there are and enters them in file order,
// each slot fetched well ahead: one after the other, each would wait for memory.
void TProfile::reindex() const
{
    const size_t count = mSections.size();
    size_t buckets = 16;
    // At most two thirds of the slots are used: 10 sections keep 16 slots, 11 get 32.
    while (2 * buckets < 3 * count)
        buckets *= 2;
    mIndex.assign(buckets, 0);
    constexpr size_t kAhead = 16; // a power of two
    std::uint64_t hashes[kAhead];
    const auto fetch = [&](size_t n) {
        mSections[n].indexed = false;
        hashes[n % kAhead] = caseInsensitiveHash(name(mSections[n]));
        __builtin_prefetch(&mIndex[hashes[n % kAhead] & (buckets - 1)]);
    };
    for (size_t n = 1; n < std::min(count, 1 + kAhead); ++n)
        fetch(n);
    for (size_t n = 1; n < count; ++n) {
        // Taken out before the fetch below, which puts the hash of section n + 16 in the same
        // place.
        const std::uint64_t hash = hashes[n % kAhead];
        if (n + kAhead < count)
            fetch(n + kAhead);
        index(n, hash);
    }
}

// The section's place in mSections; 0 when there is none of that name.
size_t TProfile::sectionNumber(QStringView name) const
{
    load();
    // Readers go through the sections in file order: the last one found and the
    // one after it are tried before the index.
    for (const size_t n : {mLastFound, mLastFound + 1}) {
        // A later section of a repeated name is not indexed and must not match here, or the answer
        // would depend on the lookup before it.
        if (n > 0 && n < mSections.size() && mSections[n].indexed
            && sameText(this->name(mSections[n]), name)) {
            mLastFound = n;
            return n;
        }
    }
    const std::uint64_t entry = mIndex[slot(name, caseInsensitiveHash(name))];
    if (entry == 0)
        return 0;
    mLastFound = size_t(entry & kSectionMask) - 1;
    return mLastFound;
}

// A section holds few keys: they are compared one by one.
std::optional<size_t> TProfile::keyLine(const Section &section, QStringView name) const
{
    // The first of two equal keys counts. The result is relative to the section's first line, not
    // a place in mLines.
    for (size_t i = 0; i < section.count; ++i) {
        const Line &l = mLines[section.first + i];
        if (l.isKey() && sameText(key(l), name))
            return i;
    }
    return std::nullopt;
}

// The pointer is good until the next write, which may move the lines.
const TProfile::Line *TProfile::find(const QString &sectionName, const QString &key) const
{
    const size_t n = sectionNumber(sectionName);
    if (n == 0)
        return nullptr;
    const Section &s = mSections[n];
    const auto line = keyLine(s, key);
    return line ? &mLines[s.first + *line] : nullptr;
}

QString TProfile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = find(section, key);
    return l ? value(*l).left(kMaxValueLength).toString() : def.left(kMaxValueLength);
}

int TProfile::readInteger(const QString &section, const QString &key, int def) const
{
    const Line *l = find(section, key);
    return l ? parseProfileInteger(value(*l).left(kMaxValueLength).toString(), def) : def;
}

std::optional<int> TProfile::readIntegerValue(const QString &section, const QString &key) const
{
    const Line *l = find(section, key);
    if (!l)
        return std::nullopt;
    // Two defaults agree only on a value that parses.
    const QString text = value(*l).left(kMaxValueLength).toString();
    const int n = parseProfileInteger(text, 0);
    // "7" gives 7 both times, while "abc" gives 0 and 1 and so counts as no value.
    return n == parseProfileInteger(text, 1) ? std::optional<int>(n) : std::nullopt;
}

bool TProfile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any number but zero is true; a word such as "true" does not parse and gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void TProfile::writeString(const QString &sectionName, const QString &key, const QString &value)
{
    load();
    mDirty = true;
    size_t n = sectionNumber(sectionName);
    if (n == 0) {
        const Text header = append(u'[' + sectionName + u']');
        // The name is the part of the header just written that follows its "[".
        mSections.push_back(Section{header, Text{header.start + 1, sectionName.size()}, mLines.size(), 0, false});
        n = mSections.size() - 1;
        // The index grows before it is more than two thirds full, and reindex enters the new
        // section along with the others.
        if (2 * mIndex.size() < 3 * mSections.size())
            reindex();
        else
            index(n, caseInsensitiveHash(sectionName));
    }
    Section &s = mSections[n];
    if (const auto line = keyLine(s, key)) {
        Line &l = mLines[s.first + *line];
        // The key keeps its spelling: writing "name" over "Name=a" leaves "Name=" before the new
        // value. The old text stays in its buffer, with no line pointing to it.
        const QString text = this->key(l).toString() + u'=' + value;
        l.text = append(text);
        l.eq = text.size() - value.size() - 1;
        return;
    }
    // After the section's last key, ahead of the blank and comment lines that follow it.
    size_t at = 0;
    // With two keys and then a blank line, at becomes 2 and the new line goes before the blank
    // one.
    for (size_t i = 0; i < s.count; ++i) {
        if (mLines[s.first + i].isKey())
            at = i + 1;
    }
    // A section grows at the end of the lines: one in the middle moves there first.
    if (s.first + s.count != mLines.size()) {
        // Section 2 to 4 of 10 lines is copied to 10 to 12, and its old lines stay behind unused.
        // The order of mSections does not change, so text() still writes the section in its old
        // place.
        const size_t first = mLines.size();
        mLines.reserve(first + s.count + 1);
        for (size_t i = 0; i < s.count; ++i)
            mLines.push_back(mLines[s.first + i]);
        s.first = first;
    }
    const Line added{append(key + u'=' + value), key.size()};
    // The section is the last in mLines now, so no other section's first line shifts.
    mLines.insert(mLines.begin() + qsizetype(s.first + at), added);
    ++s.count;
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
    return sectionNumber(name) != 0;
}

std::vector<int> TProfile::numberedSections(const QString &prefix) const
{
    load();
    std::vector<int> numbers;
    for (const Section &s : mSections) {
        const QStringView name = this->name(s);
        if (name.size() <= prefix.size() || !sameText(name.left(prefix.size()), prefix))
            continue;
        const QStringView digits = name.mid(prefix.size());
        // For the prefix "Item", "Item0" and "Item12" count but "Item007" does not. Nine digits
        // always fit an int.
        if (digits.size() > 9 || (digits.size() > 1 && digits[0] == u'0'))
            continue;
        bool ok = false;
        const int n = digits.toInt(&ok);
        // toInt also takes a sign and blanks around the number, so both ends must be digits: "+5"
        // is refused.
        if (ok && digits[0].isDigit() && digits.back().isDigit())
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QStringList TProfile::sections() const
{
    load();
    QStringList names;
    // Place 0 has no name. A repeated name is listed each time it occurs.
    for (size_t i = 1; i < mSections.size(); ++i)
        names << name(mSections[i]).toString();
    return names;
}

QString TProfile::text() const
{
    load();
    QString text;
    const QString newline = mCrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    text.reserve(mFileSize + mWritten.size() + qsizetype(mLines.size()));
    for (const Section &s : mSections) {
        // The lines before the first header have no header to write. Each line written gets a line
        // end, the last one too.
        if (s.header.size > 0) {
            text += view(s.header);
            text += newline;
        }
        for (size_t i = s.first; i < s.first + s.count; ++i) {
            text += view(mLines[i].text);
            text += newline;
        }
    }
    return text;
}

void TProfile::release()
{
    if (!mDirty)
        return;
    // Cleared before the write, so that after a failure the destructor does not try again and a
    // later release does nothing until something new is written.
    mDirty = false;
    // The file is written as UTF-8 without a mark, whatever encoding it was read in. A profile in
    // memory only loses its dirty mark.
    if (!mInMemory && !mPath.isEmpty() && writeFileAtomically(mPath, text().toUtf8()))
        throw AppError(QStringLiteral("Unable to write to %1").arg(mPath));
}

QByteArray TProfile::contents() const
{
    // Holds the changes not yet released as well.
    return text().toUtf8();
}

} // namespace sleevo
