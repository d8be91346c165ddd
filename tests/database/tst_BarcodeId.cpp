// dbo.BuildBarcodeID(): a new id at every call, also for every row of one
// statement, in the form the ledger keeps (32 upper-case hex digits).
#include "TicketDbFixture.h"

#include <QRegularExpression>
#include <QSet>

using namespace ticketdbtest;

class BarcodeIdTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void uniqueOverTheRowsOfOneStatement();
    void uniqueOverSeparateCalls();
    void uniqueWithinOneBatchOfLedgerEntries();

private:
    QTemporaryDir dir_;
    std::unique_ptr<tsql::Session> db_;
};

void BarcodeIdTest::initTestCase() {
    TDB_CHECK(db_ = freshDatabase(dir_, false));
}

void BarcodeIdTest::uniqueOverTheRowsOfOneStatement() {
    // 50 x 50 rows from one INSERT ... SELECT.
    tsql::ResultSet ids;
    TDB_CHECK(
        db_->execute("CREATE TABLE #digit (n int NOT NULL)");
        for (int i = 0; i < 50; ++i) db_->execute("INSERT INTO #digit VALUES (" + std::to_string(i) + ")");
        db_->execute("CREATE TABLE #id (id varchar(36) NOT NULL)");
        db_->execute("INSERT INTO #id (id) SELECT dbo.BuildBarcodeID() FROM #digit a CROSS JOIN #digit b");
        ids = query(*db_, "SELECT id FROM #id"));
    const QStringList values = column(ids, 0);
    QCOMPARE(values.size(), 2500);
    QCOMPARE(QSet<QString>(values.begin(), values.end()).size(), 2500);
    const QRegularExpression form("^[0-9A-F]{32}$");
    for (const QString& v : values)
        QVERIFY2(form.match(v).hasMatch(), qPrintable(v));
}

void BarcodeIdTest::uniqueOverSeparateCalls() {
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        QString id;
        TDB_CHECK(id = scalar(*db_, "SELECT dbo.BuildBarcodeID()"));
        QVERIFY2(!seen.contains(id), qPrintable(id));
        seen.insert(id);
    }
}

void BarcodeIdTest::uniqueWithinOneBatchOfLedgerEntries() {
    const std::string entry =
        "insert into tbl_orgstored (orgstored_id,Organization_id,OrgAccount_id,Orgstored_type,Orgstored_Time,"
        "Terminal_id,Sysuser_id,Orgstored_payment,Orgstored_value,Orgaccount_storedvalue,Orgstored_memo,"
        "Orgstored_bankorder,Bankinfo_id,Orgstored_flag,Saleinfo_ticketid) values(dbo.BuildBarcodeID(),1,' "
        "',1,"
        "'2024-03-09 10:00:00',1,1,0,10,0,'废票平帐',0,' ',0,'B01')\r\n";
    QString count;
    TDB_CHECK(db_->execute(entry + entry + entry);
              count = scalar(*db_, "SELECT COUNT(DISTINCT orgstored_id) FROM tbl_orgstored"));
    QCOMPARE(count, QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(BarcodeIdTest)
#include "tst_BarcodeId.moc"
