/*
 * Copies one M_RITSUHISTORY row, its revision and industry keys and both rates, from the current
 * query row.
 */
#include "cache/mritsuhistory.h"

#include "fb/query.h"

void TMRitsuHistory::LoadFromDataSet(const fb::Query &dataset)
{
    KaiteiID = dataset.asInt(QStringLiteral("KAITEI_ID"));
    IndustID = dataset.asInt(QStringLiteral("INDUST_ID"));
    RoumuhiRitsu = dataset.asDouble(QStringLiteral("ROUMUHIRITSU"));
    RouRitsu = dataset.asDouble(QStringLiteral("ROURITSU"));
}
