/*
 * Turns the list state and window inputs into one flag set: Browse enables the list actions, and
 * the row actions also need at least one row. Edit or Insert enables save, cancel and the data
 * fields, and Closed enables the selectors.
 */
#include "works/workformstate.h"

WorkFormState WorkFormState::derive(const WorkEditorRules &rules, const WorkEditorInputs &in)
{
    WorkFormState s;
    const bool closed = in.state == WorkListState::Closed;
    const bool browsing = in.state == WorkListState::Browse;
    const bool editing = in.state == WorkListState::Edit || in.state == WorkListState::Insert;
    const bool rows = browsing && in.rowCount > 0;

    s.addEnabled = browsing;
    s.editEnabled = rows;
    s.saveEnabled = editing;
    s.cancelEnabled = editing;
    s.deleteEnabled = rows;
    s.deleteAllEnabled = rows;
    s.completeEnabled = rows;
    s.exchangeEnabled = browsing;
    s.againSearchEnabled = browsing;
    s.closeEnabled = true;
    // Search needs Closed and a chosen selection. Under searchNeedsValidPeriod an unticked period
    // box passes, but a ticked one must hold a valid period.
    s.searchEnabled = closed && in.selectionChosen
                      && (!rules.searchNeedsValidPeriod || !in.periodLimited || in.periodValid);

    s.selectorsEnabled = closed;
    s.periodEnabled = closed && (in.periodLimited || !rules.periodDisabledUnlessLimited);
    s.periodEditable = closed && in.periodLimited;
    s.gridEnabled = browsing || (closed && rules.gridEnabledWhileClosed);
    s.fieldsEditable = editing;
    return s;
}
