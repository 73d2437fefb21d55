// Real-world metafiles drawn by the player, compared by ink with another
// renderer's drawing of the same file (made by scripts/make-metafile-references.sh).

#include "picture/apperror.h"
#include "picture/corpora.h"
#include "picture/graphic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>

using namespace sleevo;

namespace {

const QString kCorpus = sleevo::test::corpus(QStringLiteral("metafile"));
const QString kReferences = QStringLiteral(SLEEVO_METAFILE_REFERENCES);

// A WMF with neither a placeable header nor a window: the reference renderer
// puts it on a page of its own choosing, so there is nothing to compare with.
constexpr const char *kUnsized = "wmf/text.wmf";

// Files whose reference is itself wrong, with the share of ink that must match.
const std::map<QString, double> kTolerance = {
    // The reference fills the whole picture with one colour (black, grey or
    // yellow): it paints the clip art's background brush over everything.
    {"emf/test-007.emf", 0.05},
    {"emf/test-008.emf", 0.05},
    {"emf/test-009.emf", 0.35},
    {"emf/test-010.emf", 0.3},
    {"emf/test-012.emf", 0.1},
    // The reference is empty; the records draw a crossed frame.
    {"emf/test-065.emf", 0.05},
    // The reference draws the pieces out of place: it goes wrong with their
    // world transforms. Likewise it bunches the markers of the sine chart, each
    // drawn under a world transform of its own, in a corner.
    {"emf/test-171.emf", 0.05},
    {"emf/test-175.emf", 0.15},
    // Charts from a reference device that is not square (4 × 3.33 pixels per
    // millimetre): the reference takes its pixels at 96 per inch and overruns
    // its page, so its lines lie a few pixels off the player's, which fill the
    // bounds exactly.
    {"emf/test-014.emf", 0.5},
    {"emf/test-015.emf", 0.45},
    {"emf/test-017.emf", 0.55},
    {"emf/test-064.emf", 0.55},
    {"emf/test-119.emf", 0.5},
    {"emf/test-125.emf", 0.5},
    // The reference drops the data points (libwmf's wmf2svg draws them, as
    // the player does).
    {"wmf/cell.wmf", 0.35},
    // The reference ignores text drawn at the current position and piles the
    // formula's pieces on one another (libwmf's wmf2svg places them as the
    // player does).
    {"wmf/p0000001.wmf", 0.5},
};

// A pixel as it shows on the white label surface; ink is whatever is not white.
QRgb onWhite(QRgb px)
{
    const int a = qAlpha(px);
    auto mix = [&](int c) { return c + (255 - a); }; // premultiplied over white
    return qRgb(mix(qRed(px)), mix(qGreen(px)), mix(qBlue(px)));
}

bool isInk(QRgb c)
{
    return std::min({qRed(c), qGreen(c), qBlue(c)}) < 215;
}

bool similar(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 80 && std::abs(qGreen(a) - qGreen(b)) <= 80
        && std::abs(qBlue(a) - qBlue(b)) <= 80;
}

QImage flattened(const QImage &img)
{
    QImage out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = onWhite(line[x]);
    }
    return out;
}

struct InkShare {
    qint64 ink = 0, matched = 0;
    double share() const { return ink ? double(matched) / double(ink) : 1; }
};

// How much of a's ink has a similar colour within two pixels in b.
InkShare inkFound(const QImage &a, const QImage &b)
{
    InkShare s;
    const int w = a.width(), h = a.height();
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!isInk(line[x]))
                continue;
            ++s.ink;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                if (y + dy < 0 || y + dy >= h)
                    continue;
                const auto *other = reinterpret_cast<const QRgb *>(b.constScanLine(y + dy));
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = x + dx >= 0 && x + dx < w && similar(line[x], other[x + dx]);
            }
            s.matched += found;
        }
    }
    return s;
}

// Where the player's picture lies on the reference, which covers an EMF's
// frame, or a WMF's box (the picture itself). Depending on the file, the
// reference renderer places an EMF's device pixels by the reference device's
// size in millimetres or at 96 per inch, and puts either the frame's corner or
// the bounds' corner at the page's corner: all four placements are returned.
std::vector<QRect> placements(const QByteArray &bytes, bool emf, QSize reference)
{
    if (!emf || bytes.size() < 88)
        return {QRect(QPoint(), reference)};
    auto i32 = [&](int at) { return double(qFromLittleEndian<qint32>(bytes.constData() + at)); };
    const double devW = i32(72), devH = i32(76), mmW = i32(80), mmH = i32(84);
    if (devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0)
        return {QRect(QPoint(), reference)};
    const QRectF bounds(QPointF(i32(8), i32(12)), QPointF(i32(16) + 1, i32(20) + 1));
    const QRectF frameMm(QPointF(i32(24) / 100, i32(28) / 100), QPointF(i32(32) / 100, i32(36) / 100));
    std::vector<QRect> out;
    for (const QSizeF perMm : {QSizeF(devW / mmW, devH / mmH), QSizeF(96 / 25.4, 96 / 25.4)}) {
        const QRectF frame(QPointF(frameMm.left() * perMm.width(), frameMm.top() * perMm.height()),
                           QPointF(frameMm.right() * perMm.width(), frameMm.bottom() * perMm.height()));
        const double sx = reference.width() / frame.width(), sy = reference.height() / frame.height();
        for (const QPointF corner : {frame.topLeft(), bounds.topLeft()})
            out.push_back(QRectF(QPointF((bounds.left() - corner.x()) * sx, (bounds.top() - corner.y()) * sy),
                                 QPointF((bounds.right() - corner.x()) * sx, (bounds.bottom() - corner.y()) * sy))
                              .toRect());
    }
    return out;
}

// The smaller of the two shares: the player's ink found in the reference and
// the reference's ink found in the player's drawing.
double fidelity(const QString &path, const QImage &reference, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const bool emf = path.endsWith(QLatin1String(".emf"));
    TGraphic g;
    try {
        g = decodePicture(emf ? "emf" : "wmf", bytes);
    } catch (const AppError &e) {
        *problem = e.message();
        return 0;
    }
    const QImage b = flattened(reference);
    double best = 0;
    for (const QRect &target : placements(bytes, emf, reference.size())) {
        QImage ours(reference.size(), QImage::Format_ARGB32_Premultiplied);
        ours.fill(Qt::transparent);
        {
            QPainter p(&ours);
            g.draw(p, target);
        }
        const QImage a = flattened(ours);
        const double share = std::min(inkFound(a, b).share(), inkFound(b, a).share());
        if (share >= best) {
            best = share;
            if (const char *dump = std::getenv("SLEEVO_FIDELITY_DUMP"))
                ours.save(QString::fromLocal8Bit(dump) + '/' + QFileInfo(path).completeBaseName() + ".png");
        }
    }
    return best;
}

} // namespace

TEST(MetafileFidelity, CorpusDrawsAsTheReferenceDoes)
{
    if (const std::string missing = sleevo::test::missingCorpus(QStringLiteral("metafile")); !missing.empty())
        GTEST_SKIP() << missing;
    const bool report = std::getenv("SLEEVO_FIDELITY_REPORT") != nullptr;
    int counts[3] = {};
    int files = 0;
    for (const char *dir : {"emf", "emf-ea", "wmf"}) {
        const QDir folder(kCorpus + '/' + dir);
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            const QString key = QString::fromLatin1(dir) + '/' + name;
            SCOPED_TRACE(key.toStdString());
            const QImage reference(kReferences + '/' + dir + '/' + QFileInfo(name).completeBaseName() + ".png");
            if (key == QLatin1String(kUnsized)) {
                QFile file(folder.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_FALSE(decodePicture("wmf", file.readAll()).isEmpty());
                continue;
            }
            ASSERT_FALSE(reference.isNull()) << "no reference";
            ++files;
            QString problem;
            const double share = fidelity(folder.filePath(name), reference, &problem);
            const int kind = share >= 0.9 ? 0 : share >= 0.65 ? 1 : 2;
            ++counts[kind];
            if (report)
                std::cout << key.toStdString() << ' ' << int(share * 100) << "% "
                          << (kind == 0 ? "match" : kind == 1 ? "minor" : "wrong") << ' '
                          << problem.toStdString() << '\n';
            const auto tolerated = kTolerance.find(key);
            EXPECT_GE(share, tolerated == kTolerance.end() ? 0.65 : tolerated->second) << problem.toStdString();
        }
    }
    std::cout << files << " files: " << counts[0] << " match, " << counts[1] << " minor, " << counts[2]
              << " wrong\n";
}

// Damaged files give the message or draw what is sound; they never crash or hang.
TEST(MetafileFidelity, DamagedFilesAreRefusedOrDrawn)
{
    if (const std::string missing = sleevo::test::missingCorpus(QStringLiteral("metafile/emf-corrupted"));
        !missing.empty())
        GTEST_SKIP() << missing;
    const QDir folder(kCorpus + "/emf-corrupted");
    for (const QString &name : folder.entryList({"*.emf"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        try {
            const TGraphic g = decodePicture("emf", file.readAll());
            QImage out(QSize(200, 200), QImage::Format_ARGB32_Premultiplied);
            QPainter p(&out);
            g.draw(p, out.rect());
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), "Metafile is not valid");
        }
    }
}
