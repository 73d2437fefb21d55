#pragma once

// sleevo-export: labels exported without a window, each read as Open reads it
// and written as Export writes it.

#include "batch/workers.h"
#include "document/mergetable.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

namespace sleevo {

// What a sleevo-export command line asks for.
struct ExportJob {
    enum class Action { Export, Help, Version, Usage, ListSheets };
    Action action = Action::Export;
    QString problem;    // Usage: what is wrong with the command line
    int ppi = 96;
    int jobs = 0;       // labels exported at once; 0: one per processor
    QStringList labels; // in the order given
    QString output;     // one label: the picture file to write
    QString format;     // several labels: the extension, lower case with its dot
    QString outputDir;  // several labels: where their pictures go
    QString sheet;      // a label sheet stock: the whole sheet page as PDF
    QList<int> positions; // the sheet's positions the label goes to, from 1
    QString merge;        // a table whose rows are merged into the one label
    QString nameColumn;   // the table's column that names a merge's pictures
};

// The sheet stocks, a line each, fields parted by tabs: name, description,
// paper, label size, positions, where it was read, and its other names.
QString sheetListText();
// How many stocks and templates were read.
QString sheetCountText();

constexpr int kMinExportPpi = 24;
constexpr int kMaxExportPpi = 2400;
constexpr int kMaxExportJobs = 256;

ExportJob parseExportArguments(const QStringList &args);
// The two forms of the command; the usage text starts with them.
QString exportSynopsis();
QString exportUsageText();
QString exportVersionText();

// Where a label's picture goes: its file name without its last extension, in
// folder, with the format's extension.
QString batchOutputName(const QString &folder, const QString &label, const QString &extension);

// The pictures of a merge of label's rows in folder: named by
// mergeFileNames, with the format's extension.
QStringList mergeOutputNames(const QString &folder, const QString &label, const QString &extension,
                             const TMergeTable &table, int nameColumn);

// How many labels job exports at once.
int exportJobCount(const ExportJob &job);

// Exports every label of job. Each message goes to say as "LABEL: message";
// progress (when given) hears of each label as its turn to be told comes. Jobs
// beyond the first go to workers while there are some, and are threads of
// this process after. Returns the exit status: 0 when every picture was
// written, 1 when any was not.
int runExportJob(const ExportJob &job, const std::function<void(const QString &)> &say,
                 const std::function<void(int done, int total, const QString &label)> &progress = {},
                 ExportWorkers workers = {});

// A worker's part of a batch: exports each label its parent asks on fd, by
// job's settings, until the parent closes it. Returns the exit status.
int serveExportJob(const ExportJob &job, int fd);

} // namespace sleevo
