// The statement that settles one sale: stamps the settlement time into Tbl_SaleInfo.
#pragma once

#include "core/UnicodeString.h"

class TStrings;

// Replaces the lines of sql with the five lines that settle ticketNo at settlementTime
// ("yyyy-mm-dd hh:mm:ss"); both enter the statement quoted.
void SetSettleLines(TStrings& sql, const UnicodeString& settlementTime, const UnicodeString& ticketNo);
