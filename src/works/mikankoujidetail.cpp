#include "works/mikankoujidetail.h"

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
