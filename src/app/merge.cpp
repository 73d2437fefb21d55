// Merge: a table's rows drawn into the design one at a time, on the surface,
// in print and in export.

#include "app/merge.h"

#include "app/sleevoform.h"
#include "document/labelfile.h"
#include "document/paths.h"
#include "picture/apperror.h"

#include <QLabel>

namespace sleevo {

void TSleevoForm::CreateMergeNavigator()
{
    // The strip below is a child of Panel1, so the left panel must have been created before this
    // runs.
    mMerge = std::make_unique<TMergeView>();
    OpenTableDialog.Filter = QStringLiteral("Tables (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|All Files (*.*)|*.*");
    // Fixed places, as the command strip's buttons have.
    auto *nav = new QWidget(Panel1);
    nav->setObjectName(QStringLiteral("MergeNavigator"));
    nav->setAutoFillBackground(true);
    // In design pixels the parts lie at 0 to 24, 26 to 118, 120 to 144 and 146 to 218, which gives
    // the strip its width of 218.
    nav->resize(scaled(218), scaled(20));
    const auto button = [&](const char *name, const QString &text, const QString &tip, int left, int width) {
        auto *b = new TSpeedButton(nav);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setGeometry(scaled(left), 0, scaled(width), scaled(20));
        return b;
    };
    mMerge->previous = button("PreviousRowButton", QStringLiteral("\u25c0"), QStringLiteral("Previous row"), 0, 24);
    mMerge->position = new QLabel(nav);
    mMerge->position->setObjectName(QStringLiteral("MergeRowLabel"));
    mMerge->position->setAlignment(Qt::AlignCenter);
    mMerge->position->setGeometry(scaled(26), 0, scaled(92), scaled(20));
    mMerge->next = button("NextRowButton", QStringLiteral("\u25b6"), QStringLiteral("Next row"), 120, 24);
    mMerge->end = button("EndMergeButton", QStringLiteral("End merge"), QStringLiteral("Show the fields as typed"),
                         146, 72);
    // The row is read when the click comes, not when the handler is made; a step past either end
    // is caught by the clamp in MergeRowClick.
    mMerge->previous->OnClick = [this](QObject *s) { MergeRowClick(s, mMerge->row - 1); };
    mMerge->next->OnClick = [this](QObject *s) { MergeRowClick(s, mMerge->row + 1); };
    mMerge->end->OnClick = [this](QObject *s) { EndMergeClick(s); };
    mMerge->navigator = nav;
    nav->hide();
}

const TMergeTable *TSleevoForm::MergeTable() const
{
    // The design must name a table and the view must hold that very one. After a failed read the
    // paths agree but the table is null, so the callers fall back to the fields as typed.
    const bool merging = !mDesign.mergeTable.isEmpty() && mMerge && mMerge->table
        && mMerge->path == mDesign.mergeTable;
    return merging ? mMerge->table.get() : nullptr;
}

TDesign TSleevoForm::ShownDesign() const
{
    const TMergeTable *table = MergeTable();
    return table ? mergedDesign(mDesign, *table, mMerge->row, mPpi) : mDesign;
}

void TSleevoForm::ReadMergeTable(bool warn)
{
    // Comparing paths also skips a table whose read has already failed, so its notice is not
    // repeated. ForgetMergeTable clears the path, which makes the next call read again.
    if (!mMerge || mDesign.mergeTable.isEmpty() || mDesign.mergeTable == mMerge->path)
        return;
    // All three are set before the read, so a failure cannot leave the earlier table's rows under
    // the new name.
    mMerge->path = mDesign.mergeTable;
    mMerge->table.reset();
    mMerge->row = 0;
    try {
        mMerge->table = std::make_shared<const TMergeTable>(readMergeTable(mDesign.mergeTable));
    } catch (const AppError &e) {
        if (warn)
            mDialogs->notice(errorReportText(e.message()) + QStringLiteral(" The fields are shown as typed."));
    }
}

void TSleevoForm::ForgetMergeTable()
{
    if (!mMerge)
        return;
    mMerge->path.clear();
    mMerge->table.reset();
    mMerge->row = 0;
}

void TSleevoForm::ShowMergeNavigator()
{
    if (!mMerge)
        return;
    const TMergeTable *table = MergeTable();
    mMerge->navigator->setVisible(table);
    if (!table)
        return;
    mMerge->position->setText(QStringLiteral("Row %1 of %2").arg(mMerge->row + 1).arg(table->rowCount()));
    mMerge->previous->setEnabled(mMerge->row > 0);
    // With 40 rows the button works up to row 38, as 38 + 1 < 40, and is off at row 39, shown as
    // "Row 40 of 40".
    mMerge->next->setEnabled(mMerge->row + 1 < table->rowCount());
    QWidget *nav = mMerge->navigator;
    // The workspace's top right corner, in the band between the command strip
    // and the label.
    nav->move(Panel1->width() - nav->width() - scaled(4), 0);
    nav->raise();
}

void TSleevoForm::MergeDataClick(QObject *Sender)
{
    FormClick(Sender);
    if (!mDialogs->openFileDialog(OpenTableDialog))
        return;
    const QString path = OpenTableDialog.FileName;
    OpenTableDialog.InitialDir = folderOf(path);
    // Read whole first: a table that is refused changes nothing.
    auto table = std::make_shared<const TMergeTable>(readMergeTable(path));
    mMerge->path = path;
    mMerge->table = std::move(table);
    mMerge->row = 0;
    mDesign.mergeTable = path;
    ShowDesign();
    SetModified();
}

void TSleevoForm::EndMergeClick(QObject *Sender)
{
    FormClick(Sender);
    if (mDesign.mergeTable.isEmpty())
        return;
    // Only the design's name for the table goes. The view keeps path, rows and current row, so a
    // design that names the table again shows the same row.
    mDesign.mergeTable.clear();
    ShowDesign();
    SetModified();
}

void TSleevoForm::MergeRowClick(QObject *Sender, int row)
{
    FormClick(Sender);
    const TMergeTable *table = MergeTable();
    if (!table)
        return;
    // With 40 rows, -1 becomes 0 and 40 becomes 39. The row belongs to the view, not to the
    // design, so stepping does not mark the label modified.
    mMerge->row = std::clamp(row, 0, table->rowCount() - 1);
    ShowDesign();
}

} // namespace sleevo
