#pragma once

#include "company/liststate.h"

namespace company {

// What the company editor enables and greys for a list state; the one place these rules live.
// Every action of the editor asks it before it runs, as the buttons do.
struct CompanyFormState
{
    bool insertEnabled = false;
    bool editEnabled = false;
    bool saveEnabled = false;
    bool cancelEnabled = false;
    bool deleteEnabled = false;
    bool closeEnabled = true;
    bool listEnabled = false;  // the company list can be used to choose a company
    bool fieldsEditable = false; // boxes writable and white; read-only and grey otherwise
    bool gridEnabled = false;  // the number grid
    bool closeAsks = false;    // closing would throw typed input away: ask first

    static CompanyFormState derive(ListState state, int companyCount);

    bool operator==(const CompanyFormState &) const = default;
};

} // namespace company
