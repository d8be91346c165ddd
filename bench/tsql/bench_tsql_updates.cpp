// 10,000 single-row settle updates by ticket number: the engine, given the module's text,
// against a hand-written prepared SQLite statement on the same file with the same durability
// (WAL, synchronous FULL: every statement waits for its commit to reach the disk). The two
// run in alternating chunks so that both meet the same disk conditions, each on rows of its own
// that are not settled yet.
#include "BenchSupport.h"
#include "support/ExpectedStatements.h"

#include "tsql/Engine.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kChunk = 100;

std::string ticket(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "T%07d", i);
    return buf;
}

double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main() {
    tsqlbench::TempFolder folder;
    const std::string path = folder.file("updates.db");
    auto session = tsql::Session::open(path);
    session->execute("CREATE TABLE Tbl_SaleInfo (SaleInfo_TicketNO varchar(30) NOT NULL PRIMARY KEY, "
                     "SaleInfo_TotalPrice money NOT NULL, saleinfo_flag tinyint NOT NULL DEFAULT 1, "
                     "saleinfosettlement_date datetime NULL)");
    session->execute("BEGIN TRAN");
    for (int i = 0; i < 2 * kRows; ++i)
        session->execute("insert into Tbl_SaleInfo (SaleInfo_TicketNO, SaleInfo_TotalPrice) values ('" +
                         ticket(i) + "', 35.5)");
    session->execute("COMMIT TRAN");

    auto baseline = tsqlbench::openBaseline(path);
    auto update = tsqlbench::prepare(
        baseline.get(), "UPDATE Tbl_SaleInfo SET saleinfosettlement_date = ?1, saleinfo_flag = 0 "
                        "WHERE SaleInfo_TicketNO = ?2 AND saleinfosettlement_date IS NULL");
    const QString engineStamp = QStringLiteral("2024-03-06 08:00:00");
    const std::string baselineStamp = "2024-03-07 08:00:00.000";
    // The texts and keys are made before timing: the two sides are timed on the database work only.
    // The engine settles the first kRows rows, the baseline the next kRows.
    std::vector<std::string> batches, tickets;
    for (int i = 0; i < kRows; ++i) {
        batches.push_back(expected::settle(engineStamp, QString::fromStdString(ticket(i))).toStdString());
        tickets.push_back(ticket(kRows + i));
    }
    double engine = 0, hand = 0, engineCpu = 0, handCpu = 0;
    for (int from = 0; from < kRows; from += kChunk) {
        double cpu = cpuSeconds();
        engine += tsqlbench::seconds([&] {
            for (int i = from; i < from + kChunk; ++i) {
                const tsql::BatchResult r = session->execute(batches[static_cast<std::size_t>(i)]);
                if (r.rowsAffected != 1)
                    throw std::runtime_error("engine update failed");
            }
        });
        engineCpu += cpuSeconds() - cpu;
        cpu = cpuSeconds();
        hand += tsqlbench::seconds([&] {
            for (int i = from; i < from + kChunk; ++i) {
                const std::string& t = tickets[static_cast<std::size_t>(i)];
                sqlite3_bind_text(update.get(), 1, baselineStamp.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(update.get(), 2, t.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(update.get()) != SQLITE_DONE || sqlite3_changes(baseline.get()) != 1)
                    throw std::runtime_error("baseline update failed");
                sqlite3_reset(update.get());
            }
        });
        handCpu += cpuSeconds() - cpu;
    }
    std::printf("single-row updates by ticket number, %d each, WAL + synchronous FULL\n", kRows);
    std::printf("  engine   %.3f s (%.1f us per statement, %.1f us of it on the processor)\n", engine,
                engine / kRows * 1e6, engineCpu / kRows * 1e6);
    std::printf("  baseline %.3f s (%.1f us per statement, %.1f us of it on the processor)\n", hand,
                hand / kRows * 1e6, handCpu / kRows * 1e6);
    std::printf("  ratio engine/baseline: %.2f (limit 1.30)\n", engine / hand);
    return 0;
}
