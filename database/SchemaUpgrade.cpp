/*
 * Finds the numbered upgrade steps in the scripts' upgrade folder, reads the schema version a
 * database records, and runs the missing steps in order inside one transaction. upgradeSteps
 * checks the folder for duplicate numbers and for gaps from 2 upwards, and it also serves
 * scriptSchemaVersion, which takes the highest step. upgradeTicketingDatabase compares the two
 * versions and runs each step above the database's version. After each step it checks that the
 * database now records that step's number, then runs every view and function script again. Any
 * exception rolls back the whole transaction and is rethrown.
 */
#include "SchemaUpgrade.h"

#include "DatabaseBuilder.h"
#include "tsql/Engine.h"

#include <algorithm>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace ticketdb {

namespace {

// The upgrade steps of scriptDir by the version each brings a database to.
std::map<int, fs::path> upgradeSteps(const std::string& scriptDir) {
    std::map<int, fs::path> steps;
    std::error_code ec;
    const fs::path folder = fs::path(scriptDir) / "upgrade";
    // A missing folder gives no steps, so the scripts count as version 1.
    if (!fs::is_directory(folder, ec))
        return steps;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const int number = scriptNumber(entry.path());
        // Anything scriptNumber reads as below 2 is skipped, and so is anything that is not a
        // regular file; version 1 is the base, so no step leads to it.
        if (number < 2 || !entry.is_regular_file())
            continue;
        // emplace returns false when the number is already taken, so two files both numbered 3 are
        // an error instead of one silently hiding the other.
        if (!steps.emplace(number, entry.path()).second)
            throw ScriptError(entry.path().filename().string(), 0, 0,
                              "a second upgrade step to version " + std::to_string(number));
    }
    // The map iterates in ascending order, so the steps must run 2, 3, 4 and on without a gap;
    // steps 2, 3, 5 fail at 5, which names 4 as the missing step.
    int expected = 2;
    for (const auto& [number, file] : steps) {
        if (number != expected)
            throw ScriptError(file.filename().string(), 0, 0,
                              "upgrade step " + std::to_string(number) + " follows no step " +
                                  std::to_string(expected));
        ++expected;
    }
    return steps;
}

// The schema scripts that only drop and create views and functions: run again by every upgrade.
bool createsViewsOrFunctions(const fs::path& script) {
    const std::string name = script.filename().string();
    const std::size_t dash = name.find('-');
    // The kind is whatever follows the first dash: "40-views-sales.sql" gives "views-sales.sql",
    // which matches. A name without a dash matches nothing.
    const std::string kind = dash == std::string::npos ? std::string() : name.substr(dash + 1);
    return kind.starts_with("views") || kind.starts_with("functions");
}

std::int64_t singleInteger(tsql::Session& session, const std::string& select) {
    const tsql::BatchResult result = session.execute(select);
    // An empty answer, or a first column that is not an integer (such as NULL from MAX over no
    // rows), reads as 0, which the callers treat as absent.
    if (result.resultSets.empty() || result.resultSets.front().rows.empty())
        return 0;
    const tsql::Value& value = result.resultSets.front().rows.front().front();
    return std::holds_alternative<std::int64_t>(value) ? std::get<std::int64_t>(value) : 0;
}

} // namespace

NewerDatabaseError::NewerDatabaseError(int foundVersion, int ownVersion)
    : std::runtime_error("the database has schema version " + std::to_string(foundVersion) +
                         ", newer than version " + std::to_string(ownVersion) +
                         " of this program's database scripts; open it with a newer program"),
      databaseVersion(foundVersion), scriptVersion(ownVersion) {}

int scriptSchemaVersion(const std::string& scriptDir) {
    const std::map<int, fs::path> steps = upgradeSteps(scriptDir);
    return steps.empty() ? 1 : steps.rbegin()->first;
}

int databaseSchemaVersion(tsql::Session& session) {
    if (singleInteger(session,
                      "SELECT CASE WHEN OBJECT_ID('dbo.tbl_schemaversion') IS NULL THEN 0 ELSE 1 END") == 0) {
        // Without the version table, a database that holds tbl_saleinfo was built before versions
        // were recorded and counts as version 1.
        if (singleInteger(session,
                          "SELECT CASE WHEN OBJECT_ID('dbo.tbl_saleinfo') IS NULL THEN 0 ELSE 1 END") == 0)
            throw std::runtime_error("not a ticketing database: it has no table tbl_saleinfo");
        return 1;
    }
    const std::int64_t version =
        singleInteger(session, "SELECT MAX(schema_version) FROM dbo.tbl_schemaversion");
    // MAX over an empty table is NULL, which singleInteger reads as 0, so a version table that
    // exists but is empty is rejected.
    if (version < 1)
        throw std::runtime_error("the database records no schema version in tbl_schemaversion");
    return static_cast<int>(version);
}

int upgradeTicketingDatabase(tsql::Session& session, const std::string& scriptDir) {
    const int scriptVersion = scriptSchemaVersion(scriptDir);
    const int version = databaseSchemaVersion(session);
    if (version > scriptVersion)
        throw NewerDatabaseError(version, scriptVersion);
    if (version == scriptVersion)
        return version;

    // upper_bound(version) starts at the first step above the database's version; a database at 2
    // with steps 2 to 5 runs 3, 4 and 5.
    const std::map<int, fs::path> steps = upgradeSteps(scriptDir);
    session.execute("BEGIN TRANSACTION");
    try {
        for (auto step = steps.upper_bound(version); step != steps.end(); ++step) {
            runScript(session, step->second);
            // Each step must insert its own version row; checking after every step names the step
            // that did not, before later steps run on top of it.
            if (databaseSchemaVersion(session) != step->first)
                throw ScriptError(step->second.filename().string(), 0, 0,
                                  "the step did not record schema version " + std::to_string(step->first));
        }
        // The view and function scripts run after the last step, so they are recreated against the
        // upgraded tables.
        for (const fs::path& script : ticketingScripts(scriptDir, false))
            if (createsViewsOrFunctions(script))
                runScript(session, script);
        session.execute("COMMIT TRANSACTION");
    } catch (...) {
        // The rollback runs only while a transaction is still open, and the original exception is
        // then rethrown.
        if (session.transactionCount() > 0)
            session.execute("ROLLBACK TRANSACTION");
        throw;
    }
    // Returns the version from before the upgrade, so the caller can tell whether any step ran.
    return version;
}

} // namespace ticketdb
