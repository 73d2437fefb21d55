/*
 * Exercises the INI reader and writer TProfile, and the two functions that decode its integers and
 * its text. The fixture gives each test its own temporary folder; tests write raw bytes there,
 * change them through TProfile and compare the bytes on disk. Changes reach the file on release or
 * when the object goes out of scope, so the checks on file contents come after one of these.
 * Section and key names are looked up without regard to case.
 */
#include "document/profile.h"
#include "picture/apperror.h"
#include "support/picturefixtures.h"
#include "support/filelimits.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {
// Opens without the Text flag, so "\r\n" and "\n" reach the comparisons as they are on disk. A
// file that cannot be opened gives an empty array.
QByteArray contents(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(ProfileEncoding, Integers)
{
    // The default is 7, which none of the readable values gives, so a 7 means the text was
    // refused. Eight hex digits are taken as a 32-bit pattern: 0xFF000008 is 4278190088, and less
    // 4294967296 that is -16777208. Decimals do not wrap: 2147483648 is one past the largest int
    // and gives the default.
    struct Case {
        const char *value;
        int def;
        int read;
    } cases[] = {
        {"10", 7, 10},
        {"-16777208", 7, -16777208},
        {"+42", 7, 42},
        {"0x0000FF", 7, 255},
        {"0XFF000008", 7, -16777208},
        {"$FF", 7, 255},
        {"-$FF", 7, -255},
        {"xff", 7, 255},
        {"X10", 7, 16},
        {"$FFFFFFFF", 7, -1},
        {"$123456789", 7, 7},   // nine hex digits
        {"0x", 7, 7},           // too short for the "0x" rule: a zero, then a letter
        {"2147483647", 7, 2147483647},
        {"-2147483648", 7, -2147483647 - 1},
        {"2147483648", 7, 7},
        {"99999999999", 7, 7},
        {"", 7, 7},
        {"true", 7, 7},
        {"12abc", 7, 7},
        {"-", 7, 7},
        {"-0xFF", 7, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseProfileInteger(c.value, c.def), c.read) << c.value;
}

TEST(ProfileEncoding, TextOfEveryEncoding)
{
    const QString accented = QString::fromUtf8("Caf\u00e9 \u20ac");
    QByteArray utf16("\xFF\xFE", 2);
    // Low byte first, to match the byte order mark above: the euro sign U+20AC is appended as AC
    // 20.
    for (QChar c : accented) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    EXPECT_EQ(decodeProfileText(accented.toUtf8()), accented);
    EXPECT_EQ(decodeProfileText("\xEF\xBB\xBF" + accented.toUtf8()), accented);
    EXPECT_EQ(decodeProfileText(utf16), accented);
    // E9 followed by a space is not valid UTF-8 and there is no byte order mark, so the bytes must
    // be read one by one: E9 is the accented e and 80 the euro sign.
    EXPECT_EQ(decodeProfileText(QByteArray("Caf\xE9 \x80")), accented) << "Windows-1252";
}

class ProfileTest : public ::testing::Test {
protected:
    // Each call writes the same a.ini, so a second call in one test would replace the first file.
    QString file(const QByteArray &bytes) { return writeFile(dir.filePath("a.ini"), bytes); }
    QTemporaryDir dir;
};

TEST_F(ProfileTest, WritesReplaceInPlaceOrAppendToTheirSection)
{
    // The blank line before [Two] matters: a new key of [One] has to land before it, not after.
    const QString path = file("; comment\r\n[One]\r\nA=1\r\nB=\r\n\r\n[Two]\r\nC=3\r\n");
    {
        TProfile ini(path);
        EXPECT_EQ(ini.readString("one", "b", "default"), "") << "empty values are kept";
        EXPECT_EQ(ini.readString("ONE", "missing", "default"), "default");
        ini.writeString("one", "a", "10");
        ini.writeString("One", "New", "x");
        ini.writeInteger("Three", "D", -5);
        ini.release();
    }
    // The new lines end in "\r\n" like the rest of the file, A keeps its spelling although it was
    // written as "a", and the unknown section goes to the end.
    EXPECT_EQ(contents(path),
              "; comment\r\n[One]\r\nA=10\r\nB=\r\nNew=x\r\n\r\n[Two]\r\nC=3\r\n[Three]\r\nD=-5\r\n");
    TProfile again(path);
    EXPECT_EQ(again.readInteger("three", "d", 0), -5);
    EXPECT_TRUE(again.readBool("one", "a", false));
}

TEST_F(ProfileTest, NewFileUsesLineFeedsAndLongValuesAreCut)
{
    const QString path = dir.filePath("new.ini");
    {
        TProfile ini(path);
        // There is no release here, so the file found after the block was written as ini was
        // destroyed.
        ini.writeString("s", "long", QString(3000, u'x'));
    }
    EXPECT_TRUE(contents(path).startsWith("[s]\nlong=xxx"));
    // Of the 3000 characters given, 2047 come back.
    EXPECT_EQ(TProfile(path).readString("s", "long", "").size(), 2047);
}

TEST_F(ProfileTest, BooleansReadAsIntegers)
{
    const QString path = file("[b]\nt=2\nm=-1\nw=true\nz=0\n");
    TProfile ini(path);
    // Each integer but zero is true, so 2 and -1 both count. The word "true" is no integer, which
    // is why w is read with both defaults: the answer has to follow the default.
    EXPECT_TRUE(ini.readBool("b", "t", false));
    EXPECT_TRUE(ini.readBool("b", "m", false));
    EXPECT_FALSE(ini.readBool("b", "w", false)) << "a word gives the default";
    EXPECT_TRUE(ini.readBool("b", "w", true));
    EXPECT_FALSE(ini.readBool("b", "z", true));
}

TEST_F(ProfileTest, RefusedWriteLeavesTheOldFileAsItWas)
{
    const QString path = file("[k]\nv=old\n");
    // The folder replaced by a file: nothing can be created there.
    writeFile(dir.filePath("blocker"), "not a folder");
    struct Case {
        const char *name;
        QString target;
        rlim_t sizeLimit;
    } cases[] = {
        {"folder is a file", dir.filePath("blocker") + "/label.lbl", RLIM_INFINITY},
        {"disk full", path, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TProfile ini(c.target);
        ini.writeString("k", "v", "a much longer new value");
        // Stays empty if release does not throw, and then the comparison below fails.
        QString message;
        {
            // The limit lasts just for this block, so the checks after it run without it. Eight
            // bytes are fewer than the rewritten file needs, so the write stops part way.
            FileSizeLimit limit(c.sizeLimit);
            try {
                ini.release();
            } catch (const AppError &e) {
                message = e.message();
            }
        }
        EXPECT_EQ(message, "Unable to write to " + c.target);
        EXPECT_EQ(contents(path), "[k]\nv=old\n");
        // The two files are a.ini and blocker; a half-written helper file would make a third.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no file left behind";
    }
}

TEST_F(ProfileTest, EachNameFindsTheFirstSectionOfItsName)
{
    // [A] and [B] repeat earlier names in another case, so their values 3 and 5 must not be seen.
    // The blanks inside "[ Café ]" are not part of the name.
    const QString path = file(QString::fromUtf8("[a]\nk=1\n[b]\nk=2\n[A]\nk=3\n[ Café ]\nk=4\n[B]\nk=5\n").toUtf8());
    TProfile ini(path);
    // In file order, then back, so that a section read just before never stands in for the first.
    const std::pair<const char *, int> reads[] = {
        {"a", 1}, {"b", 2}, {"a", 1}, {"CAFÉ", 4}, {"b", 2}, {"café", 4}, {"A", 1}, {"B", 2}};
    for (const auto &[section, value] : reads)
        EXPECT_EQ(ini.readInteger(QString::fromUtf8(section), "k", 0), value) << section;

    // Sections added far beyond the index's first size stay found.
    for (int i = 0; i < 500; ++i)
        ini.writeInteger("added" + QString::number(i), "v", i);
    // Backwards and in capitals, so neither the order of writing nor the spelling helps the
    // lookup. The default -1 is no stored value, so a lost section cannot pass.
    for (int i = 499; i >= 0; --i)
        ASSERT_EQ(ini.readInteger("ADDED" + QString::number(i), "v", -1), i);
    EXPECT_EQ(ini.readInteger("b", "k", 0), 2);
    const std::vector<int> added = ini.numberedSections("added");
    // Must hold before front and back are used, which are undefined on an empty vector.
    ASSERT_EQ(added.size(), 500u);
    EXPECT_EQ(added.front(), 0);
    EXPECT_EQ(added.back(), 499);
}
