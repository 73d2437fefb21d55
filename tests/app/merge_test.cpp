// Merging a table in the window: choosing it, stepping through its rows, undo,
// the label file's section, and Print and Export of every row.

#include "document/labelfile.h"
#include "output/export.h"
#include "output/render.h"
#include "output/sheets.h"
#include "support/documentfixture.h"
#include "surface/labelsurface.h"

#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QProcess>

namespace sleevo::test {

namespace {

// Runs a program and returns what it printed. If it cannot be started or prints nothing, the text
// is empty, which callers notice: a page count then reads as 0 and an expected name is not found.
QString toolText(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Starts each test with a label of three fields open and a table of three rows written beside it
// but not yet chosen. The helpers queue the dialog answers first and then run the handler as an
// event of the window.
class MergeTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The third text names a field that the table has no column for, so it has to show as
        // typed on every row.
        design = label("guests.lbl", "[textline]\ncount=3\n"
                                     "[textline0]\ntext=For ${Name}\nleft=120\ntop=150\nfontname=DejaVu Sans\n"
                                     "[textline1]\ntext=Disc ${Disc} of 3\nleft=120\ntop=200\nfontname=DejaVu Sans\n"
                                     "[textline2]\ntext=Same ${Nothing}\nleft=120\ntop=250\nfontname=DejaVu Sans\n");
        // The semicolon separates the columns, and the quoted name holds a comma that must stay
        // part of the value. The name is also long enough to widen its item noticeably.
        table = writeFile(path("guests.csv"), "Name;Disc\nAnn;1\n\"Konstantinopoulou, Alexandra\";2\nBob;3\n");
        open(design);
    }
    void chooseTable(const QString &file)
    {
        dialogs->answerFile(file);
        dispatchEvent([&] { form->MergeDataClick(form->TextCheckListBox); });
    }
    void saveOver(const QString &file)
    {
        // Two answers in the order they are asked for: the file name, then Yes to writing over it.
        // The handler is the one for Save; passing the Save As button is what makes it ask for a
        // name.
        dialogs->answerFile(file);
        dialogs->answerQuestion(MsgButton::Yes);
        dispatchEvent([&] { form->SaveSpeedButtonClick(form->SaveasSpeedButton); });
    }
    QWidget *navigator() { return form->findChild<QWidget *>("MergeNavigator"); }
    QString rowShown()
    {
        const QLabel *l = form->findChild<QLabel *>("MergeRowLabel");
        // Asks whether the navigator itself is hidden, not whether it is on screen, because some
        // tests here do not show the form. An empty text means that no merge is on.
        return navigator()->isHidden() ? QString() : l->text();
    }
    void click(const char *button)
    {
        auto *b = form->findChild<TSpeedButton *>(QLatin1String(button));
        // A failed check leaves this helper alone and not the test that called it, so the failure
        // names the button and the test runs on without the click.
        ASSERT_TRUE(b->isEnabled()) << button;
        dispatchEvent([&] { b->OnClick(b); });
    }
    // What the surface shows of each item, and what the list says.
    QStringList surfaceTexts() { return state(form).shown().items.empty() ? QStringList() : textsOf(state(form).shown()); }
    static QStringList textsOf(const TDesign &d)
    {
        QStringList texts;
        for (const TDesignItem &item : d.items)
            texts << item.text;
        return texts;
    }
    QStringList listTexts()
    {
        QStringList texts;
        for (int i = 0; i < form->TextCheckListBox->count(); ++i)
            texts << form->TextCheckListBox->text(i);
        return texts;
    }

    QString design, table;
    // The texts with their fields unfilled: what the list and the design must keep whichever row
    // the surface shows.
    const QStringList fields{"For ${Name}", "Disc ${Disc} of 3", "Same ${Nothing}"};
};

} // namespace

TEST_F(MergeTest, ChoosingATableShowsItsRowsAndUndoEndsIt)
{
    form->show();
    EXPECT_FALSE(navigator()->isVisible());
    // A copy to measure against later: the design's boxes must not move with the rows, and undo
    // must lead back to exactly this.
    const TDesign before = state(form).Design;
    chooseTable(table);
    EXPECT_TRUE(dialogs->calls.filter("error").isEmpty()) << dialogs->calls.join('\n').toStdString();
    EXPECT_EQ(rowShown(), "Row 1 of 3");
    EXPECT_EQ(surfaceTexts(), QStringList({"For Ann", "Disc 1 of 3", "Same ${Nothing}"}));
    EXPECT_EQ(listTexts(), fields) << "the list shows the fields as typed";
    EXPECT_EQ(textsOf(state(form).Design), fields) << "the design keeps them";
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + design + "*");

    // The long name widens its auto-size box on the surface, not in the design.
    click("NextRowButton");
    EXPECT_EQ(rowShown(), "Row 2 of 3");
    EXPECT_EQ(surfaceTexts().front(), "For Konstantinopoulou, Alexandra");
    EXPECT_GT(state(form).shown().items[0].box.width(), before.items[0].box.width() + 100);
    EXPECT_EQ(state(form).Design.items[0].box, before.items[0].box);
    click("NextRowButton");
    EXPECT_EQ(rowShown(), "Row 3 of 3");
    // The last row is a stop and does not lead round to the first.
    EXPECT_FALSE(form->findChild<TSpeedButton *>("NextRowButton")->isEnabled());
    click("PreviousRowButton");
    EXPECT_EQ(rowShown(), "Row 2 of 3");

    // Undo takes the merge away in one step, redo brings it back.
    dispatchEvent([&] { form->UndoDesign(nullptr); });
    EXPECT_EQ(rowShown(), QString());
    EXPECT_EQ(surfaceTexts(), fields);
    EXPECT_EQ(state(form).Design, before);
    // The star goes as well: undoing the one change brings back the design as it was opened, which
    // counts as unmodified.
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + design);
    dispatchEvent([&] { form->RedoDesign(nullptr); });
    EXPECT_EQ(rowShown(), "Row 2 of 3") << "the table kept, at its row";

    // Ending it is a step of its own.
    click("EndMergeButton");
    EXPECT_EQ(rowShown(), QString());
    EXPECT_EQ(surfaceTexts(), fields);
    dispatchEvent([&] { form->UndoDesign(nullptr); });
    EXPECT_EQ(rowShown(), "Row 2 of 3");
}

// A table that cannot be used must leave the label as if none had been chosen, with one error and
// no trace in the design or the Modified flag.
TEST_F(MergeTest, ARefusedTableChangesNothing)
{
    const struct {
        const char *name;
        QString file;
        QString error;
    } cases[] = {
        {"unclosed", writeFile(path("bad.csv"), "Name\n\"Ann\n"), "line 2: a quote is never closed."},
        {"header only", writeFile(path("empty.csv"), "Name\n"), "it has no rows below its header."},
        {"a folder", dir.path(), "Is a directory."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->calls.clear();
        chooseTable(c.file);
        // Ends the test unless there is exactly one error, since the next line takes the first of
        // the list.
        ASSERT_EQ(dialogs->calls.filter("error:").size(), 1) << dialogs->calls.join('\n').toStdString();
        // Just the end of the message is compared, which leaves whatever stands before the reason
        // open.
        EXPECT_TRUE(dialogs->calls.filter("error:").front().endsWith(c.error)) << dialogs->calls.join('\n').toStdString();
        EXPECT_EQ(state(form).Design.mergeTable, QString());
        EXPECT_FALSE(state(form).Modified);
    }
}

// The table is saved relative to the label and read again at Open; a missing
// one is a warning and the fields show as typed.
TEST_F(MergeTest, TheLabelFileKeepsTheTable)
{
    saveOver(design); // the label as the program writes it

    // The bytes before the merge. Later checks add the new section to them, so a change anywhere
    // else in the file would show too.
    const QByteArray plain = contents(design);
    chooseTable(table);
    click("NextRowButton");
    saveOver(design);
    // The table is named without its folder, and the row is not stored: the second row was showing
    // at the save, yet the label opens at the first.
    EXPECT_EQ(contents(design), plain + "[merge]\ntable=guests.csv\n");

    createForm();
    form->show();
    open(design);
    EXPECT_TRUE(dialogs->calls.filter("notice").isEmpty()) << dialogs->calls.join('\n').toStdString();
    // This form is new and was given no table, so the rows can have come only through the name in
    // the label.
    EXPECT_EQ(rowShown(), "Row 1 of 3");
    EXPECT_FALSE(state(form).Modified);

    QFile::remove(table);
    createForm();
    form->show();
    open(design);
    EXPECT_EQ(dialogs->calls.filter("notice:"),
              QStringList{QStringLiteral("notice: Cannot open file \"%1\". No such file or directory. The fields are "
                                         "shown as typed.")
                              .arg(table)});
    EXPECT_EQ(rowShown(), QString());
    EXPECT_EQ(surfaceTexts(), fields);
    EXPECT_EQ(listTexts(), fields);
    // Saved again, the label still names its table.
    dispatchEvent([&] { form->SaveSpeedButtonClick(form->SaveSpeedButton); });
    EXPECT_EQ(contents(design), plain + "[merge]\ntable=guests.csv\n");
}

// Export writes each row as Export writes the label with the row's values typed.
TEST_F(MergeTest, ExportWritesEveryRowAsIfTyped)
{
    chooseTable(table);
    // The name given is a pattern for the rows: disc.png becomes disc-1.png, disc-2.png and
    // disc-3.png.
    dialogs->answerFile(path("out/disc.png"));
    QDir().mkpath(path("out"));
    dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), QStringList({"disc-1.png", "disc-2.png", "disc-3.png"}));

    // Row 2 with its values put in by hand. The third text is left out because its field has no
    // column and reads the same either way.
    const QStringList row2{"For Konstantinopoulou, Alexandra", "Disc 2 of 3"};
    // The merge ends first, so that the typed texts are exported as an ordinary label, to the one
    // name given and without a number.
    click("EndMergeButton");
    for (int item = 0; item < 2; ++item) {
        form->TextCheckListBox->setItemIndex(item);
        dialogs->answerQuery(row2[item]);
        dispatchEvent([&] { form->ModifySpeedButtonClick(form->ModifySpeedButton); });
    }
    dialogs->answerFile(path("typed.png"));
    dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
    // The files must match byte for byte. The line after shows that the comparison can fail:
    // another row gives another file.
    EXPECT_TRUE(contents(path("out/disc-2.png")) == contents(path("typed.png")));
    EXPECT_FALSE(contents(path("out/disc-1.png")) == contents(path("typed.png")));

    // Again over the files: asked once, and No writes nothing.
    dispatchEvent([&] { form->UndoDesign(nullptr); });
    dispatchEvent([&] { form->UndoDesign(nullptr); });
    dispatchEvent([&] { form->UndoDesign(nullptr); });
    // Three undos for three steps: two typed texts and the end of the merge. The row is the first
    // because no other was shown before.
    ASSERT_EQ(rowShown(), "Row 1 of 3");
    const QByteArray first = contents(path("out/disc-1.png"));
    // With one of the three files gone, No has to hold back the missing one as well as the two
    // that would be written over.
    QFile::remove(path("out/disc-3.png"));
    dialogs->answerFile(path("out/disc.png"));
    dialogs->answerQuestion(MsgButton::No);
    dialogs->calls.clear();
    dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
    // One question stands for the whole export, although two of its files exist.
    EXPECT_EQ(dialogs->calls.filter("question:").size(), 1);
    EXPECT_FALSE(QFile::exists(path("out/disc-3.png")));
    EXPECT_EQ(contents(path("out/disc-1.png")), first);
}

// Print: one row to a page at the corner, on a sheet the rows fill its
// positions page after page, and the "Rows" range chooses the rows.
TEST_F(MergeTest, PrintPrintsEachRowChosen)
{
    chooseTable(table);
    QString sheet;
    // Looks for a sheet that takes this label and has exactly two positions, on which the page
    // count below depends. There is no break, so the last match is used.
    for (const Stock &stock : sheetStocks()) {
        if (stockFit(stock, 0).fits && stock.centres.size() == 2)
            sheet = stock.name();
    }
    ASSERT_FALSE(sheet.isEmpty());
    const auto print = [&](const QString &file, int first, int last, bool onSheet) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        pdf.setResolution(300);
        dialogs->printer = &pdf;
        // Rows are counted from 0 here, and a last row of -1 means up to the end: 0 and -1 print
        // all three, 1 and 2 print Bob and the row before him.
        dialogs->answerPrintRows(first, last, "Disc printer");
        PrintPlacement placement;
        placement.quality = PrintQuality::Sharp; // texts as text, to read back
        if (onSheet) {
            placement.where = PrintWhere::Sheet;
            placement.sheet = sheet;
            placement.positions = {1, 2};
        }
        // Stored under the same printer name that the dialog answers with; under another name the
        // placement would not be found for this print.
        state(form).PrinterOffsets.setPlacement("Disc printer", placement);
        dispatchEvent([&] { form->PrintSpeedButtonClick(form->PrintSpeedButton); });
        // The dialog is told of all three rows even when the answer then picks fewer.
        EXPECT_EQ(dialogs->lastMergeRows, 3);
        // Takes what follows "Pages:" up to the end of that line and reads it as a number.
        return toolText("pdfinfo", {file}).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
    };
    EXPECT_EQ(print(path("corner.pdf"), 0, -1, false), 3);
    // Three rows on a sheet of two positions: the first page takes two and the second takes the
    // third, so there are 2 pages.
    EXPECT_EQ(print(path("sheet.pdf"), 0, -1, true), 2);
    EXPECT_EQ(print(path("range.pdf"), 1, 2, false), 2);
    const QString text = toolText("pdftotext", {path("range.pdf"), "-"});
    EXPECT_FALSE(text.contains("Ann"));
    EXPECT_TRUE(text.contains("Bob"));
    // Reads the second page alone, where the row left over must stand by itself. Line breaks are
    // folded into spaces so that the words can be searched for together.
    const QString onSheet = toolText("pdftotext", {"-f", "2", "-l", "2", path("sheet.pdf"), "-"}).simplified();
    EXPECT_TRUE(onSheet.contains("For Bob") && !onSheet.contains("Ann")) << onSheet.toStdString();
}

} // namespace sleevo::test
