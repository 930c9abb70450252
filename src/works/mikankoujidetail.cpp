/*
 * Reads a commenced work from one exchange-file line into the record: Parse clears it first,
 * checks the dates and the amount, and only then stores the fields, so a refused line leaves
 * nothing of the line before.
 */
#include "works/mikankoujidetail.h"

#include "works/exchangefields.h"
#include "works/splitimportline.h"

TMikanKoujiDetail::TMikanKoujiDetail()
{
    Clear();
}

void TMikanKoujiDetail::Clear()
{
    S_JIGYOU_BANGOU.clear();
    S_KOUJI_NAME.clear();
    S_KOUJI_ADDRESS.clear();
    S_BEGIN = 0;
    S_END = 0;
    P_BEGIN = 0;
    S_UKEOI_GAKU = 0;
    S_HACCHUSHA.clear();
}

bool TMikanKoujiDetail::Parse(const QString &line)
{
    Clear();
    if (line.isEmpty())
        return false;
    const QStringList f = SplitImportLine(line);
    // Five fields are needed: number, name, address, begin and end.
    if (f.size() < 5)
        return false;
    const auto begin = ExchangeFields::Date(f.at(3));
    const auto end = ExchangeFields::Date(f.at(4));
    if (!begin || !end)
        return false;
    // An absent seventh field counts as an amount of 0; one present that is no whole number
    // refuses the line.
    std::optional<qint32> amount = 0;
    if (f.size() > 6) {
        amount = ExchangeFields::WholeNumber(f.at(6));
        if (!amount)
            return false;
    }
    S_JIGYOU_BANGOU = f.at(0);
    S_KOUJI_NAME = f.at(1);
    S_KOUJI_ADDRESS = f.at(2);
    S_BEGIN = *begin;
    S_END = *end;
    // A notice month that is not a date means none.
    P_BEGIN = f.size() > 5 ? ExchangeFields::Date(f.at(5)).value_or(0) : 0;
    S_UKEOI_GAKU = *amount;
    // An absent eighth field leaves the orderer's details empty.
    S_HACCHUSHA = f.size() > 7 ? f.at(7) : QString();
    return true;
}
