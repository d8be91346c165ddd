// The audit trail: who did what, when, at which terminal, to how many tickets and for which
// amounts, and how it ended. One row of dbo.tbl_audit per settle, void and restore pass, per
// login, failed login, lock, unlock and logout, and per password stored.
//
//     TAuditEntry entry(TAuditAction::Login);
//     entry.OperatorID = user.id;
//     entry.OperatorName = user.name;
//     entry.TerminalID = terminalId;
//     entry.TerminalNo = terminalNo;
//     WriteAuditEntry(connection, entry); // throws when the row was not written
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class TADOConnection;

enum class TAuditAction {
    Settle,
    Void,
    Restore,
    Login,
    LoginFailed,
    Lock,
    Unlock,
    Logout,
    PasswordSet,    // someone else's password set: by the administrator or from the command line
    PasswordChange, // an operator's own password changed (or set for the first time at login)
};

enum class TAuditOutcome {
    Done,    // everything it meant to do
    Partial, // some tickets left as they were (another terminal got there first); the rest done
    Failed,  // an error ended it; a settle pass then changed nothing
};

// The names stored in audit_action and audit_outcome: "settle", "void", "restore", "login",
// "login_failed", "lock", "unlock", "logout", "password_set", "password_change"; "done",
// "partial", "failed".
QString AuditActionName(TAuditAction action);
QString AuditOutcomeName(TAuditOutcome outcome);

struct TAuditEntry {
    explicit TAuditEntry(TAuditAction action) : Action(action) {}

    TAuditAction Action;
    TAuditOutcome Outcome = TAuditOutcome::Done;
    QString Time;                           // local "yyyy-mm-dd hh:mm:ss"; empty: now
    std::optional<std::int64_t> OperatorID; // none: a failed login named no operator
    QString OperatorName;                   // or the login typed; longer than 50 characters is cut
    int TerminalID = 0;
    QString TerminalNo;
    int Listed = 0;                    // tickets the pass was to change
    int Done = 0;                      // tickets it changed
    int Skipped = 0;                   // tickets it left as they were
    std::optional<QString> Amount;     // plain decimal text: the total of the tickets changed
    std::optional<QString> CashAmount; // settle: the part paid in cash
    std::optional<std::int64_t> SettlementID;
    QString Detail; // the failure's message, the tickets skipped and why
};

// The statement that writes entry: one INSERT INTO dbo.tbl_audit, every value a literal.
// Raises EConvertError when an amount or the time is not in its plain form.
QString AuditInsertStatement(const TAuditEntry& entry);

// Writes entry as one row. Inside an open transaction of the connection the row joins it (it
// then stands or falls with what the transaction writes); otherwise it is written in a
// transaction of its own. Raises an Exception that names the action when the statement fails
// or does not write exactly one row; a transaction of its own is then rolled back.
void WriteAuditEntry(TADOConnection& connection, const TAuditEntry& entry);
