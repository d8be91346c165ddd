// The settle pass: every listed sale stamped with one settlement time, in one transaction, each
// statement counted, so that a list gone stale (another terminal settled or voided some of its
// sales) is found out and a failure settles nothing.
#pragma once

#include "SettlementRecord.h"
#include "core/UnicodeString.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;
class TADOConnection;
class TADOQuery;

struct TSettleOutcome {
    int Listed = 0;
    int Settled = 0;
    QStringList Unchanged;                // listed tickets already settled or gone, in list order
    std::optional<QString> Failure;       // what failed; the pass then settled nothing
    std::optional<std::int64_t> RecordID; // the settlement record written, when it settled any row
};

// From this many listed rows on, the pass shows its progress.
inline constexpr int SettleProgressFromRows = 200;

// Settles every row of list (its saleinfo_ticketno) at settlementTime through update, in one
// transaction on connection, and writes record for the rows it stamped in the same
// transaction (none when it stamped none), and the pass's audit row: committed when every
// statement ran, rolled back at the first failure. A failed pass then writes its audit row, with
// the failure, in a transaction of its own.
TSettleOutcome RunSettlePass(TADOQuery& list, TADOQuery& update, TADOConnection& connection,
                             const UnicodeString& settlementTime, const TSettlementRecord& record,
                             QWidget* owner);

// Shows how the pass ended: "结账成功！" only when every listed row was settled.
void ReportSettlePass(const TSettleOutcome& outcome);
