/*
 * Runs a pass over the marked rows of a listed working table, one ticket per transaction, and then
 * records and reports it. MarkedRows collects the marked rows. RunTicketPass moves the list to
 * each row and calls the per-ticket function inside a transaction, committing or rolling back by
 * its result. It groups skipped tickets by reason and stops at the first exception.
 * WriteTicketPassAudit turns the outcome into one audit row, keeping an audit failure in the
 * outcome instead of throwing; ReportTicketPass then shows everything in one message box.
 */
#include "TicketPass.h"

#include "audit/MoneySum.h"
#include "boundary/Var_U.h"
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "sales/WritePass.h"
#include "ui/Application.h"

#include <algorithm>

namespace {

// Undoes the ticket's open transaction. A failed rollback is added to the failure's message:
// the connection may then still hold the ticket's changes uncommitted. A transaction the
// database already rolled back by itself is not open any more, and nothing is said of it.
void rollBack(TADOConnection* connection, TTicketFailure& failure) {
    // A null connection means the pass runs without transactions, so there is nothing to undo.
    if (!connection || !connection->InTransaction())
        return;
    try {
        connection->RollbackTrans();
    } catch (const std::exception& error) {
        failure.Message += QStringLiteral("\n撤销该票的更改也失败：") + WriteFailureText(error);
    }
}

// Adds the list total of the ticket done (the list stands on its row); an unreadable total
// leaves the pass's amount unknown rather than wrong.
void addAmount(std::optional<TMoneySum>& done, TADOQuery& list) {
    // Once one total could not be read, done stays empty for the rest of the pass and no amount is
    // recorded.
    if (!done)
        return;
    try {
        done->Add(toQString(list.FieldByName(UnicodeString(u"SaleInfo_TotalPrice"))->AsString()));
    } catch (const std::exception&) {
        done.reset();
    }
}

} // namespace

QString NotInSalesReason(const QString& action) {
    return QStringLiteral("销售记录中已没有以下票号，未%1").arg(action);
}

void TTicketPassOutcome::Skip(const QString& reason, const QString& ticket) {
    // Tickets with the same reason text share one group, kept in the order first met: three
    // tickets skipped for the same reason make one group of three.
    const auto group = std::find_if(Skipped.begin(), Skipped.end(),
                                    [&](const TSkippedTickets& skipped) { return skipped.Reason == reason; });
    if (group != Skipped.end())
        group->Tickets.append(ticket);
    else
        Skipped.push_back({reason, {ticket}});
}

int TTicketPassOutcome::SkippedCount() const {
    int count = 0;
    for (const TSkippedTickets& skipped : Skipped)
        count += static_cast<int>(skipped.Tickets.size());
    return count;
}

std::vector<int> MarkedRows(TADOQuery& list) {
    std::vector<int> rows;
    const UnicodeString marked(u"True");
    // Only the exact text "True" counts as marked, the form the frame's click handler writes. The
    // walk moves the list's current row.
    for (list.First(); !list.Eof(); list.Next()) {
        if (list.FieldByName(UnicodeString(u"SeletedNO"))->AsString() == marked)
            rows.push_back(list.RecNo() - 1);
    }
    return rows;
}

TTicketPassOutcome RunTicketPass(TADOQuery& list, const std::vector<int>& rows, TADOConnection* connection,
                                 QWidget* owner, const QString& progressText,
                                 const std::function<TTicketResult(const UnicodeString& ticket)>& ticket) {
    TTicketPassOutcome outcome;
    // Starts as a zero sum; addAmount empties it for good when a total cannot be read.
    std::optional<TMoneySum> done{std::in_place};
    TWritePass pass(owner, progressText, static_cast<int>(rows.size()), ProgressFromTickets);
    int handled = 0;
    for (const int row : rows) {
        UnicodeString number;
        try {
            // The list is moved to the row before the ticket function runs, since that function
            // and addAmount read the ticket's other fields from the current row.
            list.SetRecNo(row);
            number = list.FieldByName(UnicodeString(u"SaleInfo_ticketno"))->AsString();
            if (connection)
                connection->BeginTrans();
            // A done result commits, counts the ticket and adds its total. Any other result rolls
            // back whatever the function wrote and records its skip reason.
            const TTicketResult result = ticket(number);
            if (result.IsDone()) {
                if (connection)
                    connection->CommitTrans();
                ++outcome.Done;
                addAmount(done, list);
            } else {
                if (connection)
                    connection->RollbackTrans();
                outcome.Skip(result.SkipReason, toQString(number));
            }
        } catch (const std::exception& error) {
            // number is still empty when the failure came before the ticket number was read.
            TTicketFailure failure{number, WriteFailureText(error)};
            rollBack(connection, failure);
            outcome.Failure = failure;
            // The pass stops at the first failure: later tickets are not tried, and progress is
            // not advanced for the failed one.
            break;
        }
        pass.Step(++handled);
    }
    // DoneAmount stays empty after an unreadable total; with no ticket done it is "0".
    if (done)
        outcome.DoneAmount = done->Text();
    return outcome;
}

void WriteTicketPassAudit(TADOConnection& connection, TAuditAction action, const UnicodeString& passTime,
                          int marked, TTicketPassOutcome& outcome) {
    TAuditEntry entry(action);
    // Failed outranks Partial, so a pass that skipped some tickets and then failed is recorded as
    // failed.
    entry.Outcome = outcome.Failure        ? TAuditOutcome::Failed
                    : outcome.AnySkipped() ? TAuditOutcome::Partial
                                           : TAuditOutcome::Done;
    // The pass's own time is stored rather than the time of writing; the empty case falls back to
    // now inside the audit code.
    entry.Time = toQString(passTime);
    entry.OperatorID = DllInterface.UserID;
    entry.OperatorName = toQString(DllInterface.UserName);
    entry.TerminalID = DllInterface.TerminalID;
    entry.TerminalNo = toQString(DllInterface.TerminalNo);
    entry.Listed = marked;
    entry.Done = outcome.Done;
    entry.Skipped = outcome.SkippedCount();
    entry.Amount = outcome.DoneAmount;
    // The failure line comes first, then one line per skip reason with its tickets joined by 、.
    QStringList detail;
    if (outcome.Failure)
        detail << QStringLiteral("票号 %1 失败：%2")
                      .arg(toQString(outcome.Failure->Ticket), outcome.Failure->Message);
    for (const TSkippedTickets& skipped : outcome.Skipped)
        detail << skipped.Reason + QStringLiteral("：") + skipped.Tickets.join(QStringLiteral("、"));
    entry.Detail = detail.join(QLatin1Char('\n'));
    // An audit row that cannot be written does not undo the tickets already committed; its error
    // is kept in AuditFailure for the report.
    try {
        WriteAuditEntry(connection, entry);
    } catch (const std::exception& error) {
        outcome.AuditFailure = QString::fromUtf8(error.what());
    }
}

void ReportTicketPass(const TTicketPassOutcome& outcome, const TTicketPassTexts& texts) {
    const QString action = QString::fromUtf16(texts.Action);
    QStringList lines;
    // After a failure the report says how many tickets were done before it. With no skips, the
    // caller's success text stands alone. With skips only, the done count is shown when it is
    // above zero.
    if (outcome.Failure) {
        lines << QStringLiteral("票号 %1 %2失败：%3")
                     .arg(toQString(outcome.Failure->Ticket), action, outcome.Failure->Message);
        lines << QStringLiteral("此前已%1 %2 张票，其后的票未处理。").arg(action).arg(outcome.Done);
    } else if (!outcome.AnySkipped()) {
        lines << QString::fromUtf16(texts.Success);
    } else if (outcome.Done > 0) {
        lines << QStringLiteral("已%1 %2 张票。").arg(action).arg(outcome.Done);
    }
    for (const TSkippedTickets& skipped : outcome.Skipped)
        lines << skipped.Reason + QStringLiteral("：") + TicketNumbers(skipped.Tickets);
    if (outcome.AuditFailure)
        lines << *outcome.AuditFailure;
    // The icon follows the worst result: an error for a failure, a warning for skips or an
    // unwritten audit row, and information otherwise.
    const int icon = outcome.Failure                                ? MB_ICONERROR
                     : outcome.AnySkipped() || outcome.AuditFailure ? MB_ICONWARNING
                                                                    : MB_ICONINFORMATION;
    Application->MessageBox(toUnicodeString(lines.join(u'\n')), UnicodeString(texts.Caption), MB_OK | icon);
}
