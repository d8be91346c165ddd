// The host's database: the embedded file (created from the database scripts on first use)
// or a SQL Server through ODBC; the users who may log in and their permission queries.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TADOConnection;
class TADOQuery;

struct HostUser {
    qint64 id = 0;
    QString name;
    QString loginNo;
    QString passwordHash; // encoded Argon2id hash; empty when none is set
};

// Opens the connection; an embedded file that does not exist yet is created with demo data.
// Throws an Exception naming the file or connection string and the reason on failure.
// connectOptions: "NAME=value;..." as the connection's backend takes them.
void OpenHostDatabase(TADOConnection& connection, const QString& databaseFile, const QString& odbc,
                      const QString& connectOptions = {});

// The folder holding the database scripts.
QString DatabaseScriptDir();

std::vector<HostUser> LoadUsers(TADOConnection& connection);
// Whether the database holds the demo data (its host setting 'demo_database' is '1'); false
// for a database without the host's settings table.
bool IsDemoDatabase(TADOConnection& connection);
// Whether the user is the administrator: an enabled user who holds every permission code the
// host has registered in tbl_basicpopedom (and there is at least one). False when it cannot be
// read.
bool IsAdministrator(TADOConnection& connection, qint64 userId);
// Stores the user's encoded password hash. Throws an Exception naming the user when no
// enabled user of that id was changed.
void StorePasswordHash(TADOConnection& connection, qint64 userId, const QString& encodedHash);

// Finds a user by name or login number; null when none matches.
const HostUser* FindUser(const std::vector<HostUser>& users, const QString& nameOrLogin);

// Opens query on the codes the user holds (column BasicPopedom_NO).
void OpenPermissionQuery(TADOQuery& query, TADOConnection& connection, qint64 userId);

// Stores a module's declared permission lines ("code,caption") in the host's permission
// table, adding the lines not yet there.
void StorePermissionLines(TADOConnection& connection, const QStringList& lines, const QString& moduleName);

// The first terminal of the database (the workstation this program stands for), or 1.
int DefaultTerminalId(TADOConnection& connection);

// The names the host hands to the modules: the scenic area (host setting 'scenic_name') and
// the terminal's name in tbl_terminal; empty when the database holds none.
struct HostPlace {
    QString scenicName;
    QString terminalName;
};
HostPlace LoadHostPlace(TADOConnection& connection, int terminalId);
