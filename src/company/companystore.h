#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace fb {
class Database;
class Query;
class Transaction;
}

// All statements on the companies (M_COMPANY), their four labour insurance numbers (M_ROUHO)
// and, for a delete, their works (T_KOUJI), for the editors, the selectors and the command line
// alike. Every value is bound as a parameter.
//
// The writing calls run on the given (main) transaction as one unit: they commit it keeping
// its context, or roll it back keeping its context and rethrow the fb::Error, so that nothing
// of a failed save or delete stays behind.
class CompanyStore
{
public:
    static constexpr int RouhoCount = 4;

    struct CompanyRow
    {
        int compId = 0;
        std::optional<int> compCode;
        QString compName;
        QString compAbbrev;
        QString compAddress;
        QString compZip;
        QString compTel;
        QString daihyouName;
        QString daihyouTitle;
        QString daihyouAddress;
        QString daihyouZip;
        QString daihyouTel;
    };

    struct RouhoRow
    {
        int rouId = 0; // 0 when the slot has no row yet
        QString kikanNum;
        QString edaNum;
        bool meritUse = false;
        double meritRate = 0;
    };
    using RouhoRows = std::array<RouhoRow, RouhoCount>;

    // A text column of M_COMPANY: its name, the member holding it and its width in bytes.
    struct TextColumn
    {
        QString name;
        QString CompanyRow::*member;
        int width;
    };
    static const QList<TextColumn> &textColumns();
    static int textColumnWidth(const QString &column); // 0 for an unknown name

    static constexpr int KikanNumWidth = 20;
    static constexpr int EdaNumWidth = 10;

    // A merit rate lies within ±MeritRateLimit percent; beyond it premiums become absurd.
    static constexpr int MeritRateLimit = 40;
    // The rate choices of the number grid, highest first.
    static QStringList meritRateChoices();
    // An empty (or blank) text is 0. Returns nullopt for a text that is not a finite number.
    static std::optional<double> parseMeritRate(const QString &text);
    static QString formatMeritRate(double rate);

    CompanyStore(fb::Database &database, fb::Transaction &transaction);

    // In ascending COMP_CODE. Throws fb::Error.
    // Refreshes the transaction first, so that the list shows what others have saved.
    QList<CompanyRow> loadCompanies();
    // The company's numbers by ROU_ORDER 1..4; a slot without a row stays empty with rouId 0.
    RouhoRows loadRouho(int compId);
    // The same for a list the user has just asked for: the transaction is refreshed first (when
    // nothing is pending), so that numbers others have saved show.
    RouhoRows loadRouhoForList(int compId);
    // The numbers of every company, by COMP_ID, placed as loadRouho places them.
    QHash<int, RouhoRows> loadAllRouho();
    // One number by its ROU_ID; nothing when there is none.
    std::optional<RouhoRow> findRouho(int rouId);
    struct NumberOfCompany
    {
        CompanyRow company;
        RouhoRow rouho;
    };
    // The number of ROU_ID with the company it belongs to; nothing when there is no such
    // number (or its company is gone). The one read of "the company of a number".
    std::optional<NumberOfCompany> findNumberWithCompany(int rouId);
    // The names of the companies other than `exceptCompId` whose COMP_CODE is `code`, in
    // COMP_ID order. Throws fb::Error.
    QStringList companiesWithCode(int code, int exceptCompId);
    // The names of the companies other than `exceptCompId` with a number row holding the same
    // number and branch, compared without dashes and blanks, in COMP_CODE order. Throws
    // fb::Error.
    QStringList companiesWithNumber(const QString &kikanNum, const QString &edaNum, int exceptCompId);

    // Keys from comp_id_gen and rou_id_gen; always writes four numbers. Returns the new
    // COMP_ID and fills the ROU_ID of each number.
    int insertCompany(CompanyRow company, RouhoRows &numbers);
    // Updates the four numbers by their ROU_ID (a slot without a row gets one) and the company.
    // Throws fb::Error when the company row is gone.
    void updateCompany(const CompanyRow &company, RouhoRows &numbers);
    // Removes the works of the company's numbers, the numbers and the company.
    void deleteCompany(int compId);
    // Throws away what is written and not committed, keeping the transaction's context.
    void discardPending();

private:
    void insertRouho(int compId, int order, RouhoRow &row);
    static void bindCompany(fb::Query &query, const CompanyRow &company);
    static CompanyRow readCompany(const fb::Query &query);

    fb::Database &m_database;
    fb::Transaction &m_transaction;
};
