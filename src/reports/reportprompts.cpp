/*
 * Gives ReportPrompts its out-of-line destructor and a NotifyCalcType2 that does nothing, so
 * implementations may leave it alone.
 */
#include "reports/reportprompts.h"

ReportPrompts::~ReportPrompts() = default;

void ReportPrompts::NotifyCalcType2()
{
}
