/*
 * Wraps the host's database access in free functions that each run one statement on the caller's
 * connection and map the result into plain values. OpenHostDatabase must run first: it either
 * opens the ODBC connection as given or makes sure the embedded file exists and matches the
 * current scripts before opening it. IsDemoDatabase, IsAdministrator, DefaultTerminalId and
 * LoadHostPlace catch Exception and fall back to false, 1 or empty text. StorePasswordHash instead
 * throws when the row count is not one.
 */
#include "HostDatabase.h"

#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "database/DatabaseBuilder.h"
#include "database/SchemaUpgrade.h"
#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <set>

namespace {

// Values are spliced into SQL text through this quoting, with the numeric ids formatted in
// directly.
QString quoted(const QString& text) {
    return toQString(QuotedStr(toUnicodeString(text)));
}

} // namespace

QString DatabaseScriptDir() {
    // In database/ beside the program, in the build tree and in the installed package.
    QString inProgramDir = QDir(QCoreApplication::applicationDirPath()).filePath("database");
    // Searched in order: database/ beside the program, then ../share/ticket-office/database, and
    // finally the folder compiled in as TOV_DATABASE_DIR, which is returned even when it does not
    // exist.
    if (QFileInfo::exists(inProgramDir))
        return inProgramDir;
    QString besideProgram =
        QDir(QCoreApplication::applicationDirPath()).filePath("../share/ticket-office/database");
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    return QStringLiteral(TOV_DATABASE_DIR);
}

void OpenHostDatabase(TADOConnection& connection, const QString& databaseFile, const QString& odbc,
                      const QString& connectOptions) {
    // An ODBC connection skips both creation and the schema upgrade.
    if (!odbc.isEmpty()) {
        connection.OpenOdbc(odbc, connectOptions);
        return;
    }
    if (!QFileInfo::exists(databaseFile)) {
        // The parent folder is made first, since the database file is created inside it.
        QDir().mkpath(QFileInfo(databaseFile).absolutePath());
        try {
            ticketdb::createTicketingDatabase(databaseFile.toStdString(), DatabaseScriptDir().toStdString(),
                                              true);
        } catch (const std::exception& error) {
            throw Exception("Cannot create the database " + databaseFile.toStdString() + ": " + error.what());
        }
    } else {
        // A database of older scripts is brought up to date first; a newer one is refused.
        try {
            // The upgrade runs on its own session to the file before the connection itself opens,
            // so the connection only ever sees the current schema.
            ticketdb::upgradeTicketingDatabase(*tsql::Session::open(databaseFile.toStdString()),
                                               DatabaseScriptDir().toStdString());
        } catch (const std::exception& error) {
            throw Exception("Cannot open the database " + databaseFile.toStdString() + ": " + error.what());
        }
    }
    // Reached both for a file just created and for one just upgraded.
    connection.OpenEmbedded(databaseFile, connectOptions);
}

std::vector<HostUser> LoadUsers(TADOConnection& connection) {
    TADOQuery query;
    query.SetConnection(&connection);
    query.SQL()->Add(
        UnicodeString("select sysuser_id, sysuser_name, sysuser_loginno, sysuser_password from tbl_sysuser "
                      "where sysuser_enabled = 1 order by sysuser_id"));
    query.Open();
    std::vector<HostUser> users;
    for (query.First(); !query.Eof(); query.Next()) {
        users.push_back({query.FieldByName(UnicodeString("sysuser_id"))->AsInteger(),
                         toQString(query.FieldByName(UnicodeString("sysuser_name"))->AsString()),
                         toQString(query.FieldByName(UnicodeString("sysuser_loginno"))->AsString()),
                         toQString(query.FieldByName(UnicodeString("sysuser_password"))->AsString())});
    }
    return users;
}

bool IsDemoDatabase(TADOConnection& connection) {
    try {
        TADOQuery query;
        query.SetConnection(&connection);
        query.SQL()->Add(
            UnicodeString("select setting_value from tbl_hostsetting where setting_name = 'demo_database'"));
        query.Open();
        // Only the exact text "1" counts; a missing row gives false.
        return !query.Eof() && toQString(query.Fields(0)->AsString()) == QStringLiteral("1");
    } catch (const Exception&) {
        return false;
    }
}

bool IsAdministrator(TADOConnection& connection, qint64 userId) {
    try {
        TADOQuery query;
        query.SetConnection(&connection);
        // One row with three counts, for example codes 12, held 12 and enabled 1 gives true; with
        // no codes registered the user is never the administrator, even though held would also be
        // 0.
        query.SQL()->Add(toUnicodeString(
            QString(
                "select (select count(*) from tbl_basicpopedom) as codes, "
                "(select count(*) from tbl_sysuserpopedom s join tbl_basicpopedom b on b.BasicPopedom_NO = "
                "s.BasicPopedom_NO where s.sysuser_id = %1) as held, "
                "(select count(*) from tbl_sysuser where sysuser_id = %1 and sysuser_enabled = 1) as enabled")
                .arg(userId)));
        query.Open();
        const qint64 codes = query.FieldByName(UnicodeString("codes"))->AsInteger();
        return codes > 0 && query.FieldByName(UnicodeString("held"))->AsInteger() == codes &&
               query.FieldByName(UnicodeString("enabled"))->AsInteger() == 1;
    } catch (const Exception&) {
        return false;
    }
}

void StorePasswordHash(TADOConnection& connection, qint64 userId, const QString& encodedHash) {
    const BatchOutcome outcome =
        connection.Execute(QString("update tbl_sysuser set sysuser_password = %1 where sysuser_id = %2 and "
                                   "sysuser_enabled = 1")
                               .arg(quoted(encodedHash))
                               .arg(userId));
    // A missing or disabled user changes 0 rows and is reported here rather than silently ignored.
    if (outcome.rowsAffected != 1)
        throw Exception(QString("Cannot store the password of user %1: %2 rows changed instead of 1")
                            .arg(userId)
                            .arg(outcome.rowsAffected)
                            .toStdString());
}

const HostUser* FindUser(const std::vector<HostUser>& users, const QString& nameOrLogin) {
    for (const HostUser& user : users) {
        // The first user in id order whose name or login number matches wins, even if a later user
        // matches the other field.
        if (user.name == nameOrLogin || user.loginNo == nameOrLogin)
            return &user;
    }
    return nullptr;
}

void OpenPermissionQuery(TADOQuery& query, TADOConnection& connection, qint64 userId) {
    // Close and Clear let a query already used for another user be reopened without its old SQL.
    query.Close();
    query.SetConnection(&connection);
    query.SQL()->Clear();
    query.SQL()->Add(toUnicodeString(
        QString("select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = %1").arg(userId)));
    query.Open();
}

void StorePermissionLines(TADOConnection& connection, const QStringList& lines, const QString& moduleName) {
    TADOQuery existing;
    existing.SetConnection(&connection);
    existing.SQL()->Add(UnicodeString("select BasicPopedom_NO from tbl_basicpopedom"));
    existing.Open();
    std::set<QString> known;
    for (existing.First(); !existing.Eof(); existing.Next())
        known.insert(toQString(existing.Fields(0)->AsString()));
    for (const QString& line : lines) {
        const qsizetype comma = line.indexOf(',');
        // Only the first comma splits: "A1,Sales, East" gives code "A1" and caption "Sales, East";
        // a line without a comma gets an empty caption.
        const QString code = comma < 0 ? line : line.left(comma);
        const QString caption = comma < 0 ? QString() : line.mid(comma + 1);
        if (code.isEmpty() || known.contains(code))
            continue;
        connection.Execute(QString("insert into tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, "
                                   "BasicPopedom_Module) values (%1, %2, %3)")
                               .arg(quoted(code), quoted(caption), quoted(moduleName)));
        // Adding the new code stops a repeated code within the same lines from being inserted
        // twice.
        known.insert(code);
    }
}

int DefaultTerminalId(TADOConnection& connection) {
    try {
        TADOQuery query;
        query.SetConnection(&connection);
        query.SQL()->Add(UnicodeString("select min(terminal_id) as terminal_id from tbl_terminal"));
        query.Open();
        const qint64 id = query.Fields(0)->AsInteger();
        // Any id not above zero, and any failure, falls back to terminal 1.
        return id > 0 ? static_cast<int>(id) : 1;
    } catch (const Exception&) {
        return 1;
    }
}

namespace {

// The first value of a one-column select; empty when there is no row or the select fails
// (a database without the table).
QString firstValue(TADOConnection& connection, const QString& select) {
    try {
        TADOQuery query;
        query.SetConnection(&connection);
        query.SQL()->Add(toUnicodeString(select));
        query.Open();
        return query.Eof() ? QString() : toQString(query.Fields(0)->AsString());
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

HostPlace LoadHostPlace(TADOConnection& connection, int terminalId) {
    // Each name is read separately, so a missing setting leaves only that field empty.
    return {
        firstValue(
            connection,
            QStringLiteral("select setting_value from tbl_hostsetting where setting_name = 'scenic_name'")),
        firstValue(
            connection,
            QStringLiteral("select terminal_name from tbl_terminal where terminal_id = %1").arg(terminalId))};
}
