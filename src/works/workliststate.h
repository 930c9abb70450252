#pragma once

#include "company/liststate.h"

// The works editors' list states are the company editor's: Closed while company, number and
// period can be chosen, Browse over the listed works, Edit and Insert of one work.
using WorkListState = company::ListState;
