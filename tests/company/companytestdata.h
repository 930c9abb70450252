#pragma once

#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Reads and writes of the company tests, kept apart from the code under test.
namespace companytest {

using Params = QList<QPair<QString, QVariant>>;

inline void bind(fb::Query &q, const Params &params)
{
    for (const auto &p : params) {
        if (p.second.typeId() == QMetaType::QString)
            q.setText(p.first, p.second.toString());
        else
            q.setInt(p.first, p.second.toLongLong());
    }
}

// Writes through the main transaction and commits it keeping its context, as the editors do,
// so that what the editors read next includes it.
inline void exec(TMainDM &dm, const QString &sql, const Params &params = {})
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(sql);
    bind(q, params);
    q.execute();
    dm.IBTransaction().commitRetaining();
}

// Reads what is committed, in a transaction of its own.
inline QVariant scalar(TMainDM &dm, const QString &sql, const Params &params = {})
{
    fb::ScopedTransaction tx(dm.IBDatabase(), fb::Transaction::Mode::ServerDefault);
    fb::Query q(dm.IBDatabase(), *tx);
    q.setSql(sql);
    bind(q, params);
    q.open();
    if (q.eof())
        return {};
    const QString column = q.fieldName(0);
    if (q.isNull(column))
        return {};
    return q.asText(column);
}

inline int count(TMainDM &dm, const QString &sql, const Params &params = {})
{
    return scalar(dm, sql, params).toInt();
}

// Counts through the main transaction: what the editors themselves see, uncommitted work
// included.
inline int countInMain(TMainDM &dm, const QString &sql, const Params &params = {})
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(sql);
    bind(q, params);
    q.open();
    return q.eof() ? 0 : q.asInt(q.fieldName(0));
}

// Adds a bare work under a number, with a key from the works generator.
inline void addWork(TMainDM &dm, int rouId)
{
    exec(dm,
         QStringLiteral("insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU) "
                        "values (gen_id(kouji_id_gen, 1), :ROU_ID, 'F')"),
         {{QStringLiteral("ROU_ID"), rouId}});
}

} // namespace companytest
