// The record of one settle pass in tbl_settlement, with its totals per payment type and the
// tickets it stamped, written inside the pass's transaction.
#pragma once

#include "core/UnicodeString.h"

#include <cstdint>
#include <optional>
#include <vector>

class TADOQuery;

// The filter of the list that was settled, as the search used it.
struct TSettlementFilter {
    UnicodeString Sellers;      // names, each followed by ","; empty: every seller
    UnicodeString PaymentTypes; // the same for payment types
    UnicodeString StartTime;    // "yyyy-mm-dd hh:mm:ss"
    UnicodeString EndTime;
};

// What the pass knows of itself besides the tickets it stamped.
struct TSettlementRecord {
    std::int64_t OperatorID = 0;
    UnicodeString OperatorName;
    int TerminalID = 0;
    UnicodeString TerminalNo;
    UnicodeString ScenicName; // as the host named them; kept for the hand-over slip
    UnicodeString TerminalName;
    TSettlementFilter Filter;
    std::optional<UnicodeString> CountedCash; // plain decimal text; none when not counted
    std::optional<UnicodeString> Note;
};

// A record as written: its id and the totals the database summed, as plain decimal text.
struct TWrittenSettlement {
    std::int64_t ID = 0;
    UnicodeString NetIncome;
    UnicodeString ExpectedCash;
};

// Writes the record of the tickets stamped at settlementTime through query, on the caller's
// open transaction, and returns its id and totals. The totals are summed by the database from the stamped
// rows themselves. Raises an error when a statement fails or the rows written are not one per stamped ticket.
TWrittenSettlement WriteSettlementRecord(TADOQuery& query, const TSettlementRecord& record,
                                         const UnicodeString& settlementTime,
                                         const std::vector<UnicodeString>& stamped);
