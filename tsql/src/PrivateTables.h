// Tables a session may neither read nor change (a server keeps its logins in one), refused through
// SQLite's authorizer whatever the statement: a query, a view, a trigger, DML or DDL.
#pragma once

#include "tsql/Engine.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace tsql {

class PrivateTables {
public:
    // names: the tables (any case); database: the name given in the error.
    PrivateTables(sqlite3* db, const std::vector<std::string>& names, std::string database);
    ~PrivateTables();
    PrivateTables(const PrivateTables&) = delete;
    PrivateTables& operator=(const PrivateTables&) = delete;

    // After a SQLite call failed with code: SQL Server's permission error (229) when the
    // authorizer refused it, nullopt otherwise.
    std::optional<Error> refusal(int code);

private:
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    bool isPrivate(const char* table) const;

    sqlite3* db_;
    std::vector<std::string> names_; // lower case
    std::string database_;
    std::string deniedPermission_;
    std::string deniedTable_;
};

} // namespace tsql
