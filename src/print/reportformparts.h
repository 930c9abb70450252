#pragma once

#include "print/formtemplate.h"
#include "print/pagecontent.h"
#include "print/reportprintvariables.h"

// The parts the report and the summary table fill alike, by the same field names.
namespace ReportFormParts {

// ROU_FUKEN, ROU_SHOSHOU, ROU_KIKAN, ROU_EDANUM: the labour insurance number spread to its
// boxes (府県 2 digits, 所掌 1, 管轄 and 基幹番号 from the 4th, 枝番号).
void AddNumber(const FormTemplate &form, const ReportParticulars &particulars, PageContent &out);

// CopyName: the mark of the copy, only when copies carry marks.
void AddCopyMark(const FormTemplate &form, const ReportPrintVariables &variables, const QString &copyName, PageContent &out);

// print_date_era, print_date_month, print_date_day: the application date as "令和 7", month and
// day, only when one was entered.
void AddApplicationDate(const FormTemplate &form, const ReportPrintVariables &variables, PageContent &out);

// The addressee's prefecture, the employer (address, name, representative, postcode,
// telephone) and the consultant's block.
void AddDeclarant(const FormTemplate &form, const ReportParticulars &particulars, const ReportPrintVariables &variables,
                  PageContent &out);

} // namespace ReportFormParts
