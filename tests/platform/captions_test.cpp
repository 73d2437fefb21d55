// The window font's fit: the largest size at which every caption is whole,
// found with few measures.

#include "platform/captions.h"

#include <QFont>

#include <algorithm>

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
