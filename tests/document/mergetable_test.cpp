// Merge tables read from CSV bytes and files, and fields replaced by a row's values.

#include "document/mergetable.h"

#include "document/itemedits.h"
#include "document/itemrules.h"
#include "picture/apperror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace sleevo::test {

namespace {

// Runs CSV bytes through parseMergeTable and files through readMergeTable, then uses small tables
// to fill the fields of texts and designs and to name the files of a merge. Refusals arrive as
// AppError, and their exact messages are compared, line numbers included. The parser accepts a
// header without rows, while the file reader refuses it, so the two are tested apart. In this
// helper the byte order mark comes first, then each UTF-16 unit as two bytes: 'N' is 4E 00 in
// little endian and 00 4E in big endian. The lengths are explicit because a zero byte would
// otherwise end the string.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return bytes;
}

// Text that parses gives "(read)", which matches no expected message, so input accepted by mistake
// shows up as a plain mismatch.
QString messageOf(const QByteArray &bytes)
{
    try {
        parseMergeTable(bytes);
    } catch (const AppError &e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

TMergeTable table(QStringList columns, std::vector<QStringList> rows)
{
    return TMergeTable{std::move(columns), std::move(rows)};
}

} // namespace

TEST(MergeTable, ReadsEachFormOfCsv)
{
    // This has letters beyond ASCII and a semicolon, so the UTF-16 cases pass only if the bytes
    // are decoded before the delimiter is looked for.
    const QString guests = QStringLiteral("Name;City\nJos\u00e9;K\u00f6ln\n");
    const struct {
        // The header line picks the delimiter, and the others are then plain text: after
        // "Name;Disc" the comma in "Ann, Jr" belongs to the value. Quoted parts don't count, so
        // "a;b;c",Disc is split at its one comma despite two semicolons. A CR LF inside quotes
        // becomes a single newline in the value.
        const char *name;
        QByteArray bytes;
        TMergeTable expected;
    } cases[] = {
        {"comma", "Name,Disc\nAnn,1\nBob,2\n", table({"Name", "Disc"}, {{"Ann", "1"}, {"Bob", "2"}})},
        {"semicolon", "Name;Disc\r\nAnn, Jr;1\r\n", table({"Name", "Disc"}, {{"Ann, Jr", "1"}})},
        {"tab", "Name\tDisc\nAnn;x\t1", table({"Name", "Disc"}, {{"Ann;x", "1"}})},
        {"delimiters in a quoted header name do not count", "\"a;b;c\",Disc\n1,2\n",
         table({"a;b;c", "Disc"}, {{"1", "2"}})},
        {"one column", "Name\nAnn\n", table({"Name"}, {{"Ann"}})},
        {"quoted delimiters, quotes and line breaks", "Name,Note\n\"Smith, Ann\",\"say \"\"hi\"\"\r\nthen go\"\n",
         table({"Name", "Note"}, {{"Smith, Ann", "say \"hi\"\nthen go"}})},
        {"empty values, quoted and not", "A,B,C\n,\"\",x\n", table({"A", "B", "C"}, {{"", "", "x"}})},
        {"blank lines skipped, a short row padded", "A,B\n\n1\r\n\r\n2,3\n",
         table({"A", "B"}, {{"1", ""}, {"2", "3"}})},
        {"a lone CR ends a line", "A,B\r1,2\r", table({"A", "B"}, {{"1", "2"}})},
        {"header names trimmed, values not", "Name , Disc\n Ann , 1 \n", table({"Name", "Disc"}, {{" Ann ", " 1 "}})},
        {"UTF-8 with its mark", "\xEF\xBB\xBFName\nJos\xC3\xA9\n", table({"Name"}, {{QString::fromUtf8("Jos\xC3\xA9")}})},
        {"UTF-16LE with its mark", utf16(guests, false), table({"Name", "City"}, {{QStringLiteral("Jos\u00e9"), QStringLiteral("K\u00f6ln")}})},
        {"UTF-16BE with its mark", utf16(guests, true), table({"Name", "City"}, {{QStringLiteral("Jos\u00e9"), QStringLiteral("K\u00f6ln")}})},
        {"a header alone", "Name,Disc\n", table({"Name", "Disc"}, {})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Catching here keeps a refused case from ending the whole test, so the later cases still
        // run.
        try {
            const TMergeTable t = parseMergeTable(c.bytes);
            EXPECT_EQ(t.columns, c.expected.columns);
            EXPECT_EQ(t.rows, c.expected.rows);
        } catch (const AppError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(MergeTable, ErrorsNameTheLine)
{
    QByteArray manyColumns;
    // The loop runs one past the limit, giving the names 0 to 1000, which is 1001 columns. All
    // differ and none is empty, so no other header error can come first.
    for (int i = 0; i <= kMaxMergeColumns; ++i)
        manyColumns += (i ? "," : "") + QByteArray::number(i);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"nothing", "", "line 1: there is no header naming the columns"},
        {"blank lines only", "\n\r\n", "line 1: there is no header naming the columns"},
        {"an empty name", "Name,,Disc\n", "line 1: column 2 has no name"},
        {"a blank name", "Name, \n", "line 1: column 2 has no name"},
        {"a repeated name", "\nName,Disc,Name\n", "line 2: the column \"Name\" is named twice"},
        {"a quote never closed", "Name\nAnn\n\"Bob\n\nCy\n", "line 3: a quote is never closed"},
        {"text after a quoted value", "Name,Disc\n\"Ann\"x,1\n", "line 2: a quoted value is followed by other text"},
        {"a row too wide, after a field over two lines", "A,B\n\"1\n2\",3\n4,5,6\n",
         "line 4: the row has 3 values for 2 columns"},
        {"not UTF-8", "Name\nAnn\nB\xE9la\n", "line 3: the text is not UTF-8"},
        {"a NUL", QByteArray("Name\nA\0n\n", 9), "line 2: the text holds a NUL character"},
        {"a value too long", "Name\n" + QByteArray(kMaxMergeValueLength + 1, 'x'),
         "line 2: a value is longer than 2047 characters"},
        {"a quoted value too long", "Name\n\"" + QByteArray(kMaxMergeValueLength + 1, 'x') + "\"",
         "line 2: a value is longer than 2047 characters"},
        {"too many columns", manyColumns, "line 1: more than 1000 values"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf(c.bytes), QString::fromUtf8(c.message));
    }
}

TEST(MergeTable, RowsAreBounded)
{
    QByteArray bytes = "N\n";
    for (int i = 0; i < kMaxMergeRows; ++i)
        bytes += "1\n";
    EXPECT_EQ(parseMergeTable(bytes).rowCount(), kMaxMergeRows);
    bytes += "2\n";
    EXPECT_EQ(messageOf(bytes), QStringLiteral("line %1: the table has more than 100000 rows").arg(kMaxMergeRows + 2));
}

TEST(MergeTable, FilesOutsideTheBoundsAreRefused)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("guests.csv");
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name\nAnn\n");
    f.close();
    // A good file is read first, so the refusals below can't come from a reader that refuses
    // everything.
    EXPECT_EQ(readMergeTable(good).rows, (std::vector<QStringList>{{"Ann"}}));

    const QString huge = dir.filePath("huge.csv");
    QFile h(huge);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    // With a valid header the file has no fault at its start; it is one byte over the limit.
    h.write("Name\n");
    ASSERT_TRUE(h.resize(kMaxMergeTableBytes + 1)); // sparse: costs no disk
    h.close();
    const QString headerOnly = dir.filePath("empty.csv");
    QFile e(headerOnly);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.write("Name,Disc\r\n");
    e.close();
    const QString fifo = dir.filePath("pipe.csv");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that did not turn it away first would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        QString message;
    } cases[] = {
        {huge, QStringLiteral("Cannot read the table \"%1\": it is larger than 64 MiB").arg(huge)},
        {headerOnly, QStringLiteral("Cannot read the table \"%1\": it has no rows below its header").arg(headerOnly)},
        {fifo, QStringLiteral("Cannot open file \"%1\". Is not a regular file").arg(fifo)},
        {"/dev/zero", QStringLiteral("Cannot open file \"/dev/zero\". Is not a regular file")},
        {dir.path(), QStringLiteral("Cannot open file \"%1\". Is a directory").arg(dir.path())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            // Reaching the next line means that nothing was thrown, which counts as a failure.
            readMergeTable(c.path);
            ADD_FAILURE() << "read";
        } catch (const AppError &err) {
            EXPECT_EQ(err.message(), c.message);
        }
    }
}

TEST(MergeFields, ReplaceOnlyFieldsNamingAColumn)
{
    const TMergeTable t = table({"Name", "Disc", "Empty", "a b"}, {{"Ann", "7", "", "x"}, {"Bob", "8", "", "y"}});
    // Text that is no field stays as it is, whether the name is unknown, differs in case, is empty
    // or is never closed. A doubled dollar is no escape: $${Name} gives $Ann. In ${${Name}} the
    // inner field is replaced and the outer signs stay, giving ${Ann}.
    const struct {
        const char *text;
        const char *row0;
    } cases[] = {
        {"Disc ${Disc} of 50", "Disc 7 of 50"},
        {"${Name}${Disc}", "Ann7"},
        {"${Name} and ${Name}", "Ann and Ann"},
        {"[${Empty}]", "[]"},
        {"${a b}", "x"},
        {"${Missing} stays", "${Missing} stays"},
        {"${name} is not Name", "${name} is not Name"},
        {"$5 and {braces} and $Name", "$5 and {braces} and $Name"},
        {"${Name", "${Name"},
        {"${}", "${}"},
        {"$${Name}", "$Ann"},
        {"${${Name}}", "${Ann}"},
        {"no fields", "no fields"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(substituteFields(QString::fromUtf8(c.text), t, 0), QString::fromUtf8(c.row0));
    }
    EXPECT_EQ(substituteFields(QStringLiteral("${Name} #${Disc}"), t, 1), QStringLiteral("Bob #8"));
}

TEST(MergeFields, ItemsAreMeasuredWithTheRowsText)
{
    const int ppi = 96;
    const TItemFrame frame = itemFrame(0, ppi);
    // The order counts: the auto-size flag, the box and the curve must be set before the text,
    // because setting the text measures the item by them. With auto-size off the 60 by 20 box
    // stays.
    const auto item = [&](int slot, const char *text, bool autoSize, TTextCurve curve) {
        TDesignItem i;
        i.slot = slot;
        i.autoSize = autoSize;
        i.box = QRect(40, 30 + 30 * slot, 60, 20);
        setItemCurve(i, curve, frame);
        setItemText(i, QString::fromUtf8(text), frame);
        return i;
    };
    TDesign design;
    design.items = {item(0, "${Name}", true, TTextCurve::Straight), item(1, "${Name}", false, TTextCurve::Straight),
                    item(2, "For ${Name}", true, TTextCurve::AlongTop), item(3, "plain", true, TTextCurve::Straight)};
    const QString longName = QStringLiteral("Alexandra Konstantinopoulou");
    const TMergeTable t = table({"Name"}, {{longName}});
    // A copy to show that merging leaves the design it was given unchanged, so the next row would
    // start from the fields again.
    const TDesign kept = design;

    const TDesign merged = mergedDesign(design, t, 0, ppi);
    EXPECT_EQ(design, kept); // the design keeps its fields
    EXPECT_EQ(merged.items[0].text, longName);
    // The corner stays and the size is that of the row's text in the default font, which these
    // items never change.
    EXPECT_EQ(merged.items[0].box, QRect(design.items[0].box.topLeft(), itemTextSize(longName, TFont(), ppi)));
    EXPECT_GT(merged.items[0].box.width(), design.items[0].box.width());
    EXPECT_EQ(merged.items[1].text, longName);
    EXPECT_EQ(merged.items[1].box, design.items[1].box); // a fixed box stays
    // Along the rim: laid again round the same middle, longer.
    EXPECT_EQ(merged.items[2].text, QStringLiteral("For ") + longName);
    EXPECT_NE(merged.items[2].box, design.items[2].box);
    // QRect gives its centre in whole pixels, so boxes of different size round the same middle can
    // be one pixel apart.
    EXPECT_NEAR(merged.items[2].box.center().x(), design.items[2].box.center().x(), 1);
    EXPECT_NEAR(merged.items[2].box.center().y(), design.items[2].box.center().y(), 1);
    EXPECT_EQ(merged.items[3], design.items[3]);
}

TEST(MergeFields, RowNumbersArePaddedToTheCount)
{
    const struct {
        // Rows count from 0 and the printed number from 1, with as many digits as the count has:
        // row 0 of 12 is "01", and row 0 of 100 is "001".
        int row, count;
        const char *number;
    } cases[] = {{0, 7, "1"}, {6, 7, "7"}, {0, 12, "01"}, {11, 12, "12"}, {0, 100, "001"}, {99, 100, "100"}};
    for (const auto &c : cases)
        EXPECT_EQ(mergeRowNumber(c.row, c.count), QString::fromLatin1(c.number)) << c.row << " of " << c.count;
}

TEST(MergeFields, FileNamesAreSafeAndUnique)
{
    const TMergeTable t = table({"Name", "Disc"}, {{"Ann", "1"},
                                                   {"ann", "2"},
                                                   {"../etc/passwd", "3"},
                                                   {" .. ", "4"},
                                                   {"Ann-2", "5"},
                                                   {"a:b*c?\"d\"<e>|f\\g\tz", "6"},
                                                   {"Ann", "7"},
                                                   {QString(150, u'x'), "8"},
                                                   {"Zo\u00eb", "9"},
                                                   {"Ann", "10"}});
    // Without a column the names are the base name and the row's number, two digits wide for ten
    // rows.
    EXPECT_EQ(mergeFileNames(t, "cover"),
              QStringList({"cover-01", "cover-02", "cover-03", "cover-04", "cover-05", "cover-06", "cover-07",
                           "cover-08", "cover-09", "cover-10"}));
    // Names are given in row order and compared without regard to case, since some file systems
    // would take "Ann" and "ann" for one file. So "ann" becomes "ann-2", the fifth row's own
    // "Ann-2" is then taken and becomes "Ann-2-2", and the next "Ann" gets 3. Leading dots go, and
    // each separator or other special character becomes an underscore. A value of dots and spaces
    // leaves nothing, so it falls back to "cover-04". Long names are cut at 100 characters.
    EXPECT_EQ(mergeFileNames(t, "cover", 0),
              QStringList({"Ann", "ann-2", "_etc_passwd", "cover-04", "Ann-2-2", "a_b_c__d__e__f_g_z", "Ann-3",
                           QString(100, u'x'), QStringLiteral("Zo\u00eb"), "Ann-4"}));
}

} // namespace sleevo::test
