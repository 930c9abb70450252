/*
 * Runs the office-wide export. ListTargets turns every company and its numbers into targets, and a
 * Runner turns each target into a file. Runner::prepare builds the report data on the calling
 * thread and reserves a file name. finish or finishBatch then writes the document, either in place
 * or on the runner's pool, where documents go over one at a time or gathered into batches of
 * growing size. Each submitted target holds a slot in m_slots with a future, so Next returns
 * results in Submit order. SummaryCsv and SummaryLines turn the collected results into summary.csv
 * and the closing message.
 */
#include "reports/reportall.h"

#include "company/rounumber.h"
#include "data/maindm.h"
#include "fb/cp932.h"
#include "fb/error.h"
#include "reports/reportbuilder.h"
#include "reports/reportfields.h"
#include "reports/reportmessages.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

namespace ReportAll {
namespace {

bool unsafeInFileName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
}

// Works per UTF-16 unit; a surrogate half is neither below 0x20 nor in the list, so characters
// outside the BMP pass unchanged.
QString safePart(QString text)
{
    for (QChar &c : text) {
        if (unsafeInFileName(c))
            c = QLatin1Char('_');
    }
    return text;
}

// A row whose two parts are both blank is an unused number slot; ListTargets skips it without
// reporting it.
bool isEmptyNumber(const CompanyStore::RouhoRow &r)
{
    return r.kikanNum.trimmed().isEmpty() && r.edaNum.trimmed().isEmpty();
}

QString companyCode(const CompanyStore::CompanyRow &c)
{
    // A company without a code gives an empty text, so its file name then starts with "_".
    return c.compCode ? QString::number(*c.compCode) : QString();
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
QString csvField(const QString &text)
{
    // Example: ab,c becomes "ab,c" and a"b becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A CSV text cell. A spreadsheet would read one beginning with = + - @, a tab or a carriage
// return as a formula: such a cell is written quoted with a leading apostrophe, so that it is
// shown as the text it is. Figures are written with csvField and stay numbers.
QString csvText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // An empty text goes through csvField unchanged. Example: -5 in a name column is written as
    // "'-5".
    if (text.isEmpty() || !formulaStarts.contains(text.front()))
        return csvField(text);
    return QLatin1String("\"'") + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString describe(const Target &t)
{
    // A target with a problem has no number to show, so only the code and the name appear.
    const QString number = t.problem.isEmpty() ? QStringLiteral(" ") + t.NumberText() : QString();
    return QStringLiteral("%1　%2%3").arg(companyCode(t.party.company), t.party.company.compName, number);
}

} // namespace

QString Target::NumberText() const
{
    return RouNumber::Text(party.rouho.kikanNum, party.rouho.edaNum);
}

// CHINGIN and CHINGIN2 of FormatedSoukatsu are already floored to thousands by BuildSoukatsuData,
// so their sum is the wage total in thousands of yen. Figures that have no value count as 0.
Figures Figures::Of(const ReportData &data, int sheets)
{
    Figures f;
    f.sheets = sheets;
    double chingin = 0;
    double chingin2 = 0;
    for (const SoukatsuRow &line : data.FormatedSoukatsu) {
        f.ukeoi += line.UKEOI.value_or(0);
        chingin += line.CHINGIN.value_or(0);
        chingin2 += line.CHINGIN2.value_or(0);
        f.hokenryou += line.SUM_HOKENRYOU.value_or(0);
    }
    f.chinginThousands = chingin + chingin2;
    f.ippan = data.Ippan.Gaku;
    return f;
}

QString FileName(const ReportParty &party, int fiscalYear)
{
    return QStringLiteral("%1_%2_%3.pdf")
        .arg(safePart(companyCode(party.company)), safePart(RouNumber::Text(party.rouho.kikanNum, party.rouho.edaNum)))
        .arg(fiscalYear);
}

// Each company gives one target per non-empty number, in the order loadAllRouho returns them,
// followed by at most one problem target that names the rows without a ROU_ID. A company with no
// entry in allNumbers gets an empty list and so no target.
std::vector<Target> ListTargets(TMainDM &dm)
{
    std::vector<Target> targets;
    CompanyStore store(dm.IBDatabase(), dm.IBTransaction());
    // The companies first: their read starts the snapshot the numbers are read in too.
    const QList<CompanyStore::CompanyRow> companies = store.loadCompanies();
    const QHash<int, CompanyStore::RouhoRows> allNumbers = store.loadAllRouho();
    for (const CompanyStore::CompanyRow &company : companies) {
        QStringList missing;
        const CompanyStore::RouhoRows numbers = allNumbers.value(company.compId);
        for (size_t i = 0; i < numbers.size(); ++i) {
            const CompanyStore::RouhoRow &r = numbers[i];
            // Positions are 1-based: missing rows 2 and 4 give "2/4".
            if (r.rouId == 0)
                missing << QString::number(i + 1);
            else if (!isEmptyNumber(r))
                targets.push_back({{company, r}, {}});
        }
        // The company editor keeps four numbers; a company without them was changed elsewhere.
        if (!missing.isEmpty()) {
            Target broken;
            broken.party.company = company;
            broken.problem = QStringLiteral("労働保険番号の行がありません（%1番目）。会社情報の管理で保存し直してください。")
                                 .arg(missing.join(QLatin1Char('/')));
            targets.push_back(broken);
        }
    }
    return targets;
}

int DefaultWriters()
{
    // Example: a machine reporting 8 threads gets 4; a report of 0 or less gives 1.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// A built report on its way to a file, or the result it already has.
struct Runner::Prepared
{
    Result result;
    std::optional<ReportData> data;  // set when a document is to be written
    QString path;
};

// Documents gathered for one writer, and the results promised for them.
struct Runner::Batch
{
    std::vector<Prepared> prepared;
    std::vector<std::promise<Result>> results;
};

Runner::Runner(TMainDM &dm, const Options &options, DocumentWriter writer, ReportPrompts &prompts, int writers,
               BatchWriter batchWriter)
    : m_dm(dm)
    , m_options(options)
    , m_writer(std::move(writer))
    , m_prompts(prompts)
    , m_batchWriter(std::move(batchWriter))
{
    // With 0 writers no pool exists. Submit then finishes every document in place, never gathers a
    // batch, and so never reaches dispatch.
    if (writers > 0) {
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(writers);
        // The threads keep their fonts from one document to the next.
        m_pool->setExpiryTimeout(-1);
    }
}

Runner::~Runner()
{
    // Pool tasks capture this; waiting here keeps them from running after the runner's members are
    // gone.
    if (m_pool)
        m_pool->waitForDone();
}

// Returns either a final result with no data (problem, skip, duplicate name or build error) or
// data and a path ready for finish. The outcome stays Failed unless it is set, so every early
// return with a reason is a failure except the Skipped one.
Runner::Prepared Runner::prepare(const Target &target, const QString &folder)
{
    Prepared p;
    Result &result = p.result;
    result.target = target;
    if (!target.problem.isEmpty()) {
        result.reason = target.problem;
        return p;
    }
    result.fileName = FileName(target.party, m_options.FiscalYear);
    try {
        ReportRequest request;
        request.ROU_ID = target.party.rouho.rouId;
        request.MeritUse = target.party.rouho.meritUse;
        request.FiscalYear = m_options.FiscalYear;
        request.MatomePrint = m_options.MatomePrint;
        request.MotoukePrint = m_options.IncludeEmpty;
        ReportBuilder builder(m_dm);
        ReportData data = builder.Build(request, m_prompts);
        if (data.status == ReportData::Status::NoRecords) {
            result.outcome = Result::Outcome::Skipped;
            result.reason = QStringLiteral("この年度に完了した工事がありません。");
            return p;
        }
        result.hasCalcType2 = data.HasCalcType2;
        // Two numbers that give the same name would overwrite each other's report.
        const QString key = result.fileName.toLower();
        if (m_usedNames.contains(key)) {
            result.reason = QStringLiteral("同じファイル名になる労働保険番号が先に書き出されています。");
            return p;
        }
        m_usedNames.insert(key);
        p.path = QDir(folder).filePath(result.fileName);
        p.data = std::move(data);
    } catch (const fb::Error &e) {
        // Without the server every further number would fail the same way: the run ends.
        if (e.kind() == fb::Error::Kind::ConnectionLost || e.kind() == fb::Error::Kind::Unreachable
            || e.kind() == fb::Error::Kind::Login)
            throw;
        result.reason = e.message();
    } catch (const std::exception &e) {
        result.reason = QString::fromUtf8(e.what());
    }
    return p;
}

// Const, and reads only m_writer and m_options, which nothing changes after construction; prepare
// alone touches m_usedNames and the database, on the submitting thread.
Result Runner::finish(Prepared p) const
{
    Result &result = p.result;
    if (!p.data)
        return result;
    try {
        // The writer's sheet count feeds Figures; a throw leaves the outcome Failed, with the
        // message as the reason.
        const int sheets = m_writer(*p.data, result.target.party, m_options.Info, p.path);
        result.figures = Figures::Of(*p.data, sheets);
        result.outcome = Result::Outcome::Written;
    } catch (const std::exception &e) {
        result.reason = QString::fromUtf8(e.what());
    }
    return result;
}

// Runs on a pool thread. The jobs point into batch.prepared, which is not resized while the writer
// runs; the task's shared_ptr keeps the batch alive after dispatch returns. A throw from the
// writer fails every job of the batch with its message; otherwise each job keeps its own outcome.
// Setting each promise releases the future of the matching slot.
void Runner::finishBatch(Batch &batch) const
{
    std::vector<BatchJob> jobs;
    jobs.reserve(batch.prepared.size());
    for (Prepared &p : batch.prepared) {
        BatchJob &job = jobs.emplace_back();
        // Submit gathers only entries that have data, so this dereference always has a value.
        job.data = &*p.data;
        job.party = &p.result.target.party;
        job.path = p.path;
    }
    QString failure;
    try {
        m_batchWriter(jobs, m_options.Info);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Result &result = batch.prepared[i].result;
        if (!failure.isEmpty()) {
            result.reason = failure;
        } else if (jobs[i].written) {
            result.figures = Figures::Of(*batch.prepared[i].data, jobs[i].sheets);
            result.outcome = Result::Outcome::Written;
        } else {
            result.reason = jobs[i].failure;
        }
        batch.results[i].set_value(std::move(result));
    }
}

// Completed batches are dropped first. While as many batches are in flight as the pool has
// threads, the oldest one is waited on, so no more than maxThreadCount batches are out besides the
// one being gathered.
void Runner::dispatch()
{
    if (!m_gathering)
        return;
    // One batch per writer at most: wait for the oldest still being written.
    for (;;) {
        std::erase_if(m_batches, [](const std::future<void> &b) {
            return b.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        if (int(m_batches.size()) < m_pool->maxThreadCount())
            break;
        m_batches.front().wait();
    }
    // Only the batch now handed over is gathering, so clearing every flag marks just its slots;
    // Ready and Next then treat them as handed over.
    for (Slot &s : m_slots)
        s.gathering = false;
    auto batch = std::shared_ptr<Batch>(m_gathering.release());
    // The packaged_task sits in a shared_ptr because QThreadPool::start needs a copyable callable;
    // the future is kept before the task can run.
    auto task = std::make_shared<std::packaged_task<void()>>([this, batch] { finishBatch(*batch); });
    m_batches.push_back(task->get_future());
    m_pool->start([task] { (*task)(); });
    // Drives the growing batch limit in Submit.
    ++m_dispatched;
}

void Runner::DropGathered()
{
    if (!m_gathering)
        return;
    // Slots are appended in Submit order, so erasing from the first gathering slot to the end also
    // drops slots submitted later, including those finished in place.
    const auto first = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return s.gathering; });
    m_slots.erase(first, m_slots.end());
    m_gathering.reset();
}

// Ignores the pool and any batch: the document is built and written on this thread.
Result Runner::Write(const Target &target, const QString &folder)
{
    return finish(prepare(target, folder));
}

void Runner::Submit(const Target &target, const QString &folder)
{
    Prepared p = prepare(target, folder);
    Slot &slot = m_slots.emplace_back();
    // Results that need no writing, and every result when there is no pool, are finished now into
    // a ready future; they still take a slot, so Next keeps Submit order.
    if (!m_pool || !p.data) {
        std::promise<Result> done;
        done.set_value(finish(std::move(p)));
        slot.result = done.get_future();
        return;
    }
    if (m_batchWriter) {
        if (!m_gathering)
            m_gathering = std::make_unique<Batch>();
        slot.result = m_gathering->results.emplace_back().get_future();
        slot.writing = true;
        slot.gathering = true;
        m_gathering->prepared.push_back(std::move(p));
        // The limit grows with the batches handed over: m_dispatched 0 and 1 give 1, 2 gives 2, 3
        // gives 4, 5 gives 16. The shift is capped at 16, and m_batchSize bounds the result.
        const int limit = m_dispatched < 2 ? 1 : 1 << std::min(m_dispatched - 1, 16);
        if (int(m_gathering->prepared.size()) >= std::min(limit, m_batchSize))
            dispatch();
        return;
    }
    // One document per writer at most: wait for the oldest still being written.
    int busy = 0;
    // Counts the documents still being written, then waits on the oldest busy ones until fewer
    // than maxThreadCount remain.
    for (Slot &s : m_slots)
        busy += s.writing && s.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    for (Slot &s : m_slots) {
        if (busy < m_pool->maxThreadCount())
            break;
        if (s.writing && s.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            s.result.wait();
            --busy;
        }
    }
    // The Prepared moves into a shared_ptr so that the lambda, and the task holding it, stay
    // copyable for QThreadPool::start; mutable lets finish take it by move.
    auto task = std::make_shared<std::packaged_task<Result()>>(
        [this, prepared = std::make_shared<Prepared>(std::move(p))]() mutable { return finish(std::move(*prepared)); });
    slot.result = task->get_future();
    slot.writing = true;
    m_pool->start([task] { (*task)(); });
}

int Runner::Pending() const
{
    // Gathering slots count too, although their batch has not gone to a writer yet.
    return int(m_slots.size());
}

bool Runner::Ready() const
{
    // A gathering slot is reported as not ready without asking its future, which stays unset until
    // its batch has been handed over and written.
    return !m_slots.empty() && !m_slots.front().gathering
        && m_slots.front().result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

Result Runner::Next()
{
    if (m_slots.empty())
        throw std::logic_error("ReportAll::Runner::Next without a result");
    // Its promise is set only by finishBatch, so get would otherwise wait on a batch that is never
    // handed over.
    if (m_slots.front().gathering)
        dispatch();
    Slot slot = std::move(m_slots.front());
    m_slots.pop_front();
    return slot.result.get();
}

// Only Written results appear. Names and numbers go through csvText; the code goes through
// csvField, and the figures are plain numbers. Lines are joined and ended with CRLF, then
// converted to CP932.
QByteArray SummaryCsv(const std::vector<Result> &results)
{
    QStringList lines{QStringLiteral("会社コード,会社名,労働保険番号,報告書枚数,請負金額合計,賃金総額合計(千円),保険料額合計,一般拠出金額")};
    for (const Result &r : results) {
        if (r.outcome != Result::Outcome::Written)
            continue;
        const Figures &f = r.figures;
        lines << QStringList{csvField(companyCode(r.target.party.company)), csvText(r.target.party.company.compName),
                             csvText(r.target.NumberText()), QString::number(f.sheets), ReportFields::NumberText(f.ukeoi),
                             ReportFields::NumberText(f.chinginThousands), ReportFields::NumberText(f.hokenryou),
                             QString::number(f.ippan)}
                     .join(QLatin1Char(','));
    }
    return fb::toCp932(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
}

// Counts each outcome. Failures get a detail line, and written reports recomputed with CALC_TYPE 2
// are listed after the instruction; skips are only counted.
QStringList SummaryLines(const std::vector<Result> &results, int total, bool cancelled)
{
    int written = 0;
    int skipped = 0;
    int failed = 0;
    QStringList details;
    QStringList recomputed;
    for (const Result &r : results) {
        switch (r.outcome) {
        case Result::Outcome::Written:
            ++written;
            if (r.hasCalcType2)
                recomputed << QStringLiteral("  ") + describe(r.target);
            break;
        case Result::Outcome::Skipped:
            ++skipped;
            break;
        case Result::Outcome::Failed:
            ++failed;
            details << QStringLiteral("  失敗: %1: %2").arg(describe(r.target), r.reason);
            break;
        }
    }
    QStringList lines;
    lines << QStringLiteral("書き出し %1件、スキップ %2件（工事なし）、失敗 %3件").arg(written).arg(skipped).arg(failed);
    if (cancelled)
        lines << QStringLiteral("中止しました（%1件中 %2件まで処理）。").arg(total).arg(results.size());
    lines << details;
    if (!recomputed.isEmpty()) {
        lines << ReportMessages::Cd31Instruction() + QStringLiteral("、修正後の労務比率・労災保険率で再計算した報告書:");
        lines << recomputed;
    }
    return lines;
}

} // namespace ReportAll
