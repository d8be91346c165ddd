#include "DatabaseBuilder.h"

#include "tsql/Engine.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ticketdb {

int scriptNumber(const fs::path& file) {
    if (file.extension() != ".sql")
        return -1;
    const std::string name = file.filename().string();
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    if (digits == 0 || digits >= name.size() || name[digits] != '-')
        return -1;
    return std::stoi(name.substr(0, digits));
}

std::string readScript(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ScriptError(file.filename().string(), 0, 0, "cannot open " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void runScript(tsql::Session& session, const fs::path& file) {
    // The engine splits the script at its GO lines, as it does for every other script.
    try {
        session.executeScript(readScript(file));
    } catch (const tsql::Error& e) {
        throw ScriptError(file.filename().string(), e.line, e.number, e.what());
    }
}

ScriptError::ScriptError(std::string file, int fileLine, int errorNumber, const std::string& message)
    : std::runtime_error(file + (fileLine > 0 ? " line " + std::to_string(fileLine) : std::string()) + ": " +
                         message),
      script(std::move(file)), line(fileLine), number(errorNumber) {}

std::vector<fs::path> ticketingScripts(const std::string& scriptDir, bool withDemoData) {
    std::error_code ec;
    if (!fs::is_directory(scriptDir, ec))
        throw ScriptError(scriptDir, 0, 0, "not a folder of database scripts");
    std::vector<fs::path> scripts;
    for (const fs::directory_entry& entry : fs::directory_iterator(scriptDir)) {
        const int number = scriptNumber(entry.path());
        if (number < 0 || !entry.is_regular_file())
            continue;
        if (number >= firstDemoScript && !withDemoData)
            continue;
        scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    if (scripts.empty() || scriptNumber(scripts.front()) >= firstDemoScript)
        throw ScriptError(scriptDir, 0, 0, "holds no schema script (NN-name.sql numbered below 10)");
    return scripts;
}

void buildTicketingDatabase(tsql::Session& session, const std::string& scriptDir, bool withDemoData) {
    for (const fs::path& script : ticketingScripts(scriptDir, withDemoData))
        runScript(session, script);
}

std::unique_ptr<tsql::Session> createTicketingDatabase(const std::string& path, const std::string& scriptDir,
                                                       bool withDemoData) {
    std::error_code ec;
    if (fs::exists(path, ec))
        throw ScriptError(scriptDir, 0, 0, "database file exists already: " + path);
    // Read the folder first, so that a wrong folder leaves no empty file behind.
    ticketingScripts(scriptDir, withDemoData);
    std::unique_ptr<tsql::Session> session = tsql::Session::open(path);
    try {
        buildTicketingDatabase(*session, scriptDir, withDemoData);
    } catch (...) {
        // A half-built file would pass for a database at the next start.
        session.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(path + suffix, ec);
        throw;
    }
    return session;
}

} // namespace ticketdb
