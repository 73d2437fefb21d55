// The window font's fit: the largest size at which every caption is whole,
// found with few measures.

#include "platform/captions.h"

#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace sleevo;

TEST(CaptionFit, LargestSizeAtWhichEveryCaptionIsWhole)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    const auto widthAt = [&](int size, const QString &text) {
        QFont f = font;
        f.setPixelSize(size);
        return captionWidth(f, text);
    };
    const QString wide = QStringLiteral("&Transparent background");
    const QString narrow = QStringLiteral("Zoom");
    const struct {
        const char *name;
        QList<Caption> captions;
    } cases[] = {
        {"all fit at the designed size", {{nullptr, wide, widthAt(11, wide)}, {nullptr, narrow, 200}}},
        {"one fits only smaller", {{nullptr, narrow, 200}, {nullptr, wide, widthAt(9, wide)}}},
        {"a room between two sizes", {{nullptr, wide, widthAt(9, wide) + 1}}},
        {"two tight in turn", {{nullptr, wide, widthAt(10, wide)}, {nullptr, narrow, widthAt(9, narrow)}}},
        {"the prediction too small", {{nullptr, wide, widthAt(10, wide)}, {nullptr, wide + wide, widthAt(10, wide + wide)}}},
        {"none fits", {{nullptr, wide, 5}}},
        {"no captions", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each size's widths rise with the size, so the answer is the first from
        // the top at which all fit.
        int oracle = 8;
        for (int size = 11; size > 8; --size) {
            if (std::all_of(c.captions.begin(), c.captions.end(),
                            [&](const Caption &k) { return widthAt(size, k.text) <= k.room; })) {
                oracle = size;
                break;
            }
        }
        EXPECT_EQ(fittingPixelSize(font, 11, 8, c.captions), oracle);
    }
}

// What the kept fit is keyed by: a change to any caption's text or room, or to
// the face, is a new key; the same window built again is the same key.
TEST(CaptionFit, KeyFollowsWhatTheFitDependsOn)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const auto keyOf = [&](const QString &text, int width, const QFont &f) {
        QWidget root;
        root.setFont(f);
        auto *group = new QGroupBox(QStringLiteral("Type"), &root);
        group->setGeometry(0, 0, 170, 52);
        auto *radio = new QRadioButton(text, group);
        radio->setGeometry(8, 16, width, 17);
        return captionFitKey(&root, f, 8);
    };
    const QByteArray key = keyOf(QStringLiteral("Standard"), 80, font);
    EXPECT_EQ(keyOf(QStringLiteral("Standard"), 80, font), key);
    EXPECT_NE(keyOf(QStringLiteral("Standard CD"), 80, font), key);
    EXPECT_NE(keyOf(QStringLiteral("Standard"), 70, font), key);
    QFont other(QStringLiteral("Liberation Serif"));
    other.setPixelSize(11);
    EXPECT_NE(keyOf(QStringLiteral("Standard"), 80, other), key);
    QFont smaller = font;
    smaller.setPixelSize(10);
    EXPECT_NE(keyOf(QStringLiteral("Standard"), 80, smaller), key);
}

TEST(CaptionFit, KeptFitIsReadOnlyForItsKey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cache/sleevo/caption-fit"));
    EXPECT_EQ(keptCaptionFit(file, "abc"), -1) << "nothing kept yet";
    keepCaptionFit(file, "abc", 9);
    EXPECT_EQ(keptCaptionFit(file, "abc"), 9);
    EXPECT_EQ(keptCaptionFit(file, "abd"), -1) << "another window, font or screen";
    keepCaptionFit(file, "abd", 10);
    EXPECT_EQ(keptCaptionFit(file, "abd"), 10);
    EXPECT_EQ(keptCaptionFit(file, "abc"), -1) << "one fit kept, the last";

    for (const QByteArray &damaged : {QByteArray("abd"), QByteArray("abd x\n"), QByteArray("abd -3\n"),
                                      QByteArray("abd 9 9\n"), QByteArray(4096, 'a')}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        EXPECT_EQ(keptCaptionFit(file, "abd"), -1) << damaged.left(20).constData();
    }

    // A pipe in the file's place is not waited on.
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(keptCaptionFit(pipe, "abc"), -1);

    // A cache that cannot be written is measured again next time, no more.
    const QString blocked = dir.filePath(QStringLiteral("plain-file"));
    QFile(blocked).open(QIODevice::WriteOnly);
    keepCaptionFit(blocked + QStringLiteral("/sleevo/caption-fit"), "abc", 9);
    EXPECT_EQ(keptCaptionFit(blocked + QStringLiteral("/sleevo/caption-fit"), "abc"), -1);
}
