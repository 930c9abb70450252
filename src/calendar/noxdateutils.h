#pragma once

#include "calendar/noxerainfo.h"

#include <QString>

#include <optional>

// The Japanese era calendar (和暦): the era tables, lookups on them, the date pattern language
// with era tokens, the reading of typed dates, the fiscal-year label and age arithmetic.
//
// Dates are date values (see calendar/datevalue.h). The functions here give 0 no special
// meaning (it is 1899-12-30, 明治32); callers that show an empty box for "no date" test for 0
// first. Nothing here throws and nothing reports an error: lookups answer nullptr (formatted
// as an empty name, "?" as letter, the Western year as era year), the reading answers
// std::nullopt, AddYearsKeepDay answers 0. The era year 1 is written 1, never 元年.
namespace NoxDateUtils {

enum TNoxCalendarType : int {
    cdcDefault,         // DefaultCalendarType; when that is cdcDefault too, cdcAppNewest
    cdcSystemCalendar,  // system-calendar formatting rules for g and e; lookups use the newest list
    cdcAppNewest,       // 明治, 大正, 昭和, 平成, 令和
    cdcAppHeisei,       // 明治, 大正, 昭和, 平成 (open-ended)
    cdcAppDebug,        // as newest, with 改元 (K) in place of 令和
};

// The calendar type cdcDefault stands for.
inline constexpr TNoxCalendarType DefaultCalendarType = cdcAppNewest;

// The era list of a calendar type (cdcSystemCalendar gives the newest list); nullptr for a
// value outside the enumeration. The lists live for the whole run.
const TNoxEraInfoList *EraListOf(TNoxCalendarType calendarType);

// The era in force on the day of date: the newest era whose StartDate is on or before it.
// nullptr before 1868-01-01, for a null list and for a value that is not finite.
const TNoxEraInfo *FindEraByDate(const TNoxEraInfoList *list, double date);

// The era whose Letter, ShortName or Name equals text after upper-casing its letters
// (h, H, 平 and 平成 all give 平成); nullptr when none does.
const TNoxEraInfo *FindEraByName(const TNoxEraInfoList *list, const QString &text);

struct TNoxEraPrefixMatch
{
    const TNoxEraInfo *Era = nullptr;
    QString Prefix;  // the part of the text that matched; empty when Era is nullptr
};

// The first era, oldest first, whose Name, ShortName or Letter (tried in that order) begins
// text, ignoring letter case.
TNoxEraPrefixMatch FindEraPrefix(const TNoxEraInfoList *list, const QString &text);

// The eras joined by ",": their Name (what = 1), ShortName (2), Letter (3) or EraNo (4).
// Empty for a null list or another value of what.
QString EraListText(const TNoxEraInfoList *list, int what);

// The date written by pattern. Tokens (letters in any case; a run of the same character is one
// token and its length the count):
//   g      ShortName     gg, ggg, g x 5+  Name     gggg  Letter   (nothing without an era)
//   e...   era year zero-filled to the count (the Western year without an era)
//   y, yy  year mod 100, two digits           yyy+  year, at least four digits
//   m, mm  month (minutes right after an h token)   mmm / mmmm+  month name (1月)
//   d, dd  day      ddd / dddd  weekday (日 / 日曜日)   ddddd  2018/04/01   dddddd+  2018年4月1日
//   h, hh  hour (12-hour when am/pm, a/p or ampm follows)   n, nn  minutes   s, ss  seconds
//   z, zzz milliseconds    t / tt  9:05 / 9:05:03    am/pm, a/p  as written   ampm  午前/午後
//   aaa / aaaa  weekday    c  short date, then the long time unless the time is 00:00:00.000
//   /  date separator "/"   :  time separator ":"   '...' and "..." copied without the quotes
// Anything else is copied. An empty pattern means "c". With cdcSystemCalendar, g gives the
// first character of the Name, gg and longer the Name, e the era year as is, ee and longer two
// digits. The result holds at most 256 Shift-JIS bytes: it ends before the first character
// that would not fit whole. Empty for a date outside 0001-01-01..9999-12-31.
QString FormatWareki(const QString &pattern, TNoxCalendarType calendarType, double date);

// Letter of the era in force on date ("H"); "?" when there is none.
QString EraLetterOf(TNoxCalendarType calendarType, double date);

// Reads a typed date: an optional era prefix (平成, 平, H, case ignored) followed by year,
// month and day separated by exactly one single-byte character each ("H30.4.1", "2018/4/1";
// anything after the day is ignored), or by 6 digits (era year, YYMMDD) or 8 digits (Western,
// YYYYMMDD; not after a prefix). A year below 1000 or after a prefix is an era year, of the
// prefix's era or else of the list's newest era; it is not held to the era's span. Returns the
// date (a whole day) or std::nullopt for anything else or an impossible date.
std::optional<double> TryParseWareki(const QString &text, TNoxCalendarType calendarType);

// Completed years of age on referenceDate (0 = today); 0 when a date is out of range.
int AgeAt(double birthDate, double referenceDate);

// The same month and day years later (or earlier); 29 February becomes 1 March in a common
// year. The time of day is dropped. 0 when the result or date lies outside 0001..9999.
double AddYearsKeepDay(int years, double date);

// "(平成30年度)" for fiscal year 2018 (April 2018 to March 2019); "(令和1年度)" for 2019.
// Empty for a year below 2000 or above 2100.
QString FiscalYearEraLabel(int year);

// A part of today's date (calendar::today()): 0 Western year, 1 era number (明 1 ... 令 5),
// 2 era year, 3 month, 4 day. 0 for any other part.
int CurrentDatePart(int part);

// The same parts as text, system calendar: "2019", "令", "1", "5", "1". Empty for any other part.
QString CurrentDatePartText(int part);

} // namespace NoxDateUtils
