#pragma once

#include "works/workliststate.h"

// Where the works editors differ in their enabled rules; each editor holds one constant set.
struct WorkEditorRules
{
    // 検索 also needs a valid period while the period check box is ticked (the completed works
    // editor); otherwise a bad period is refused when the search runs.
    bool searchNeedsValidPeriod = false;
    // The period box is disabled, not only read-only, while the period check box is unticked.
    bool periodDisabledUnlessLimited = false;
    // The grid stays usable while no list is open (it is empty then).
    bool gridEnabledWhileClosed = false;

    // 完了工事の管理: a bad period greys 検索, the period boxes are off until ticked, and the
    // empty grid of a closed list stays as it was.
    static constexpr WorkEditorRules completedEditor() { return {true, true, true}; }
    // 開始工事の管理: the defaults.
    static constexpr WorkEditorRules commencedEditor() { return {}; }
};

// What the rules read from the window besides the list state.
struct WorkEditorInputs
{
    WorkListState state = WorkListState::Closed;
    int rowCount = 0;
    bool selectionChosen = false; // what 検索 needs chosen (company and number, or company)
    bool periodLimited = false;   // the period check box is ticked
    bool periodValid = false;     // the period text can be searched for
};

// What a works editor enables, greys and makes writable; the one place these rules live.
struct WorkFormState
{
    bool addEnabled = false;
    bool editEnabled = false;
    bool saveEnabled = false;
    bool cancelEnabled = false;
    bool deleteEnabled = false;
    bool deleteAllEnabled = false;
    bool completeEnabled = false; // 完了登録 of the commenced works editor
    bool exchangeEnabled = false; // ｴｸｽﾎﾟｰﾄ and ｲﾝﾎﾟｰﾄ
    bool searchEnabled = false;
    bool againSearchEnabled = false;
    bool closeEnabled = true;
    bool selectorsEnabled = false; // company, number and the period check box
    bool periodEnabled = false;    // the period boxes
    bool periodEditable = false;   // the period boxes writable and white
    bool gridEnabled = false;
    bool fieldsEditable = false; // data boxes writable and white; pickers and check boxes enabled

    static WorkFormState derive(const WorkEditorRules &rules, const WorkEditorInputs &in);

    bool operator==(const WorkFormState &) const = default;
};
