#include "company/companyrecords.h"

#include "fb/error.h"
#include "fb/query.h"

#include <QHash>

namespace {

const QString kSelectCompanies = QStringLiteral(
    "select COMP_ID, COMP_CODE, COMP_NAME from M_COMPANY order by COMP_CODE asc, COMP_ID asc");
const QString kSelectNumbers = QStringLiteral(
    "select COMP_ID, ROU_ID, ROU_KIKANNUM, ROU_EDANUM, ROU_ORDER from M_ROUHO "
    "order by COMP_ID asc, ROU_ORDER asc");

} // namespace

QString CompanyRecordsLoadError()
{
    return QStringLiteral("読込エラー");
}

QList<TCompany> LoadCompanyRecords(fb::Database &database, fb::Transaction &transaction)
{
    QHash<int, QHash<int, TRouho>> numbers; // COMP_ID -> ROU_ORDER -> number
    fb::Query q(database, transaction);
    q.setSql(kSelectNumbers);
    for (q.open(); !q.eof(); q.next()) {
        TRouho r;
        r.rouId = q.asInt(QStringLiteral("ROU_ID"));
        r.rouOrder = q.asInt(QStringLiteral("ROU_ORDER"));
        r.rouKikanNum = q.asText(QStringLiteral("ROU_KIKANNUM"));
        r.rouEdaNum = q.asText(QStringLiteral("ROU_EDANUM"));
        QHash<int, TRouho> &ofCompany = numbers[q.asInt(QStringLiteral("COMP_ID"))];
        if (!ofCompany.contains(r.rouOrder))
            ofCompany.insert(r.rouOrder, r);
    }
    q.close();

    QList<TCompany> records;
    q.setSql(kSelectCompanies);
    for (q.open(); !q.eof(); q.next()) {
        TCompany c;
        c.compId = q.asInt(QStringLiteral("COMP_ID"));
        if (!q.isNull(QStringLiteral("COMP_CODE")))
            c.compCode = q.asInt(QStringLiteral("COMP_CODE"));
        c.compName = q.asText(QStringLiteral("COMP_NAME"));
        const QHash<int, TRouho> ofCompany = numbers.value(c.compId);
        for (int order = 1; order <= int(c.rouho.size()); ++order) {
            if (!ofCompany.contains(order)) {
                q.close();
                throw fb::Error(CompanyRecordsLoadError());
            }
            c.rouho[size_t(order - 1)] = ofCompany.value(order);
        }
        records << c;
    }
    q.close();
    return records;
}
