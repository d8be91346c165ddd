// Helpers shared by the files that define the tsql_* SQLite functions (SqlFunctions.cpp,
// SqlDateFunctions.cpp). Errors travel through SQLite as encoded messages (errors::encode)
// and come back out as tsql::Error.
#pragma once

#include "Errors.h"
#include "SqlFunctions.h"

#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tsql::sqlfn {

inline void fail(sqlite3_context* ctx, const Error& e) {
    const std::string text = errors::encode(e);
    sqlite3_result_error(ctx, text.c_str(), static_cast<int>(text.size()));
}

inline std::string_view textArg(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

inline bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Runs f, turning what it throws into the SQL function's error.
template <typename F> void guarded(sqlite3_context* ctx, F&& f) {
    try {
        f();
    } catch (const Error& e) {
        fail(ctx, e);
    } catch (const std::exception& e) {
        fail(ctx, Error(50000, e.what()));
    }
}

// a / b rounded toward minus infinity.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Registers fn as a SQLite function; deterministic ones may be folded by SQLite's planner.
inline void add(sqlite3* db, const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**),
                bool deterministic = true, void* data = nullptr) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, name, args, flags, data, fn, nullptr, nullptr, nullptr);
}

// The date functions: tsql_dateadd, tsql_datediff, tsql_datepart, tsql_getdate, tsql_getutcdate.
void registerDateFunctions(sqlite3* db);
// The text functions of SqlTextFunctions.cpp: tsql_like, tsql_pad, tsql_datalength.
void registerTextFunctions(sqlite3* db);

} // namespace tsql::sqlfn
