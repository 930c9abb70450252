/*
 * Holds one imported works record and fills it from a line of split exchange fields. Parse clears
 * first, needs at least 7 fields and reads fields 0 to 6 as code, sub, name, address, begin, end
 * and price. Fields 7 to 12 are optional and keep their cleared values when absent. Any failure
 * clears everything again, so a false return always leaves the defaults.
 */
#include "works/koujidetail.h"

#include "works/exchangefields.h"
#include "works/splitimportline.h"

TKoujiDetail::TKoujiDetail()
{
    Clear();
}

void TKoujiDetail::Clear()
{
    INDUST_CODE = 0;
    INDUST_SUB = 0;
    KOUJI_NAME.clear();
    KOUJI_ADDRESS.clear();
    BEGIN = 0;
    END = 0;
    UKEOI_GAKU = 0;
    UKEOI_INC = 0;
    UKEOI_DEC = 0;
    UKEOI = 0;
    ROUMURITSU = 0.0;
    CHINGIN = 0;
    // The summary flag defaults to "F" and becomes "T" only from field 12.
    MATOME = QStringLiteral("F");
}

namespace {

// An optional amount: text that is not a whole number reads as 0; a negative one refuses.
bool readAmount(const ImportFields &fields, qsizetype index, qint32 &into)
{
    // An absent field keeps the value Clear set, 0, and is accepted.
    if (index >= fields.size())
        return true;
    // Text that is not a whole number becomes 0 and passes; only a negative whole number refuses.
    into = ExchangeFields::WholeNumber(fields.at(index)).value_or(0);
    return into >= 0;
}

} // namespace

bool TKoujiDetail::Parse(const QString &line)
{
    Clear();
    if (line.isEmpty())
        return false;
    ImportFields f;
    f.Split(line);
    if (f.size() < 7)
        return false;
    const bool ok = [&] {
        const auto code = ExchangeFields::WholeNumber(f.at(0));
        const auto sub = ExchangeFields::WholeNumber(f.at(1));
        const auto begin = ExchangeFields::Date(f.at(4));
        const auto end = ExchangeFields::Date(f.at(5));
        const auto price = ExchangeFields::WholeNumber(f.at(6));
        // Every required field must parse, and a negative price refuses; code and sub have no
        // range check here.
        if (!code || !sub || !begin || !end || !price || *price < 0)
            return false;
        INDUST_CODE = *code;
        INDUST_SUB = *sub;
        KOUJI_NAME = f.at(2).toString();
        KOUJI_ADDRESS = f.at(3).toString();
        BEGIN = *begin;
        END = *end;
        UKEOI_GAKU = *price;
        if (!readAmount(f, 7, UKEOI_INC) || !readAmount(f, 8, UKEOI_DEC) || !readAmount(f, 9, UKEOI))
            return false;
        // An empty ratio keeps 0.0; a negative or unparsable one refuses the line.
        if (f.size() > 10) {
            const QStringView ratio = f.at(10).trimmed();
            if (!ratio.isEmpty()) {
                const auto value = ExchangeFields::Decimal(ratio);
                if (!value || *value < 0)
                    return false;
                ROUMURITSU = *value;
            }
        }
        if (!readAmount(f, 11, CHINGIN))
            return false;
        if (f.size() > 12) {
            const QStringView matome = f.at(12).trimmed();
            // "1" or "T" gives "T"; anything else, "0" and empty text included, gives "F".
            MATOME = matome == u"1" || matome == u"T" ? QStringLiteral("T") : QStringLiteral("F");
        }
        return true;
    }();
    // Clearing again undoes fields set before the failing check, e.g. a negative deducted amount
    // would otherwise leave the code and name filled in.
    if (!ok)
        Clear();
    return ok;
}
