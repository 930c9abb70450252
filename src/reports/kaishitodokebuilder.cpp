/*
 * Builds the data of the commencement notice for one labour insurance number and month. Build
 * refreshes the transaction, then runs Works over the month from its first to its last day. When
 * nothing matches, it adds the 元請実績なし line or sets the no-records status, and then copies the
 * request's print settings into the data. Works turns each query row into a KaishiRow and keeps
 * the two parts of the business number optional, so a null part stays apart from an empty one.
 */
#include "reports/kaishitodokebuilder.h"

#include "fb/error.h"
#include "fb/query.h"
#include "reports/kaishitodokerules.h"

namespace {

// S_JIGYOU_B1 / S_JIGYOU_B2 split the business number at its first "-". The bytes are Shift-JIS,
// whose second bytes never take the value of "-", so a byte search finds only real dashes.
const QString kSelectWorks = QStringLiteral(
    "select T_KOUJI.*, "
    "case when position('-' in S_JIGYOU_BANGOU) > 0 "
    "then substring(S_JIGYOU_BANGOU from 1 for position('-' in S_JIGYOU_BANGOU) - 1) end as S_JIGYOU_B1, "
    "case when position('-' in S_JIGYOU_BANGOU) > 0 "
    "then lpad(substring(S_JIGYOU_BANGOU from position('-' in S_JIGYOU_BANGOU) + 1), 16, '0') "
    "else S_JIGYOU_BANGOU end as S_JIGYOU_B2 "
    "from T_KOUJI "
    "where ROU_ID = :ROU_ID and MIKANRYOU = 'T' "
    "and ((P_BEGIN is null and S_BEGIN between :FIRST_DAY and :LAST_DAY) "
    "or P_BEGIN between :FIRST_DAY and :LAST_DAY) ");
// lpad makes the part after the dash 16 characters, so a text sort puts 10-2 (…0002) before 10-10
// (…0010); nulls last puts numbers without a dash, whose B1 is null, after the grouped ones.
const QString kOrderGrouped = QStringLiteral(
    "order by S_JIGYOU_B1 asc nulls last, S_JIGYOU_B2 asc nulls last, S_BEGIN asc, S_JIGYOU_BANGOU asc");
// The business number breaks ties between works that begin on the same day.
const QString kOrderPlain = QStringLiteral("order by S_BEGIN asc, S_JIGYOU_BANGOU asc");

// Null becomes nullopt rather than empty text; for B1 that is every number without a dash, since
// its case has no else.
std::optional<QString> optionalText(const fb::Query &q, const QString &name)
{
    if (q.isNull(name))
        return std::nullopt;
    return q.asText(name);
}

// Only the id and the text are set; every other field keeps its default.
KaishiRow motoukeNashiRow()
{
    KaishiRow row;
    row.KOUJI_ID = KaishiRow::MotoukeNashiId;
    row.S_KOUJI_NAME = KaishiTodoke::MotoukeNashiText();
    return row;
}

} // namespace

KaishiTodokeBuilder::KaishiTodokeBuilder(fb::Database &database, fb::Transaction &transaction)
    : m_database(database)
    , m_transaction(transaction)
{
}

QString KaishiTodokeBuilder::WorksQuerySql(bool jigyouSort)
{
    return kSelectWorks + (jigyouSort ? kOrderGrouped : kOrderPlain);
}

std::vector<KaishiRow> KaishiTodokeBuilder::Works(int rouId, int year, int month, bool jigyouSort)
{
    const std::optional<double> first = KaishiTodoke::FirstDayOfMonth(year, month);
    // FirstDayOfMonth gives nothing for a year and month that make no date, such as month 13, and
    // LastDayOfMonth is reached only after this check.
    if (!first)
        throw fb::Error(QStringLiteral("事業の開始年月が日付になりません: %1年%2月").arg(year).arg(month));
    fb::Query q(m_database, m_transaction);
    q.setSql(WorksQuerySql(jigyouSort));
    // In the query a work with a P_BEGIN is picked by P_BEGIN alone, so its S_BEGIN in the month
    // does not list it when P_BEGIN lies outside.
    q.setInt(QStringLiteral("ROU_ID"), rouId);
    q.setDate(QStringLiteral("FIRST_DAY"), *first);
    // between includes both days, so works on the last day of the month are listed.
    q.setDate(QStringLiteral("LAST_DAY"), KaishiTodoke::LastDayOfMonth(year, month));
    std::vector<KaishiRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        KaishiRow r;
        r.KOUJI_ID = q.asInt(QStringLiteral("KOUJI_ID"));
        r.ROU_ID = q.asInt(QStringLiteral("ROU_ID"));
        r.MIKANRYOU = q.asText(QStringLiteral("MIKANRYOU"));
        r.S_JIGYOU_BANGOU = q.asText(QStringLiteral("S_JIGYOU_BANGOU"));
        r.S_KOUJI_NAME = q.asText(QStringLiteral("S_KOUJI_NAME"));
        r.S_KOUJI_ADDRESS = q.asText(QStringLiteral("S_KOUJI_ADDRESS"));
        r.S_BEGIN = q.asDate(QStringLiteral("S_BEGIN"));
        r.S_END = q.asDate(QStringLiteral("S_END"));
        r.S_HACCHUSHA = q.asText(QStringLiteral("S_HACCHUSHA"));
        // The contract amount is read as 64 bits, matching the qint64 field.
        r.S_UKEOI_GAKU = q.asInt64(QStringLiteral("S_UKEOI_GAKU"));
        r.P_BEGIN = q.asDate(QStringLiteral("P_BEGIN"));
        r.S_JIGYOU_B1 = optionalText(q, QStringLiteral("S_JIGYOU_B1"));
        r.S_JIGYOU_B2 = optionalText(q, QStringLiteral("S_JIGYOU_B2"));
        rows.push_back(std::move(r));
    }
    q.close();
    return rows;
}

KaishiTodokeData KaishiTodokeBuilder::Build(const KaishiTodokeRequest &request)
{
    // One snapshot of what is committed now.
    m_transaction.refresh();
    KaishiTodokeData data;
    data.Year = request.Year;
    data.Month = request.Month;
    data.Works = Works(request.ROU_ID, request.Year, request.Month, request.JigyouSort);
    // With MotoukePrint the list gets the single line with id -1 and the status stays at its
    // default; otherwise Works stays empty and the status is NoRecords.
    if (data.Works.empty()) {
        if (request.MotoukePrint)
            data.Works.push_back(motoukeNashiRow());
        else
            data.status = KaishiTodokeData::Status::NoRecords;
    }

    // Both the copy names and the number of copies follow from request.CopyName.
    data.CopyNames = KaishiTodoke::CopyNames(request.CopyName);
    data.Copies = KaishiTodoke::CopyCount(request.CopyName);
    data.print_copyName = request.CopyName;
    data.print_date = request.PrintDate;
    // A PrintDate of 0 stands for no date, which makes IsPrintDate false.
    data.IsPrintDate = request.PrintDate != 0;
    data.print_chiiki = request.Chiiki;
    data.print_user_memo = request.UserMemo;
    data.print_user = request.User;
    data.print_user_tel = request.UserTel;
    // The month is not zero-filled: April gives "4".
    data.print_selected_month = QString::number(request.Month);
    data.JigyouSortEx = request.JigyouSort;
    return data;
}
