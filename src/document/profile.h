#pragma once

#include "picture/largememory.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace sleevo {

// An INI-style profile file read and written key by key. Sections and keys match
// without regard to case; a write replaces the value where the key stands or adds
// the key at the end of its section (adding the section at the end of the file);
// everything else keeps its content and place. Values read back are cut at 2047
// characters. The file is read on first use and, when something was written,
// saved whole on release: a new file beside it is renamed over it, so a refused
// or interrupted save leaves the old file as it was.
// A store on no path starts empty, for its contents alone.
class TProfile {
public:
    explicit TProfile(QString path);
    // A profile in memory, read from bytes as a file's are; what is written goes
    // to text() alone.
    struct InMemory {};
    explicit TProfile(InMemory, const QByteArray &bytes = {});
    ~TProfile();
    TProfile(const TProfile &) = delete;
    TProfile &operator=(const TProfile &) = delete;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    // The key's number; none where readInteger would give its default.
    std::optional<int> readIntegerValue(const QString &section, const QString &key) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    // The section names of the file, in file order.
    QStringList sections() const;
    // The numbers n of the sections named prefix followed by n in decimal without
    // leading zeros, each once, in ascending order.
    std::vector<int> numberedSections(const QString &prefix) const;

    // Saves what was written; raises AppError "Unable to write to <path>" when the
    // system refuses. The destructor saves too, ignoring failures.
    void release();
    // The profile's lines as release saves them.
    QString text() const;
    // The file's text as release would save it.
    QByteArray contents() const;

    static constexpr int kMaxValueLength = 2047;

private:
    // Lines and headers are positions: below mFileSize into the file's text, from
    // there on into the text written here. Reading a file makes no string per line.
    struct Text {
        qsizetype start = 0;
        qsizetype size = 0;
    };
    // A line of the file after a section's header: a key line when it has an "="
    // (at eq, from the line's start) after a key.
    struct Line {
        Text text;
        qsizetype eq = -1;
        bool isKey() const { return eq > 0; }
    };
    // A section's lines are mLines[first, first + count). The lines before the
    // first header make a section without a header.
    struct Section {
        Text header;
        Text name; // inside the header; kept, since every look-up compares it
        size_t first = 0;
        size_t count = 0;
        bool indexed = false; // the first section of its name
    };

    void load() const;
    void decode(QByteArrayView bytes) const;
    QStringView view(Text t) const;
    QStringView name(const Section &s) const { return view(s.name); }
    QStringView key(const Line &l) const { return view(l.text).left(l.eq).trimmed(); }
    QStringView value(const Line &l) const { return view(l.text).mid(l.eq + 1).trimmed(); }
    Text append(QStringView text);
    size_t slot(QStringView name, std::uint64_t hash) const;
    void index(size_t section, std::uint64_t hash) const;
    void reindex() const;
    size_t sectionNumber(QStringView name) const;
    const Line *find(const QString &section, const QString &key) const;
    std::optional<size_t> keyLine(const Section &section, QStringView key) const;

    QString mPath;
    bool mInMemory = false;
    mutable QByteArray mBytes; // an in-memory profile's, until it is loaded
    mutable bool mLoaded = false;
    mutable LargeArray<char16_t> mFileText;
    mutable qsizetype mFileSize = 0;
    QString mWritten;
    mutable std::vector<Line, LargeAllocator<Line>> mLines;
    mutable std::vector<Section, LargeAllocator<Section>> mSections;
    // Open addressing on the names without regard to case. A slot holds the
    // section's number + 1 in its low bits and the top of the name's hash above
    // them, so most slots are passed without looking at a section; 0 when empty.
    mutable std::vector<std::uint64_t, LargeAllocator<std::uint64_t>> mIndex;
    mutable size_t mLastFound = 0;
    mutable bool mCrLf = false;
    bool mDirty = false;
};

// The integer encoding of profile values: decimal with an optional sign; hex after
// "$", "x" or "X", or after a leading "0x" of a value of three or more
// characters, up to eight digits as a 32-bit pattern. Anything else, or a decimal
// outside the 32-bit range, gives def.
int parseProfileInteger(const QString &value, int def);

// The text of a profile file's bytes: UTF-8 with or without its mark, UTF-16LE
// with its mark, and Windows-1252 where the bytes are not UTF-8.
QString decodeProfileText(const QByteArray &bytes);
// The same into out, which has room for bytes.size() units; returns the units
// written.
qsizetype decodeProfileText(QByteArrayView bytes, char16_t *out);

} // namespace sleevo
