#include "LoginAudit.h"

#include <cstdio>

QString TerminalNumberText(int terminalId) {
    return QString::number(terminalId);
}

bool WriteLoginEvent(TADOConnection& connection, const LoginEvent& event) {
    TAuditEntry entry(event.action);
    entry.Outcome = event.outcome;
    entry.OperatorID = event.userId;
    entry.OperatorName = event.userName;
    entry.TerminalID = event.terminalId;
    entry.TerminalNo = TerminalNumberText(event.terminalId);
    entry.Detail = event.detail;
    try {
        WriteAuditEntry(connection, entry);
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ticket-office: %s\n", error.what());
        return false;
    }
}
