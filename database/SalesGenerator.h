// Writes large, realistic sets of sales into a ticketing database, for
// benchmarks and load tests.
//
// The generator reads the sellers, terminals, payment types, ticket types and
// organisations already in the database and spreads the sales over them:
// busier weekends and late mornings, a few busy sellers, mostly walk-in
// tourists paying cash or by phone, travel groups on account with free places
// for their guides, a few refunds, earlier days settled, a few sales marked
// for balancing. The same options and seed give the same rows.
#pragma once

#include <cstdint>
#include <string>

namespace tsql {
class Session;
}

namespace ticketdb {

struct SalesGeneratorOptions {
    std::int64_t rows = 1000; // rows written to tbl_saleinfo, refunds included
    int days = 90;            // number of days the sales spread over, ending on lastDay
    std::string lastDay;      // "yyyy-mm-dd"; empty: yesterday (local time)
    std::uint64_t seed = 1;
    std::int64_t firstSerial = 1; // serial of the first ticket; ticket numbers carry it, so a
                                  // second run on the same database needs a higher one
    // Rows of one INSERT ... VALUES statement (at most 1000). The engine translates a statement
    // once per shape; a row's NULLs change the shape, so few rows per statement keep the
    // shapes few and the translations cached (5: a million rows in about half a minute).
    int rowsPerStatement = 5;
    std::int64_t rowsPerTransaction = 100000;
};

struct SalesGeneratorResult {
    std::int64_t sales = 0;
    std::int64_t refunds = 0;
    std::int64_t settled = 0;
    std::int64_t flagged = 0;
    std::int64_t nextSerial = 0; // first serial not used
};

// Throws std::runtime_error when the options are out of range or the database
// lacks sellers, terminals, payment types or ticket types; tsql::Error when a
// statement fails (for example a ticket number that exists already). Rows are
// committed every rowsPerTransaction; a failure rolls back the rows since the
// last commit and leaves no transaction open.
SalesGeneratorResult generateSales(tsql::Session& session, const SalesGeneratorOptions& options);

} // namespace ticketdb
