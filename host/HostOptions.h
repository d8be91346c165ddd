// Command-line options of the ticket office.
#pragma once

#include <QString>
#include <QStringList>

struct HostOptions {
    QString user;           // log in as this user (name or login number); empty: ask
    QString databaseFile;   // embedded database file; empty: the default under the data folder
    QString odbc;           // ODBC connection string; when set the embedded file is not used
    QString connectOptions; // "NAME=value;..." for the database connection (timeouts)
    QString screenshot;     // render to this PNG and exit
    QString tab;            // for --screenshot: "settle" or "balance"
    QString screen;         // for --screenshot: "window", "login" or "lock"
    QString modulePath;     // the module to load; empty: Tovrask.so beside the program
    QString setPassword;    // set this login's password from standard input and exit
    int lockMinutes = 5;    // minutes without input before the window locks; 0: never
    bool search = false;    // for --screenshot: search once before the picture is taken
    bool history = false;   // for --screenshot: picture the history window (settle) or audit view (balance)
};

// Parses the program's arguments; prints help or an error and exits on --help or bad input.
HostOptions ParseHostOptions(const QStringList& arguments);

// The embedded database used when none is named: $XDG_DATA_HOME/ticket-office/ticketing.db.
QString DefaultDatabaseFile();
