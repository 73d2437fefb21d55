#include "picture/apperror.h"
#include "picture/graphic.h"
#include "support/printers.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

using namespace sleevo;

// Inputs the fuzzers once found trouble with: each decodes, drawn, or gives its
// format's message; none may crash.
TEST(FuzzRegressions, PicturesDecodeOrGiveTheirMessage)
{
    const QDir dir(QStringLiteral(SLEEVO_REGRESSIONS_DIR));
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        if (file.suffix() == u"lbl" || file.suffix() == u"ini")
            continue;
        SCOPED_TRACE(file.fileName().toStdString());
        try {
            const TGraphic g = loadPicture(file.filePath());
            QImage target(32, 32, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&target);
            g.draw(p, target.rect());
        } catch (const AppError &e) {
            EXPECT_FALSE(e.message().isEmpty());
            // Small damaged files that declare huge pictures are damaged, not
            // more than the memory holds.
            EXPECT_NE(e.message(), QStringLiteral("Out of memory"));
        }
    }
}
