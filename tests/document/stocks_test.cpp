// The label-template reader over small files of its own form, the label types
// each stock takes, and the names that find a stock.

#include "document/stocks.h"
#include "document/labeltypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace sleevo;

namespace {

QByteArray templates(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<Glabels-templates>\n" + body + "\n</Glabels-templates>\n";
}

// A 117 mm disc sheet of two on A4, as the library writes one.
const QByteArray kDisc = R"(<Template brand="Avery" part="L7676" size="A4" _description="CD/DVD Labels">
    <Meta category="label"/>
    <Label-cd id="0" radius="165.827pt" hole="24.9449pt" waste="5.66929pt">
      <Markup-margin size="5.66929pt"/>
      <Layout nx="1" ny="2" x0="131.811pt" y0="62.3622pt" dx="342.992pt" dy="388.346pt"/>
    </Label-cd>
  </Template>)";

// Millimetres, width before height, keyed by the id that a template's size attribute gives.
const PaperSizes kPapers = {{"A4", {210, 297}}, {"US-Letter", {215.9, 279.4}}};

void expectNear(QPointF a, QPointF b, double within = 0.01)
{
    EXPECT_NEAR(a.x(), b.x(), within);
    EXPECT_NEAR(a.y(), b.y(), within);
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves this helper but not the
// calling test, which goes on without the file. The QFile closes as it goes out of scope, so the
// bytes are on disk before a reader opens the path.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(StockLength, UnitsAndBadLengths)
{
    // A bare number counts as points, so "72" and "72pt" are both one inch, 25.4 mm, and a pica is
    // 12 points, hence 25.4 / 6. Zero is a length here; a label of zero radius is turned down
    // later, for having no size. "1e9mm" is a well-formed number and still refused.
    const struct {
        const char *text;
        double mm; // NAN: no length
    } cases[] = {
        {"12.5mm", 12.5}, {"1.5cm", 15}, {"2in", 50.8}, {"72pt", 25.4}, {"72", 25.4}, {" 36 pt ", 12.7},
        {"1pc", 25.4 / 6}, {"0", 0}, {"-1mm", NAN}, {"nan", NAN}, {"inf", NAN}, {"1e9mm", NAN},
        {"12furlongs", NAN}, {"mm", NAN}, {"", NAN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto mm = parseStockLength(QString::fromUtf8(c.text));
        // NAN is unequal even to itself, so the "no length" rows have to be picked out with isnan
        // rather than by comparing.
        ASSERT_EQ(mm.has_value(), !std::isnan(c.mm));
        if (mm)
            EXPECT_NEAR(*mm, c.mm, 1e-9);
    }
}

TEST(StockTemplates, EachElementRead)
{
    const StockTemplateFile disc = readStockTemplates(templates(kDisc), "a.xml", kPapers);
    ASSERT_EQ(disc.stocks.size(), 1u);
    const Stock &s = disc.stocks[0];
    EXPECT_EQ(s.name(), "Avery L7676");
    EXPECT_EQ(s.description, "CD/DVD Labels");
    EXPECT_EQ(s.paperName, "A4");
    EXPECT_EQ(s.paper, QSizeF(210, 297));
    EXPECT_EQ(s.shape, StockShape::Disc);
    // The file gives radii and the stock keeps diameters: 165.827pt is 58.5 mm and becomes 117,
    // and the hole's 24.9449pt is 8.8 mm and becomes 17.6.
    EXPECT_NEAR(s.label.width(), 117, 0.01);
    EXPECT_NEAR(s.hole, 17.6, 0.01) << "the hole's radius is given";
    ASSERT_EQ(s.centres.size(), 2u);
    // x0 and y0 place the corner of the first label's box, so half the label is added to reach its
    // centre: 46.5 + 58.5 = 105 across and 22 + 58.5 = 80.5 down. The second label lies one dy of
    // 137 mm lower, at 217.5.
    expectNear(s.centres[0], {105, 80.5});
    expectNear(s.centres[1], {105, 217.5});
    EXPECT_EQ(s.source, "a.xml:3");

    // A rectangle on paper given by its size; a round label; a disc cut at the
    // sides; two layouts numbered across then down; aliases; a namespace.
    const StockTemplateFile more = readStockTemplates(
        R"(<Glabels-templates xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Maker" part="R-2" size="Other" width="8in" height="10cm" description="Inserts">
    <Label-rectangle id="0" width="121mm" height="120mm" round="1mm">
      <Layout nx="2" ny="1" x0="0" y0="0" dx="125mm"/>
    </Label-rectangle>
    <Alias brand="Other" part="X9"/>
    <Alias name="Maker R Two"/>
  </Template>
  <Template brand="Maker" part="Round" size="US-Letter">
    <Label-round id="0" radius="40mm"><Layout nx="1" ny="1" x0="10mm" y0="20mm"/></Label-round>
  </Template>
  <Template brand="Maker" part="Card" size="A4">
    <Label-cd id="0" radius="38mm" width="60mm" hole="11mm"><Layout nx="1" ny="1" x0="0" y0="0"/></Label-cd>
  </Template>
  <Template brand="Maker" part="Two" size="A4">
    <Label-cd id="0" radius="58.5mm" hole="8.5mm">
      <Layout nx="1" ny="2" x0="100mm" y0="0" dy="150mm"/>
      <Layout nx="1" ny="2" x0="0" y0="0" dy="150mm"/>
    </Label-cd>
    <Label-rectangle id="1" width="5mm" height="100mm"><Layout nx="1" ny="1"/></Label-rectangle>
  </Template>
</Glabels-templates>)",
        "b.xml", kPapers);
    // A step is needed only where there is more than one label in its direction: the first
    // template leaves out dy with ny="1" and draws no warning, while nx="2" without dx is an error
    // in the next test. The last rectangle also shows that x0 and y0 may be left out.
    EXPECT_TRUE(more.warnings.isEmpty()) << more.warnings.join('\n').toStdString();
    ASSERT_EQ(more.stocks.size(), 4u);
    const Stock &rect = more.stocks[0];
    // The size "Other" is looked up in no list: the template's own width and height are used, 8in
    // being 203.2 mm, and the paper's name stays empty.
    EXPECT_EQ(rect.paperName, "");
    EXPECT_NEAR(rect.paper.width(), 203.2, 1e-9);
    EXPECT_NEAR(rect.paper.height(), 100, 1e-9);
    EXPECT_EQ(rect.shape, StockShape::Rectangle);
    EXPECT_EQ(rect.label, QSizeF(121, 120));
    ASSERT_EQ(rect.centres.size(), 2u);
    // One dx of 125 mm plus half the 121 mm width; down the sheet it is half of 120.
    expectNear(rect.centres[1], {125 + 60.5, 60});
    // The stock's own name comes first, then the aliases in file order. An alias with a brand and
    // part adds both a name and a code; one with just a name adds no code.
    EXPECT_EQ(rect.names, QStringList({"Maker R-2", "Other X9", "Maker R Two"}));
    EXPECT_EQ(rect.codes, QStringList({"R-2", "X9"}));

    const Stock &round = more.stocks[1];
    EXPECT_EQ(round.shape, StockShape::Disc);
    EXPECT_EQ(round.hole, 0);
    EXPECT_EQ(round.paper, QSizeF(215.9, 279.4));
    expectNear(round.centres[0], {50, 60});

    // The radius alone would give 76 by 76; the width attribute narrows that to 60. The centre is
    // then half of the narrowed box, 30 and 38, and not the radius both ways.
    EXPECT_EQ(more.stocks[2].label, QSizeF(60, 76)) << "cut at the sides";
    expectNear(more.stocks[2].centres[0], {30, 38});

    const Stock &two = more.stocks[3];
    EXPECT_NEAR(two.hole, 17, 1e-9);
    // The first layout starts at x 100 and the second at x 0, yet the centres come out row by row,
    // left to right, with the two layouts interleaved. The rectangle with id 1 would have made a
    // fifth position.
    ASSERT_EQ(two.centres.size(), 4u) << "the first label element's positions only";
    expectNear(two.centres[0], {58.5, 58.5});
    expectNear(two.centres[1], {158.5, 58.5});
    expectNear(two.centres[2], {58.5, 208.5});
    expectNear(two.centres[3], {158.5, 208.5});
}

// Each bad template is skipped with one warning naming the file and its line;
// the good ones around it are read.
TEST(StockTemplates, BadTemplatesSkippedWithTheirLine)
{
    // Each body has to stay on one line and hold a single fault, since the loop expects one
    // warning at one fixed line. "0" passes as a length and fails on the label's size, while
    // "-5mm" already fails as a length. The billion positions are 100000 times 10000, so the limit
    // has to be applied before any positions are laid out.
    const struct {
        const char *name;
        QByteArray body;
        const char *warning;
    } cases[] = {
        {"zero radius", R"(<Template brand="B" part="P" size="A4"><Label-cd id="0" radius="0" hole="1"><Layout nx="1" ny="1"/></Label-cd></Template>)", "its label has no size"},
        {"negative width", R"(<Template brand="B" part="P" size="A4"><Label-rectangle id="0" width="-5mm" height="5mm"><Layout nx="1" ny="1"/></Label-rectangle></Template>)", "width \"-5mm\" is not a length"},
        {"not a number", R"(<Template brand="B" part="P" size="A4"><Label-round id="0" radius="NaN"><Layout nx="1" ny="1"/></Label-round></Template>)", "radius \"NaN\" is not a length"},
        {"unknown unit", R"(<Template brand="B" part="P" size="A4"><Label-round id="0" radius="3ft"><Layout nx="1" ny="1"/></Label-round></Template>)", "radius \"3ft\" is not a length"},
        {"radius missing", R"(<Template brand="B" part="P" size="A4"><Label-cd id="0" hole="3mm"><Layout nx="1" ny="1"/></Label-cd></Template>)", "radius is missing"},
        {"no layout", R"(<Template brand="B" part="P" size="A4"><Label-round id="0" radius="3mm"/></Template>)", "its label has no layout"},
        {"a billion positions", R"(<Template brand="B" part="P" size="A4"><Label-round id="0" radius="3mm"><Layout nx="100000" ny="10000" dx="1" dy="1"/></Label-round></Template>)", "more than 1000 positions"},
        {"nx not a number", R"(<Template brand="B" part="P" size="A4"><Label-round id="0" radius="3mm"><Layout nx="two" ny="1"/></Label-round></Template>)", "nx or ny"},
        {"dx missing", R"(<Template brand="B" part="P" size="A4"><Label-round id="0" radius="3mm"><Layout nx="2" ny="1"/></Label-round></Template>)", "dx is missing"},
        {"unknown paper", R"(<Template brand="B" part="P" size="A17"><Label-round id="0" radius="3mm"><Layout nx="1" ny="1"/></Label-round></Template>)", "the paper \"A17\" is unknown"},
        {"no paper", R"(<Template brand="B" part="P"><Label-round id="0" radius="3mm"><Layout nx="1" ny="1"/></Label-round></Template>)", "it has no paper size"},
        {"no part", R"(<Template brand="B" size="A4"><Label-round id="0" radius="3mm"><Layout nx="1" ny="1"/></Label-round></Template>)", "no brand or part"},
        {"no label", R"(<Template brand="B" part="P" size="A4"><Meta category="label"/></Template>)", "describes no label"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A good sheet on either side shows that reading goes on after the bad template. The two
        // sheets have the same name and both are kept without a warning: duplicates are dealt with
        // in readStockLibrary, not here.
        const StockTemplateFile read = readStockTemplates(templates(kDisc + "\n" + c.body + "\n" + kDisc), "bad.xml", kPapers);
        EXPECT_EQ(read.stocks.size(), 2u);
        // An ASSERT, because the next lines index the first warning and would read past the end of
        // an empty list.
        ASSERT_EQ(read.warnings.size(), 1);
        EXPECT_TRUE(read.warnings[0].startsWith("bad.xml:10: ")) << read.warnings[0].toStdString();
        EXPECT_TRUE(read.warnings[0].contains(c.warning)) << read.warnings[0].toStdString();
    }
}

TEST(StockTemplates, DamagedFilesKeepWhatCameBefore)
{
    // "cut short" drops 30 characters: 22 are the closing root tag with its line breaks, and the
    // other 8 leave "</T" of the template's own end tag. The sheet is never closed, so no stock
    // comes of it. In "a tag left open" the first sheet is complete before the error and is kept.
    const struct {
        const char *name;
        QByteArray xml;
        size_t stocks;
        const char *where;
    } cases[] = {
        {"cut short", templates(kDisc).left(templates(kDisc).size() - 30), 0, "bad.xml:"},
        {"a tag left open", templates(kDisc + "\n<Template brand=\"B\" part=\"Q\" size=\"A4\">\n<Label-cd>\n</Template>"), 1, "bad.xml:"},
        {"not XML", "\x01\x02 garbage <<<", 0, "bad.xml:1:"},
        // A thousand-fold expansion, nine times over: refused, not expanded.
        {"entity expansion",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE t [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
         "]>\n<Glabels-templates><Template brand=\"&d;\" part=\"P\" size=\"A4\"/></Glabels-templates>",
         0, "bad.xml:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StockTemplateFile read = readStockTemplates(c.xml, "bad.xml", kPapers);
        EXPECT_EQ(read.stocks.size(), c.stocks);
        ASSERT_EQ(read.warnings.size(), 1);
        EXPECT_TRUE(read.warnings[0].startsWith(c.where)) << read.warnings[0].toStdString();
    }
}

TEST(StockTemplates, PaperSizesByName)
{
    // The sizes are keyed by id, not by _name, and converted to millimetres: 8.5in is 215.9. The
    // entry with a negative width is left out, so two of the three remain.
    const PaperSizes papers = readPaperSizes(R"(<Glabels-paper-sizes>
  <Paper-size id="A4" _name="A4" pwg_size="iso_a4" width="210mm" height="297mm"/>
  <Paper-size id="US-Letter" _name="US Letter" pwg_size="na_letter" width="8.5in" height="11in"/>
  <Paper-size id="Bad" pwg_size="x" width="-1in" height="11in"/>
</Glabels-paper-sizes>)");
    EXPECT_EQ(papers.size(), 2);
    EXPECT_NEAR(papers.value("US-Letter").width(), 215.9, 1e-9);
    EXPECT_NEAR(papers.value("US-Letter").height(), 279.4, 1e-9);
}

// A library of folders: the first of two stocks of one name kept with one
// warning, equivalents found across files, paper names from the folder's list,
// a huge file skipped, and the built-in row the library describes one stock.
TEST(StockLibraryRead, FoldersEquivalentsDuplicatesAndBuiltIns)
{
    // The user's folder is passed to the reader before the system one, so that its stock is the
    // one kept when both describe the same name.
    QTemporaryDir user, system;
    write(system.filePath("paper-sizes.xml"),
          R"(<Glabels-paper-sizes><Paper-size id="Odd" pwg_size="o" width="200mm" height="300mm"/></Glabels-paper-sizes>)");
    write(system.filePath("avery-templates.xml"), templates(kDisc + R"(
  <Template brand="Avery" part="5931-Disc" size="US-Letter">
    <Label-cd id="0" radius="2.3125in" hole="0.8125in"><Layout nx="1" ny="2" x0="0.5in" y0="0.5in" dy="5in"/></Label-cd>
  </Template>
  <Template brand="Neato" part="Mini" size="Odd">
    <Label-round id="0" radius="39mm"><Layout nx="1" ny="1"/></Label-round>
  </Template>
  <Template brand="Avery" part="Address" size="A4">
    <Label-rectangle id="0" width="60mm" height="30mm"><Layout nx="1" ny="1"/></Label-rectangle>
  </Template>)"));
    write(system.filePath("more-templates.xml"), templates(R"(
  <Template brand="Avery" part="L7676X" equiv="L7676"/>
  <Template brand="Avery" part="Gone" equiv="Nothing"/>)"));
    // The same product as kDisc with a small l and a radius of 58 mm instead of 58.5: names are
    // compared without regard to case, so it still counts as the same stock.
    write(user.filePath("mine.xml"), templates(R"(<Template brand="Avery" part="l7676" size="A4">
    <Label-cd id="0" radius="58mm" hole="7.5mm"><Layout nx="1" ny="1" x0="0" y0="0"/></Label-cd>
  </Template>)"));
    {
        // resize gives the file its 100 MiB without the test writing them. The inner block closes
        // it before the library is read.
        QFile huge(user.filePath("huge.xml"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(100) << 20));
    }

    const StockLibrary library = readStockLibrary({user.path(), system.path(), "/no/such/folder"});
    const QString warnings = library.warnings.join('\n');
    // The three are the huge file, the second L7676 and the unknown equivalent. The folder that
    // does not exist and the address labels add no warning.
    EXPECT_EQ(library.warnings.size(), 3) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains("huge.xml: larger than 16 MiB; skipped"));
    EXPECT_TRUE(warnings.contains("avery-templates.xml:3: a second \"Avery L7676\" (the first is " + user.filePath("mine.xml") + ":3)"));
    EXPECT_TRUE(warnings.contains("more-templates.xml:5: Avery Gone is named the same as Avery Nothing"));
    // The files are mine.xml and the two template files; the paper list and the skipped file are
    // not counted. The templates are 1 + 4 + 2, which takes in those that end up as no stock: the
    // duplicate, the address labels and the two equivalents.
    EXPECT_EQ(library.files, 3);
    EXPECT_EQ(library.templates, 7);

    // The address labels take no type of the program's; the assumed built-in
    // rows no library describes are there as they are.
    QStringList names;
    for (const Stock &s : library.stocks)
        names << s.name();
    // The order is that of the folders and of the templates in their files, then the built-in rows
    // nothing in the library matched. The case of the first name is the one its own file uses.
    EXPECT_EQ(names, QStringList({"Avery l7676", "Avery 5931-Disc", "Neato Mini", "A4 6 mini disc labels 78 mm",
                                  "A4 2 jewel case inserts 121 x 120 mm", "Hama 50432-2", "Hama 50435"}));
    const Stock &mine = library.stocks[0];
    EXPECT_EQ(mine.source, user.filePath("mine.xml") + ":3");
    EXPECT_TRUE(mine.names.contains("Avery L7676X")) << "the equivalent names the first kept";
    EXPECT_TRUE(mine.names.contains("A4 2 disc labels 117 mm (L7676)")) << "the built-in row's former name";
    EXPECT_EQ(library.stocks[1].source, system.filePath("avery-templates.xml") + ":10") << "the library's, not the built-in row";
    EXPECT_TRUE(library.stocks[1].names.contains("Letter 2 disc labels 117.5 mm (5931)"));
    EXPECT_EQ(library.stocks[2].paper, QSizeF(200, 300)) << "the paper named in the folder's list";

    // Without any library, the built-in stocks serve.
    const StockLibrary none = readStockLibrary({"/no/such/folder"});
    EXPECT_EQ(none.stocks.size(), builtInStocks().size());
    EXPECT_TRUE(none.warnings.isEmpty());
}

namespace {

// Fills in just what the fit is judged on here: shape, size and hole in millimetres. A hole of 0
// means that none is given. Names and paper stay unset.
Stock stockOf(StockShape shape, QSizeF label, qreal hole = 0)
{
    Stock s;
    s.shape = shape;
    s.label = label;
    s.hole = hole;
    return s;
}

} // namespace

// Each label type's row: the shapes and sizes it takes, the warnings, and a row
// that takes a stock either way round (a cover's) turning the label.
TEST(StockFitTable, ShapesSizesAndWarnings)
{
    const auto D = StockShape::Disc, R = StockShape::Rectangle;
    // The rows stand in pairs on either side of a limit: a disc of 113 or 122 mm fits the standard
    // label, one of 112.9 or 122.1 does not. A stock can fit and still draw warnings, and these
    // add up: a 113 mm disc gives one, a 41.3 mm hole gives one, and both together give two. A
    // stock that does not fit has none.
    const struct {
        const char *name;
        Stock stock;
        int type;
        bool fits;
        int warnings;
    } cases[] = {
        {"117 mm disc, small hole", stockOf(D, {117, 117}, 15), ltStandard, true, 0},
        {"113 mm disc", stockOf(D, {113, 113}), ltStandard, true, 1},
        {"112.9 mm disc", stockOf(D, {112.9, 112.9}), ltStandard, false, 0},
        {"122 mm disc", stockOf(D, {122, 122}), ltStandard, true, 0},
        {"122.1 mm disc", stockOf(D, {122.1, 122.1}), ltStandard, false, 0},
        {"41 mm hole", stockOf(D, {117, 117}, 41.3), ltStandard, true, 1},
        {"41 mm hole on a 113 mm disc", stockOf(D, {113, 113}, 41.3), ltStandard, true, 2},
        {"disc cut at the sides", stockOf(D, {60, 76}), ltMiniDisk, false, 0},
        {"78 mm mini disc", stockOf(D, {78, 78}, 22), ltMiniDisk, true, 0},
        {"76 mm mini disc", stockOf(D, {76, 76}, 23), ltMiniDisk, true, 2},
        {"120 mm disc is no insert", stockOf(D, {120, 120}), ltJewelCase, false, 0},
        {"121 x 120 insert", stockOf(R, {121, 120}), ltJewelCase, true, 0},
        {"118 x 122 insert", stockOf(R, {118, 122}), ltJewelCase, true, 0},
        {"117 x 120 insert", stockOf(R, {117, 120}), ltJewelCase, false, 0},
        {"80 mm insert", stockOf(R, {80, 80}), ltMiniCase, true, 0},
        {"80 mm insert is no disc", stockOf(R, {80, 80}), ltMiniDisk, false, 0},
        {"ellipse", stockOf(StockShape::Other, {120, 120}), ltStandard, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StockFit fit = stockFit(c.stock, c.type);
        EXPECT_EQ(fit.fits, c.fits);
        EXPECT_FALSE(fit.turned);
        EXPECT_EQ(fit.warnings.size(), c.warnings) << fit.warnings.join('\n').toStdString();
    }
    // value(0) gives an empty string when there is no warning, so the check fails instead of
    // reading out of range. The 7 mm is 120 less 113.
    EXPECT_TRUE(stockFit(stockOf(D, {113, 113}), ltStandard).warnings.value(0).contains("7 mm smaller"));
    EXPECT_TRUE(stockFit(stockOf(D, {117, 117}, 41.3), ltStandard).warnings.value(0).contains("41.3 mm across, larger than the label's 15 mm"));

    // A row of the test's own, whose last value allows either way round. 152 by 117 is within a
    // millimetre each way as it lies; 118 by 151 matches exactly once turned. 118 by 154 fits
    // neither way, being 3 mm too long even when turned.
    const StockTypeRow backCard{R, {151, 118}, 2, 2, true};
    const StockFit straight = stockFit(stockOf(R, {152, 117}), backCard, 0);
    EXPECT_TRUE(straight.fits && !straight.turned);
    const StockFit turned = stockFit(stockOf(R, {118, 151}), backCard, 0);
    EXPECT_TRUE(turned.fits && turned.turned);
    EXPECT_FALSE(stockFit(stockOf(R, {118, 154}), backCard, 0).fits);
}

TEST(StockNames, WhatPeopleType)
{
    // Fills names and codes by hand in the pattern the reader produces: brand and part as the
    // first name, and the part alone as a code.
    const auto disc = [](const char *brand, const char *part, QStringList more = {}) {
        Stock s = stockOf(StockShape::Disc, {117, 117});
        s.brand = brand;
        s.part = part;
        s.names = QStringList{QString(brand) + ' ' + part} + more;
        s.codes = {part};
        return s;
    };
    // Two brands share the part 5079, so the bare number is ambiguous and the brand has to settle
    // it.
    std::vector<Stock> stocks{disc("Avery", "L7676", {"A4 2 disc labels 117 mm (L7676)"}), disc("Avery", "5931-Disc"),
                              disc("Herma", "5079"), disc("Zweckform", "5079"), disc("Avery", "J8676")};
    // Added as a code but not as a name, so "l7676a" can be found through the codes alone. It also
    // checks that "L7676" is not taken as the beginning of a longer code.
    stocks[4].codes << "L7676A";
    Stock insert = stockOf(StockShape::Rectangle, {120, 120});
    insert.brand = "Herma";
    insert.part = "5080-Insert";
    insert.names = {"Herma 5080-Insert"};
    insert.codes = {"5080-Insert"};
    Stock disc5080 = disc("Avery", "5080");
    // The insert goes in before the disc, so "5080" finding the disc shows that an exact code
    // beats a part with an ending after the dash, whatever the order.
    stocks.push_back(insert);
    stocks.push_back(disc5080);

    // A full name is found even when the stock does not suit the type, as "Avery L7676" for a
    // jewel case shows; a bare code is held to the type. So "5080" means the disc in general and
    // the insert for a jewel case. Part of a number, such as "7676", finds nothing, and a type of
    // -1 sets no limit.
    const struct {
        const char *name;
        int type;
        const char *found; // "": none
        int candidates;
    } cases[] = {
        {"L7676", -1, "Avery L7676", 0},
        {"l7676", ltStandard, "Avery L7676", 0},
        {"avery   L7676", -1, "Avery L7676", 0},
        {"A4 2 disc labels 117 mm (l7676)", -1, "Avery L7676", 0},
        {"l7676a", -1, "Avery J8676", 0},
        {"5931", -1, "Avery 5931-Disc", 0},
        {"5931-disc", -1, "Avery 5931-Disc", 0},
        {"5079", -1, "", 2},
        {"Herma 5079", -1, "Herma 5079", 0},
        {"5080", -1, "Avery 5080", 0},
        {"5080", ltStandard, "Avery 5080", 0},
        {"5080", ltJewelCase, "Herma 5080-Insert", 0},
        {"L7676", ltJewelCase, "", 0},
        {"Avery L7676", ltJewelCase, "Avery L7676", 0},
        {"7676", -1, "", 0},
        {"", -1, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " for type " + std::to_string(c.type));
        const StockMatch match = findStock(stocks, c.name, c.type);
        // With two candidates no stock is chosen, so the missing stock is turned into an empty
        // string to match the table's "".
        EXPECT_EQ(match.stock ? match.stock->name() : QString(), QString(c.found));
        EXPECT_EQ(int(match.candidates.size()), c.candidates);
    }
}
