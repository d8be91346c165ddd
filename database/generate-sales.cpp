// generate-sales: writes N generated sales into a ticketing database file.
//
//   generate-sales [--build SCRIPTDIR] [--days D] [--last-day yyyy-mm-dd] [--seed S]
//                  [--first-serial N] [--rows-per-statement R] DATABASE N
//
// --build creates DATABASE from the scripts of SCRIPTDIR with their demo data
// first (the file must not exist); otherwise DATABASE must hold sellers,
// terminals, payment types and ticket types already. Exits with 2 after a usage
// error; an option is never taken for the database file.
#include "DatabaseBuilder.h"
#include "SalesGenerator.h"
#include "tsql/Engine.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

#ifndef TOV_VERSION
// A build can define TOV_VERSION; without it, --version reports this word.
#define TOV_VERSION "unversioned"
#endif

const char* const kUsage =
    "usage: generate-sales [--build SCRIPTDIR] [--days D] [--last-day yyyy-mm-dd] [--seed S]\n"
    "                      [--first-serial N] [--rows-per-statement R] DATABASE N\n"
    "       generate-sales --help | --version\n";

// Prints kUsage first and then the option list, to standard output.
void printHelp() {
    std::printf("%s\n"
                "Writes N generated sales and refunds into the ticketing database file DATABASE.\n"
                "\n"
                "  --build SCRIPTDIR         create DATABASE (which must not exist) from the database\n"
                "                            scripts in SCRIPTDIR with their demo data first\n"
                "  --days D                  spread the sales over D days (default 30)\n"
                "  --last-day yyyy-mm-dd     the last of those days (default yesterday)\n"
                "  --seed S                  the same seed gives the same rows\n"
                "  --first-serial N          first ticket serial; a second run needs one above the last\n"
                "  --rows-per-statement R    rows per INSERT statement\n"
                "  -h, --help                show this help and exit\n"
                "  --version                 show the version and exit\n"
                "\n"
                "Without --build, DATABASE must exist and hold sellers, terminals, payment types and\n"
                "ticket types. Exit status: 0 success, 1 failure, 2 a usage error.\n",
                kUsage);
}

int usageError(const std::string& problem) {
    std::fprintf(stderr, "generate-sales: %s\n%sTry 'generate-sales --help' for more.\n", problem.c_str(),
                 kUsage);
    return 2;
}

// Used only to word the usage error: a listed option that reached the end of the arguments lacks
// its value, and any other word starting with a dash is unknown.
bool hasOptionValue(std::string_view option) {
    for (const char* name :
         {"--build", "--days", "--last-day", "--seed", "--first-serial", "--rows-per-statement"})
        if (option == name)
            return true;
    return false;
}

// std::stoll throws on text it cannot start to read. Trailing text such as "12x" is caught by
// comparing how many characters were used with the length, so only whole numbers pass.
long long number(std::string_view option, const char* text) {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used != std::string_view(text).size())
        throw std::invalid_argument(std::string(option) + ": not a number: " + text);
    return value;
}

} // namespace

// Exit status is 0 after success, --help or --version; 2 after a usage error; 1 after any failure.
int main(int argc, char** argv) {
    ticketdb::SalesGeneratorOptions options;
    std::string scriptDir;
    std::string database;
    std::string count;
    // Help and version are looked for in a first pass, so they take effect wherever they stand,
    // even next to arguments that would be usage errors.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("generate-sales %s\n", TOV_VERSION);
            return 0;
        }
    }
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            // An option takes its value only when another argument follows it. A value-taking
            // option in last place falls through to the dash check and becomes a usage error, so
            // it is never read as the database file.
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
            else if (arg.size() > 1 && arg[0] == '-')
                return usageError(hasOptionValue(arg) ? "option " + std::string(arg) + " needs a value"
                                                      : "unknown option '" + std::string(arg) + "'");
            else if (database.empty())
                database = arg;
            else if (count.empty())
                count = arg;
            else
                return usageError("unexpected argument '" + std::string(arg) + "'");
        }
        // Both positional arguments are required; the count is parsed only later, after the
        // database check.
        if (database.empty() || count.empty())
            return usageError("give the database file and the number of rows");
        // Without --build the database must already exist; this check reports a missing file with
        // status 1 before any session is opened.
        if (scriptDir.empty() && !std::filesystem::exists(database)) {
            std::fprintf(stderr,
                         "generate-sales: the database %s does not exist (--build SCRIPTDIR creates it)\n",
                         database.c_str());
            return 1;
        }
        // A count that is not a whole number throws, and the exception is caught below as a
        // failure with status 1, not as a usage error.
        options.rows = number("N", count.c_str());

        // The build time is printed only with --build; the main figure measures the generation
        // alone, from built to done.
        const auto start = std::chrono::steady_clock::now();
        // With --build, the session the builder returns is used directly; it already holds the new
        // file with its demo data.
        std::unique_ptr<tsql::Session> session =
            scriptDir.empty() ? tsql::Session::open(database)
                              : ticketdb::createTicketingDatabase(database, scriptDir, true);
        const auto built = std::chrono::steady_clock::now();
        const ticketdb::SalesGeneratorResult result = ticketdb::generateSales(*session, options);
        const auto done = std::chrono::steady_clock::now();
        const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        // The printed row total is sales plus refunds, which together make up the rows requested.
        std::printf("%lld rows (%lld sales, %lld refunds, %lld settled, %lld flagged) in %.2f s", //
                    static_cast<long long>(result.sales) + static_cast<long long>(result.refunds),
                    static_cast<long long>(result.sales), static_cast<long long>(result.refunds),
                    static_cast<long long>(result.settled), static_cast<long long>(result.flagged),
                    seconds(built, done));
        if (!scriptDir.empty())
            std::printf(" (build %.2f s)", seconds(start, built));
        std::printf("; next serial %lld\n", static_cast<long long>(result.nextSerial));
        return 0;
    } catch (const tsql::Error& e) {
        // tsql::Error is caught first so that the engine's error number is reported together with
        // the database name.
        std::fprintf(stderr, "generate-sales: %s: error %d: %s\n", database.c_str(), e.number, e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "generate-sales: %s\n", e.what());
    }
    // Every exception caught above ends here with status 1.
    return 1;
}
