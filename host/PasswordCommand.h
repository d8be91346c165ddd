// ticket-office --set-password LOGIN: sets or resets an operator's password from standard
// input, for the administrator of the database.
#pragma once

#include "HostDatabase.h"

#include <cstdio>

// Reads the new password from input: one line (the line end is not part of it). When input
// is a terminal, asks for it twice on prompt without echoing it. Stores its hash for the
// enabled user of that login number or name, with its row of the audit trail (the system account
// as the one who set it), and returns that user. Throws an Exception that
// says what failed: no such user, a password refused, input that ended early.
HostUser SetPasswordFromInput(TADOConnection& connection, const QString& login, std::FILE* input,
                              std::FILE* prompt);
