/*
 * Holds every SQL statement on M_COMPANY, M_ROUHO and T_KOUJI as a file-level constant and runs
 * each one through fb::Query on the database and transaction given to CompanyStore. readCompany
 * and bindCompany both loop over textColumns, so a CompanyRow is read and written field by field
 * from one list. Number rows are placed in a fixed four-slot array by ROU_ORDER, where rouId 0
 * marks an empty slot, and insertRouho fills that id from rou_id_gen. The three writing calls wrap
 * all their statements in fb::runUnit and copy the caller's numbers back only after the unit
 * returns.
 */
#include "company/companystore.h"

#include "company/rounumber.h"
#include "fb/error.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// This column list, and those of kInsertCompany and kUpdateCompany, must match textColumns,
// because readCompany and bindCompany address the columns by those names.
const QString kSelectCompanyBase = QStringLiteral(
    "select COMP_ID, COMP_CODE, COMP_NAME, COMP_ABBREV, COMP_ADDRESS, COMP_ZIP, COMP_TEL, "
    "DAIHYOU_NAME, DAIHYOU_TITLE, DAIHYOU_ADDRESS, DAIHYOU_ZIP, DAIHYOU_TEL from M_COMPANY ");
// COMP_ID breaks ties between companies with the same COMP_CODE or none, so the order stays the
// same from one read to the next.
const QString kSelectCompanies = kSelectCompanyBase + QStringLiteral("order by COMP_CODE asc, COMP_ID asc");
const QString kSelectCompanyById = kSelectCompanyBase + QStringLiteral("where COMP_ID = :COMP_ID");
const QString kSelectRouhoBase = QStringLiteral(
    "select ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE from M_ROUHO ");
const QString kSelectRouho = kSelectRouhoBase + QStringLiteral("where COMP_ID = :COMP_ID order by ROU_ORDER asc");
const QString kSelectAllRouho = kSelectRouhoBase + QStringLiteral("order by COMP_ID asc, ROU_ORDER asc");
const QString kSelectRouhoById = kSelectRouhoBase + QStringLiteral("where ROU_ID = :ROU_ID");
// The COMP_ID <> condition keeps a company being edited from clashing with its own code.
const QString kSelectCompaniesWithCode = QStringLiteral(
    "select COMP_NAME from M_COMPANY where COMP_CODE = :COMP_CODE and COMP_ID <> :COMP_ID order by COMP_ID asc");
// Each run draws the next generator value, which insertCompany and insertRouho read as NEW_ID from
// the single row.
const QString kNextCompId = QStringLiteral("select gen_id(comp_id_gen, 1) as NEW_ID from rdb$database");
const QString kNextRouId = QStringLiteral("select gen_id(rou_id_gen, 1) as NEW_ID from rdb$database");
const QString kInsertCompany = QStringLiteral(
    "insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME, COMP_ABBREV, COMP_ADDRESS, COMP_ZIP, COMP_TEL, "
    "DAIHYOU_NAME, DAIHYOU_TITLE, DAIHYOU_ADDRESS, DAIHYOU_ZIP, DAIHYOU_TEL) "
    "values (:COMP_ID, :COMP_CODE, :COMP_NAME, :COMP_ABBREV, :COMP_ADDRESS, :COMP_ZIP, :COMP_TEL, "
    ":DAIHYOU_NAME, :DAIHYOU_TITLE, :DAIHYOU_ADDRESS, :DAIHYOU_ZIP, :DAIHYOU_TEL)");
const QString kUpdateCompany = QStringLiteral(
    "update M_COMPANY set COMP_CODE = :COMP_CODE, COMP_NAME = :COMP_NAME, COMP_ABBREV = :COMP_ABBREV, "
    "COMP_ADDRESS = :COMP_ADDRESS, COMP_ZIP = :COMP_ZIP, COMP_TEL = :COMP_TEL, "
    "DAIHYOU_NAME = :DAIHYOU_NAME, DAIHYOU_TITLE = :DAIHYOU_TITLE, DAIHYOU_ADDRESS = :DAIHYOU_ADDRESS, "
    "DAIHYOU_ZIP = :DAIHYOU_ZIP, DAIHYOU_TEL = :DAIHYOU_TEL where COMP_ID = :COMP_ID");
const QString kDeleteCompany = QStringLiteral("delete from M_COMPANY where COMP_ID = :COMP_ID");
const QString kInsertRouho = QStringLiteral(
    "insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE) "
    "values (:ROU_ID, :COMP_ID, :ROU_ORDER, :ROU_KIKANNUM, :ROU_EDANUM, :MERIT_USE, :MERIT_RATE)");
const QString kUpdateRouho = QStringLiteral(
    "update M_ROUHO set ROU_KIKANNUM = :ROU_KIKANNUM, ROU_EDANUM = :ROU_EDANUM, "
    "MERIT_USE = :MERIT_USE, MERIT_RATE = :MERIT_RATE where ROU_ID = :ROU_ID");
const QString kSelectRouIds = QStringLiteral("select ROU_ID from M_ROUHO where COMP_ID = :COMP_ID");
const QString kDeleteKoujiOfRouho = QStringLiteral("delete from T_KOUJI where ROU_ID = :ROU_ID");
const QString kDeleteRouhoOfCompany = QStringLiteral("delete from M_ROUHO where COMP_ID = :COMP_ID");

// Stored as T or F; readRouho treats any text other than T as false.
QString flag(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

CompanyStore::RouhoRow readRouho(const fb::Query &q)
{
    CompanyStore::RouhoRow row;
    row.rouId = q.asInt(QStringLiteral("ROU_ID"));
    row.kikanNum = q.asText(QStringLiteral("ROU_KIKANNUM"));
    row.edaNum = q.asText(QStringLiteral("ROU_EDANUM"));
    row.meritUse = q.asText(QStringLiteral("MERIT_USE")) == QLatin1String("T");
    row.meritRate = q.asDouble(QStringLiteral("MERIT_RATE"));
    return row;
}

// Places the current row by ROU_ORDER rather than by position, so that a missing row cannot
// shift the others; an order outside 1..4 or taken already is passed over.
void placeRouho(const fb::Query &q, CompanyStore::RouhoRows &rows)
{
    const int order = q.asInt(QStringLiteral("ROU_ORDER"));
    // Rows arrive in ascending ROU_ORDER, so when two rows share an order the first one read keeps
    // the slot.
    if (order < 1 || order > CompanyStore::RouhoCount || rows[size_t(order - 1)].rouId != 0)
        return;
    rows[size_t(order - 1)] = readRouho(q);
}

void bindRouho(fb::Query &q, const CompanyStore::RouhoRow &row)
{
    q.setText(QStringLiteral("ROU_KIKANNUM"), row.kikanNum);
    q.setText(QStringLiteral("ROU_EDANUM"), row.edaNum);
    q.setText(QStringLiteral("MERIT_USE"), flag(row.meritUse));
    q.setDouble(QStringLiteral("MERIT_RATE"), row.meritRate);
}

} // namespace

const QList<CompanyStore::TextColumn> &CompanyStore::textColumns()
{
    // Each entry pairs a column with a pointer to its CompanyRow member and its width; e.g.
    // textColumnWidth("COMP_TEL") finds 30 here.
    static const QList<TextColumn> columns = {
        {QStringLiteral("COMP_NAME"), &CompanyRow::compName, 40},
        {QStringLiteral("COMP_ABBREV"), &CompanyRow::compAbbrev, 20},
        {QStringLiteral("COMP_ADDRESS"), &CompanyRow::compAddress, 120},
        {QStringLiteral("COMP_ZIP"), &CompanyRow::compZip, 16},
        {QStringLiteral("COMP_TEL"), &CompanyRow::compTel, 30},
        {QStringLiteral("DAIHYOU_NAME"), &CompanyRow::daihyouName, 20},
        {QStringLiteral("DAIHYOU_TITLE"), &CompanyRow::daihyouTitle, 40},
        {QStringLiteral("DAIHYOU_ADDRESS"), &CompanyRow::daihyouAddress, 120},
        {QStringLiteral("DAIHYOU_ZIP"), &CompanyRow::daihyouZip, 16},
        {QStringLiteral("DAIHYOU_TEL"), &CompanyRow::daihyouTel, 30},
    };
    return columns;
}

int CompanyStore::textColumnWidth(const QString &column)
{
    for (const TextColumn &c : textColumns()) {
        if (c.name == column)
            return c.width;
    }
    return 0;
}

QStringList CompanyStore::meritRateChoices()
{
    QStringList choices;
    // With MeritRateLimit 40 this yields 40, 35, …, 0, …, -35, -40: seventeen choices in steps of
    // 5.
    for (int rate = MeritRateLimit; rate >= -MeritRateLimit; rate -= 5)
        choices << QString::number(rate);
    return choices;
}

std::optional<double> CompanyStore::parseMeritRate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    // The C locale fixes '.' as the decimal point whatever the user's locale; e.g. " 2.5 " trims
    // to 2.5, while "abc" fails and gives nullopt. isfinite also turns away infinities and NaN.
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString CompanyStore::formatMeritRate(double rate)
{
    // Up to 15 significant digits without trailing zeros: 2.5 gives "2.5" and 10.0 gives "10".
    return QString::number(rate, 'g', 15);
}

CompanyStore::CompanyStore(fb::Database &database, fb::Transaction &transaction)
    : m_database(database)
    , m_transaction(transaction)
{
}

void CompanyStore::discardPending()
{
    fb::discardPending(m_transaction);
}

CompanyStore::CompanyRow CompanyStore::readCompany(const fb::Query &q)
{
    CompanyRow row;
    row.compId = q.asInt(QStringLiteral("COMP_ID"));
    // A NULL COMP_CODE leaves compCode empty instead of reading as 0.
    if (!q.isNull(QStringLiteral("COMP_CODE")))
        row.compCode = q.asInt(QStringLiteral("COMP_CODE"));
    // The member pointers let one loop fill all ten text fields.
    for (const TextColumn &c : textColumns())
        row.*(c.member) = q.asText(c.name);
    return row;
}

QList<CompanyStore::CompanyRow> CompanyStore::loadCompanies()
{
    // A list read sees what others have committed up to now.
    m_transaction.refresh();
    QList<CompanyRow> rows;
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectCompanies);
    for (q.open(); !q.eof(); q.next())
        rows << readCompany(q);
    q.close();
    return rows;
}

std::optional<CompanyStore::NumberOfCompany> CompanyStore::findNumberWithCompany(int rouId)
{
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectRouhoById);
    q.setInt(QStringLiteral("ROU_ID"), rouId);
    q.open();
    // Two reads on one query: first the number, then its company, using the COMP_ID taken from the
    // number's row before that row is closed.
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    NumberOfCompany found;
    found.rouho = readRouho(q);
    const int compId = q.asInt(QStringLiteral("COMP_ID"));
    q.close();
    q.setSql(kSelectCompanyById);
    q.setInt(QStringLiteral("COMP_ID"), compId);
    q.open();
    const bool companyFound = !q.eof();
    if (companyFound)
        found.company = readCompany(q);
    q.close();
    // A number whose company row is gone counts as no match, so callers never get a number without
    // its company.
    if (!companyFound)
        return std::nullopt;
    return found;
}

CompanyStore::RouhoRows CompanyStore::loadRouho(int compId)
{
    // Value-initialised so that every slot starts with rouId 0, which placeRouho relies on to tell
    // a free slot.
    RouhoRows rows{};
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectRouho);
    q.setInt(QStringLiteral("COMP_ID"), compId);
    for (q.open(); !q.eof(); q.next())
        placeRouho(q, rows);
    q.close();
    return rows;
}

CompanyStore::RouhoRows CompanyStore::loadRouhoForList(int compId)
{
    m_transaction.refresh();
    return loadRouho(compId);
}

QHash<int, CompanyStore::RouhoRows> CompanyStore::loadAllRouho()
{
    QHash<int, RouhoRows> rows;
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectAllRouho);
    for (q.open(); !q.eof(); q.next())
        placeRouho(q, rows[q.asInt(QStringLiteral("COMP_ID"))]);
    q.close();
    return rows;
}

std::optional<CompanyStore::RouhoRow> CompanyStore::findRouho(int rouId)
{
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectRouhoById);
    q.setInt(QStringLiteral("ROU_ID"), rouId);
    q.open();
    std::optional<RouhoRow> row;
    if (!q.eof())
        row = readRouho(q);
    q.close();
    return row;
}

QStringList CompanyStore::companiesWithCode(int code, int exceptCompId)
{
    // Every matching name is returned, so the caller sees all clashes, not only the first.
    QStringList names;
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectCompaniesWithCode);
    q.setInt(QStringLiteral("COMP_CODE"), code);
    q.setInt(QStringLiteral("COMP_ID"), exceptCompId);
    for (q.open(); !q.eof(); q.next())
        names << q.asText(QStringLiteral("COMP_NAME"));
    q.close();
    return names;
}

QStringList CompanyStore::companiesWithNumber(const QString &kikanNum, const QString &edaNum, int exceptCompId)
{
    // Numbers are kept as typed, so the comparison that ignores dashes and blanks is made here.
    const QHash<int, RouhoRows> numbers = loadAllRouho();
    QStringList names;
    for (const CompanyRow &company : loadCompanies()) {
        if (company.compId == exceptCompId)
            continue;
        // value() gives an all-empty array for a company without rows, and the rouId check below
        // skips empty slots.
        const RouhoRows rows = numbers.value(company.compId);
        // any_of names a company once, even when several of its numbers match.
        if (std::any_of(rows.begin(), rows.end(), [&](const RouhoRow &r) {
                return r.rouId != 0 && RouNumber::SameNumber(r.kikanNum, r.edaNum, kikanNum, edaNum);
            }))
            names << company.compName;
    }
    return names;
}

void CompanyStore::bindCompany(fb::Query &q, const CompanyRow &company)
{
    q.setInt(QStringLiteral("COMP_ID"), company.compId);
    // An empty compCode is written as NULL, the reverse of readCompany.
    if (company.compCode)
        q.setInt(QStringLiteral("COMP_CODE"), *company.compCode);
    else
        q.setNull(QStringLiteral("COMP_CODE"));
    for (const TextColumn &c : textColumns())
        q.setText(c.name, company.*(c.member));
}

void CompanyStore::insertRouho(int compId, int order, RouhoRow &row)
{
    // The new ROU_ID is drawn before the insert, and row.rouId is set only after execute succeeds,
    // so a failed insert leaves it 0.
    fb::Query gen(m_database, m_transaction);
    gen.setSql(kNextRouId);
    gen.open();
    const int rouId = gen.asInt(QStringLiteral("NEW_ID"));
    gen.close();

    fb::Query q(m_database, m_transaction);
    q.setSql(kInsertRouho);
    q.setInt(QStringLiteral("ROU_ID"), rouId);
    q.setInt(QStringLiteral("COMP_ID"), compId);
    q.setInt(QStringLiteral("ROU_ORDER"), order);
    bindRouho(q, row);
    q.execute();
    row.rouId = rouId;
}

int CompanyStore::insertCompany(CompanyRow company, RouhoRows &numbers)
{
    // The writes go to a copy, and the caller's numbers get their new ROU_IDs only once runUnit
    // returns; if it throws, numbers stays as it was passed in.
    RouhoRows written = numbers;
    fb::runUnit(m_transaction, [&] {
        fb::Query gen(m_database, m_transaction);
        gen.setSql(kNextCompId);
        gen.open();
        // company is a by-value parameter, so the new COMP_ID lands only in this copy and in the
        // return value.
        company.compId = gen.asInt(QStringLiteral("NEW_ID"));
        gen.close();

        fb::Query q(m_database, m_transaction);
        q.setSql(kInsertCompany);
        bindCompany(q, company);
        q.execute();

        // All four slots are inserted, empty ones included, so a new company has the four numbers
        // that LoadCompanyRecords requires.
        for (int n = 1; n <= RouhoCount; ++n)
            insertRouho(company.compId, n, written[size_t(n - 1)]);
    });
    numbers = written;
    return company.compId;
}

void CompanyStore::updateCompany(const CompanyRow &company, RouhoRows &numbers)
{
    RouhoRows written = numbers;
    fb::runUnit(m_transaction, [&] {
        for (int n = 1; n <= RouhoCount; ++n) {
            RouhoRow &row = written[size_t(n - 1)];
            if (row.rouId == 0) {
                // A company that lost a number gets it back rather than losing what was typed.
                insertRouho(company.compId, n, row);
                continue;
            }
            fb::Query q(m_database, m_transaction);
            q.setSql(kUpdateRouho);
            q.setInt(QStringLiteral("ROU_ID"), row.rouId);
            bindRouho(q, row);
            q.execute();
            // No row updated means the number was removed elsewhere; it is inserted again under a
            // fresh ROU_ID, which then goes back to the caller.
            if (q.rowsAffected() == 0)
                insertRouho(company.compId, n, row);
        }

        // The company is updated after its numbers; when its row is gone the error is thrown
        // inside the unit, so the number writes above go with it.
        fb::Query q(m_database, m_transaction);
        q.setSql(kUpdateCompany);
        bindCompany(q, company);
        q.execute();
        if (q.rowsAffected() != 1)
            throw fb::Error(QStringLiteral("会社データが見つかりません。他で削除された可能性があります。"));
    });
    numbers = written;
}

void CompanyStore::deleteCompany(int compId)
{
    fb::runUnit(m_transaction, [&] {
        // The ids are collected first because the works are deleted one ROU_ID at a time.
        QList<int> rouIds;
        fb::Query ids(m_database, m_transaction);
        ids.setSql(kSelectRouIds);
        ids.setInt(QStringLiteral("COMP_ID"), compId);
        for (ids.open(); !ids.eof(); ids.next())
            rouIds << ids.asInt(QStringLiteral("ROU_ID"));
        ids.close();

        // Works go first, then the numbers, then the company, so nothing left behind points at a
        // removed row; this one query is rebound for each ROU_ID.
        fb::Query q(m_database, m_transaction);
        q.setSql(kDeleteKoujiOfRouho);
        for (int rouId : rouIds) {
            q.setInt(QStringLiteral("ROU_ID"), rouId);
            q.execute();
        }

        fb::Query rouho(m_database, m_transaction);
        rouho.setSql(kDeleteRouhoOfCompany);
        rouho.setInt(QStringLiteral("COMP_ID"), compId);
        rouho.execute();

        fb::Query comp(m_database, m_transaction);
        comp.setSql(kDeleteCompany);
        comp.setInt(QStringLiteral("COMP_ID"), compId);
        comp.execute();
    });
}
