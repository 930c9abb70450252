#include "print/reportparticularsstore.h"

#include "fb/query.h"

namespace {

const char *const SqlParticularsByRouId =
    "select c.COMP_NAME, c.COMP_ADDRESS, c.COMP_ZIP, c.COMP_TEL, c.DAIHYOU_NAME, c.DAIHYOU_TITLE, "
    "r.ROU_KIKANNUM, r.ROU_EDANUM from M_ROUHO r join M_COMPANY c on c.COMP_ID = r.COMP_ID where r.ROU_ID = :ROU_ID";

} // namespace

namespace ReportParticularsStore {

ReportParticulars Load(fb::Database &database, fb::Transaction &transaction, int rouId)
{
    fb::Query q(database, transaction);
    q.setSql(QLatin1String(SqlParticularsByRouId));
    q.setInt(QStringLiteral("ROU_ID"), rouId);
    q.open();
    ReportParticulars p;
    if (q.eof())
        return p;
    p.COMP_NAME = q.asText(QStringLiteral("COMP_NAME"));
    p.COMP_ADDRESS = q.asText(QStringLiteral("COMP_ADDRESS"));
    p.COMP_ZIP = q.asText(QStringLiteral("COMP_ZIP"));
    p.COMP_TEL = q.asText(QStringLiteral("COMP_TEL"));
    p.DAIHYOU_NAME = q.asText(QStringLiteral("DAIHYOU_NAME"));
    p.DAIHYOU_TITLE = q.asText(QStringLiteral("DAIHYOU_TITLE"));
    p.ROU_KIKANNUM = q.asText(QStringLiteral("ROU_KIKANNUM"));
    p.ROU_EDANUM = q.asText(QStringLiteral("ROU_EDANUM"));
    return p;
}

} // namespace ReportParticularsStore
