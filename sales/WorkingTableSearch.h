// The search that drops and rebuilds the working table #Tovrask on the module's connection
// from a statistics function, then opens it for a frame's grid.
#pragma once

#include "core/UnicodeString.h"

#include <functional>

class TADOQuery;
class TFilterBar;

// What the settlement and balancing searches do differently.
struct TSearchVariant {
    UnicodeString PermissionCode;
    UnicodeString LastColumnsLine; // line 5 of the statement
    UnicodeString IntoLine;        // line 6
    UnicodeString FunctionLine;    // line 7: the statistics function
    UnicodeString ReopenStatement;
    UnicodeString ErrorPrefix;
};

const TSearchVariant& SettlementSearch();
const TSearchVariant& BalancingSearch();

// Runs the search for gridQuery with the filter bar's values. Returns without a search when
// the permission is refused (gridQuery untouched) or the date range is refused (gridQuery
// closed). afterReopen, when set, runs once the grid query is open on the new table.
// A framework error (Exception) on the way is replaced by one whose message starts with the
// variant's prefix; any other error passes unchanged.
void RunWorkingTableSearch(const TSearchVariant& variant, TADOQuery& gridQuery, const TFilterBar& filterBar,
                           const std::function<void()>& afterReopen = {});
