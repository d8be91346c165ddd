// The settlement search over 1,000,000 sales (or the count given as the argument): the engine, given the
// module's eight search lines and its reopen statement, against the same work written by hand in SQLite (drop
// the working table, create it from the joined and filtered sales, read it back ordered, every value copied
// out). Both sides alternate on the same file.
#include "BenchSupport.h"
#include "DatabaseBuilder.h"
#include "support/ExpectedStatements.h"

#include "tsql/Engine.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The default is used when no argument is given.
constexpr int kDefaultSales = 1000000;
// Each search runs this many times per side; the printed milliseconds are the mean of one round.
constexpr int kRounds = 3;

const char* const kSellers[] = {"王芳", "李晓梅", "陈静", "赵磊", "刘洋", "Mary O'Brien", "周建国",
                                "孙丽", "吴强",   "郑敏", "冯涛", "何静", "许波",         "韩梅",
                                "曹阳", "邓超",   "彭飞", "蒋琳", "沈浩", "杜鹃"};
const char* const kPayments[] = {"现金", "储值卡", "挂账", "银行卡", "微信支付", "支付宝"};
const char* const kTicketTypes[] = {"成人票", "儿童票",     "学生票",   "团队票",
                                    "老人票", "索道往返票", "观光车票", "夜场票"};

// Maps sale i of sales evenly onto 365 days from the start of 2024, as text in the engine's
// datetime form.
std::string sellTime(int i, int sales) {
    // Spread over 2024: a sale every 31.5 seconds at the default count.
    const long long seconds = static_cast<long long>(i) * 31536000LL / sales;
    // Example at the default count: i = 500000 gives 15768000 s and day 182. Subtracting Jan to
    // Jun (31+29+31+30+31+30 = 182) leaves d = 0 with month = 6, and 15768000 - 182*86400 = 43200
    // s, so the result is 2024-07-01 12:00:00.000. Since i < sales, day stays at most 364, so
    // month never runs past December.
    const int day = static_cast<int>(seconds / 86400);
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0, d = day;
    while (d >= monthDays[month]) {
        d -= monthDays[month];
        ++month;
    }
    char buf[64];
    // Zero-padded fields make string order equal time order, which the range filter and ORDER BY
    // of the search rely on.
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d %02lld:%02lld:%02lld.000", month + 1, d + 1,
                  seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60);
    return buf;
}

// The ticketing database as the scripts of the source tree build it.
void createSchema(tsql::Session& s) {
    buildTicketingDatabase(s, TOV_DATABASE_DIR, false);
}

// The rows go in through the baseline connection in one transaction, so the whole fill waits for a
// single commit.
void fill(sqlite3* db, int sales) {
    tsqlbench::exec(db, "BEGIN");
    auto user = tsqlbench::prepare(
        db, "INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (?1, ?2, ?1)");
    // Twenty sellers with ids 1 to 20, matching the i % 20 + 1 of each sale.
    for (int i = 0; i < 20; ++i) {
        sqlite3_bind_int(user.get(), 1, i + 1);
        sqlite3_bind_text(user.get(), 2, kSellers[i], -1, SQLITE_STATIC);
        sqlite3_step(user.get());
        sqlite3_reset(user.get());
    }
    // Six payment types and eight ticket types, matching i / 7 % 6 + 1 and i % 8 + 1 below.
    auto payment = tsqlbench::prepare(db, "INSERT INTO tbl_paymenttype VALUES (?1, ?2)");
    for (int i = 0; i < 6; ++i) {
        sqlite3_bind_int(payment.get(), 1, i + 1);
        sqlite3_bind_text(payment.get(), 2, kPayments[i], -1, SQLITE_STATIC);
        sqlite3_step(payment.get());
        sqlite3_reset(payment.get());
    }
    auto type =
        tsqlbench::prepare(db, "INSERT INTO tbl_tickettype (tickettype_id, tickettype_name) VALUES (?1, ?2)");
    for (int i = 0; i < 8; ++i) {
        sqlite3_bind_int(type.get(), 1, i + 1);
        sqlite3_bind_text(type.get(), 2, kTicketTypes[i], -1, SQLITE_STATIC);
        sqlite3_step(type.get());
        sqlite3_reset(type.get());
    }
    // Values in the engine's storage forms: money as ten-thousandths, datetime as ordered text.
    // The other columns keep their defaults; the barcode is the ticket number, the terminal 1.
    auto sale = tsqlbench::prepare(
        db,
        "INSERT INTO tbl_saleinfo (SaleInfo_TicketNO, TicketType_ID, SaleInfo_TouristSum, PaymentType_ID, "
        "SaleInfo_UnitPrice, SaleInfo_TotalPrice, SaleInfo_SellTime, SYSUser_ID, SaleInfo_CancelFlag, "
        "SaleInfo_CheckFlag, saleinfosettlement_date, SaleInfo_TicketID, Terminal_ID) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?1, 1)");
    char ticket[16];
    for (int i = 0; i < sales; ++i) {
        // The ticket buffer is rewritten every pass, so it is bound with SQLITE_TRANSIENT to make
        // SQLite copy it.
        std::snprintf(ticket, sizeof ticket, "T%07d", i);
        // Example, i = 37: ticket T0000037, 3 tourists, unit (20 + 7*10) * 10000 = 900000, total
        // 2700000, type 6, payment 37 / 7 % 6 + 1 = 6, seller 18, not cancelled, checked, not
        // settled.
        const int tourists = 1 + i % 5;
        const long long unit = (20 + i % 10 * 10) * 10000LL;
        const std::string time = sellTime(i, sales);
        sqlite3_bind_text(sale.get(), 1, ticket, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(sale.get(), 2, i % 8 + 1);
        sqlite3_bind_int(sale.get(), 3, tourists);
        // The payment type changes every seven sales, cycling through all six.
        sqlite3_bind_int(sale.get(), 4, i / 7 % 6 + 1);
        sqlite3_bind_int64(sale.get(), 5, unit);
        sqlite3_bind_int64(sale.get(), 6, unit * tourists);
        sqlite3_bind_text(sale.get(), 7, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(sale.get(), 8, i % 20 + 1);
        sqlite3_bind_int(sale.get(), 9, i % 25 == 0 ? 1 : 0);
        sqlite3_bind_int(sale.get(), 10, i % 2);
        // Every tenth sale is settled; the search keeps only unsettled rows, so these never appear
        // in its results.
        if (i % 10 == 0)
            sqlite3_bind_text(sale.get(), 11, time.c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(sale.get(), 11);
        // Only the sales insert is checked, and the first failure throws with SQLite's message.
        if (sqlite3_step(sale.get()) != SQLITE_DONE)
            throw std::runtime_error(std::string("insert failed: ") + sqlite3_errmsg(db));
        sqlite3_reset(sale.get());
    }
    tsqlbench::exec(db, "COMMIT");
}

// One search. payments and sellers are comma-terminated name lists, and start and end are
// second-precision times.
struct Search {
    std::string name;
    std::string payments, sellers, start, end;
};

// Runs the module's search batch, then its reopen statement, and counts the rows of the first
// result set; at(0) throws if reopen returns none.
std::size_t engineSearch(tsql::Session& s, const Search& f) {
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };
    s.execute(expected::search(expected::List::Settlement, text(f.payments), text(f.sellers), text(f.start),
                               text(f.end))
                  .toStdString());
    const tsql::BatchResult r = s.execute(expected::reopen(expected::List::Settlement).toStdString());
    return r.resultSets.at(0).rows.size();
}

// Rebuilds the working table from scratch each call, then reads every row back and copies it out,
// as the engine has to.
std::size_t baselineSearch(sqlite3* db, const Search& f) {
    // CREATE TABLE fails if the table exists, so each round drops the previous round's table
    // first.
    tsqlbench::exec(db, "DROP TABLE IF EXISTS temp.b_tovrask");
    // The list filters compare whole names between commas. For a list "A,B," the text ",A,B,"
    // contains ",B," but not ",A B,". An empty list switches that filter off.
    auto create = tsqlbench::prepare(
        db,
        "CREATE TEMP TABLE b_tovrask AS SELECT row_number() OVER () AS ItemNO, 0 AS SeletedNo, "
        "s.SaleInfo_SellTime AS saleinfo_SellTime, u.sysuser_name AS SYSUser_Name, s.SaleInfo_TicketNO AS "
        "SaleInfo_ticketno, t.tickettype_name AS TicketType_Name, s.SaleInfo_TouristSum, "
        "s.SaleInfo_UnitPrice, "
        "s.SaleInfo_TotalPrice, p.paymenttype_name AS PaymentType_Name, CASE WHEN s.SaleInfo_CheckFlag = 1 "
        "THEN "
        "'已检票' ELSE '未检票' END AS SaleInfo_CheckFlag, CASE WHEN s.saleinfosettlement_date IS NULL THEN "
        "'未结账' ELSE '已结账' END AS saleinfo_SettlementStatues, CASE WHEN s.SaleInfo_CancelFlag = 1 THEN "
        "'退票' "
        "ELSE '售票' END AS SaleInfo_CancelFlag FROM tbl_saleinfo s LEFT JOIN tbl_sysuser u ON u.sysuser_id "
        "= "
        "s.SYSUser_ID LEFT JOIN tbl_paymenttype p ON p.paymenttype_id = s.PaymentType_ID LEFT JOIN "
        "tbl_tickettype "
        "t ON t.tickettype_id = s.TicketType_ID WHERE s.SaleInfo_SellTime >= ?1 AND s.SaleInfo_SellTime < ?2 "
        "AND "
        "s.saleinfosettlement_date IS NULL AND (?3 = '' OR instr(',' || ?3, ',' || p.paymenttype_name || "
        "',') > 0) "
        "AND (?4 = '' OR instr(',' || ?4, ',' || u.sysuser_name || ',') > 0)");
    // Example: 2024-03-05 00:00:00 becomes 2024-03-05 00:00:00.000, the stored form.
    const std::string from = f.start + ".000";
    // The end bound plus one second, as the function computes it.
    std::string to = f.end.substr(0, 17) + "59.999";
    // Example: an end of 2024-03-05 23:59:59 keeps 2024-03-05 23:59: and becomes 2024-03-05
    // 23:59:59.999.
    sqlite3_bind_text(create.get(), 1, from.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(create.get(), 2, to.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(create.get(), 3, f.payments.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(create.get(), 4, f.sellers.c_str(), -1, SQLITE_TRANSIENT);
    // CREATE ... AS SELECT does all its work in this one step.
    if (sqlite3_step(create.get()) != SQLITE_DONE)
        throw std::runtime_error(std::string("baseline search failed: ") + sqlite3_errmsg(db));
    // Sorted by sell time, like the engine's reopened list.
    auto read = tsqlbench::prepare(db, "SELECT * FROM b_tovrask ORDER BY saleinfo_SellTime");
    std::vector<std::vector<tsql::Value>> rows;
    const int columns = sqlite3_column_count(read.get());
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
        std::vector<tsql::Value> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Integers and text are copied; any other storage class, NULL included, becomes an
            // empty Value.
            switch (sqlite3_column_type(read.get(), c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(read.get(), c)));
                break;
            case SQLITE_TEXT:
                row.emplace_back(
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), c)),
                                static_cast<std::size_t>(sqlite3_column_bytes(read.get(), c))));
                break;
            default:
                row.emplace_back(std::monostate{});
            }
        }
        rows.push_back(std::move(row));
    }
    // Only the count is returned; the copied rows exist to make the copying cost part of the
    // timing.
    return rows.size();
}

} // namespace

// An exception ends the benchmark with its message, as a failed run should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    // atoi yields 0 for non-numeric text, which the check below rejects. argv[1] is only read
    // there when it exists, since the default count is positive.
    const int sales = argc > 1 ? std::atoi(argv[1]) : kDefaultSales;
    if (sales <= 0) {
        std::fprintf(stderr, "the count of sales must be a positive number, not %s\n", argv[1]);
        return 2;
    }
    // Declared before the connections, so they are destroyed first and the folder is removed with
    // no open handles left.
    tsqlbench::TempFolder folder;
    const std::string path = folder.file("search.db");
    // The engine creates the file and its schema; the baseline then opens the same file and fills
    // it.
    auto session = tsql::Session::open(path);
    createSchema(*session);
    auto baseline = tsqlbench::openBaseline(path);
    std::printf("filling %d sales ...\n", sales);
    fill(baseline.get(), sales);
    // The statistics are written into the database file, where both sides share them.
    tsqlbench::exec(baseline.get(), "ANALYZE");

    // The lists end in a comma so that the baseline's ',' || name || ',' pattern can match the
    // last name.
    const Search searches[] = {
        {"one day, nothing ticked", "", "", "2024-03-05 00:00:00", "2024-03-05 23:59:59"},
        {"one week, one seller and one payment type", "现金,", "Mary O'Brien,", "2024-06-01 00:00:00",
         "2024-06-07 23:59:59"},
        {"one month, nothing ticked", "", "", "2024-09-01 00:00:00", "2024-09-30 23:59:59"},
    };
    double totalEngine = 0, totalHand = 0;
    for (const Search& f : searches) {
        double engine = 0, hand = 0;
        std::size_t engineRows = 0, handRows = 0;
        // The two sides alternate within each round, so both meet the same cache and disk state.
        for (int round = 0; round < kRounds; ++round) {
            engine += tsqlbench::seconds([&] { engineRows = engineSearch(*session, f); });
            hand += tsqlbench::seconds([&] { handRows = baselineSearch(baseline.get(), f); });
        }
        // Only the counts from the last round are compared; a mismatch ends the run with both
        // numbers.
        if (engineRows != handRows)
            throw std::runtime_error("the engine found " + std::to_string(engineRows) +
                                     " rows, the baseline " + std::to_string(handRows));
        std::printf("search %-45s %6zu rows: engine %7.1f ms, baseline %7.1f ms, ratio %.2f\n",
                    f.name.c_str(), engineRows, engine / kRounds * 1e3, hand / kRounds * 1e3, engine / hand);
        totalEngine += engine;
        totalHand += hand;
    }
    // The overall ratio divides summed times, so the longest search weighs most.
    std::printf("settlement search over %d sales: ratio engine/baseline %.2f (limit 1.50)\n", sales,
                totalEngine / totalHand);
    return 0;
}
