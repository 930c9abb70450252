/*
 * Derives the editor's controls from the list state: Browse enables the list and the insert, edit
 * and delete actions, while Edit or Insert enables the fields, grid, save and cancel.
 */
#include "company/companyformstate.h"

namespace company {

CompanyFormState CompanyFormState::derive(ListState state, int companyCount)
{
    CompanyFormState s;
    const bool browsing = state == ListState::Browse;
    const bool editing = state == ListState::Edit || state == ListState::Insert;
    s.insertEnabled = browsing;
    // With no companies, edit and delete stay off even in Browse.
    s.editEnabled = browsing && companyCount > 0;
    s.deleteEnabled = browsing && companyCount > 0;
    s.saveEnabled = editing;
    s.cancelEnabled = editing;
    s.closeEnabled = true;
    s.listEnabled = browsing;
    s.fieldsEditable = editing;
    s.gridEnabled = editing;
    s.closeAsks = editing;
    return s;
}

} // namespace company
