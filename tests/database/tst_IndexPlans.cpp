// Every lookup the settlement module makes is an index seek: the engine's
// query plan (SET SHOWPLAN_TEXT ON) for each statement as the module sends it
// (the suites' one expected copy) searches an index on the looked-up columns
// and scans no table.
#include "SalesFixture.h"
#include "TicketDbFixture.h"
#include "support/ExpectedStatements.h"

#include <QRegularExpression>

using namespace ticketdbtest;
using namespace expected;

class IndexPlansTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lookupSeeksAnIndex_data();
    void lookupSeeksAnIndex();

private:
    QStringList planLines(const std::string& statement);

    QTemporaryDir dir_;
    std::unique_ptr<tsql::Session> db_;
};

void IndexPlansTest::initTestCase() {
    TDB_CHECK(db_ = freshDatabase(dir_, false); loadSalesFixture(*db_));
}

// The plan lines of every statement of a batch; the statements are not run.
QStringList IndexPlansTest::planLines(const std::string& statement) {
    db_->execute("SET SHOWPLAN_TEXT ON");
    tsql::BatchResult result;
    try {
        result = db_->execute(statement);
    } catch (...) {
        db_->execute("SET SHOWPLAN_TEXT OFF");
        throw;
    }
    db_->execute("SET SHOWPLAN_TEXT OFF");
    QStringList lines;
    for (const tsql::ResultSet& set : result.resultSets)
        for (const QString& line : column(set, 0))
            if (line.contains(QLatin1String("|--")))
                lines << line.trimmed();
    if (lines.isEmpty())
        throw std::runtime_error("no query plan for: " + statement);
    return lines;
}

void IndexPlansTest::lookupSeeksAnIndex_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("seeks"); // each must be part of some plan line

    const auto row = [](const char* name, const QString& statement, const QStringList& seeks) {
        QTest::newRow(name) << statement << seeks;
    };
    const QStringList byTicket{"SEARCH tbl_saleinfo USING", "(SaleInfo_TicketNO=?)"};
    const QStringList viewByTicket{"SEARCH tbl_saleinfo USING", "SEARCH tbl_saleinfo_history USING",
                                   "(SaleInfo_TicketNO=?)"};
    const QStringList account{"SEARCH tbl_orgaccount USING", "(organization_id=? AND paymenttype_id=?)"};
    const QStringList sellTime{"SEARCH s USING INDEX", "IX_saleinfo_selltime", "SaleInfo_SellTime<?"};

    row("sales view by ticket number", saleLookup("T03"), viewByTicket);
    row("archive copy and delete", archiveAndDelete("1", "2024-03-09 10:00:00", "T03"), viewByTicket);
    row("settle", settle("2024-03-08 09:30:00", "T01"), byTicket);
    row("restore", restore("T12"), byTicket);
    row("organisation totals", organisationUpdate("3", "30", "1"),
        {"SEARCH Tbl_organization USING", "(Organization_Id=?)"});
    row("refund lookup", refundLookup("T03"),
        {"USING INDEX", "IX_saleinfo_originalno", "(saleinfo_OriginalNO=?)"});
    row("archive lookup", archiveLookup("T03", "2024-03-09 10:00:00"),
        {"USING INDEX", "IX_invalidticket_ticketno", "(SaleInfo_TicketNO=?)"});
    row("account lookup", accountLookup("1", "2"), account);
    row("account balance", balanceUpdate('+', "30", "1", "2"), account);
    row("permission query", "select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = 1",
        {"SEARCH tbl_sysuserpopedom USING", "(sysuser_id=?)"});
    row("settlement search",
        search(List::Settlement, "现金,", "张三,", "2024-03-05 00:00:00", "2024-03-07 23:59:59"), sellTime);
    row("balancing search", search(List::Balancing, "", "", "2024-03-05 00:00:00", "2024-03-07 23:59:59"),
        sellTime);
    // The audit view's rows of a range, as the history window asks for them.
    row("audit trail of a range", auditTrail("2024-03-05", "2024-03-07"),
        {"SEARCH tbl_audit USING INDEX", "IX_audit_time"});
}

void IndexPlansTest::lookupSeeksAnIndex() {
    QFETCH(QString, statement);
    QFETCH(QStringList, seeks);

    QStringList plan;
    TDB_CHECK(plan = planLines(statement.toStdString()));
    for (const QString& seek : seeks)
        QVERIFY2(!plan.filter(seek, Qt::CaseInsensitive).isEmpty(),
                 qPrintable(seek + " not in:\n" + plan.join('\n')));
    // Scanning a subquery's own rows (the working table's numbering) is fine; a table is not.
    const QRegularExpression tableScan(QStringLiteral("SCAN (?!\\(subquery)"));
    for (const QString& line : plan)
        QVERIFY2(!tableScan.match(line).hasMatch(), qPrintable(line));
}

QTEST_GUILESS_MAIN(IndexPlansTest)
#include "tst_IndexPlans.moc"
