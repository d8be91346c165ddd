// The generator of large sale sets, at small sizes: row counts, spread over
// the reference data and the days, consistent amounts and refunds, repeatable
// output, organisation totals, and clashing serials refused.
#include "TicketDbFixture.h"
#include "database/SalesGenerator.h"

using namespace ticketdbtest;

namespace {

// Every test builds its options here, so two calls with the same rows and days give identical
// options: the same seed, last day and first serial. sameSeedSameRows relies on this. Because
// every call also starts at serial 1, a second run on the same file clashes, which
// secondRunNeedsHigherSerial tests.
ticketdb::SalesGeneratorOptions options(std::int64_t rows, int days = 30) {
    ticketdb::SalesGeneratorOptions o;
    o.rows = rows;
    o.days = days;
    o.lastDay = "2024-06-30";
    o.seed = 7;
    o.firstSerial = 1;
    return o;
}

} // namespace

class SalesGeneratorTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheRowsAskedFor_data();
    void writesTheRowsAskedFor();
    void spreadsOverReferenceDataAndDays();
    void sameSeedSameRows();
    void raisesOrganisationTotals();
    void secondRunNeedsHigherSerial();
    void refusesBadOptions_data();
    void refusesBadOptions();
};

void SalesGeneratorTest::writesTheRowsAskedFor_data() {
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<int>("perStatement");
    // An empty run must still succeed and write nothing.
    QTest::newRow("none") << qint64(0) << 200;
    QTest::newRow("one") << qint64(1) << 200;
    // 450 rows at 200 per statement means statements of 200, 200 and 50, so the short last
    // statement must still be written.
    QTest::newRow("partial statement") << qint64(450) << 200;
    // A single row per statement gives 30 statements of one row each, the smallest batch the
    // options allow.
    QTest::newRow("one row per statement") << qint64(30) << 1;
}

// The table already holds demo rows before the run, so the row count is checked as the difference
// between before and after, not as an absolute count.
void SalesGeneratorTest::writesTheRowsAskedFor() {
    QFETCH(qint64, rows);
    QFETCH(int, perStatement);

    QTemporaryDir dir;
    ticketdb::SalesGeneratorOptions o = options(rows);
    o.rowsPerStatement = perStatement;
    QString before;
    QString after;
    QString distinct;
    ticketdb::SalesGeneratorResult result;
    TDB_CHECK(auto db = freshDatabase(dir, true); before = scalar(*db, "SELECT COUNT(*) FROM tbl_saleinfo");
              result = ticketdb::generateSales(*db, o);
              after = scalar(*db, "SELECT COUNT(*) FROM tbl_saleinfo");
              distinct = scalar(*db, "SELECT COUNT(DISTINCT SaleInfo_TicketID) FROM tbl_saleinfo"));
    QCOMPARE(after.toLongLong() - before.toLongLong(), rows);
    // Distinct ticket IDs must equal all rows in the table, demo rows included, so no generated ID
    // repeats another.
    QCOMPARE(distinct, after);
    // Each generated row counts as either a sale or a refund, and the two together account for
    // every row asked for.
    QCOMPARE(result.sales + result.refunds, rows);
    // One serial per row: 450 rows from serial 1 leave nextSerial at 451, and 0 rows leave it at
    // 1.
    QCOMPARE(result.nextSerial, 1 + rows);
}

void SalesGeneratorTest::spreadsOverReferenceDataAndDays() {
    QTemporaryDir dir;
    // Most queries below append this filter, which leaves out ticket numbers beginning with YQ.
    const std::string generated = "FROM tbl_saleinfo WHERE SaleInfo_TicketNO NOT LIKE 'YQ%'";
    QString sellers, payments, days, organisations, walkIn, refunds, orphanRefunds, badTotals, outside,
        settledLast, withoutAccount;
    // Refunds are matched by their original number to a row with cancel flag 0, across the whole
    // table. The total must be the unit price times the paying tourists: 50 × (4 − 1) = 150. A
    // 30-day run ending 2024-06-30 must stay within 1 to 30 June.
    TDB_CHECK(
        auto db = freshDatabase(dir, true); ticketdb::generateSales(*db, options(3000));
        sellers = scalar(*db, "SELECT COUNT(DISTINCT SYSUser_ID) " + generated);
        payments = scalar(*db, "SELECT COUNT(DISTINCT PaymentType_ID) " + generated);
        days =
            scalar(*db, "SELECT COUNT(DISTINCT CONVERT(varchar(10), SaleInfo_SellTime, 120)) " + generated);
        organisations = scalar(*db, "SELECT COUNT(DISTINCT Organization_ID) " + generated);
        walkIn = scalar(*db, "SELECT COUNT(*) " + generated + " AND Organization_ID = 0");
        refunds = scalar(*db, "SELECT COUNT(*) " + generated + " AND SaleInfo_CancelFlag = 1");
        orphanRefunds = scalar(*db, "SELECT COUNT(*) FROM tbl_saleinfo r WHERE r.SaleInfo_CancelFlag = 1 AND "
                                    "NOT EXISTS (SELECT 1 FROM tbl_saleinfo s WHERE s.SaleInfo_TicketNO = "
                                    "r.saleinfo_OriginalNO AND s.SaleInfo_CancelFlag = 0)");
        badTotals = scalar(*db, "SELECT COUNT(*) " + generated +
                                    " AND SaleInfo_TotalPrice <> SaleInfo_UnitPrice * "
                                    "(SaleInfo_TouristSum - SaleInfo_FreeNum)");
        outside = scalar(*db, "SELECT COUNT(*) " + generated +
                                  " AND (SaleInfo_SellTime < '2024-06-01 00:00:00' OR "
                                  "SaleInfo_SellTime > '2024-06-30 23:59:59')");
        settledLast = scalar(*db, "SELECT COUNT(*) " + generated +
                                      " AND SaleInfo_SellTime >= '2024-06-30 00:00:00' "
                                      "AND saleinfosettlement_date IS NOT NULL");
        withoutAccount =
            scalar(*db, "SELECT COUNT(*) FROM tbl_saleinfo s WHERE s.Organization_ID <> 0 "
                        "AND s.PaymentType_ID IN (2, 3) AND s.SaleInfo_TicketNO NOT LIKE 'YQ%' "
                        "AND NOT EXISTS (SELECT 1 FROM tbl_orgaccount a WHERE "
                        "a.organization_id = s.Organization_ID AND a.paymenttype_id = s.PaymentType_ID)"));
    // These expected counts depend on the reference data that the demo build loads: users, payment
    // types and organisations.
    QCOMPARE(sellers, QStringLiteral("7"));  // every enabled demo user
    QCOMPARE(payments, QStringLiteral("6")); // every demo payment type
    QCOMPARE(days, QStringLiteral("30"));
    QCOMPARE(organisations, QStringLiteral("5")); // four organisations and walk-in
    // Organisation 0 marks walk-in sales, and more than 1500 of the 3000 rows must be walk-in.
    QVERIFY2(walkIn.toInt() > 3000 / 2, qPrintable(walkIn));
    // At least one refund, and fewer than 150, which is under 5% of 3000.
    QVERIFY2(refunds.toInt() > 0 && refunds.toInt() < 3000 / 20, qPrintable(refunds));
    QCOMPARE(orphanRefunds, QStringLiteral("0"));
    QCOMPARE(badTotals, QStringLiteral("0"));
    QCOMPARE(outside, QStringLiteral("0"));
    QCOMPARE(settledLast, QStringLiteral("0"));    // the last day is not handed over yet
    QCOMPARE(withoutAccount, QStringLiteral("0")); // groups pay from accounts they have
}

// Two separate files get the same options, so their generated rows must give the same digest.
void SalesGeneratorTest::sameSeedSameRows() {
    QTemporaryDir dir;
    const std::string digest = "SELECT COUNT(*), SUM(SaleInfo_TotalPrice), SUM(SaleInfo_TouristSum), "
                               "MIN(SaleInfo_TicketNO), MAX(SaleInfo_TicketNO), MAX(SaleInfo_SellTime) "
                               "FROM tbl_saleinfo WHERE SaleInfo_TicketNO NOT LIKE 'YQ%'";
    QStringList first;
    QStringList second;
    TDB_CHECK(
        auto a = freshDatabase(dir, true, "a.db"); ticketdb::generateSales(*a, options(800));
        auto b = freshDatabase(dir, true, "b.db"); ticketdb::generateSales(*b, options(800));
        first = column(query(*a, digest), 0) + column(query(*a, digest), 1) + column(query(*a, digest), 5);
        second = column(query(*b, digest), 0) + column(query(*b, digest), 1) + column(query(*b, digest), 5));
    QCOMPARE(first, second);
}

// The query lists each organisation whose Organization_sellsum differs from its net paying
// tourists. A sale adds tourists minus free, and a refund subtracts them. A sale of 5 with 1 free
// adds 4, and its refund adds 1 − 5 = −4. ISNULL makes an organisation without sales count as 0.
void SalesGeneratorTest::raisesOrganisationTotals() {
    QTemporaryDir dir;
    const std::string totals =
        "SELECT o.Organization_Id FROM Tbl_organization o WHERE o.Organization_sellsum <> "
        "(SELECT ISNULL(SUM(CASE WHEN s.SaleInfo_CancelFlag = 1 THEN s.SaleInfo_FreeNum - "
        "s.SaleInfo_TouristSum ELSE s.SaleInfo_TouristSum - s.SaleInfo_FreeNum END), 0) "
        "FROM tbl_saleinfo s WHERE s.Organization_ID = o.Organization_Id)";
    tsql::ResultSet before;
    tsql::ResultSet after;
    TDB_CHECK(auto db = freshDatabase(dir, true); before = query(*db, totals);
              ticketdb::generateSales(*db, options(1500)); after = query(*db, totals));
    QVERIFY(before.rows.empty()); // the demo's totals match its sales
    // Comparing against an empty list shows the failing organisation IDs in the test output.
    QCOMPARE(column(after, 0), QStringList{});
}

void SalesGeneratorTest::secondRunNeedsHigherSerial() {
    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> db;
    ticketdb::SalesGeneratorResult first;
    TDB_CHECK(db = freshDatabase(dir, true); first = ticketdb::generateSales(*db, options(100)));
    // The same options start again at serial 1, so the run meets serials already written and must
    // throw.
    QVERIFY_THROWS_EXCEPTION(tsql::Error, ticketdb::generateSales(*db, options(100)));
    ticketdb::SalesGeneratorOptions next = options(100);
    next.firstSerial = first.nextSerial;
    QString count;
    // The refused run must leave no transaction open, or the next run would start inside it.
    QCOMPARE(db->transactionCount(), 0);
    TDB_CHECK(ticketdb::generateSales(*db, next);
              count =
                  scalar(*db, "SELECT COUNT(*) FROM tbl_saleinfo WHERE SaleInfo_TicketNO NOT LIKE 'YQ%'"));
    // 200 is the first 100 plus the second 100, so the refused run left none of its rows behind.
    QCOMPARE(count, QStringLiteral("200"));
}

void SalesGeneratorTest::refusesBadOptions_data() {
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("perStatement");
    QTest::addColumn<QString>("lastDay");
    // Each row breaks one option and leaves the rest valid. 200 rows per statement is accepted
    // elsewhere but 1001 is not. 2024-02-30 has the right form but is no calendar day, and
    // 30.06.2024 is a real day in a form other than YYYY-MM-DD.
    QTest::newRow("negative rows") << qint64(-1) << 30 << 200 << "2024-06-30";
    QTest::newRow("no days") << qint64(10) << 0 << 200 << "2024-06-30";
    QTest::newRow("too many rows per statement") << qint64(10) << 30 << 1001 << "2024-06-30";
    QTest::newRow("last day not a date") << qint64(10) << 30 << 200 << "2024-02-30";
    QTest::newRow("last day in another form") << qint64(10) << 30 << 200 << "30.06.2024";
}

void SalesGeneratorTest::refusesBadOptions() {
    QFETCH(qint64, rows);
    QFETCH(int, days);
    QFETCH(int, perStatement);
    QFETCH(QString, lastDay);

    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> db;
    TDB_CHECK(db = freshDatabase(dir, true));
    ticketdb::SalesGeneratorOptions o = options(rows, days);
    o.rowsPerStatement = perStatement;
    o.lastDay = lastDay.toStdString();
    // Bad options must be refused with std::runtime_error before any row is written.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ticketdb::generateSales(*db, o));
}

QTEST_GUILESS_MAIN(SalesGeneratorTest)
#include "tst_SalesGenerator.moc"
