// A pass over the marked tickets of the balancing list: each marked row in list order, its
// statements in a transaction of their own, stopping at the first failure, with a busy cursor
// and, when many tickets are marked, a progress dialog; and the report of how the pass ended.
#pragma once

#include "audit/AuditTrail.h"
#include "core/UnicodeString.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;
class TADOConnection;
class TADOQuery;

// What became of one ticket: done, or left as it was for a reason the cashier is told.
struct TTicketResult {
    static TTicketResult Done() { return {}; }
    static TTicketResult Skipped(QString reason) { return {std::move(reason)}; }
    bool IsDone() const { return SkipReason.isEmpty(); }

    QString SkipReason; // the line that names such tickets, without the tickets
};

// Why a ticket was skipped: the sales no longer hold it (voided by another terminal, or gone
// since the list was made).
QString NotInSalesReason(const QString& action);

struct TTicketFailure {
    UnicodeString Ticket;
    QString Message; // what failed: the database's or the check's message
};

struct TSkippedTickets {
    QString Reason;
    QStringList Tickets; // in list order
};

struct TTicketPassOutcome {
    int Done = 0;
    std::optional<QString> DoneAmount;    // the list totals of the tickets done; none when unreadable
    std::vector<TSkippedTickets> Skipped; // by reason, in the order the reasons first came up
    std::optional<TTicketFailure> Failure;
    std::optional<QString> AuditFailure; // the pass's audit row could not be written

    void Skip(const QString& reason, const QString& ticket);
    bool AnySkipped() const { return !Skipped.empty(); }
    int SkippedCount() const;
};

// The rows (0-based) whose mark SeletedNO reads "True", in list order.
std::vector<int> MarkedRows(TADOQuery& list);

// From this many marked tickets on, a pass shows its progress.
inline constexpr int ProgressFromTickets = 20;

// Puts the list on each of the rows in turn and runs ticket with its ticket number
// (SaleInfo_ticketno). With a connection, each ticket's statements run in one transaction:
// committed when ticket returns Done, rolled back when it returns Skipped or fails. The pass
// ends at the first failure; the tickets before it stay done.
TTicketPassOutcome RunTicketPass(TADOQuery& list, const std::vector<int>& rows, TADOConnection* connection,
                                 QWidget* owner, const QString& progressText,
                                 const std::function<TTicketResult(const UnicodeString& ticket)>& ticket);

// Writes the pass's one audit row (operator and terminal of the interface record, the pass time,
// the marked, done and skipped tickets, the total done, the failure and the skipped tickets with
// their reasons) in a transaction of its own. When it cannot be written, outcome.AuditFailure
// says why.
void WriteTicketPassAudit(TADOConnection& connection, TAuditAction action, const UnicodeString& passTime,
                          int marked, TTicketPassOutcome& outcome);

// The messages that end a pass.
struct TTicketPassTexts {
    const char16_t* Success; // "平账成功！"
    const char16_t* Caption;
    const char16_t* Action; // what the pass does to a ticket: 平账, 恢复
};

// Shows how the pass ended: the success message when every ticket was done; the skipped
// tickets by number under their reason; on a failure, the ticket, the message and how many
// were done before it, and no success message; and an audit row that could not be written.
void ReportTicketPass(const TTicketPassOutcome& outcome, const TTicketPassTexts& texts);
