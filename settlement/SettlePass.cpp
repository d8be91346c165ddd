#include "SettlePass.h"

#include "SettleStatement.h"
#include "audit/AuditTrail.h"
#include "boundary/Var_U.h"
#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "sales/WritePass.h"
#include "ui/Application.h"

#include <vector>

namespace {

std::vector<UnicodeString> listedTickets(TADOQuery& list) {
    std::vector<UnicodeString> tickets;
    tickets.reserve(static_cast<std::size_t>(list.RecordCount()));
    const UnicodeString ticketColumn(u"saleinfo_ticketno");
    for (list.First(); !list.Eof(); list.Next())
        tickets.push_back(list.FieldByName(ticketColumn)->AsString());
    return tickets;
}

// Undoes the pass's open transaction. A failed rollback is added to the message: the
// connection may then still hold the pass's changes uncommitted.
void rollBack(TADOConnection& connection, QString& failure) {
    if (!connection.InTransaction())
        return;
    try {
        connection.RollbackTrans();
    } catch (const std::exception& error) {
        failure += QStringLiteral("\n撤销结账的更改也失败：") + WriteFailureText(error);
    }
}

TAuditEntry auditEntry(const TSettlementRecord& record, const UnicodeString& settlementTime, int listed) {
    TAuditEntry entry(TAuditAction::Settle);
    entry.Time = toQString(settlementTime);
    entry.OperatorID = record.OperatorID;
    entry.OperatorName = toQString(record.OperatorName);
    entry.TerminalID = record.TerminalID;
    entry.TerminalNo = toQString(record.TerminalNo);
    entry.Listed = listed;
    return entry;
}

// The audit row of a pass that committed: written in its transaction, beside its record.
void writeAudit(TADOConnection& connection, TAuditEntry entry, const std::vector<UnicodeString>& stamped,
                const QStringList& unchanged, const std::optional<TWrittenSettlement>& written) {
    entry.Outcome = unchanged.isEmpty() ? TAuditOutcome::Done : TAuditOutcome::Partial;
    entry.Done = static_cast<int>(stamped.size());
    entry.Skipped = static_cast<int>(unchanged.size());
    entry.Amount = written ? toQString(written->NetIncome) : QStringLiteral("0");
    entry.CashAmount = written ? toQString(written->ExpectedCash) : QStringLiteral("0");
    if (written)
        entry.SettlementID = written->ID;
    if (!unchanged.isEmpty())
        entry.Detail =
            QStringLiteral("以下票号已结账或已不存在，未结账：") + unchanged.join(QStringLiteral("、"));
    WriteAuditEntry(connection, entry);
}

// The audit row of a pass that failed, in a transaction of its own after the rollback. When it
// cannot be written either, the failure says so.
void writeFailureAudit(TADOConnection& connection, TAuditEntry entry, QString& failure) {
    entry.Outcome = TAuditOutcome::Failed;
    entry.Skipped = entry.Listed;
    entry.Detail = failure;
    try {
        WriteAuditEntry(connection, entry);
    } catch (const std::exception& error) {
        failure += QLatin1Char('\n') + QString::fromUtf8(error.what());
    }
}

} // namespace

TSettleOutcome RunSettlePass(TADOQuery& list, TADOQuery& update, TADOConnection& connection,
                             const UnicodeString& settlementTime, const TSettlementRecord& record,
                             QWidget* owner) {
    const std::vector<UnicodeString> tickets = listedTickets(list);
    TSettleOutcome outcome;
    outcome.Listed = static_cast<int>(tickets.size());
    TWritePass pass(owner, QStringLiteral("正在结账……"), outcome.Listed, SettleProgressFromRows);
    try {
        connection.BeginTrans();
        std::vector<UnicodeString> stamped;
        stamped.reserve(tickets.size());
        int done = 0;
        for (const UnicodeString& ticket : tickets) {
            SetSettleLines(*update.SQL(), settlementTime, ticket);
            if (update.ExecSQL() > 0)
                stamped.push_back(ticket);
            else
                outcome.Unchanged.append(toQString(ticket));
            pass.Step(++done);
        }
        // A pass that stamped nothing settled nothing, and leaves no record.
        std::optional<TWrittenSettlement> written;
        if (!stamped.empty())
            written = WriteSettlementRecord(update, record, settlementTime, stamped);
        writeAudit(connection, auditEntry(record, settlementTime, outcome.Listed), stamped, outcome.Unchanged,
                   written);
        connection.CommitTrans();
        outcome.Settled = static_cast<int>(stamped.size());
        if (written)
            outcome.RecordID = written->ID;
    } catch (const std::exception& error) {
        QString failure = WriteFailureText(error);
        rollBack(connection, failure);
        writeFailureAudit(connection, auditEntry(record, settlementTime, outcome.Listed), failure);
        outcome.Settled = 0;
        outcome.Unchanged.clear();
        outcome.RecordID.reset();
        outcome.Failure = failure;
    }
    return outcome;
}

void ReportSettlePass(const TSettleOutcome& outcome) {
    const UnicodeString caption(u"信息提示");
    if (outcome.Failure) {
        Application->MessageBox(
            toUnicodeString(QStringLiteral("结账失败，没有结账任何记录。\n") + *outcome.Failure), caption,
            MB_OK | MB_ICONERROR);
        return;
    }
    if (outcome.Unchanged.isEmpty()) {
        Application->MessageBox(UnicodeString(u"结账成功！"), caption, MB_ICONINFORMATION);
        return;
    }
    const QString text = QStringLiteral("列出的 %1 笔记录中只结账了 %2 笔。\n"
                                        "以下票号已结账或已不存在，未结账：%3\n"
                                        "屏幕上的合计已过时，列表已重新查询。")
                             .arg(outcome.Listed)
                             .arg(outcome.Settled)
                             .arg(TicketNumbers(outcome.Unchanged));
    Application->MessageBox(toUnicodeString(text), caption, MB_OK | MB_ICONWARNING);
}
