#pragma once

#include "reports/houkokurow.h"
#include "reports/soukatsurow.h"

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <optional>

// Walks the fields of a report row in table order, so that every output (JSON, text, the
// clipboard) names and orders them the same way. The visitor is called as
//   visitor.field(name, const std::optional<T> &value)   for int, qint64, double and QString
//   visitor.date(name, const std::optional<double> &value) for date fields.
namespace ReportFields {

template<typename Visitor>
void Visit(const HoukokuRow &r, Visitor &v)
{
    v.field("KOUJI_ID", std::optional<int>(r.KOUJI_ID));
    v.field("ROU_ID", r.ROU_ID);
    v.field("INDUST_ID", r.INDUST_ID);
    v.field("KOUJI_NAME", r.KOUJI_NAME);
    v.field("KOUJI_ADDRESS", r.KOUJI_ADDRESS);
    v.date("BEGIN", r.BEGIN);
    v.date("END", r.END);
    v.field("UKEOI_GAKU", r.UKEOI_GAKU);
    v.field("UKEOI_INC", r.UKEOI_INC);
    v.field("UKEOI_DEC", r.UKEOI_DEC);
    v.field("UKEOI", r.UKEOI);
    v.field("UKEOI2", r.UKEOI2);
    v.field("JICCHIN_UKEOI", r.JICCHIN_UKEOI);
    v.field("ROUMURITSU", r.ROUMURITSU);
    v.field("CHINGIN", r.CHINGIN);
    v.field("CHINGIN2", r.CHINGIN2);
    v.field("KAITEI_ID", r.KAITEI_ID);
    v.field("MATOME", r.MATOME);
    v.field("INDUST_CODE", r.INDUST_CODE);
    v.field("INDUST_SUB", r.INDUST_SUB);
    v.field("CALC_TYPE", r.CALC_TYPE);
}

template<typename Visitor>
void Visit(const SoukatsuRow &r, Visitor &v)
{
    v.field("INDUST_ID", r.INDUST_ID);
    v.field("INDUST_CODE", r.INDUST_CODE);
    v.field("INDUST_SUB", r.INDUST_SUB);
    v.field("KAITEI_ID", r.KAITEI_ID);
    v.date("BEGIN", r.BEGIN);
    v.field("UKEOI", r.UKEOI);
    v.field("JICCHIN_UKEOI", r.JICCHIN_UKEOI);
    v.field("ROUMUHIRITSU", r.ROUMUHIRITSU);
    v.field("CHINGIN", r.CHINGIN);
    v.field("ROURITSU", r.ROURITSU);
    v.field("RITSU_TSUUKIN", r.RITSU_TSUUKIN);
    v.field("MERIT_RATE", r.MERIT_RATE);
    v.field("MERITRITSU", r.MERITRITSU);
    v.field("SUM_HOKENRYOU", r.SUM_HOKENRYOU);
    v.field("KAISHI_JIKI", r.KAISHI_JIKI);
    v.field("CHINGIN2", r.CHINGIN2);
    v.field("MERITRITSU2", r.MERITRITSU2);
    v.field("ROURITSU2", r.ROURITSU2);
}

// A number as the outputs write it: whole values without a decimal point, others with the
// shortest digits that read back the same (7.72, 0.02).
inline QString NumberText(double v)
{
    if (std::isfinite(v) && std::fabs(v) < 9007199254740992.0 && v == std::trunc(v))
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

} // namespace ReportFields
