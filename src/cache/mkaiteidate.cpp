/*
 * Copies a revision period's key and its first and last dates from the current query row.
 */
#include "cache/mkaiteidate.h"

#include "fb/query.h"

void TMKaiteiDate::LoadFromDataSet(const fb::Query &dataset)
{
    KaiteiID = dataset.asInt(QStringLiteral("KAITEI_ID"));
    KaiteiBegin = dataset.asDate(QStringLiteral("KAITEI_BEGIN"));
    KaiteiEnd = dataset.asDate(QStringLiteral("KAITEI_END"));
}
