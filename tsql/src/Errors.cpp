#include "Errors.h"

#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tsql::errors {

Error syntax(std::string_view near, int line) {
    return Error(102, "Incorrect syntax near '" + std::string(near) + "'.", 15, 1, line);
}
Error syntaxAtEnd(int line) {
    return Error(102, "Incorrect syntax near the end of the batch.", 15, 1, line);
}
Error invalidObject(std::string_view name, int line) {
    return Error(208, "Invalid object name '" + std::string(name) + "'.", 16, 1, line);
}
Error invalidColumn(std::string_view name, int line) {
    return Error(207, "Invalid column name '" + std::string(name) + "'.", 16, 1, line);
}
Error ambiguousColumn(std::string_view name, int line) {
    return Error(209, "Ambiguous column name '" + std::string(name) + "'.", 16, 1, line);
}
Error undeclaredVariable(std::string_view name, int line) {
    return Error(137, "Must declare the scalar variable \"" + std::string(name) + "\".", 15, 2, line);
}
Error redeclaredVariable(std::string_view name, int line) {
    return Error(
        134,
        "The variable name '" + std::string(name) +
            "' has already been declared. Variable names must be unique within a query batch or stored "
            "procedure.",
        15, 1, line);
}
Error conversion(std::string_view value, std::string_view fromType, std::string_view toType) {
    return Error(245, "Conversion failed when converting the " + std::string(fromType) + " value '" +
                          std::string(value) + "' to data type " + std::string(toType) + ".");
}
Error dateConversion() {
    return Error(241, "Conversion failed when converting date and/or time from character string.");
}
Error numericConversion(std::string_view fromType, std::string_view toType) {
    return Error(8114,
                 "Error converting data type " + std::string(fromType) + " to " + std::string(toType) + ".");
}
Error overflow(std::string_view toType) {
    return Error(8115,
                 "Arithmetic overflow error converting expression to data type " + std::string(toType) + ".");
}
Error divideByZero() {
    return Error(8134, "Divide by zero error encountered.");
}
Error objectExists(std::string_view name, int line) {
    return Error(2714, "There is already an object named '" + std::string(name) + "' in the database.", 16, 6,
                 line);
}
Error unknownFunction(std::string_view name, int line) {
    return Error(195, "'" + std::string(name) + "' is not a recognized built-in function name.", 15, 10,
                 line);
}
Error nestedTooDeeply(int line) {
    return Error(
        191,
        "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
        "smaller queries.",
        15, 1, line);
}

std::string encode(const Error& e) {
    return "tsql:" + std::to_string(e.number) + ":" + std::to_string(e.severity) + ":" + e.what();
}

namespace {

std::string after(std::string_view message, std::string_view prefix) {
    const auto at = message.find(prefix);
    return at == std::string_view::npos ? std::string() : std::string(message.substr(at + prefix.size()));
}

// "t.col" of SQLite's constraint messages: the table and the column.
std::pair<std::string, std::string> tableColumn(std::string_view text) {
    const auto comma = text.find(',');
    if (comma != std::string_view::npos)
        text = text.substr(0, comma);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos)
        return {std::string(text), std::string()};
    return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

} // namespace

Error fromSqlite(int code, std::string_view message, int line) {
    if (message.starts_with("tsql:")) {
        std::string_view rest = message.substr(5);
        const int number = std::atoi(std::string(rest.substr(0, rest.find(':'))).c_str());
        rest = rest.substr(rest.find(':') + 1);
        const int severity = std::atoi(std::string(rest.substr(0, rest.find(':'))).c_str());
        rest = rest.substr(rest.find(':') + 1);
        return Error(number, std::string(rest), severity, 1, line);
    }
    const int primary = code & 0xFF;
    if (primary == SQLITE_CONSTRAINT) {
        if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) {
            const auto [table, column] = tableColumn(after(message, "constraint failed: "));
            if (code == SQLITE_CONSTRAINT_PRIMARYKEY)
                return Error(2627,
                             "Violation of PRIMARY KEY constraint 'PK_" + table +
                                 "'. Cannot insert duplicate key in object 'dbo." + table + "'.",
                             14, 1, line);
            return Error(2601,
                         "Cannot insert duplicate key row in object 'dbo." + table +
                             "' with unique index on '" + column + "'.",
                         14, 1, line);
        }
        if (code == SQLITE_CONSTRAINT_NOTNULL) {
            const auto [table, column] = tableColumn(after(message, "constraint failed: "));
            return Error(515,
                         "Cannot insert the value NULL into column '" + column + "', table '" + table +
                             "'; column does not allow nulls. INSERT fails.",
                         16, 2, line);
        }
        if (code == SQLITE_CONSTRAINT_CHECK)
            return Error(547, "The statement conflicted with the CHECK constraint. " + std::string(message),
                         16, 0, line);
    }
    if (message.starts_with("misuse of aggregate")) // an aggregate where SQL Server refuses one too
        return Error(
            147,
            "An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a "
            "HAVING clause or a select list, and the column being aggregated is an outer reference.",
            15, 1, line);
    if (message.starts_with("no such index: "))
        return Error(3703,
                     "Cannot drop the index '" + std::string(message.substr(15)) +
                         "', because it does not exist or you do not have permission.",
                     11, 7, line);
    if (message.starts_with("index ") && message.ends_with(" already exists")) {
        // Index names are kept as "table.index", unique per table as on SQL Server.
        const std::string both(message.substr(6, message.size() - 6 - 15));
        const auto dot = both.find('.');
        const std::string table = dot == std::string::npos ? std::string() : both.substr(0, dot);
        return Error(1913,
                     "The operation failed because an index or statistics with name '" +
                         both.substr(dot + 1) + "' already exists on table '" + table + "'.",
                     16, 1, line);
    }
    if (message.find("parser stack overflow") != std::string_view::npos ||
        message.find("Expression tree is too large") != std::string_view::npos)
        return nestedTooDeeply(line);
    if (message == "integer overflow") // SQLite's own sum() past 64 bits
        return Error(8115, "Arithmetic overflow error converting expression to data type bigint.", 16, 1,
                     line);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Error(1222, "Lock request time out period exceeded.", 16, 56, line);
    if (primary == SQLITE_FULL)
        return Error(1105, "Could not allocate space: the database file is full.", 17, 2, line);
    if (primary == SQLITE_TOOBIG)
        return Error(8152, "String or binary data would be truncated.", 16, 14, line);
    if (primary == SQLITE_NOMEM)
        return Error(701, "There is insufficient system memory to run this query.", 17, 123, line);
    return Error(50000, "Database engine error: " + std::string(message), 16, 1, line);
}

namespace {

// The columns of an index, in order, lower case.
std::vector<std::string> indexColumns(sqlite3* db, const std::string& index) {
    std::vector<std::string> columns;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM pragma_index_info(?1) ORDER BY seqno", -1, &raw,
                           nullptr) != SQLITE_OK)
        return columns;
    sqlite3_bind_text(raw, 1, index.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(raw) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    sqlite3_finalize(raw);
    return columns;
}

// The unique index made by CREATE UNIQUE INDEX on exactly these columns; empty when the key is
// a constraint of the table.
std::string createdUniqueIndex(sqlite3* db, const std::string& table,
                               const std::vector<std::string>& columns) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" AND origin = 'c'", -1,
                           &raw, nullptr) != SQLITE_OK)
        return {};
    sqlite3_bind_text(raw, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> names;
    while (sqlite3_step(raw) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    sqlite3_finalize(raw);
    for (const std::string& name : names)
        if (indexColumns(db, name) == columns)
            return name;
    return {};
}

std::string lowerText(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

Error fromSqlite(sqlite3* db, int code, std::string_view message, int line) {
    if (code != SQLITE_CONSTRAINT_UNIQUE)
        return fromSqlite(code, message, line);
    // "UNIQUE constraint failed: t.a, t.b"
    const std::string keys = after(message, "constraint failed: ");
    std::string table;
    std::vector<std::string> columns;
    std::size_t start = 0;
    while (start < keys.size()) {
        std::size_t end = keys.find(", ", start);
        if (end == std::string::npos)
            end = keys.size();
        const auto [t, column] = tableColumn(std::string_view(keys).substr(start, end - start));
        table = t;
        columns.push_back(lowerText(column));
        start = end + 2;
    }
    const std::string index = createdUniqueIndex(db, table, columns);
    if (!index.empty())
        return Error(2601,
                     "Cannot insert duplicate key row in object 'dbo." + table + "' with unique index '" +
                         index + "'.",
                     14, 1, line);
    return Error(2627,
                 "Violation of UNIQUE KEY constraint 'UQ_" + table +
                     "'. Cannot insert duplicate key in object 'dbo." + table + "'.",
                 14, 1, line);
}

} // namespace tsql::errors
