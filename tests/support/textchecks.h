#pragma once

// Checks the text outputs share: the screen against an export inside the
// label, a Sharp rendering against the pixels, and the words of a PDF.

#include "support/formprobe.h"

#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QRegularExpression>
#include <QString>

namespace sleevo::test {

// The label's pixels on the surface: its shape without the hole.
inline QRegion labelRegion(TSleevoForm &form)
{
    QRegion label = state(form).Panel3->mask();
    if (!state(form).Panel5->isHidden())
        label -= state(form).Panel5->geometry();
    return label;
}

// The first pixel of region where the images differ, or (-1, -1).
inline QPoint firstDifference(const QImage &a, const QImage &b, const QRegion &region)
{
    for (const QRect &r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return QPoint(x, y);
    return QPoint(-1, -1);
}

// The letters' cores in pixels, away from the outlines round a disc's hole, and
// how many of them sharp leaves without ink within a pixel: a vector rendering
// draws the same shapes, up to the smoothing of edges.
struct InkMatch {
    int ink = 0;
    int unmatched = 0;
};
inline InkMatch sharpInkMatch(const QImage &pixels, const QImage &sharp)
{
    InkMatch m;
    for (int y = 1; y < pixels.height() - 1; ++y)
        for (int x = 1; x < pixels.width() - 1; ++x) {
            if (qGray(pixels.pixel(x, y)) > 64 || (x > 100 && x < 350 && y > 100 && y < 350))
                continue;
            ++m.ink;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = qGray(sharp.pixel(x + dx, y + dy)) < 160;
            m.unmatched += !found;
        }
    return m;
}

// The PDF's text as pdftotext reads it, without white space.
inline QString pdfWords(const QString &pdf)
{
    QProcess tool;
    tool.start("pdftotext", {"-raw", pdf, "-"});
    if (!tool.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

} // namespace sleevo::test
