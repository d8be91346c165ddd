// Where the database connection comes from when it is not named on the command line: the
// connection file in the user's configuration folder, which holds the ODBC connection string
// (and with it the database password, or a DSN of unixODBC's odbc.ini) and is readable by that
// user alone. Also the guard for a password given on the command line.
#pragma once

#include <QString>

#include <optional>

struct StoredConnection {
    QString odbc;           // the ODBC connection string
    QString connectOptions; // "NAME=value;..." for the connection; may be empty
};

// $XDG_CONFIG_HOME/ticket-office/connection.conf (usually ~/.config/ticket-office/connection.conf).
QString DefaultConnectionFile();

// Reads a connection file: lines "odbc = CONNECTION STRING" and, optionally,
// "connect-options = NAME=value;...", blank lines and lines starting with '#'. Nothing when the
// file does not exist. Throws an Exception naming the file (never a value from it) when it is
// not a regular file owned by this user, when its group or others may read or write it (with
// its mode), when it cannot be read, or when a line is not understood (with its number).
std::optional<StoredConnection> ReadConnectionFile(const QString& path);

// Whether a connection string holds a password (PWD= or Password=, in any case).
bool HoldsPassword(const QString& connectionString);

// Overwrites with '*' the password values in the program's arguments, so that the process list
// no longer shows them once the options were read. Returns how many values it covered.
int CoverPasswordsInArguments(int argc, char** argv);

// The warning for a password given on the command line, naming where it should be kept instead.
QString CommandLinePasswordWarning();
