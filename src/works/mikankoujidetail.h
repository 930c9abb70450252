#pragma once

#include <QString>
#include <QtGlobal>

// One commenced work as read from an exchange file line, before it is applied to a row.
// Fields carry the names of the columns they fill. Reused line after line: Clear() between.
class TMikanKoujiDetail
{
public:
    TMikanKoujiDetail();
    // Sets every field to its empty value.
    void Clear();
    // Reads one line of a commenced works file (8 fields, the first 5 required). Returns
    // whether the line is usable; when not, the record is left cleared.
    bool Parse(const QString &line);

    QString S_JIGYOU_BANGOU;
    QString S_KOUJI_NAME;
    QString S_KOUJI_ADDRESS;
    double S_BEGIN;
    double S_END;
    double P_BEGIN; // 0 = no notice month of its own
    qint32 S_UKEOI_GAKU;
    QString S_HACCHUSHA;
};
