// sleevo-export merging a 100-row table into a label of 100 items, three of
// them with fields, over a 1600 x 1200 JPEG, side by side in one run:
//   (a) to PNG files, beside exporting 100 labels with the rows' values typed;
//   (b) to a PDF on the A4 two-disc sheet, beside the peer program
//       glabels-3-batch merging the same table into the same design on the
//       same stock (its document is built here), where it is installed.
// Runs alternate, so a machine shared with other work weighs on both alike;
// wall and processor times are medians of the runs.
//
//   merge_bench [RUNS]

#include "benchsupport.h"
#include "output/sheets.h"
#include "support/labelfixtures.h"
#include "support/picturefixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace sleevo;
using namespace sleevo::bench;

namespace {

constexpr int kRows = 100;

struct Timing {
    double wallMs = 0;
    double cpuMs = 0; // the process and its workers, user and system
};

double childCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

Timing run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    const double cpu = childCpuMs();
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    p.waitForFinished(-1);
    const Timing t{double(clock.nsecsElapsed()) / 1e6, childCpuMs() - cpu};
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
    return t;
}

// The three items that take fields; the rest keep their texts.
const char *const kFields[] = {"For ${Name}", "Disc ${Number} of 100", "${City}"};

QString labelWith(const QByteArray &rich, const QStringList &texts)
{
    QString text = QString::fromUtf8(rich);
    for (int i = 0; i < texts.size(); ++i) {
        const QRegularExpression line(QStringLiteral("(\\[textline%1\\]\\ntext=)[^\\n]*").arg(i));
        text.replace(line, QStringLiteral("\\1") + QString(texts[i]).replace(u'\\', QLatin1String("\\\\")));
    }
    return text;
}

// The peer's document: its own L7676 template, the picture over the label and
// the same texts at the same places and sizes (in points, as it takes them).
QByteArray peerDocument(const QString &label, const QString &picture, const QString &table)
{
    QByteArray doc =
        "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
        "  <Template brand=\"Avery\" part=\"L7676\" size=\"A4\" description=\"CD/DVD Labels\">\n"
        "    <Label-cd id=\"0\" radius=\"165.827pt\" hole=\"24.9449pt\" waste=\"5.66929pt\">\n"
        "      <Markup-margin size=\"5.66929pt\"/>\n"
        "      <Layout nx=\"1\" ny=\"2\" x0=\"131.811pt\" y0=\"62.3622pt\" dx=\"342.992pt\" dy=\"388.346pt\"/>\n"
        "    </Label-cd>\n  </Template>\n  <Objects id=\"0\" rotate=\"False\">\n"
        "    <Object-image x=\"0mm\" y=\"0mm\" w=\"117mm\" h=\"117mm\" src=\""
        + picture.toUtf8() + "\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\"/>\n";
    // Screen pixels at 96 per inch to millimetres.
    const auto mm = [](int px) { return QByteArray::number(px * 25.4 / 96, 'f', 2) + "mm"; };
    const QStringList lines = label.split(u'\n');
    QString text;
    int left = 0, top = 0, size = 10;
    const auto flush = [&] {
        if (text.isEmpty() || text == QLatin1String("!LINE"))
            return;
        doc += "    <Object-text x=\"" + mm(left) + "\" y=\"" + mm(top)
            + "\" w=\"0mm\" h=\"0mm\" justify=\"Left\" valign=\"Top\" auto_shrink=\"False\" a0=\"1\" a1=\"0\" "
              "a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\">\n      <Span color=\"0x000000ff\" font_family=\"DejaVu Sans\" "
              "font_size=\""
            + QByteArray::number(size) + "\" font_weight=\"Regular\" font_italic=\"False\" line_spacing=\"1\">"
            + text.toHtmlEscaped().toUtf8() + "</Span>\n    </Object-text>\n";
        text.clear();
    };
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("[textline")) && line != QLatin1String("[textline]"))
            flush();
        else if (line.startsWith(QLatin1String("text=")))
            text = line.mid(5);
        else if (line.startsWith(QLatin1String("left=")))
            left = line.mid(5).toInt();
        else if (line.startsWith(QLatin1String("top=")))
            top = line.mid(4).toInt();
        else if (line.startsWith(QLatin1String("fontsize=")))
            size = line.mid(9).toInt();
    }
    flush();
    doc += "  </Objects>\n  <Merge type=\"Text/Comma/Line1Keys\" src=\"" + table.toUtf8() + "\"/>\n  <Data/>\n"
           "</Glabels-document>\n";
    return doc;
}

// The A4 stock of two standard discs.
QString a4DiscSheet()
{
    for (const Stock &stock : sheetStocks()) {
        if (stockFit(stock, 0).fits && stock.centres.size() == 2 && qRound(stock.paper.width()) == 210)
            return stock.name();
    }
    return {};
}

void report(const char *what, const std::vector<Timing> &t, double per)
{
    std::vector<double> wall, cpu;
    for (const Timing &x : t) {
        wall.push_back(x.wallMs / per);
        cpu.push_back(x.cpuMs / per);
    }
    std::printf("  %-44s %8.1f ms wall, %8.1f ms processor\n", what, median(wall), median(cpu));
}

double ratio(const std::vector<Timing> &a, const std::vector<Timing> &b, bool wall)
{
    std::vector<double> x, y;
    for (const Timing &t : a)
        x.push_back(wall ? t.wallMs : t.cpuMs);
    for (const Timing &t : b)
        y.push_back(wall ? t.wallMs : t.cpuMs);
    return median(x) / median(y);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const int runs = args.isEmpty() ? 3 : std::max(1, args.first().toInt());
    const QString exporter = QStringLiteral(SLEEVO_EXPORT_PROGRAM);
    QTemporaryDir dir;
    const auto at = [&](const QString &name) { return dir.filePath(name); };

    const QString photo =
        test::writeFile(at("photo.jpg"), test::encodeWithQt(test::photoLike(1600, 1200), "JPG"));
    const QByteArray rich = test::richLabelText(0, photo, 1);
    const QString design = labelWith(rich, {kFields[0], kFields[1], kFields[2]});
    test::writeFile(at("guests.lbl"), design.toUtf8());
    QByteArray csv = "Name,Number,City\n";
    QStringList typed;
    for (int i = 1; i <= kRows; ++i) {
        const QString name = QStringLiteral("Guest %1 of the wedding party").arg(i);
        const QString city = i % 2 ? QStringLiteral("K\u00f6ln") : QStringLiteral("Saint-Malo");
        csv += QStringLiteral("\"%1\",%2,%3\n").arg(name).arg(i).arg(city).toUtf8();
        typed << test::writeFile(at(QStringLiteral("typed-%1.lbl").arg(i, 3, 10, QChar(u'0'))),
                                 labelWith(rich, {QStringLiteral("For ") + name,
                                                  QStringLiteral("Disc %1 of 100").arg(i), city})
                                     .toUtf8());
    }
    const QString table = test::writeFile(at("guests.csv"), csv);

    std::printf("merge_bench: a label of 100 items (3 with fields) over a 1600 x 1200 JPEG, %d rows; "
                "medians of %d alternating runs\n",
                kRows, runs);

    // (a) PNG files: a merge beside the same number of labels with the values typed.
    std::vector<Timing> merged, plain;
    for (int r = 0; r < runs; ++r) {
        merged.push_back(run(exporter, {"--merge", table, "--format", "png", "--output-dir", at("merged"),
                                        at("guests.lbl")}));
        plain.push_back(run(exporter, QStringList{"--format", "png", "--output-dir", at("plain")} + typed));
    }
    std::printf("(a) to PNG files, per row or label:\n");
    report("sleevo-export --merge", merged, kRows);
    report("sleevo-export, 100 labels with the values typed", plain, kRows);
    std::printf("  ratio merge / plain labels: %.2f wall, %.2f processor (target: at most 1.2)\n",
                ratio(merged, plain, true), ratio(merged, plain, false));

    // (b) One PDF on the A4 two-disc sheet, beside the peer.
    const QString sheet = a4DiscSheet();
    if (sheet.isEmpty()) {
        std::printf("(b) skipped: no A4 sheet of two disc labels among the stocks\n");
        return 0;
    }
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
    test::writeFile(at("peer.glabels"), peerDocument(design, photo, table));
    std::vector<Timing> ours, theirs;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(run(exporter, {"--merge", table, "--sheet", sheet, at("guests.lbl"), at("ours.pdf")}));
        if (!peer.isEmpty())
            theirs.push_back(run(peer, {"-o", at("theirs.pdf"), at("peer.glabels")}));
    }
    std::printf("(b) to one PDF on \"%s\" (%d pages), whole run:\n", qPrintable(sheet), (kRows + 1) / 2);
    report("sleevo-export --merge --sheet", ours, 1);
    if (peer.isEmpty()) {
        std::printf("  glabels-3-batch is not installed (Debian package glabels): no comparison\n");
        return 0;
    }
    report("glabels-3-batch", theirs, 1);
    std::printf("  ratio sleevo-export / glabels-3-batch: %.2f wall, %.2f processor (target: at most 0.33)\n",
                ratio(ours, theirs, true), ratio(ours, theirs, false));
    return 0;
}
