/*
 * Checks how findMovedPicture turns the picture path kept in a label into a file near that label.
 * Each table row becomes one test: the body builds a temporary labels folder, writes the row's
 * files into it, and compares the full path returned. The rows cover a relative path, a fallback
 * to the bare file name, and names that must give nothing.
 */
#include "document/picturesearch.h"
#include "support/picturefixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sleevo;
using namespace sleevo::test;

namespace {

struct SearchCase {
    const char *name;
    const char *picturePath;      // as the label file names it
    std::vector<const char *> files; // made beside the label, relative to its folder
    const char *expected;         // relative to the label's folder; empty: not found
};

// Lets gtest show a failing row by its name instead of by its raw bytes.
void PrintTo(const SearchCase &c, std::ostream *os) { *os << c.name; }

class PictureSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(PictureSearchTest, FindsThePictureBesideTheLabel)
{
    const SearchCase &c = GetParam();
    QTemporaryDir dir;
    const QString labels = dir.filePath(QStringLiteral("labels"));
    // One call makes labels and pics too, so the files written next have their folders.
    QDir().mkpath(labels + "/pics/cover.png.d");
    for (const char *file : c.files)
        writeFile(labels + '/' + file, "picture");
    const QString label = labels + "/disc.lbl";

    const QString found = findMovedPicture(QString::fromUtf8(c.picturePath), label);
    // An empty and a null QString compare equal, so either counts as not found.
    EXPECT_EQ(found, *c.expected ? labels + '/' + c.expected : QString());
}

const SearchCase kCases[] = {
    {"RelativePath", "pics/cover.png", {"pics/cover.png", "cover.png"}, "pics/cover.png"},
    {"RelativeWindowsPath", "pics\\cover.png", {"pics/cover.png"}, "pics/cover.png"},
    {"RelativeFallsBackToTheName", "pics/cover.png", {"cover.png"}, "cover.png"},
    {"WindowsPathByName", "C:\\Pictures\\cover.jpg", {"cover.jpg"}, "cover.jpg"},
    {"WindowsDriveWithoutSeparator", "d:cover.jpg", {"cover.jpg"}, "cover.jpg"},
    {"OtherMachinesFolder", "/home/someone/Pictures/cover.jpg", {"cover.jpg"}, "cover.jpg"},
    {"AbsolutePathIsNotTakenAsRelative", "/pics/cover.png", {"pics/cover.png"}, ""},
    {"NotFound", "C:\\Pictures\\cover.jpg", {"other.jpg"}, ""},
    {"FolderIsNoPicture", "/elsewhere/cover.png.d", {}, ""},
    {"NoFileName", "C:\\Pictures\\", {"Pictures"}, ""},
    {"ParentIsNoName", "/elsewhere/..", {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Paths, PictureSearchTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
