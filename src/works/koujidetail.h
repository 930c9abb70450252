#pragma once

#include <QString>
#include <QtGlobal>

// One completed work as read from an exchange file line, before it is applied to a row.
// Fields carry the names of the columns they fill. Reused line after line: Clear() between.
class TKoujiDetail
{
public:
    TKoujiDetail();
    // Sets every field to its empty value (MATOME to "F").
    void Clear();
    // Reads one line of a completed works file (13 fields, the first 7 required). Returns
    // whether the line is usable; when not, the record is left cleared.
    bool Parse(const QString &line);

    qint32 INDUST_CODE;
    qint32 INDUST_SUB;
    QString KOUJI_NAME;
    QString KOUJI_ADDRESS;
    double BEGIN;
    double END;
    qint32 UKEOI_GAKU;
    qint32 UKEOI_INC;
    qint32 UKEOI_DEC;
    qint32 UKEOI;
    double ROUMURITSU;
    qint32 CHINGIN;
    QString MATOME;
};
