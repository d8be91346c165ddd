// The catalogue views scripts ask about the database: sys.objects, sys.tables, sys.views,
// INFORMATION_SCHEMA.TABLES and INFORMATION_SCHEMA.COLUMNS, as SQLite queries over its own
// schema and the engine's table of views and functions.
#pragma once

#include "Types.h"

#include <optional>
#include <string>
#include <vector>

namespace tsql {

struct SystemView {
    std::string sql; // a SELECT giving the view's rows
    std::vector<std::pair<std::string, SqlType>> columns;
};

// The view of that schema and name, or nullopt. withObjects: whether the database holds
// views or functions of the engine's own.
std::optional<SystemView> systemView(const std::string& schema, const std::string& name, bool withObjects);

} // namespace tsql
