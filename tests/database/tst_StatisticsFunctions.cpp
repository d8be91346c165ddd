// The two statistics functions on the sales fixture: which sales each lists
// for given filters and ranges, and the columns and values it returns.
#include "SalesFixture.h"
#include "TicketDbFixture.h"
#include "support/ExpectedStatements.h"

using namespace ticketdbtest;

namespace {

// Delegates the literal quoting to expected::quoted, so names like "O'Neil," and the ticket "Q'13"
// reach the server as the tests' shared helper writes them. It returns std::string because every
// query here is built by std::string concatenation.
std::string quoted(const QString& value) {
    return expected::quoted(value).toStdString();
}

// Builds the call text dbo.<function>(payments,sellers,start,end), each argument passed through
// quoted, in that fixed order. The callers put the result after FROM, so the function is read as a
// table.
std::string call(const QString& function, const QString& payments, const QString& sellers,
                 const QString& start, const QString& end) {
    return "dbo." + function.toStdString() + "(" + quoted(payments) + "," + quoted(sellers) + "," +
           quoted(start) + "," + quoted(end) + ")";
}

// The default range runs from the first second of March 5 to the last whole second of March 7.
// Fixture sales on March 4 (T09) and March 8 (T10) fall outside it and are reached only by the
// rows that name their own day.
const QString firstSecond = QStringLiteral("2024-03-05 00:00:00");
const QString lastSecond = QStringLiteral("2024-03-07 23:59:59");

} // namespace

// Each private slot is a test, or its _data table, run by QTEST_GUILESS_MAIN. initTestCase loads
// one shared database into db_ for the tests that only read. The two tests that write (settling,
// or inserting 320 sellers) each build a database of their own, so db_ keeps the fixture as
// loaded.
class StatisticsFunctionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listedSales_data();
    void listedSales();
    void resultColumns_data();
    void resultColumns();
    void readableValues_data();
    void readableValues();
    void settledSalesLeaveTheSettlementList();
    void longFiltersSelectWhatWasTicked_data();
    void longFiltersSelectWhatWasTicked();

private:
    // Lists SaleInfo_ticketno from any FROM source, sorted so the comparison does not depend on
    // the order in which the function returns rows.
    QStringList tickets(const std::string& call);

    // dir_ holds the files behind db_. It is declared before db_, so C++ destroys the session
    // first and the directory after it.
    QTemporaryDir dir_;
    std::unique_ptr<tsql::Session> db_;
};

void StatisticsFunctionsTest::initTestCase() {
    // Both steps run under one TDB_CHECK. loadSalesFixture needs the session that freshDatabase
    // has just stored in db_, so the order matters.
    TDB_CHECK(db_ = freshDatabase(dir_, false); loadSalesFixture(*db_));
}

QStringList StatisticsFunctionsTest::tickets(const std::string& source) {
    // Column 0 is SaleInfo_ticketno, the only column selected.
    QStringList list = column(query(*db_, "SELECT SaleInfo_ticketno FROM " + source), 0);
    list.sort();
    return list;
}

// A row gives the function, the payment and seller filters, the range and the expected tickets.
// The expected list is sorted because tickets() sorts, so "Q'13" comes before the T tickets ('Q' <
// 'T'). An empty filter string means no filter, as the "no filters" rows show.
void StatisticsFunctionsTest::listedSales_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("payments");
    QTest::addColumn<QString>("sellers");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("expected");

    // Both function names are passed as they stand; call() prefixes dbo.
    const QString settle = QStringLiteral("stat_tovrsak");
    const QString balance = QStringLiteral("stat_processaccounts");
    const QString a = firstSecond;
    const QString z = lastSecond;
    using L = QStringList;

    // Settlement: unsettled sales and refunds of the range.
    QTest::newRow("settle, no filters")
        << settle << ""
        << "" << a << z << L{"Q'13", "T01", "T02", "T03", "T04", "T05", "T06", "T07", "T11", "T12"};
    // Every filter entry ends with a comma. "张三," lists T01 and T07, while the same name without
    // its comma further down lists nothing.
    QTest::newRow("settle, one seller with a refund") << settle << ""
                                                      << "张三," << a << z << L{"T01", "T07"};
    // Matching is on the whole name. "小张三," lists neither of 张三's tickets, and "张三丰," below lists
    // only T03.
    QTest::newRow("settle, the name 张三 is a tail") << settle << ""
                                                     << "小张三," << a << z << L{"T02", "T12"};
    QTest::newRow("settle, the name 张三 is a head") << settle << ""
                                                     << "张三丰," << a << z << L{"T03"};
    QTest::newRow("settle, two sellers") << settle << ""
                                         << "张三,小张三," << a << z << L{"T01", "T02", "T07", "T12"};
    QTest::newRow("settle, a quote in the name") << settle << ""
                                                 << "O'Neil," << a << z << L{"T04"};
    // With "王,五," both T05 and T06 are listed, but with "王," alone only T06. So T05 is reached
    // only when both comma-separated pieces are in the filter.
    QTest::newRow("settle, a comma in the name selects its pieces too")
        << settle << ""
        << "王,五," << a << z << L{"T05", "T06"};
    QTest::newRow("settle, only the piece") << settle << ""
                                            << "王," << a << z << L{"T06"};
    // An unknown seller lists nothing, not everything.
    QTest::newRow("settle, an unknown seller") << settle << ""
                                               << "赵六," << a << z << L{};
    QTest::newRow("settle, a name without its comma") << settle << ""
                                                      << "张三" << a << z << L{};
    // The payment filter uses the same comma-terminated form as the seller filter.
    QTest::newRow("settle, cash") << settle << "现金,"
                                  << "" << a << z << L{"T01", "T02", "T06", "T07", "T12"};
    QTest::newRow("settle, two payment types") << settle << "储值卡,挂账,"
                                               << "" << a << z << L{"T03", "T04", "T11"};
    // The two filters combine. Of 小张三 and 李四, only cash sales are kept, which leaves T02 and T12.
    QTest::newRow("settle, payment and seller") << settle << "现金,"
                                                << "小张三,李四," << a << z << L{"T02", "T12"};
    QTest::newRow("settle, a quote in the ticket number") << settle << "微信支付,"
                                                          << "" << a << z << L{"Q'13"};
    // Starting at midnight on March 7 lists T11, whose sell time is 23:59:59.500 (see
    // readableValues). The end string 23:59:59 therefore still covers the half second after it.
    QTest::newRow("settle, one day keeps its last second") << settle << ""
                                                           << ""
                                                           << "2024-03-07 00:00:00" << z << L{"T04", "T11"};
    QTest::newRow("settle, end bound inclusive") << settle << ""
                                                 << ""
                                                 << "2024-03-04 00:00:00"
                                                 << "2024-03-04 23:59:59" << L{"T09"};
    QTest::newRow("settle, start bound inclusive") << settle << ""
                                                   << ""
                                                   << "2024-03-08 00:00:00"
                                                   << "2024-03-08 23:59:59" << L{"T10"};
    // No fixture sale falls on March 9, so an empty list is expected rather than an error.
    QTest::newRow("settle, empty range") << settle << ""
                                         << ""
                                         << "2024-03-09 00:00:00"
                                         << "2024-03-09 23:59:59" << L{};

    // Balancing: sales (no refunds), settled or not.
    QTest::newRow("balance, no filters")
        << balance << ""
        << "" << a << z << L{"Q'13", "T01", "T02", "T03", "T04", "T05", "T06", "T08", "T11", "T12"};
    // Unlike the settlement rows, 张三's refund T07 is absent here, and the already settled sale T08
    // is present.
    QTest::newRow("balance, settled sale listed, refund not") << balance << ""
                                                              << "张三," << a << z << L{"T01", "T08"};
    QTest::newRow("balance, the name 张三 is a tail") << balance << ""
                                                      << "小张三," << a << z << L{"T02", "T12"};
    QTest::newRow("balance, a quote in the name") << balance << ""
                                                  << "O'Neil," << a << z << L{"T04"};
    QTest::newRow("balance, cash") << balance << "现金,"
                                   << "" << a << z << L{"T01", "T02", "T06", "T08", "T12"};
    QTest::newRow("balance, end bound inclusive") << balance << ""
                                                  << ""
                                                  << "2024-03-04 00:00:00"
                                                  << "2024-03-04 23:59:59" << L{"T09"};
    QTest::newRow("balance, start bound inclusive") << balance << ""
                                                    << ""
                                                    << "2024-03-08 00:00:00"
                                                    << "2024-03-08 23:59:59" << L{"T10"};
}

// Each row is run against the shared db_, which no row changes.
void StatisticsFunctionsTest::listedSales() {
    QFETCH(QString, function);
    QFETCH(QString, payments);
    QFETCH(QString, sellers);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, expected);

    QStringList listed;
    // The call is wrapped in TDB_CHECK so that a database error fails the row instead of comparing
    // an empty list.
    TDB_CHECK(listed = tickets(call(function, payments, sellers, start, end)));
    QCOMPARE(listed, expected);
}

// Pairs each function with the expected::List whose working-table columns its result must match.
void StatisticsFunctionsTest::resultColumns_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<expected::List>("list");

    QTest::newRow("settlement") << "stat_tovrsak" << expected::List::Settlement;
    QTest::newRow("balancing") << "stat_processaccounts" << expected::List::Balancing;
}

void StatisticsFunctionsTest::resultColumns() {
    QFETCH(QString, function);
    QFETCH(expected::List, list);

    tsql::ResultSet result;
    // Empty filters over the default range, so every row the function lists is returned.
    TDB_CHECK(result = query(*db_, "SELECT * FROM " + call(function, "", "", firstSecond, lastSecond)));
    // The working table is the function's columns after its own ItemNO.
    QCOMPARE(columnNames(result), expected::workingTableColumns(list).mid(1));
    // Fixed types checked at positions 0, 1, 5, 6 and 7: bit, datetime, int, money and money.
    QCOMPARE(QString::fromStdString(result.columns[0].type), QStringLiteral("bit"));
    QCOMPARE(QString::fromStdString(result.columns[1].type), QStringLiteral("datetime"));
    QCOMPARE(QString::fromStdString(result.columns[5].type), QStringLiteral("int"));
    QCOMPARE(QString::fromStdString(result.columns[6].type), QStringLiteral("money"));
    QCOMPARE(QString::fromStdString(result.columns[7].type), QStringLiteral("money"));
    // Without this check, the loop below would pass on an empty result.
    QVERIFY(!result.rows.empty());
    // Every listed row reads "0" in the leading bit column.
    for (const auto& row : result.rows)
        QCOMPARE(text(row[0]), QStringLiteral("0"));
}

void StatisticsFunctionsTest::readableValues_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("ticket");
    // Column 0, the bit column checked in resultColumns, is left out. That is why each list starts
    // at the sell time.
    QTest::addColumn<QStringList>("expected"); // sell time .. last column, as text

    const QString settle = QStringLiteral("stat_tovrsak");
    const QString balance = QStringLiteral("stat_processaccounts");
    using L = QStringList;
    // T01 and T07 below differ only in sell time and in the last column: 售票 for the sale, 退票 for
    // the refund.
    QTest::newRow("sale") << settle << "T01" << L{"2024-03-05 00:00:00.000",
                                                  "张三",
                                                  "T01",
                                                  "成人票",
                                                  "2",
                                                  "50",
                                                  "100",
                                                  "现金",
                                                  "未检票",
                                                  "未结账",
                                                  "售票"};
    QTest::newRow("refund") << settle << "T07" << L{"2024-03-06 15:00:00.000",
                                                    "张三",
                                                    "T07",
                                                    "成人票",
                                                    "2",
                                                    "50",
                                                    "100",
                                                    "现金",
                                                    "未检票",
                                                    "未结账",
                                                    "退票"};
    // For the balancing function the last column holds 1 or 0, not a word. The amounts work out as
    // 1 × 35.5 = 35.5.
    QTest::newRow("checked in, marked") << balance << "T12" << L{"2024-03-05 13:00:00.000",
                                                                 "小张三",
                                                                 "T12",
                                                                 "成人票",
                                                                 "1",
                                                                 "35.5",
                                                                 "35.5",
                                                                 "现金",
                                                                 "已检票",
                                                                 "未结账",
                                                                 "1"};
    // The settled sale shows 已结账, with 12 × 10 = 120.
    QTest::newRow("settled") << balance << "T08" << L{"2024-03-06 16:00:00.000",
                                                      "张三",
                                                      "T08",
                                                      "成人票",
                                                      "12",
                                                      "10",
                                                      "120",
                                                      "现金",
                                                      "未检票",
                                                      "已结账",
                                                      "0"};
    // The sell time keeps its milliseconds (.500) in the text, and 2 × 10 = 20.
    QTest::newRow("sub-second sell time") << balance << "T11" << L{"2024-03-07 23:59:59.500",
                                                                   "李四",
                                                                   "T11",
                                                                   "成人票",
                                                                   "2",
                                                                   "10",
                                                                   "20",
                                                                   "储值卡",
                                                                   "未检票",
                                                                   "未结账",
                                                                   "0"};
}

void StatisticsFunctionsTest::readableValues() {
    QFETCH(QString, function);
    QFETCH(QString, ticket);
    QFETCH(QStringList, expected);

    tsql::ResultSet result;
    // Narrows the function's full result to one ticket with an outer WHERE, so the function itself
    // is called with empty filters.
    TDB_CHECK(result = query(*db_, "SELECT * FROM " + call(function, "", "", firstSecond, lastSecond) +
                                       " WHERE SaleInfo_ticketno = " + quoted(ticket)));
    // Exactly one row per ticket is expected. A duplicate or a missing row fails here, before any
    // value is read.
    QCOMPARE(result.rows.size(), std::size_t(1));
    QStringList values;
    // Starts at 1 to skip column 0, matching the expected lists.
    for (std::size_t i = 1; i < result.rows[0].size(); ++i)
        values << text(result.rows[0][i]);
    QCOMPARE(values, expected);
}

// The long-filter test runs once for each function.
void StatisticsFunctionsTest::longFiltersSelectWhatWasTicked_data() {
    QTest::addColumn<QString>("function");
    QTest::newRow("settlement") << "stat_tovrsak";
    QTest::newRow("balancing") << "stat_processaccounts";
}

// 320 sellers with one sale each, 308 of them ticked: a seller filter of over 5,000 characters,
// and a payment filter whose one real name comes after 4,000 characters of others. Every
// ticked seller's sale is listed, no other.
void StatisticsFunctionsTest::longFiltersSelectWhatWasTicked() {
    QFETCH(QString, function);
    // A database of its own, so the 320 extra users and sales never reach the db_ shared by the
    // other tests.
    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> db;
    TDB_CHECK(db = freshDatabase(dir, false); loadSalesFixture(*db));
    QString rows;
    QString sellers;
    QStringList ticked;
    // n runs from 100 to 419, which gives 320 sellers, each with a three-digit number. Every name
    // is then 16 characters, or 17 with its comma.
    for (int n = 100; n < 420; ++n) {
        const QString name = QStringLiteral("东门游客中心售票处第%1号窗口").arg(n);
        // For each n, this adds user n with login L<n> and one sale with ticket L<n>. The sale is
        // priced 10, on March 6 at 10:00 inside the range, with payment type 1 and seller n.
        rows +=
            QStringLiteral("INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) "
                           "VALUES (%1, N'%2', 'L%1')\n"
                           "INSERT INTO tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                           "PaymentType_ID, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID) "
                           "VALUES ('BL%1', 'L%1', 1, 1, 10, '2024-03-06 10:00:00', 1, %1)\n")
                .arg(n)
                .arg(name);
        // The 308 sellers from 100 to 407 are ticked. Sellers 408 to 419 exist with sales but must
        // not be listed.
        if (n < 408) {
            sellers += name + ",";
            ticked << QStringLiteral("L%1").arg(n);
        }
    }
    // All 640 inserts go to the server as one batch.
    TDB_CHECK(db->execute(rows.toStdString()));
    QString payments;
    // Each filler name carries the filter's length at that moment, so no two repeat. Filling stops
    // at 4,000 characters or more.
    while (payments.size() < 4000)
        payments += QStringLiteral("不存在的付款方式%1,").arg(payments.size());
    // 现金 is appended last, so only a filter read past 4,000 characters ever reaches it.
    payments += QStringLiteral("现金,");
    // 308 ticked names × 17 characters = 5,236, so the seller filter really is over 5,000.
    QVERIFY(sellers.size() > 5000);
    ticked.sort();

    QStringList listed;
    TDB_CHECK(listed = column(query(*db, "SELECT SaleInfo_ticketno FROM " +
                                             call(function, payments, sellers, firstSecond, lastSecond)),
                              0));
    listed.sort();
    // Comparing sizes first shows a short count mismatch before the full list difference.
    QCOMPARE(listed.size(), ticked.size());
    QCOMPARE(listed, ticked);
}

// Settling stamps the time: the settlement list drops the rows and a second
// settlement cannot reach them; the balancing list keeps the sales.
void StatisticsFunctionsTest::settledSalesLeaveTheSettlementList() {
    // A database of its own, because settling writes stamps that would change the lists of the
    // shared db_.
    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> db;
    TDB_CHECK(db = freshDatabase(dir, false); loadSalesFixture(*db));
    // Both calls use the same seller filter and range, so the only change between before and after
    // is the settling.
    const std::string settlement = call("stat_tovrsak", "", "张三,", firstSecond, lastSecond);
    const std::string balancing = call("stat_processaccounts", "", "张三,", firstSecond, lastSecond);
    QStringList before;
    TDB_CHECK(before = column(query(*db, "SELECT SaleInfo_ticketno FROM " + settlement), 0));
    before.sort();
    // Before settling, the list holds the sale T01 and the refund T07.
    QCOMPARE(before, (QStringList{"T01", "T07"}));

    // Settles each listed ticket with the same stamp, one statement per ticket.
    TDB_CHECK(for (const QString& ticket
                   : before) db->execute(expected::settle("2024-03-08 09:30:00", ticket).toStdString()));

    tsql::ResultSet after;
    TDB_CHECK(after = query(*db, "SELECT SaleInfo_ticketno FROM " + settlement));
    // The same call now lists nothing, so nothing is left for a second settlement to reach.
    QVERIFY(after.rows.empty());
    QStringList stamped;
    // Style 120 gives yyyy-mm-dd hh:mi:ss, and varchar(19) keeps it to whole seconds. ORDER BY
    // gives T01, T07, T08.
    TDB_CHECK(stamped = column(query(*db, "SELECT CONVERT(varchar(19), saleinfosettlement_date, 120) FROM "
                                          "tbl_saleinfo WHERE SaleInfo_TicketNO IN ('T01', 'T07', 'T08') "
                                          "ORDER BY SaleInfo_TicketNO"),
                               0));
    // T01 and T07 carry the new stamp. T08 keeps its fixture stamp untouched.
    QCOMPARE(stamped, (QStringList{"2024-03-08 09:30:00", "2024-03-08 09:30:00", "2024-03-06 18:00:00"}));
    tsql::ResultSet balanced;
    // The balancing list keeps T01 and T08, both now 已结账. The refund T07 stays out of it, as in
    // listedSales.
    TDB_CHECK(balanced = query(*db, "SELECT SaleInfo_ticketno, saleinfo_SettlementStatues FROM " + balancing +
                                        " ORDER BY SaleInfo_ticketno"));
    QCOMPARE(column(balanced, 0), (QStringList{"T01", "T08"}));
    QCOMPARE(column(balanced, 1), (QStringList{"已结账", "已结账"}));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(StatisticsFunctionsTest)
#include "tst_StatisticsFunctions.moc"
