#include "works/workformstate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Case
{
    const char *name;
    bool completed; // which editor's rules
    WorkListState state;
    int rows;
    bool chosen;
    bool limited;
    bool valid;
    // What is enabled, one letter each: A add, E edit, S save, X cancel, D delete, L delete all,
    // C complete, I export/import, F search, R re-search, u selectors, p period boxes,
    // w period writable, g grid, f data boxes writable.
    const char *expected;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

std::string letters(const WorkFormState &s)
{
    std::string out;
    const std::pair<bool, char> flags[] = {
        {s.addEnabled, 'A'},       {s.editEnabled, 'E'},      {s.saveEnabled, 'S'},
        {s.cancelEnabled, 'X'},    {s.deleteEnabled, 'D'},    {s.deleteAllEnabled, 'L'},
        {s.completeEnabled, 'C'},  {s.exchangeEnabled, 'I'},  {s.searchEnabled, 'F'},
        {s.againSearchEnabled, 'R'}, {s.selectorsEnabled, 'u'}, {s.periodEnabled, 'p'},
        {s.periodEditable, 'w'},   {s.gridEnabled, 'g'},      {s.fieldsEditable, 'f'},
    };
    for (const auto &[on, letter] : flags) {
        if (on)
            out += letter;
    }
    return out;
}

class WorkFormStateTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(WorkFormStateTable, EnabledStatesFollowTheListState)
{
    const Case &c = GetParam();
    WorkEditorInputs in;
    in.state = c.state;
    in.rowCount = c.rows;
    in.selectionChosen = c.chosen;
    in.periodLimited = c.limited;
    in.periodValid = c.valid;
    // The editors' own rule sets, as the windows hold them.
    const WorkEditorRules rules = c.completed ? WorkEditorRules::completedEditor() : WorkEditorRules::commencedEditor();
    const WorkFormState s = WorkFormState::derive(rules, in);
    EXPECT_EQ(letters(s), c.expected);
    EXPECT_TRUE(s.closeEnabled);
}

using S = WorkListState;

const Case kCases[] = {
    // completed works editor
    {"completed_closed_nothing_chosen", true, S::Closed, 0, false, true, true, "upwg"},
    {"completed_closed_year_given", true, S::Closed, 0, true, true, true, "Fupwg"},
    {"completed_closed_year_not_a_number", true, S::Closed, 0, true, true, false, "upwg"},
    {"completed_closed_all_years", true, S::Closed, 0, true, false, false, "Fug"},
    {"completed_browse_empty", true, S::Browse, 0, true, true, true, "AIRg"},
    {"completed_browse_rows", true, S::Browse, 3, true, true, true, "AEDLCIRg"},
    {"completed_insert", true, S::Insert, 3, true, true, true, "SXf"},
    {"completed_edit", true, S::Edit, 3, true, false, false, "SXf"},
    // commenced works editor: the grid only while browsing, the period boxes enabled but
    // read-only until ticked, a bad period refused by the search itself
    {"commenced_closed_nothing_chosen", false, S::Closed, 0, false, false, false, "up"},
    {"commenced_closed_company_chosen", false, S::Closed, 0, true, false, false, "Fup"},
    {"commenced_closed_month_given", false, S::Closed, 0, true, true, false, "Fupw"},
    {"commenced_browse_rows", false, S::Browse, 1, true, true, true, "AEDLCIRg"},
    {"commenced_browse_empty", false, S::Browse, 0, true, false, false, "AIRg"},
    {"commenced_edit", false, S::Edit, 1, true, true, true, "SXf"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WorkFormStateTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

} // namespace
