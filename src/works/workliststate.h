#pragma once

// The state of a works editor's list, from which every button and box of the editor is derived.
enum class WorkListState {
    Closed, // no list open: company, number and period can be chosen
    Browse, // looking at the listed works
    Edit,   // changing the current work
    Insert, // typing a new work
};
