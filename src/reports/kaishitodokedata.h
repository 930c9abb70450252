#pragma once

#include "reports/kaishirow.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the commencement notice is asked for: the number and month, and the entries of the
// print dialog.
struct KaishiTodokeRequest
{
    int ROU_ID = 0;
    int Year = 0;                // Western year of the month notified
    int Month = 0;               // 1..12
    double PrintDate = 0;        // 申請年月日; 0 prints no date
    QString Chiiki;              // 提出先 (the labour standards office)
    QString UserMemo;            // the consultant's column: creation date and designation
    QString User;                // consultant's name
    QString UserTel;             // consultant's telephone
    bool MotoukePrint = true;    // a month without works prints 元請実績なし
    bool CopyName = false;       // two copies, 事業主控 and 正
    bool JigyouSort = false;     // a new sheet for each business-number group
};

// What the printed notice shows besides the company and number: the works set, the report
// variables under the names the form reads, and the copies.
struct KaishiTodokeData
{
    enum class Status {
        Ok,
        NoRecords,  // no work and no 元請実績なし line: the form is printed with an empty table
    };
    Status status = Status::Ok;
    int Year = 0;   // the month notified
    int Month = 0;

    std::vector<KaishiRow> Works;  // frxKaishiDataset

    double print_date = 0;
    bool IsPrintDate = false;
    QString print_chiiki;
    QString print_user_memo;
    QString print_user;
    QString print_user_tel;
    QString print_selected_month;
    bool JigyouSortEx = false;
    bool print_copyName = false;

    QStringList CopyNames;  // CopyName0 (the preview), CopyName1 and CopyName2 (printed copies)
    int Copies = 1;
};
