#pragma once

#include "print/printdocument.h"

#include <QString>
#include <QStringList>

// The company and labour insurance number the forms are printed for (the rows of
// IBQ_COMP_DATA and IBQ_ROU_DATA); empty when none is chosen.
struct ReportParticulars
{
    QString COMP_NAME;
    QString COMP_ADDRESS;
    QString COMP_ZIP;
    QString COMP_TEL;
    QString DAIHYOU_NAME;
    QString DAIHYOU_TITLE;
    QString ROU_KIKANNUM;
    QString ROU_EDANUM;
};

// What the print dialog hands to the report and summary forms besides the data. Names are the
// variables the forms read.
struct ReportPrintVariables
{
    double print_date = 0;     // the application date (申請年月日), a date value
    bool IsPrintDate = false;  // an application date was entered
    QString print_user_memo;   // creation date and designation (see UserMemo)
    QString print_user;
    QString print_user_tel;
    QString print_chiiki;      // prefecture of the labour bureau, empty when none is chosen
    bool print_copyName = false;  // three copies, each with its mark

    // The creation date written as a short date and the designation, joined by an ideographic
    // space when both are there.
    static QString UserMemo(double creationDate, const QString &designation);

    // The 47 prefectures of the dialog's list, in its order.
    static const QStringList &Prefectures();

    // CopyName0 … CopyName3: 正 (the preview), 事業主控, 正, 副 with three copies; else empty.
    static PrintDocument::CopyNames CopyNames(bool threeCopies);
    int Copies() const { return print_copyName ? 3 : 1; }
};
