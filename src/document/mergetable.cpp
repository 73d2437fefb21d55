/*
 * Turns the bytes of a delimited text table into columns and rows, puts a row's values into a
 * design's texts, and names one output file per row. The bytes are decoded, the delimiter is
 * picked from the first line, and one reader then hands out the header and the rows in order,
 * counting lines as it goes. A fault in the text raises AppError with a line number, to which
 * reading from disk adds the path. Rows leave parsing padded to the header's width, and the
 * merging and naming code relies on that when it indexes a value by column.
 */
#include "document/mergetable.h"

#include "document/itemedits.h"
#include "document/paths.h"
#include "picture/apperror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace sleevo {

namespace {

[[noreturn]] void failAt(int line, const QString &why)
{
    throw AppError(QStringLiteral("line %1: %2").arg(line).arg(why));
}

// The line (from 1) on which the character at pos of text stands.
int lineAt(QStringView text, qsizetype pos)
{
    return int(text.first(pos).count(u'\n')) + 1;
}

// The first line of bytes that is not UTF-8.
int firstLineNotUtf8(const QByteArray &bytes)
{
    int line = 1;
    for (qsizetype start = 0; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // A line can be checked alone because the byte 0A never occurs inside a longer UTF-8
        // sequence. The fresh decoder for each line ties an error to that line.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString ignored = utf8.decode(QByteArrayView(bytes).sliced(start, end - start));
        if (utf8.hasError())
            return line;
        start = end + 1;
    }
    return line;
}

// The table's text: UTF-16 after its mark, otherwise UTF-8 (its mark dropped),
// as label files are read; but bytes that are not UTF-8 are refused rather than
// read as another code page, since a wrong guess would print wrong names.
QString tableText(const QByteArray &bytes)
{
    const auto decode = [&](QStringDecoder::Encoding encoding, qsizetype skip, const QString &name) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
        if (decoder.hasError())
            failAt(lineAt(text, text.size()), QStringLiteral("the text is not %1").arg(name));
        return text;
    };
    if (bytes.startsWith("\xFF\xFE"))
        return decode(QStringDecoder::Utf16LE, 2, QStringLiteral("UTF-16"));
    if (bytes.startsWith("\xFE\xFF"))
        return decode(QStringDecoder::Utf16BE, 2, QStringLiteral("UTF-16"));
    const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes).sliced(skip));
    // The decoder tells that there was an error but not where, so the bytes are gone over again
    // line by line, only in this case.
    if (utf8.hasError())
        failAt(firstLineNotUtf8(bytes), QStringLiteral("the text is not UTF-8"));
    return text;
}

// The delimiter the header line holds most of, outside quotes: comma, then
// semicolon, then tab on a tie; a comma when it holds none.
QChar findDelimiter(QStringView text)
{
    constexpr std::array<char16_t, 3> kDelimiters = {u',', u';', u'\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so changes nothing. A line break inside a
        // quoted column name does not end the header.
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted)
            for (size_t i = 0; i < kDelimiters.size(); ++i)
                counts[i] += c == kDelimiters[i];
    }
    size_t best = 0;
    for (size_t i = 1; i < counts.size(); ++i) {
        // Strictly greater, so a tie stays with the earlier delimiter. For "a;b;c,d" the counts
        // are 1 comma and 2 semicolons, and the semicolon wins.
        if (counts[i] > counts[best])
            best = i;
    }
    return QChar(kDelimiters[best]);
}

// Reads CSV records one at a time, keeping count of the lines.
class RecordReader {
public:
    // The reader keeps a view, not a copy: the string behind text must outlive it.
    RecordReader(QStringView text, QChar delimiter) : mText(text), mDelimiter(delimiter) {}

    // The line the last record read began on.
    int recordLine() const { return mStart; }

    // The next record that is not a blank line into fields; false at the end.
    // maxFields bounds how many it may hold.
    bool next(QStringList &fields, int maxFields)
    {
        for (;;) {
            if (mPos >= mText.size())
                return false;
            mStart = mLine;
            fields.clear();
            bool anyQuoted = false;
            for (;;) {
                // Tested before each field is read, so exactly maxFields values pass and one more
                // is refused without being read.
                if (fields.size() == maxFields)
                    failAt(mStart, QStringLiteral("more than %1 values").arg(maxFields));
                // After a delimiter that ends the text, mPos equals the size; the bounds test
                // covers this, and plainField then gives an empty last value, so "a," holds two
                // values.
                const bool quoted = mPos < mText.size() && mText[mPos] == u'"';
                anyQuoted = anyQuoted || quoted;
                fields << (quoted ? quotedField() : plainField());
                if (fields.back().size() > kMaxMergeValueLength)
                    failAt(mStart, QStringLiteral("a value is longer than %1 characters").arg(kMaxMergeValueLength));
                if (mPos < mText.size() && mText[mPos] == mDelimiter) {
                    ++mPos;
                    continue;
                }
                endLine();
                break;
            }
            // A blank line reads as one empty field without quotes and is passed over. A line
            // holding just "" is kept as a record with one empty value.
            if (fields.size() > 1 || anyQuoted || !fields.front().isEmpty())
                return true;
        }
    }

private:
    bool atLineEnd(qsizetype pos) const { return mText[pos] == u'\n' || mText[pos] == u'\r'; }

    QString plainField()
    {
        const qsizetype start = mPos;
        while (mPos < mText.size() && mText[mPos] != mDelimiter && !atLineEnd(mPos))
            ++mPos;
        return mText.sliced(start, mPos - start).toString();
    }

    // A field in quotes: "" is one quote; delimiters and line breaks are its own.
    QString quotedField()
    {
        // Kept because mLine moves on with each break inside the value, while an error about the
        // quote should point to where it opened.
        const int opened = mLine;
        QString field;
        ++mPos;
        for (;;) {
            const qsizetype quote = mText.indexOf(u'"', mPos);
            if (quote < 0)
                failAt(opened, QStringLiteral("a quote is never closed"));
            const QStringView part = mText.sliced(mPos, quote - mPos);
            mLine += int(part.count(u'\n'));
            // Checked before the part is appended, so a stray quote that pairs with one far below
            // does not first build a huge value.
            if (field.size() + part.size() > kMaxMergeValueLength)
                failAt(mStart, QStringLiteral("a value is longer than %1 characters").arg(kMaxMergeValueLength));
            field += part;
            mPos = quote + 1;
            if (mPos < mText.size() && mText[mPos] == u'"') {
                field += u'"';
                ++mPos;
                continue;
            }
            break;
        }
        // Only a delimiter, a line break or the end of the text may follow the closing quote; even
        // a space there is refused.
        if (mPos < mText.size() && mText[mPos] != mDelimiter && !atLineEnd(mPos))
            failAt(mLine, QStringLiteral("a quoted value is followed by other text"));
        // Done once the whole value is joined, so both kinds of line break give the same text in
        // an item.
        field.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return field;
    }

    // Past the line break that ends a record: CR LF, LF or CR.
    void endLine()
    {
        // Two separate tests make CR LF one line break. At the end of the text neither matches and
        // only the count moves on.
        if (mPos < mText.size() && mText[mPos] == u'\r')
            ++mPos;
        if (mPos < mText.size() && mText[mPos] == u'\n')
            ++mPos;
        ++mLine;
    }

    QStringView mText;
    QChar mDelimiter;
    qsizetype mPos = 0;
    int mLine = 1;
    int mStart = 1; // the line the record began on
};

} // namespace

int TMergeTable::column(QStringView name) const
{
    // The match is exact, including case. Header names were trimmed when parsed but name is not,
    // so "${ Title }" does not find the column "Title".
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i] == name)
            return int(i);
    }
    return -1;
}

TMergeTable parseMergeTable(const QByteArray &bytes)
{
    const QString text = tableText(bytes);
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        failAt(lineAt(text, nul), QStringLiteral("the text holds a NUL character"));

    TMergeTable table;
    RecordReader reader(text, findDelimiter(text));
    QStringList fields;
    // The header comes through the same reader as the rows, so it may be quoted, and blank lines
    // above it are passed over.
    if (!reader.next(fields, kMaxMergeColumns))
        failAt(1, QStringLiteral("there is no header naming the columns"));
    const int headerLine = reader.recordLine();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString name = fields[i].trimmed();
        if (name.isEmpty())
            failAt(headerLine, QStringLiteral("column %1 has no name").arg(i + 1));
        if (table.columns.contains(name))
            failAt(headerLine, QStringLiteral("the column \"%1\" is named twice").arg(name));
        table.columns << name;
    }
    const int width = int(table.columns.size());
    while (reader.next(fields, kMaxMergeColumns)) {
        const int start = reader.recordLine();
        if (fields.size() > width)
            failAt(start, QStringLiteral("the row has %1 values for %2 columns").arg(fields.size()).arg(width));
        // Tested when a further row has been read, so a table of exactly kMaxMergeRows rows is
        // accepted.
        if (table.rows.size() == size_t(kMaxMergeRows))
            failAt(start, QStringLiteral("the table has more than %1 rows").arg(kMaxMergeRows));
        // Short rows are filled with empty values: under three columns, "a,b" becomes "a", "b" and
        // "". Lookups by column index depend on every row having the full width.
        while (fields.size() < width)
            fields << QString();
        table.rows.push_back(fields);
    }
    return table;
}

TMergeTable readMergeTable(const QString &path)
{
    requireReadableFile(path);
    const auto fail = [&](const QString &why) {
        throw AppError(QStringLiteral("Cannot read the table \"%1\": %2").arg(path, why));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    if (file.size() > kMaxMergeTableBytes)
        fail(QStringLiteral("it is larger than %1 MiB").arg(kMaxMergeTableBytes >> 20));
    // One byte more than the limit is asked for, so a file that grew after the size check, or
    // reported too small a size, is still caught without reading all of it.
    const QByteArray bytes = file.read(kMaxMergeTableBytes + 1);
    if (bytes.size() > kMaxMergeTableBytes)
        fail(QStringLiteral("it is larger than %1 MiB").arg(kMaxMergeTableBytes >> 20));
    TMergeTable table;
    try {
        // The parser knows only lines, so its message is caught and raised again behind the
        // table's path.
        table = parseMergeTable(bytes);
    } catch (const AppError &e) {
        fail(e.message());
    }
    if (table.rows.empty())
        fail(QStringLiteral("it has no rows below its header"));
    return table;
}

QString substituteFields(const QString &text, const TMergeTable &table, int row)
{
    // A text without "${" returns before row is used; otherwise row must be an index into the
    // table's rows.
    qsizetype open = text.indexOf(QLatin1String("${"));
    if (open < 0)
        return text;
    const QStringList &values = table.rows.at(size_t(row));
    QString merged;
    qsizetype done = 0;
    // The search runs over text and never over merged, so a value that itself holds "${...}" is
    // put in as it stands. Names that are no column stay as written.
    for (; open >= 0; open = text.indexOf(QLatin1String("${"), open)) {
        const qsizetype close = text.indexOf(u'}', open + 2);
        if (close < 0)
            break;
        const int column = table.column(QStringView(text).sliced(open + 2, close - open - 2));
        if (column < 0) {
            // With a column Name holding Ann, "Hi ${x ${Name}" first tries "x ${Name", finds no
            // such column, steps on and gives "Hi ${x Ann".
            ++open; // a "${" inside it may still start a field
            continue;
        }
        merged += QStringView(text).sliced(done, open - done);
        merged += values[column];
        done = open = close + 1;
    }
    merged += QStringView(text).sliced(done);
    return merged;
}

TDesign mergedDesign(const TDesign &design, const TMergeTable &table, int row, int ppi)
{
    TDesign merged = design;
    // Merging leaves the label type alone, so one frame serves all the items.
    const TItemFrame frame = itemFrame(design.type, ppi);
    for (TDesignItem &item : merged.items)
        setItemText(item, substituteFields(item.text, table, row), frame);
    return merged;
}

QString mergeRowNumber(int row, int count)
{
    // Row counts from 0 and the result from 1, padded to the digits of count so that names sort in
    // row order: row 6 of 120 gives "007".
    return QString::number(row + 1).rightJustified(QString::number(count).size(), u'0');
}

namespace {

// text as one file name: characters no disk takes become "_", and the spaces
// and dots that some drop at its ends go.
QString safeFileName(const QString &text)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString name = text.left(100);
    for (QChar &c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || reserved.contains(c))
            c = u'_';
    }
    // Trimmed after the cut to 100 characters, which may itself leave a space or dot at the end. "
    // A/B. " becomes "A_B"; a text of dots alone becomes empty, and the caller must supply another
    // name.
    qsizetype first = 0, last = name.size();
    while (first < last && (name[first] == u' ' || name[first] == u'.'))
        ++first;
    while (last > first && (name[last - 1] == u' ' || name[last - 1] == u'.'))
        --last;
    return name.mid(first, last - first);
}

} // namespace

QStringList mergeFileNames(const TMergeTable &table, const QString &base, int column)
{
    QStringList names;
    QSet<QString> taken;
    QHash<QString, int> nextNumber;
    for (int row = 0; row < table.rowCount(); ++row) {
        // A negative column numbers every file; otherwise it must be an index into the table's
        // columns.
        QString name = column >= 0 ? safeFileName(table.rows[size_t(row)][column]) : QString();
        if (name.isEmpty())
            name = base + u'-' + mergeRowNumber(row, table.rowCount());
        QString unique = name;
        // Names are compared without case, since on many disks "Ann" and "ann" are the same file
        // and one would overwrite the other.
        if (taken.contains(unique.toCaseFolded())) {
            // Counted on from the name's last number, so a thousand repeats
            // cost no more than a thousand names.
            int &n = nextNumber[name.toCaseFolded()];
            // The condition also sets unique, so the loop ends holding the first free name. Ann,
            // ann, Ann become Ann, ann-2, Ann-3; a number already taken by a row's own value is
            // stepped over.
            for (n = std::max(n, 2); taken.contains((unique = name + u'-' + QString::number(n)).toCaseFolded());)
                ++n;
            ++n;
        }
        taken.insert(unique.toCaseFolded());
        names << unique;
    }
    return names;
}

} // namespace sleevo
