/*
 * Wraps the SQLite calls the benchmarks need so that every failure throws a runtime_error carrying
 * SQLite's message, and hands back connections and statements as unique_ptrs that close or
 * finalize themselves. openBaseline gives the raw handle that prepare and exec then take.
 * TempFolder gives each run a folder of its own for the database file.
 */
#include "BenchSupport.h"

#include "ConnectionSettings.h"
#include "SqlFunctions.h"

#include <random>
#include <stdexcept>

namespace tsqlbench {

Db openBaseline(const std::string& path) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed here
        // before throwing.
        sqlite3_close_v2(raw);
        throw std::runtime_error("cannot open " + path);
    }
    // Owned from here on, so the throw below still closes the connection.
    Db db(raw);
    // The engine's session holds the same file, so a locked database waits up to 10 s instead of
    // failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 10000);
    tsql::registerCollation(raw);
    if (tsql::applyConnectionSettings(raw) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot set up ") + path + ": " + sqlite3_errmsg(raw));
    return db;
}

Stmt prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db) + ": " + sql);
    return Stmt(raw);
}

void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite may leave message null, so an empty text stands in before the message is freed.
        const std::string text = message ? message : "";
        sqlite3_free(message);
        throw std::runtime_error("cannot run: " + text + ": " + sql);
    }
}

double seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TempFolder::TempFolder() {
    std::random_device random;
    // A random suffix keeps concurrent runs out of each other's folders.
    path_ = std::filesystem::temp_directory_path() / ("tsql-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

} // namespace tsqlbench
