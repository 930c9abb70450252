#pragma once

#include "reports/houkokurow.h"
#include "reports/soukatsurow.h"

#include <QtGlobal>

#include <vector>

// What one build of the annual report needs and what it gives: everything the report and
// summary templates and the clipboard export read.

struct ReportRequest
{
    int ROU_ID = 0;           // the selected labour insurance number, 0 when none
    bool MeritUse = false;    // MERIT_USE = 'T' of that number
    int FiscalYear = 0;       // the fiscal year in which the works ended
    bool MatomePrint = false; // 500万円未満の工事をまとめて印刷する
    bool MotoukePrint = true; // 工事が登録されていない場合、元請実績なし　と印字する
};

// The general contribution of the summary table.
struct IppanKyoshutsukinResult
{
    double ChinginTotal = 0;  // print_latest_chingin_total: wages in thousands of yen
    double Ritsu = 0;         // print_ippan_kyoshutsukinritsu: per thousand
    qint64 Gaku = 0;          // print_ippan_kyoshutsukingaku: yen
};

struct ReportData
{
    enum class Status {
        Built,     // rows, summary and contribution are filled
        NoRecords, // no works and no 元請実績なし row asked for: nothing to show
    };

    Status status = Status::NoRecords;
    int FiscalYear = 0;
    int ROU_ID = 0;
    std::vector<HoukokuRow> BasicHoukoku;
    std::vector<SoukatsuRow> BasicSoukatsu;
    std::vector<SoukatsuRow> FormatedSoukatsu;
    IppanKyoshutsukinResult Ippan;
    bool HasCalcType2 = false;  // a row was recomputed for industry 31 (the notice applies)
    // Industry 31 of period 2018: its works at the table's rate (the line's CHINGIN2) are all
    // wage-based, none reached its wages through a ratio, so no ratio stands beside them.
    bool SecondWagesByHandOnly = false;

    // The summary template laid out after the newer form (four periods per industry).
    bool UsesSoukatsu2() const { return FiscalYear > 2023; }
};
