#pragma once

namespace company {

// The state of an editor's list, from which every button and box of the editor is derived.
enum class ListState {
    Closed, // no list open (window not shown)
    Browse, // looking at saved rows
    Edit,   // changing the current row
    Insert, // typing a new row
};

} // namespace company
