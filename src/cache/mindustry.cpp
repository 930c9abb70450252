/*
 * Copies the M_INDUSTRY columns of the query's current row, looked up by name, into the fields;
 * TRecCache::Load calls it once per row.
 */
#include "cache/mindustry.h"

#include "fb/query.h"

void TMIndustry::LoadFromDataSet(const fb::Query &dataset)
{
    IndustID = dataset.asInt(QStringLiteral("INDUST_ID"));
    IndustCode = dataset.asInt(QStringLiteral("INDUST_CODE"));
    IndustSub = dataset.asInt(QStringLiteral("INDUST_SUB"));
    IndustCatID = dataset.asInt(QStringLiteral("INDUST_CAT_ID"));
    IndustCatOrder = dataset.asInt(QStringLiteral("INDUST_CAT_ORDER"));
    IndustSummary = dataset.asText(QStringLiteral("INDUST_SUMMARY"));
    IndustSummarySub = dataset.asText(QStringLiteral("INDUST_SUMMARY_SUB"));
}
