// generate-sales: writes N generated sales into a ticketing database file.
//
//   generate-sales [--build SCRIPTDIR] [--days D] [--last-day yyyy-mm-dd] [--seed S]
//                  [--first-serial N] [--rows-per-statement R] DATABASE N
//
// --build creates DATABASE from the scripts of SCRIPTDIR with their demo data
// first (the file must not exist); otherwise DATABASE must hold sellers,
// terminals, payment types and ticket types already.
#include "DatabaseBuilder.h"
#include "SalesGenerator.h"
#include "tsql/Engine.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: generate-sales [--build SCRIPTDIR] [--days D] [--last-day yyyy-mm-dd] [--seed S]\n"
                 "                      [--first-serial N] [--rows-per-statement R] DATABASE N\n");
    return 2;
}

long long number(std::string_view option, const char* text) {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used != std::string_view(text).size())
        throw std::invalid_argument(std::string(option) + ": not a number: " + text);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    ticketdb::SalesGeneratorOptions options;
    std::string scriptDir;
    std::string database;
    std::string count;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (arg == "--build" && hasValue)
                scriptDir = argv[++i];
            else if (arg == "--days" && hasValue)
                options.days = static_cast<int>(number(arg, argv[++i]));
            else if (arg == "--last-day" && hasValue)
                options.lastDay = argv[++i];
            else if (arg == "--seed" && hasValue)
                options.seed = static_cast<std::uint64_t>(number(arg, argv[++i]));
            else if (arg == "--first-serial" && hasValue)
                options.firstSerial = number(arg, argv[++i]);
            else if (arg == "--rows-per-statement" && hasValue)
                options.rowsPerStatement = static_cast<int>(number(arg, argv[++i]));
            else if (arg.starts_with("--"))
                return usage();
            else if (database.empty())
                database = arg;
            else if (count.empty())
                count = arg;
            else
                return usage();
        }
        if (database.empty() || count.empty())
            return usage();
        options.rows = number("N", count.c_str());

        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<tsql::Session> session =
            scriptDir.empty() ? tsql::Session::open(database)
                              : ticketdb::createTicketingDatabase(database, scriptDir, true);
        const auto built = std::chrono::steady_clock::now();
        const ticketdb::SalesGeneratorResult result = ticketdb::generateSales(*session, options);
        const auto done = std::chrono::steady_clock::now();
        const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        std::printf("%lld rows (%lld sales, %lld refunds, %lld settled, %lld flagged) in %.2f s", //
                    static_cast<long long>(result.sales + result.refunds),
                    static_cast<long long>(result.sales), static_cast<long long>(result.refunds),
                    static_cast<long long>(result.settled), static_cast<long long>(result.flagged),
                    seconds(built, done));
        if (!scriptDir.empty())
            std::printf(" (build %.2f s)", seconds(start, built));
        std::printf("; next serial %lld\n", static_cast<long long>(result.nextSerial));
        return 0;
    } catch (const tsql::Error& e) {
        std::fprintf(stderr, "generate-sales: %s: error %d: %s\n", database.c_str(), e.number, e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "generate-sales: %s\n", e.what());
    }
    return 1;
}
