// The hand-over slip of one settle pass, read from its settlement record: the scenic area and
// terminal, the operator, the date range, the totals per payment type, expected and counted
// cash with the difference, and the note. The same record always gives the same slip, so a
// slip printed again later matches the one signed at the hand-over.
#pragma once

#include "Money.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class TADOConnection;

struct THandoverPayment {
    QString Name; // empty for sales of an unknown payment type
    std::int64_t SaleCount = 0;
    TMoney SaleAmount;
    std::int64_t RefundCount = 0;
    TMoney RefundAmount;
    TMoney Net; // sales minus refunds
};

struct THandoverSlip {
    std::int64_t SettlementID = 0;
    QString SettledAt; // "yyyy-mm-dd hh:mm:ss", the time stamped on the sales
    QString OperatorName;
    QString ScenicName;
    QString TerminalNo;
    QString TerminalName;
    QString Sellers;      // the filter's seller names joined by "、"; empty: every seller
    QString PaymentTypes; // the same for payment types
    QString StartTime;    // "yyyy-mm-dd hh:mm:ss"
    QString EndTime;
    QList<THandoverPayment> Payments; // cash (现金) first, then by name
    std::int64_t TicketCount = 0;
    TMoney NetIncome;
    TMoney ExpectedCash;
    std::optional<TMoney> CountedCash; // none when the cash was not counted
    std::optional<TMoney> Difference;  // counted minus expected: > 0 over (长款), < 0 short (短款)
    QString Note;
};

// Reads the slip of settlement record settlementID on connection. Raises Exception naming the
// id when there is no such record or an amount in it cannot be read exactly.
THandoverSlip ReadHandoverSlip(TADOConnection& connection, std::int64_t settlementID);
