// The settlement search over 100,000 sales of one day through tsql-server and the FreeTDS ODBC
// driver, against the same search on the embedded backend directly (the baseline, same file,
// same run): the working table built and the list read in full. Then four clients searching at
// once through the server, each on a connection of its own: searches per second, against one
// client alone.
//
//   bench_tds_search [rows]
#include "database/DatabaseBuilder.h"
#include "database/SalesGenerator.h"
#include "support/ExpectedStatements.h"
#include "support/TdsServer.h"
#include "tsql/Engine.h"

#include "data/Backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kClients = 4;
constexpr int kSearchesPerClient = 3;

// The settlement search over the day with empty filters, then its list, as the module sends
// them.
const QString searchBatch =
    expected::search(expected::List::Settlement, "", "", "2024-03-05 00:00:00", "2024-03-05 23:59:59");
const QString listBatch = expected::reopen(expected::List::Settlement);

// One search: the working table, then the list read in full; the number of rows listed.
std::size_t search(DbBackend& backend) {
    backend.Execute(searchBatch);
    const BatchOutcome list = backend.Execute(listBatch);
    return list.rowSets.at(0).rows.size();
}

double milliseconds(DbBackend& backend, std::size_t& rows) {
    QElapsedTimer timer;
    timer.start();
    rows = search(backend);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Searches per second of clients searching at once, each on its own connection.
double throughput(const QString& connectionString, int clients) {
    std::vector<std::unique_ptr<DbBackend>> backends;
    backends.reserve(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i)
        backends.push_back(MakeOdbcBackend(connectionString));
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&backend = *backends[static_cast<std::size_t>(i)]] {
            for (int k = 0; k < kSearchesPerClient; ++k)
                search(backend);
        });
    for (std::thread& t : threads)
        t.join();
    return clients * kSearchesPerClient / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

// The machine's load average over the last minute: how far other work shares the cores.
double loadAverage() {
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

// An exception ends the benchmark with its message, as a failed run should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString binDir = QCoreApplication::applicationDirPath();

    QTemporaryDir folder;
    const QString path = folder.filePath("bench.db");
    {
        auto session =
            ticketdb::createTicketingDatabase(path.toStdString(), (binDir + "/database").toStdString(), true);
        ticketdb::SalesGeneratorOptions options;
        options.rows = rows;
        options.days = 1;
        options.lastDay = "2024-03-05";
        options.firstSerial = 90000000;
        ticketdb::generateSales(*session, options);
    }
    TdsServer server(path);

    const std::unique_ptr<DbBackend> embedded = MakeEmbeddedBackend(path);
    const std::unique_ptr<DbBackend> odbc = MakeOdbcBackend(server.OdbcConnectionString());
    // The two take turns, so that a busy moment of the machine falls on both alike; the
    // shortest of each is kept.
    std::size_t embeddedRows = 0, odbcRows = 0;
    double embeddedMs = 1e300, odbcMs = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        embeddedMs = std::min(embeddedMs, milliseconds(*embedded, embeddedRows));
        odbcMs = std::min(odbcMs, milliseconds(*odbc, odbcRows));
    }
    if (embeddedRows != odbcRows)
        throw std::runtime_error("the server listed " + std::to_string(odbcRows) +
                                 " rows, the embedded backend " + std::to_string(embeddedRows));

    std::printf("rows listed                               %zu\n", odbcRows);
    std::printf("embedded backend: search and list         %8.1f ms\n", embeddedMs);
    std::printf("FreeTDS ODBC to tsql-server: same         %8.1f ms\n", odbcMs);
    std::printf("ratio to the embedded backend             %8.2f (target 2 at most)\n", odbcMs / embeddedMs);

    const double loadBefore = loadAverage();
    const double one = throughput(server.OdbcConnectionString(), 1);
    const double four = throughput(server.OdbcConnectionString(), kClients);
    std::printf("one client:   searches per second         %8.2f\n", one);
    std::printf("four clients: searches per second         %8.2f (%.2f times one client; %u cores)\n", four,
                four / one, std::thread::hardware_concurrency());
    std::printf("load average (1 min) before / after       %8.2f / %.2f\n", loadBefore, loadAverage());
    return server.Stop() ? 0 : 1;
}
