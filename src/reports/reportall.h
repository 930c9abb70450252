#pragma once

#include "reports/reportdata.h"
#include "reports/reportparty.h"
#include "reports/reportprintinfo.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QThreadPool;
class TMainDM;
class ReportPrompts;

// The reports of the whole office for one fiscal year, one file per labour insurance number:
// every company in COMP_CODE order, each non-empty number in ROU_ORDER order. A number without
// completed works in the year is skipped unless its 元請実績なし report is asked for. One
// number that fails is reported and the others go on.
namespace ReportAll {

// One number to report, or a company whose numbers cannot all be read (its problem).
struct Target
{
    ReportParty party;
    QString problem;

    QString NumberText() const;  // "13101512345-000", the printed cells' digits however it was typed
};

// The figures of one written report, as summary.csv lists them.
struct Figures
{
    int sheets = 0;                 // 報告書枚数
    double ukeoi = 0;               // 請負金額合計
    double chinginThousands = 0;    // 賃金総額合計(千円)
    double hokenryou = 0;           // 保険料額合計
    qint64 ippan = 0;               // 一般拠出金額

    // The 合計 line and the contribution of the summary table.
    static Figures Of(const ReportData &data, int sheets);
};

struct Result
{
    enum class Outcome { Written, Skipped, Failed };

    Target target;
    Outcome outcome = Outcome::Failed;
    QString fileName;  // the name it is (or would have been) written under
    QString reason;    // why it was skipped or failed
    Figures figures;
    bool hasCalcType2 = false;  // recomputed for industry 31
};

struct Options
{
    int FiscalYear = 0;
    bool MatomePrint = false;   // 500万円未満の工事をまとめて印刷する
    bool IncludeEmpty = false;  // the 元請実績なし report of numbers without works
    ReportPrintInfo Info;       // the filing details and copies of every report
};

// Writes one report's document to path and returns its number of report sheets. Throws on
// failure and leaves an existing file at path as it was.
using DocumentWriter =
    std::function<int(const ReportData &data, const ReportParty &party, const ReportPrintInfo &info, const QString &path)>;

// One report of a batch given to a BatchWriter: what to write and where, then what came of it.
struct BatchJob
{
    const ReportData *data = nullptr;
    const ReportParty *party = nullptr;
    QString path;

    bool written = false;
    int sheets = 0;   // once written
    QString failure;  // otherwise
};

// Writes several reports' documents at once, each to its own path as a DocumentWriter would,
// and fills in each job's outcome; one failing leaves the others to be written.
using BatchWriter = std::function<void(std::vector<BatchJob> &jobs, const ReportPrintInfo &info)>;

// <COMP_CODE>_<number>_<Y>.pdf, the number written as RouNumber::Text gives it (the digits of
// the printed cells, 13101512345-000), every character a file name cannot hold
// (path separators, \ : * ? " < > |, control characters) replaced by "_".
QString FileName(const ReportParty &party, int fiscalYear);

// The numbers to report, in order. Throws fb::Error.
std::vector<Target> ListTargets(TMainDM &dm);

// As many threads as the machine runs at once, for drawing documents while the next report
// is read.
int DefaultWriters();

class Runner
{
public:
    // prompts answers the build's questions (the 2013 contribution rate) for every number.
    // With writers > 0 the documents given to Submit are written on that many threads of the
    // runner's own (the writer must then be safe to call from them); with 0 Submit writes
    // them in place. With a batch writer as well, Submit gathers up to BatchSize documents
    // and hands them to a writer thread together (Write still writes one in place).
    Runner(TMainDM &dm, const Options &options, DocumentWriter writer, ReportPrompts &prompts, int writers = 0,
           BatchWriter batchWriter = {});
    // Waits for the documents still being written: each file is whole or absent.
    ~Runner();
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    // Builds and writes one target into folder. A failure of that number is its result; a
    // server that is gone or refuses the user throws fb::Error instead, ending the run.
    Result Write(const Target &target, const QString &folder);

    // Documents gathered before they go to a writer together. The first batches are smaller
    // (1, 1, 2, 4, …), so that the first files are there at once.
    static constexpr int BatchSize = 16;
    void SetBatchSize(int documents) { m_batchSize = std::max(1, documents); }

    // Builds one target here (the database is read on this thread only) and leaves its
    // document to a writer; fb::Error as Write. Waits while every writer is busy, so no more
    // than one document (one batch) per writer is held besides the batch being gathered.
    // Results come from Next in the order of Submit.
    void Submit(const Target &target, const QString &folder);
    // Results submitted and not yet taken.
    int Pending() const;
    // Whether the oldest result not taken is there without waiting.
    bool Ready() const;
    // On a stop: the documents gathered and not yet handed to a writer are not written, and
    // their results and those submitted after them are dropped; the rest come from Next.
    void DropGathered();
    // The oldest result not taken, once its file is written; the batch it waits in, if any,
    // goes to a writer now.
    Result Next();

private:
    struct Slot
    {
        std::future<Result> result;
        bool writing = false;  // handed to a writer thread
        bool gathering = false;  // in the batch not yet handed over
    };
    struct Prepared;
    struct Batch;
    Prepared prepare(const Target &target, const QString &folder);
    Result finish(Prepared prepared) const;
    void finishBatch(Batch &batch) const;
    // Hands the gathered batch to a writer once one is free.
    void dispatch();

    TMainDM &m_dm;
    Options m_options;
    DocumentWriter m_writer;
    ReportPrompts &m_prompts;
    QSet<QString> m_usedNames;  // lower case, so that names differing in case do not collide
    std::deque<Slot> m_slots;
    std::unique_ptr<QThreadPool> m_pool;
    BatchWriter m_batchWriter;
    std::unique_ptr<Batch> m_gathering;
    int m_batchSize = BatchSize;
    int m_dispatched = 0;  // batches handed to writers so far
    std::deque<std::future<void>> m_batches;  // handed to writers, oldest first
};

// summary.csv: a header line and one line per written report, Shift-JIS, CRLF.
QByteArray SummaryCsv(const std::vector<Result> &results);
inline constexpr char SummaryFileName[] = "summary.csv";

// The closing summary: counts, then one line per failure and per skip with the reason.
QStringList SummaryLines(const std::vector<Result> &results, int total, bool cancelled);

} // namespace ReportAll
