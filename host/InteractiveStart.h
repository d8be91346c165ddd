// The start of the ticket office when someone sits at it: the warning for a database password
// given on the command line comes first, and only once it was closed does the database open and
// a user log in.
#pragma once

#include "HostDatabase.h"
#include "HostOptions.h"
#include "LoginDelay.h"

#include <QString>

#include <optional>

// The warning's text, naming where the connection string should be kept instead.
QString CommandLinePasswordNotice();

// Opens the database the options name: --odbc, else --database, else the default file.
void OpenNamedDatabase(TADOConnection& connection, const HostOptions& options);

// Shows the warning when passwordGiven and waits until it is closed; then opens the database
// and logs a user in (options.user as --user). Returns the user; nothing when the login was
// cancelled. Throws an Exception when the database cannot be opened or holds no user to log in.
std::optional<HostUser> WarnOpenAndLogIn(TADOConnection& connection, const HostOptions& options,
                                         bool passwordGiven,
                                         const LoginDelaySchedule& delay = DefaultLoginDelay);
