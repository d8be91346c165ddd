// Schema versions of the ticketing database and the upgrade of older databases.
//
// A database records the version of the scripts that built it in
// dbo.tbl_schemaversion; one built before versions were recorded is version 1.
// The folder upgrade/ beside the scripts holds one step per version above 1,
// "NNN-name.sql", which brings a database of version NNN - 1 to NNN without
// losing rows. Upgrading runs the steps the database lacks, then runs the view
// and function scripts again (NN-views*.sql, NN-functions*.sql), all in one
// transaction. The same files run on SQL Server through sqlcmd (README.md).
#pragma once

#include <stdexcept>
#include <string>

namespace tsql {
class Session;
}

namespace ticketdb {

// The database was built by newer scripts than these; it is left untouched.
class NewerDatabaseError : public std::runtime_error {
public:
    NewerDatabaseError(int foundVersion, int ownVersion);
    int databaseVersion;
    int scriptVersion;
};

// The version the scripts of scriptDir build: the number of their last upgrade step, 1 when
// there is none.
int scriptSchemaVersion(const std::string& scriptDir);

// The version the session's database records; 1 for a ticketing database built before
// versions were recorded. Throws std::runtime_error when it is no ticketing database.
int databaseSchemaVersion(tsql::Session& session);

// Brings the session's database up to the version of scriptDir's scripts and returns the
// version it had. A database that is up to date is not touched. Throws NewerDatabaseError
// for a newer database, ScriptError naming the step and line when a step fails (the
// database is then as it was).
int upgradeTicketingDatabase(tsql::Session& session, const std::string& scriptDir);

} // namespace ticketdb
