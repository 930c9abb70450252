/*
 * Fills the fields shared by the report and the summary, writing each value into the PageContent
 * at the form field of that name through put.
 */
#include "print/reportformparts.h"

#include "company/rounumber.h"
#include "print/printformat.h"

namespace ReportFormParts {

namespace {

void put(const FormTemplate &form, const char *field, const QString &text, PageContent &out)
{
    out.add(form.field(QLatin1String(field)), text);
}

} // namespace

void AddNumber(const FormTemplate &form, const ReportParticulars &particulars, PageContent &out)
{
    // Dashes and blanks between the groups stay out of the digit cells.
    const QString number = RouNumber::Digits(particulars.ROU_KIKANNUM);
    // Digits are split by position: for 1234567890, 府県 gets 12, 所掌 3 and 管轄 4567890. A shorter
    // number leaves the later boxes empty, because QString::mid gives an empty string past the
    // end.
    put(form, "ROU_FUKEN", number.mid(0, 2), out);
    put(form, "ROU_SHOSHOU", number.mid(2, 1), out);
    put(form, "ROU_KIKAN", number.mid(3), out);
    put(form, "ROU_EDANUM", RouNumber::Digits(particulars.ROU_EDANUM), out);
}

void AddCopyMark(const FormTemplate &form, const ReportPrintVariables &variables, const QString &copyName, PageContent &out)
{
    // With marks on, an empty copy name still fills the field, leaving it blank.
    if (variables.print_copyName)
        put(form, "CopyName", copyName, out);
}

void AddApplicationDate(const FormTemplate &form, const ReportPrintVariables &variables, PageContent &out)
{
    // No date fields are added when IsPrintDate is off; with it on, a NoDate value gives three
    // empty texts.
    if (!variables.IsPrintDate)
        return;
    put(form, "print_date_era", PrintFormat::EraNameYear(variables.print_date), out);
    put(form, "print_date_month", PrintFormat::Month(variables.print_date), out);
    put(form, "print_date_day", PrintFormat::Day(variables.print_date), out);
}

void AddDeclarant(const FormTemplate &form, const ReportParticulars &particulars, const ReportPrintVariables &variables,
                  PageContent &out)
{
    put(form, "print_chiiki", variables.print_chiiki, out);
    put(form, "COMP_ZIP", particulars.COMP_ZIP, out);
    put(form, "COMP_TEL", particulars.COMP_TEL, out);
    put(form, "COMP_ADDRESS", particulars.COMP_ADDRESS, out);
    put(form, "COMP_NAME", particulars.COMP_NAME, out);
    // Title and name are joined by three spaces, which stay even when the title is empty.
    put(form, "DAIHYOU", particulars.DAIHYOU_TITLE + QStringLiteral("   ") + particulars.DAIHYOU_NAME, out);
    put(form, "print_user_memo", variables.print_user_memo, out);
    put(form, "print_user", variables.print_user, out);
    put(form, "print_user_tel", variables.print_user_tel, out);
}

} // namespace ReportFormParts
