#include "works/koujidetail.h"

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
    MATOME = QStringLiteral("F");
}
