// Helpers of the engine's benchmarks: a plain SQLite connection with the engine's durability
// settings and collation (the hand-written baseline), timing, and a temporary folder.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tsqlbench {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, Closer>;
using Stmt = std::unique_ptr<sqlite3_stmt, Finalizer>;

// Opens the file as the engine does: WAL journal, synchronous FULL, the TSQL collation.
Db openBaseline(const std::string& path);
Stmt prepare(sqlite3* db, const std::string& sql);
void exec(sqlite3* db, const std::string& sql);

// Seconds taken by f.
double seconds(const std::function<void()>& f);

// A folder removed when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace tsqlbench
