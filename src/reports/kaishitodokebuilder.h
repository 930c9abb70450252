#pragma once

#include "reports/kaishitodokedata.h"

#include <QString>

#include <vector>

namespace fb {
class Database;
class Transaction;
}

// Reads the commenced works the notice of one labour insurance number and month lists and sets
// the notice's variables. Reads only; the caller's transaction is left as it was. Database
// errors throw fb::Error.
class KaishiTodokeBuilder
{
public:
    KaishiTodokeBuilder(fb::Database &database, fb::Transaction &transaction);

    // The whole set as the preview prints it. With no work: the 元請実績なし line when
    // request.MotoukePrint, else Status::NoRecords and an empty works set. Throws fb::Error
    // also for a month that makes no date.
    KaishiTodokeData Build(const KaishiTodokeRequest &request);

    // The commenced works (MIKANRYOU 'T') of the number listed for the month: those with a
    // chosen notice month (P_BEGIN) in it, and those without one that begin in it. Ordered by
    // start and business number, with `jigyouSort` first by the business-number group and the
    // zero-filled part after the dash (10-2 before 10-10).
    std::vector<KaishiRow> Works(int rouId, int year, int month, bool jigyouSort);

    static QString WorksQuerySql(bool jigyouSort);

private:
    fb::Database &m_database;
    fb::Transaction &m_transaction;
};
