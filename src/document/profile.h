#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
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
class TProfile {
public:
    explicit TProfile(QString path);
    ~TProfile();
    TProfile(const TProfile &) = delete;
    TProfile &operator=(const TProfile &) = delete;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    // The section names of the file, in file order.
    QStringList sections() const;
    // The highest n of the sections named prefix followed by n in decimal without
    // leading zeros; -1 when there is none.
    int lastNumberedSection(const QString &prefix) const;

    // Saves what was written; raises AppError "Unable to write to <path>" when the
    // system refuses. The destructor saves too, ignoring failures.
    void release();

    static constexpr int kMaxValueLength = 2047;

private:
    // A line of the file after a section's header: a key line when it has an "="
    // after a key; key and value are read from its text when asked for.
    struct Line {
        QString text;
        qsizetype eq = -1;
        QStringView key() const { return QStringView(text).left(eq).trimmed(); }
        QStringView value() const { return QStringView(text).mid(eq + 1).trimmed(); }
        bool isKey() const { return eq > 0; }
    };
    struct Section {
        QString header; // as written; empty for the lines before the first header
        std::vector<Line> lines;
        QStringView name() const;
    };

    void load() const;
    Section *section(const QString &name) const;
    const Line *find(const QString &section, const QString &key) const;
    static std::optional<size_t> keyLine(const Section &section, const QString &key);

    QString mPath;
    mutable bool mLoaded = false;
    mutable std::vector<Section> mSections;
    mutable QHash<QString, size_t> mSectionIndex; // lower-case name → its first section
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

} // namespace sleevo
