// Functions and the collation the translated SQL relies on, registered on every connection.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "Types.h"

namespace tsql {

// Runs a scalar function of the database for tsql_udf(name, args...).
using ScalarFunctionRunner =
    std::function<SqlValue(const std::string& name, const std::vector<SqlValue>& args)>;

// Registers the TSQL collation (case-insensitive, trailing blanks ignored) and the tsql_*
// functions. The runner must outlive the connection's use.
void registerSqlFunctions(sqlite3* db, ScalarFunctionRunner* runner);

// Only the collation, for connections that read the engine's tables without the engine.
void registerCollation(sqlite3* db);

SqlValue readValue(sqlite3_value* v);
void resultValue(sqlite3_context* ctx, const SqlValue& v);

} // namespace tsql
