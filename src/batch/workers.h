#pragma once

// A batch's worker processes: sleevo-export started again, exporting the labels
// its parent hands it, one at a time, over a socket. Each has its own toolkit,
// so two jobs never wait on each other's font lock.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace sleevo {

// What exporting one label came to: what was said on the way, in order, and
// the failure's report text (empty when the picture was written).
struct LabelResult {
    QStringList messages;
    QString failure;
};

// Set in a worker's environment; its standard input is then the socket.
constexpr char kExportWorkerVariable[] = "SLEEVO_EXPORT_WORKER";

// A frame: its length in four bytes, low byte first, then its bytes. Both
// return false at the end of the stream or on any failure.
bool writeFrame(int fd, const QByteArray &bytes);
bool readFrame(int fd, QByteArray &bytes);

// A request names the label, the picture to write and, in a merge, the table's
// row (from 0; -1 for none).
QByteArray encodeRequest(const QString &label, const QString &output, int row = -1);
bool decodeRequest(const QByteArray &bytes, QString &label, QString &output, int &row);
QByteArray encodeResult(const LabelResult &result);
bool decodeResult(const QByteArray &bytes, LabelResult &result);

// A worker's side: hands each label asked on fd to exportOne, with the reply
// that tells the parent what it came to (from any thread, in the order asked),
// until the parent closes its end. Returns the exit status: 0 at a clean end,
// 1 when the stream broke.
using ExportReply = std::function<void(const LabelResult &)>;
int serveExportRequests(int fd,
                        const std::function<void(const QString &label, const QString &output, int row,
                                                 const ExportReply &)> &exportOne);

// The parent's side of one worker.
class ExportWorker {
public:
    // program (sleevo-export: this program again) with args and the worker's
    // variable set; none when it cannot be started. What it would say goes
    // nowhere: its parent tells of each label, and of a worker that stopped.
    static std::unique_ptr<ExportWorker> start(const QString &program, const QStringList &args);
    ~ExportWorker();
    ExportWorker(const ExportWorker &) = delete;
    ExportWorker &operator=(const ExportWorker &) = delete;

    // Asks the worker to export a label; it answers in the order asked. The
    // answer is none when it stopped on the way, and then stopped() says how.
    bool ask(const QString &label, const QString &output, int row = -1);
    std::optional<LabelResult> answer();
    QString stopped();
    pid_t pid() const { return mPid; }

private:
    ExportWorker(pid_t pid, int fd) : mPid(pid), mFd(fd) {}
    int waitForEnd();
    pid_t mPid;
    int mFd;
    std::optional<int> mStatus; // as waitpid gave it, once it ended
};

using ExportWorkers = std::vector<std::unique_ptr<ExportWorker>>;

// count workers, each given args; fewer when some cannot be started.
ExportWorkers startExportWorkers(const QString &program, const QStringList &args, int count);

} // namespace sleevo
