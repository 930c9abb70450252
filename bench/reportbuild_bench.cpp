// Cost of building one report next to reading its works: 10,000 works of one labour insurance
// number in one fiscal year. Prints the median times of a plain read of the works query and of
// the whole build, and their ratio; exits 1 when the build costs 1.1 reads or more.

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "reports/reportbuilder.h"
#include "reports/reportprompts.h"
#include "fbserver.h"
#include "testdb.h"

#include <memory>

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One number's works, all under ROU_ID 1.
constexpr int WorkCount = 10000;
constexpr int FiscalYear = 2020;
// Counted rounds; one warm-up round runs before them.
constexpr int Rounds = 7;

// Fixed 0.02 answer to the prompt, so the build never waits for input.
class BenchPrompts : public ReportPrompts
{
public:
    double SelectIppanKyoshutsukinRitsu() override { return 0.02; }
};

void fill(TMainDM &dm)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, MERIT_USE, MERIT_RATE) values (1, 1, 1, 'T', -15)"));
    q.execute();
    q.setSql(QStringLiteral(
        "insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
        "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) values (:ID, 1, 'F', :INDUST_ID, "
        ":NAME, :ADDRESS, :B, :E, :UKEOI, 0, 0, :UKEOI, :RATIO, :CHINGIN, :KAITEI_ID, :MATOME)"));
    // Paired by index with begins: work i uses revision kaitei[i % 6] and a start date from
    // begins[i % 6].
    const int kaitei[] = {2009, 2012, 2012, 2015, 2018, 2018};
    const QDate begins[] = {QDate(2011, 5, 1), QDate(2013, 4, 1), QDate(2014, 6, 1), QDate(2016, 7, 1), QDate(2019, 8, 1), QDate(2020, 9, 1)};
    for (int i = 0; i < WorkCount; ++i) {
        const int period = i % 6;
        const qint32 ukeoi = 1000000 + (i * 7919 % 9000) * 1000;
        // Every tenth work has a zero labour ratio and its wage is then a quarter of the amount
        // instead of 23 %: i = 10 gives 8,190,000 and 2,047,500.
        const double ratio = i % 10 == 0 ? 0.0 : 23.0;
        q.setInt(QStringLiteral("ID"), i + 1);
        q.setInt(QStringLiteral("INDUST_ID"), 1 + i % 9);
        q.setText(QStringLiteral("NAME"), QStringLiteral("ベンチマーク工事%1号").arg(i));
        q.setText(QStringLiteral("ADDRESS"), QStringLiteral("東京都千代田区%1丁目").arg(i % 50));
        // Start dates spread up to 59 days past their period's date.
        q.setDate(QStringLiteral("B"), calendar::toDateValue(begins[period].addDays(i % 60)));
        // End dates fall between 2020-04-01 and 2021-03-31.
        q.setDate(QStringLiteral("E"), calendar::toDateValue(QDate(FiscalYear, 4, 1).addDays(i % 365)));
        q.setInt(QStringLiteral("UKEOI"), ukeoi);
        q.setDouble(QStringLiteral("RATIO"), ratio);
        q.setInt(QStringLiteral("CHINGIN"), ratio == 0 ? ukeoi / 4 : qint32(qint64(ukeoi) * 23 / 100));
        q.setInt(QStringLiteral("KAITEI_ID"), kaitei[period]);
        // Every seventeenth work, starting with work 0, is marked 'T'.
        q.setText(QStringLiteral("MATOME"), i % 17 == 0 ? QStringLiteral("T") : QStringLiteral("F"));
        q.execute();
    }
    // Also commits the M_COMPANY row main inserted in the same transaction.
    dm.CommitIfActive();
}

// The works query read through, every column of every row.
qint64 plainSelect(TMainDM &dm)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    // Runs the SQL and parameters ReportBuilder exposes for its works query, for number 1 and the
    // fiscal year, with none of the build's work on the rows.
    q.setSql(ReportBuilder::KoujiQuerySql());
    ReportBuilder::SetKoujiQueryParams(q, 1, FiscalYear);
    q.open();
    qint64 check = 0;
    for (; !q.eof(); q.next()) {
        // Reads every field, the three text columns as text and the rest as doubles, adding into
        // check so every value is fetched and converted.
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QString name = q.fieldName(c);
            if (name == QLatin1String("KOUJI_NAME") || name == QLatin1String("KOUJI_ADDRESS") || name == QLatin1String("MATOME"))
                check += q.asText(name).size();
            else
                check += qint64(q.asDouble(name));
        }
    }
    q.close();
    // main adds this into a sum it prints, so the reads' results are used.
    return check;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --server: the same over a private Firebird server on the loopback interface.
    const bool overServer = app.arguments().contains(QStringLiteral("--server"));
    std::unique_ptr<testsupport::PrivateFbServer> server;
    std::unique_ptr<testsupport::ServerTestDb> serverDb;
    std::unique_ptr<testsupport::TestDb> localDb;
    // server is declared before serverDb, so at exit serverDb is destroyed before the server it
    // was made on.
    if (overServer) {
        server = std::make_unique<testsupport::PrivateFbServer>();
        serverDb = std::make_unique<testsupport::ServerTestDb>(*server);
    } else {
        localDb = std::make_unique<testsupport::TestDb>(false);
    }
    // Bound to whichever database was made; the unique_ptrs keep it alive to the end of main.
    TMainDM &dm = overServer ? serverDb->dm() : localDb->dm();
    {
        fb::Query q(dm.IBDatabase(), dm.IBTransaction());
        // The M_ROUHO row fill inserts has COMP_ID 1, so the company goes in first.
        q.setSql(QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME) values (1, 1, 'bench')"));
        q.execute();
    }
    fill(dm);

    BenchPrompts prompts;
    ReportRequest request;
    // The one number fill inserts.
    request.ROU_ID = 1;
    request.MeritUse = true;
    request.FiscalYear = FiscalYear;
    request.MatomePrint = true;

    std::vector<double> reads;
    std::vector<double> builds;
    qint64 check = 0;
    size_t rows = 0;
    // Alternate the two so that caches warm both alike; the first round is a warm-up.
    for (int round = 0; round <= Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        check += plainSelect(dm);
        const double read = double(t.nsecsElapsed()) / 1e6;
        // Resets the clock so the build is timed on its own.
        t.restart();
        ReportBuilder builder(dm);
        const ReportData data = builder.Build(request, prompts);
        const double build = double(t.nsecsElapsed()) / 1e6;
        // Taken from the last round and printed, showing the build produced rows.
        rows = data.BasicHoukoku.size();
        if (round > 0) {
            reads.push_back(read);
            builds.push_back(build);
        }
    }
    // For example a 110 ms build against a 100 ms read gives 1.10, which fails, the bound being
    // strict.
    const double ratio = median(builds) / median(reads);
    std::printf("%s works: %d, report rows: %zu (check %lld)\n", overServer ? "loopback server," : "embedded,",
                WorkCount, rows, static_cast<long long>(check));
    std::printf("plain select: %.1f ms, whole build: %.1f ms, ratio %.2f (limit 1.1)\n", median(reads), median(builds), ratio);
    return ratio < 1.1 ? 0 : 1;
}
