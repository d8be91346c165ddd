// The demo database: users and their permission codes as the host reads them,
// today's business, settled and unsettled days, the awkward names.
#include "TicketDbFixture.h"
#include "support/ExpectedStatements.h"

#include <QDate>

using namespace ticketdbtest;

namespace {

std::string dayRange(int daysBack, int daysBackEnd) {
    const QDate today = QDate::currentDate();
    return (expected::quoted(today.addDays(-daysBack).toString("yyyy-MM-dd") + " 00:00:00") + "," +
            expected::quoted(today.addDays(-daysBackEnd).toString("yyyy-MM-dd") + " 23:59:59"))
        .toStdString();
}

} // namespace

class DemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void permissionQuery_data();
    void permissionQuery();
    void todayHasBusiness_data();
    void todayHasBusiness();
    void earlierDaysAreSettled();
    void sellerWithQuoteAndHeadName_data();
    void sellerWithQuoteAndHeadName();
    void organisationsAndAccounts();
    void earlierSeasonAndArchive();

private:
    QTemporaryDir dir_;
    std::unique_ptr<tsql::Session> db_;
};

void DemoDataTest::initTestCase() {
    TDB_CHECK(db_ = freshDatabase(dir_, true));
}

void DemoDataTest::permissionQuery_data() {
    QTest::addColumn<int>("user");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("administrator") << 1 << QStringList{"008",     "008/001",     "008/001/001", "008/001/002",
                                                       "008/002", "008/002/001", "008/002/002"};
    QTest::newRow("seller without balancing")
        << 2 << QStringList{"008", "008/001", "008/001/001", "008/001/002"};
    QTest::newRow("seller with a quote") << 6 << QStringList{"008", "008/001", "008/001/001", "008/001/002"};
    QTest::newRow("finance") << 7 << QStringList{"008", "008/002", "008/002/001", "008/002/002"};
    QTest::newRow("disabled") << 8 << QStringList{};
}

void DemoDataTest::permissionQuery() {
    QFETCH(int, user);
    QFETCH(QStringList, codes);

    QStringList held;
    TDB_CHECK(held = column(query(*db_, "select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = " +
                                            std::to_string(user)),
                            0));
    held.sort();
    QCOMPARE(held, codes);
}

void DemoDataTest::todayHasBusiness_data() {
    QTest::addColumn<QString>("function");
    QTest::newRow("settlement") << "stat_tovrsak";
    QTest::newRow("balancing") << "stat_processaccounts";
}

void DemoDataTest::todayHasBusiness() {
    QFETCH(QString, function);
    QString sales;
    TDB_CHECK(sales = scalar(*db_, "SELECT COUNT(*) FROM dbo." + function.toStdString() + "('',''," +
                                       dayRange(0, 0) + ")"));
    QVERIFY2(sales.toInt() >= 5, qPrintable(sales));
}

void DemoDataTest::earlierDaysAreSettled() {
    QString unsettled;
    QString sales;
    QString marked;
    TDB_CHECK(unsettled = scalar(*db_, "SELECT COUNT(*) FROM dbo.stat_tovrsak('',''," + dayRange(6, 2) + ")");
              sales =
                  scalar(*db_, "SELECT COUNT(*) FROM dbo.stat_processaccounts('',''," + dayRange(6, 2) + ")");
              marked = scalar(*db_, "SELECT COUNT(*) FROM dbo.stat_processaccounts('',''," + dayRange(6, 0) +
                                        ") WHERE saleinfo_flag = 1"));
    QCOMPARE(unsettled, QStringLiteral("0"));
    QVERIFY2(sales.toInt() >= 10, qPrintable(sales));
    QVERIFY2(marked.toInt() >= 3, qPrintable(marked));
}

void DemoDataTest::sellerWithQuoteAndHeadName_data() {
    QTest::addColumn<QString>("sellers");
    QTest::addColumn<QString>("expected"); // the only seller listed
    QTest::newRow("quote") << "Mary O'Brien,"
                           << "Mary O'Brien";
    QTest::newRow("head of another name") << "陈静,"
                                          << "陈静";
    QTest::newRow("longer name") << "陈静怡,"
                                 << "陈静怡";
}

void DemoDataTest::sellerWithQuoteAndHeadName() {
    QFETCH(QString, sellers);
    QFETCH(QString, expected);
    QStringList listed;
    TDB_CHECK(
        listed = column(query(*db_, "SELECT DISTINCT SYSUser_Name FROM dbo.stat_processaccounts(''," +
                                        expected::quoted(sellers).toStdString() + "," + dayRange(6, 0) + ")"),
                        0));
    QCOMPARE(listed, QStringList{expected});
}

void DemoDataTest::organisationsAndAccounts() {
    QStringList accounts;
    QString walkIn;
    QString groups;
    TDB_CHECK(accounts =
                  column(query(*db_, "SELECT CONVERT(varchar(10), o.Organization_Id) + ':' + "
                                     "CONVERT(varchar(10), COUNT(a.orgaccount_id)) FROM Tbl_organization o "
                                     "LEFT JOIN tbl_orgaccount a ON a.organization_id = o.Organization_Id "
                                     "GROUP BY o.Organization_Id ORDER BY o.Organization_Id"),
                         0);
              walkIn = scalar(*db_, "SELECT COUNT(*) FROM tbl_saleinfo WHERE Organization_ID = 0");
              groups = scalar(*db_, "SELECT COUNT(*) FROM tbl_saleinfo WHERE Organization_ID <> 0 "
                                    "AND SaleInfo_FreeNum > 0 AND PaymentType_ID IN (2, 3)"));
    QCOMPARE(accounts, (QStringList{"1:2", "2:1", "3:0", "4:1"}));
    QVERIFY(walkIn.toInt() > 0);
    QVERIFY(groups.toInt() > 0);
}

void DemoDataTest::earlierSeasonAndArchive() {
    QString inView;
    QString listed;
    QString voided;
    QString archived;
    TDB_CHECK(
        inView = scalar(*db_, "SELECT COUNT(*) FROM Stat_SaleInfo_Union WHERE SaleInfo_TicketNO = 'YQ1001'");
        listed = scalar(*db_, "SELECT COUNT(*) FROM dbo.stat_processaccounts('',''," + dayRange(400, 0) +
                                  ") WHERE SaleInfo_ticketno LIKE 'YQ1%'");
        voided = scalar(*db_, "SELECT COUNT(*) FROM Stat_SaleInfo_Union WHERE SaleInfo_TicketNO = 'YQ0041'");
        archived =
            scalar(*db_, "SELECT ProcessingCase FROM InvalidTicket_Tbl WHERE SaleInfo_TicketNO = 'YQ0041'"));
    QCOMPARE(inView, QStringLiteral("1"));
    QCOMPARE(listed, QStringLiteral("0"));
    QCOMPARE(voided, QStringLiteral("0"));
    QCOMPARE(archived, QStringLiteral("作废"));
}

QTEST_GUILESS_MAIN(DemoDataTest)
#include "tst_DemoData.moc"
