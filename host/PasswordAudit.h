// A password is stored together with its row of the audit trail, in one transaction: a password
// changed without its row, or a row for a password that was not changed, is never left behind.
// The row names who stored it and whose password it is; never the password or its hash.
#pragma once

#include "HostDatabase.h"

#include <QString>

#include <optional>

// Who stores a password, and at which terminal.
struct PasswordSetter {
    std::optional<qint64> id; // the operator; none on the command line, where nobody logged in
    QString name;             // the operator's name, or the command line's system account
    int terminalId = 1;
};

// The setter of ticket-office --set-password: no operator, the system account that ran it.
PasswordSetter CommandLineSetter(int terminalId);

// Stores encodedHash as user's password and writes one audit row: "password_change" when the
// setter is the user themself, "password_set" with the user's name and login number as its
// detail otherwise; note is added to the detail. Throws an Exception that says what failed;
// nothing is stored then.
void StoreAuditedPassword(TADOConnection& connection, const HostUser& user, const QString& encodedHash,
                          const PasswordSetter& setter, const QString& note = {});
