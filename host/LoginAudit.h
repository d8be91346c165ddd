// The host's own rows of the audit trail: logins, failed logins, locks, unlocks (a refused
// password as a failed unlock) and logouts, each with the operator and the terminal. A row that
// cannot be written (a database whose trail is missing or locked) is reported on standard error
// and the program goes on: the trail records the office's work, it does not guard the door.
#pragma once

#include "audit/AuditTrail.h"

#include <QString>

#include <optional>

class TADOConnection;

// The terminal's number as the host passes it in the interface record and writes it to the trail.
QString TerminalNumberText(int terminalId);

struct LoginEvent {
    TAuditAction action;
    TAuditOutcome outcome = TAuditOutcome::Done;
    std::optional<qint64> userId; // none: a login that named no operator
    QString userName;             // or the login typed
    int terminalId = 1;
    QString detail;
};

// Writes one row; returns whether it was written.
bool WriteLoginEvent(TADOConnection& connection, const LoginEvent& event);
