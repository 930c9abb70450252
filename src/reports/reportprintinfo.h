#pragma once

#include <QString>

// What the print dialog adds to a report beside its rows: the filing date, the addressee, the
// consultant's block and the number of copies. The report sheets, the summary table and the
// clipboard text read it.
struct ReportPrintInfo
{
    double TeishutsuDate = 0;     // 申請年月日 (date value), 0 when not entered
    double SakuseiDate = 0;       // 作成年月日 (date value), 0 when not entered
    QString SakuseiDateText;      // 作成年月日 as its box shows it
    QString Chiiki;               // 提出先都道府県, empty when none is chosen
    QString UserMemo;             // 提出代行者・事務代理者の表示
    QString User;                 // the consultant's name
    QString UserTel;              // the consultant's telephone number
    bool Hukusha = false;         // 事業主控・正・副 the three copies

    bool IsPrintDate() const { return TeishutsuDate != 0; }

    // The short date form of the copied texts, the one the sheets print ("2025/04/01"); empty
    // for 0.
    static QString ShortDate(double date);
};
