// Builds a ticketing database from the T-SQL scripts of this folder.
//
// The scripts are the files "NN-name.sql" of a folder, run in the order of
// their names. Those numbered 10 and up hold demo data and are run only when
// asked for. Batches are separated by lines holding only GO. A database built
// from them records its schema version (SchemaUpgrade.h).
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tsql {
class Session;
}

namespace ticketdb {

// A script failed to load: names the file, the line of the file on which the
// failing statement starts, and the engine's message.
class ScriptError : public std::runtime_error {
public:
    ScriptError(std::string file, int fileLine, int errorNumber, const std::string& message);
    std::string script; // file name without folder; the folder when the folder is at fault
    int line;           // 1-based line in the file; 0 when the file could not be read
    int number;         // engine error number; 0 when the file could not be read
};

// Number of a script named "NN-name.sql" (any count of digits); -1 for any other file.
int scriptNumber(const std::filesystem::path& file);

// The text of a script file. Throws ScriptError when it cannot be read.
std::string readScript(const std::filesystem::path& file);

// Runs a script file on the session, its batches separated by GO lines as sqlcmd does (the
// engine's splitting). Throws ScriptError naming the file and line at the first failing
// statement; what ran before it stays done.
void runScript(tsql::Session& session, const std::filesystem::path& file);

// First script number that holds demo data rather than schema.
inline constexpr int firstDemoScript = 10;

// The scripts of scriptDir that a build runs, in order. Throws ScriptError
// when the folder does not exist or holds no schema script.
std::vector<std::filesystem::path> ticketingScripts(const std::string& scriptDir, bool withDemoData);

// Runs the scripts of scriptDir on the session's database. Throws ScriptError
// at the first failing statement; what ran before it stays done.
void buildTicketingDatabase(tsql::Session& session, const std::string& scriptDir, bool withDemoData);

// Creates the database file at path and builds it. Refuses (ScriptError) when
// the file exists already, so that a database is never loaded twice; removes
// the file again when the build fails.
std::unique_ptr<tsql::Session> createTicketingDatabase(const std::string& path, const std::string& scriptDir,
                                                       bool withDemoData);

} // namespace ticketdb

using ticketdb::buildTicketingDatabase;
