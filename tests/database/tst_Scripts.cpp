// Loading the scripts: into a fresh file, with and without demo data; the
// sale columns in the archive's order; errors that name the script and line;
// batches split at GO lines as the engine splits them.
#include "TicketDbFixture.h"
#include "database/DatabaseBuilder.h"

#include <QFile>

using namespace ticketdbtest;

namespace {

// The sale columns in the order the invalid-ticket archive copies them.
const QStringList saleColumns =
    QString("SaleInfo_TicketID,SaleInfo_SerialNumber,SaleInfo_TicketNO,OutBoundTicket_ID,"
            "SaleInfo_CardNO,TicketType_ID,TicketSalePlan_ID,TicketCancelPlan_ID,"
            "KeyGroup_ID,SaleInfo_TicketMode,SaleInfo_TouristSum,PaymentType_ID,"
            "SaleInfo_PaymentType,SaleInfo_UnitPrice,SaleInfo_VIPPrice,"
            "SaleInfo_TotalPrice,SaleInfo_ValidStartTime,SaleInfo_ValidEndTime,"
            "SaleInfo_ValidNum,SaleInfo_LossFlag,Organization_ID,OrgConsumer_ID,"
            "OrgConsumer_NO,Country_ID,Province_ID,City_ID,District_ID,"
            "SaleInfo_SellTime,Terminal_ID,SYSUser_ID,SaleInfo_CancelFlag,"
            "SaleInfo_CheckFlag,SaleInfo_CheckGate,SaleInfo_FingerFlag,SaleInfo_PicFlag,"
            "SaleInfo_FreeNum,SaleInfo_BackMountainFlag,SaleInfo_CancelPrice,"
            "saleinfo_PrintNums,saleinfo_GuideMemo,saleinfo_GuideNum,"
            "saleinfo_OriginalNO,saleinfo_SettlementStatues,Settlement_StartDate,"
            "Settlement_EndDate,SaleInfo_Flag,OrgProperty_ID,TouristGuide_ID")
        .split(',');

// WriteOnly truncates, and a failed open or short write throws.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

class ScriptsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadIntoFreshFile_data();
    void loadIntoFreshFile();
    void saleColumnsInArchiveOrder_data();
    void saleColumnsInArchiveOrder();
    void failingStatementNamesScriptAndLine();
    void refusesExistingFileAndRemovesHalfBuiltOne();
    void settlementTablesAddedToAnOlderDatabase();
    void auditScriptKeepsTheTrail();
    void demoScriptsOnlyWhenAsked();
    void splitsAtGoLinesAsTheEngine_data();
    void splitsAtGoLinesAsTheEngine();

private:
    // The folder lives for the whole test case. It holds the two shared files and the files that
    // later tests create through dir_.
    QTemporaryDir dir_;
    std::unique_ptr<tsql::Session> schema_; // built without demo data
    std::unique_ptr<tsql::Session> demo_;
};

// Both files are built once before the first test, and the tests after it read them.
void ScriptsTest::initTestCase() {
    TDB_CHECK(schema_ = freshDatabase(dir_, false, "schema.db");
              demo_ = freshDatabase(dir_, true, "demo.db"));
}

// Each table appears twice. The file built without demo data must be empty, and the one with demo
// data must not be.
void ScriptsTest::loadIntoFreshFile_data() {
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("empty");

    const QStringList tables{"tbl_sysuser",         "tbl_paymenttype",   "tbl_tickettype",
                             "tbl_terminal",        "tbl_saleinfo",      "tbl_saleinfo_history",
                             "Stat_SaleInfo_Union", "InvalidTicket_Tbl", "Tbl_organization",
                             "tbl_orgaccount",      "tbl_orgstored",     "tbl_basicpopedom",
                             "tbl_sysuserpopedom"};
    for (const QString& t : tables) {
        QTest::newRow(qPrintable("schema " + t)) << false << t << true;
        QTest::newRow(qPrintable("demo " + t)) << true << t << false;
    }
    // No settle pass has run in either, and nobody has done anything yet.
    for (const QString t : {"tbl_settlement", "tbl_settlementpayment", "tbl_settlementticket", "tbl_audit"}) {
        QTest::newRow(qPrintable("schema " + t)) << false << t << true;
        QTest::newRow(qPrintable("demo " + t)) << true << t << true;
    }
}

void ScriptsTest::loadIntoFreshFile() {
    QFETCH(bool, demo);
    QFETCH(QString, object);
    QFETCH(bool, empty);

    QString rows;
    TDB_CHECK(rows = scalar(demo ? *demo_ : *schema_, "SELECT COUNT(*) FROM dbo." + object.toStdString()));
    // Only zero against non-zero is checked, not a number of rows.
    QCOMPARE(rows == "0", empty);
}

void ScriptsTest::saleColumnsInArchiveOrder_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("expected");

    // The sales table, its history and the union view share the archive's column order plus
    // saleinfosettlement_date. The archive instead ends with three processing columns.
    QTest::newRow("sales") << "tbl_saleinfo" << (saleColumns + QStringList{"saleinfosettlement_date"});
    QTest::newRow("history") << "tbl_saleinfo_history"
                             << (saleColumns + QStringList{"saleinfosettlement_date"});
    QTest::newRow("sales view") << "Stat_SaleInfo_Union"
                                << (saleColumns + QStringList{"saleinfosettlement_date"});
    QTest::newRow("archive") << "InvalidTicket_Tbl"
                             << (saleColumns +
                                 QStringList{"ProcessingUserID", "ProcessingCase", "ProcessingTime"});
}

void ScriptsTest::saleColumnsInArchiveOrder() {
    QFETCH(QString, object);
    QFETCH(QStringList, expected);

    QStringList names;
    // WHERE 1 = 0 returns no rows but still reports the column names in their order.
    TDB_CHECK(names =
                  columnNames(query(*schema_, "SELECT * FROM dbo." + object.toStdString() + " WHERE 1 = 0")));
    QCOMPARE(names, expected);
}

void ScriptsTest::failingStatementNamesScriptAndLine() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TDB_CHECK(writeFile(dir.filePath("01-first.sql"), "CREATE TABLE dbo.a (x int)\nGO\n"));
    TDB_CHECK(writeFile(dir.filePath("02-second.sql"),
                        "-- a comment\nCREATE TABLE dbo.b (x int)\nGO\n\n"
                        "INSERT INTO dbo.b VALUES (1)\nINSERT INTO dbo.nosuch VALUES (2)\n"
                        "GO\n"));
    std::unique_ptr<tsql::Session> db;
    TDB_CHECK(db = tsql::Session::open(dir.filePath("t.db").toStdString()));
    try {
        ticketdb::buildTicketingDatabase(*db, dir.path().toStdString(), false);
        QFAIL("the build did not fail");
    } catch (const ticketdb::ScriptError& e) {
        QCOMPARE(QString::fromStdString(e.script), QStringLiteral("02-second.sql"));
        QCOMPARE(e.line, 6);
        QCOMPARE(e.number, 208);
        QVERIFY2(QString(e.what()).startsWith("02-second.sql line 6: "), e.what());
    }
    QString rows;
    TDB_CHECK(rows = scalar(*db, "SELECT COUNT(*) FROM dbo.b"));
    QCOMPARE(rows, QStringLiteral("1")); // what ran before the fault stays done
}

void ScriptsTest::refusesExistingFileAndRemovesHalfBuiltOne() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string existing = dir.filePath("existing.db").toStdString();
    TDB_CHECK(writeFile(dir.filePath("existing.db"), "not a database"));
    QVERIFY_THROWS_EXCEPTION(ticketdb::ScriptError,
                             ticketdb::createTicketingDatabase(existing, scriptDir(), false));

    TDB_CHECK(QDir(dir.path()).mkdir("bad");
              writeFile(dir.filePath("bad/01-bad.sql"),
                        "CREATE TABLE dbo.a (x int)\nGO\nCREATE TABLE dbo.a (x int)\n"));
    const QString built = dir.filePath("built.db");
    QVERIFY_THROWS_EXCEPTION(
        ticketdb::ScriptError,
        ticketdb::createTicketingDatabase(built.toStdString(), dir.filePath("bad").toStdString(), false));
    QVERIFY(!QFile::exists(built));
    QVERIFY_THROWS_EXCEPTION(ticketdb::ScriptError,
                             ticketdb::createTicketingDatabase(
                                 built.toStdString(), dir.filePath("nosuchfolder").toStdString(), false));
    QVERIFY(!QFile::exists(built));
}

// A database built before the settlement records gets their tables from 05-settlement.sql;
// running it again keeps the records written since.
void ScriptsTest::settlementTablesAddedToAnOlderDatabase() {
    // Only scripts 01 to 04 are copied, so the older file lacks the settlement tables until
    // 05-settlement.sql runs against it.
    QTemporaryDir scripts;
    QVERIFY(scripts.isValid());
    for (const char* const name : {"01-schema.sql", "02-views.sql", "03-functions.sql", "04-host.sql"})
        QVERIFY(QFile::copy(QString::fromStdString(scriptDir()) + "/" + name, scripts.filePath(name)));
    QFile settlement(QString::fromStdString(scriptDir()) + "/05-settlement.sql");
    QVERIFY(settlement.open(QIODevice::ReadOnly));
    const std::string upgrade = settlement.readAll().toStdString();
    // The whole script text goes through executeScript, so the same upgrade can be run twice on
    // one session.
    const auto runUpgrade = [&](tsql::Session& session) { session.executeScript(upgrade); };
    // The inner block closes the older session when it ends.
    TDB_CHECK({
        const std::unique_ptr<tsql::Session> older = ticketdb::createTicketingDatabase(
            dir_.filePath("older.db").toStdString(), scripts.path().toStdString(), false);
        QCOMPARE(scalar(*older, "SELECT CASE WHEN OBJECT_ID('dbo.tbl_settlement') IS NULL THEN 0 ELSE 1 END"),
                 QString("0"));
        runUpgrade(*older);
        older->execute(
            "INSERT INTO dbo.tbl_settlement (settlement_date, sysuser_id, sysuser_name, terminal_no, "
            "filter_sysusers, filter_paymenttypes, filter_starttime, filter_endtime, net_income, "
            "expected_cash) VALUES ('2024-03-05 18:00:00', 1, N'张三', N'T03', N'', N'', "
            "'2024-03-05 00:00:00', '2024-03-05 23:59:59', 10.5, 0)");
        older->execute("INSERT INTO dbo.tbl_settlementticket VALUES (1, 'T01')");
        older->execute("INSERT INTO dbo.tbl_settlementpayment VALUES (1, N'储值卡', 1, 10.5, 0, 0)");
        runUpgrade(*older);
        QCOMPARE(scalar(*older, "SELECT net_income FROM dbo.tbl_settlement WHERE settlement_id = 1"),
                 QString("10.5"));
        QCOMPARE(scalar(*older, "SELECT saleinfo_ticketno FROM dbo.tbl_settlementticket"), QString("T01"));
        QCOMPARE(scalar(*older, "SELECT COUNT(*) FROM dbo.tbl_settlementpayment"), QString("1"));
    });
}

// Running 05-audit.sql on a database that has the trail keeps its rows.
void ScriptsTest::auditScriptKeepsTheTrail() {
    // The audit script is run again on a file built with all scripts, after a row was written, and
    // that row must survive unchanged.
    QFile audit(QString::fromStdString(scriptDir()) + "/05-audit.sql");
    QVERIFY(audit.open(QIODevice::ReadOnly));
    const std::string script = audit.readAll().toStdString();
    TDB_CHECK({
        const std::unique_ptr<tsql::Session> db =
            ticketdb::createTicketingDatabase(dir_.filePath("audited.db").toStdString(), scriptDir(), false);
        db->execute("INSERT INTO dbo.tbl_audit (audit_time, audit_action, audit_outcome, sysuser_id, "
                    "sysuser_name, terminal_id, terminal_no, listed_count, ticket_count, skipped_count, "
                    "audit_detail) VALUES ('2024-03-05 18:00:00', 'login', 'done', 1, N'张三', 1, N'T01', 0, "
                    "0, 0, N'')");
        db->executeScript(script);
        QCOMPARE(scalar(*db, "SELECT audit_action + '|' + sysuser_name FROM dbo.tbl_audit"),
                 QString("login|张三"));
    });
}

void ScriptsTest::demoScriptsOnlyWhenAsked() {
    std::vector<std::filesystem::path> schema;
    std::vector<std::filesystem::path> all;
    TDB_CHECK(schema = ticketdb::ticketingScripts(scriptDir(), false);
              all = ticketdb::ticketingScripts(scriptDir(), true));
    QStringList schemaNames;
    for (const auto& p : schema)
        schemaNames << QString::fromStdString(p.filename().string());
    // Without demo data the list is exactly these seven scripts in name order.
    QCOMPARE(schemaNames, (QStringList{"01-schema.sql", "02-views.sql", "03-functions.sql", "04-host.sql",
                                       "05-audit.sql", "05-settlement.sql", "05-version.sql"}));
    // With demo data, exactly one script is added, and it comes last.
    QCOMPARE(QString::fromStdString(all.back().filename().string()), QStringLiteral("10-demo-data.sql"));
    QCOMPARE(all.size(), schema.size() + 1);
}

void ScriptsTest::splitsAtGoLinesAsTheEngine_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("values");

    // The value is placed between single quotes, so a GO inside it lies within a string literal.
    const auto insert = [](const QString& value) { return "INSERT INTO dbo.t (v) VALUES ('" + value + "')"; };
    // GO is matched case-insensitively with blanks around it and with CRLF endings. It only splits
    // when it stands alone on a line, not inside a string or a block comment. GO 3 runs its batch
    // three times, giving a, a, a, b. A trailing GO adds no batch, and batches holding only
    // comments or blanks insert nothing.
    QTest::newRow("no GO") << insert("a") + "\n" + insert("b") + "\n" << QStringList{"a", "b"};
    QTest::newRow("blanks and case") << insert("a") + "\n  go \t\n" + insert("b") + "\r\nGo\r\n" + insert("c")
                                     << QStringList{"a", "b", "c"};
    QTest::newRow("GO inside a line stays") << insert("GO") + "\n" << QStringList{"GO"};
    QTest::newRow("trailing GO") << insert("a") + "\nGO\n" << QStringList{"a"};
    QTest::newRow("GO inside a string") << insert("x\nGO\ny") + "\n" << QStringList{"x\nGO\ny"};
    QTest::newRow("GO inside a block comment") << "/* one\nGO\n*/ " + insert("a") + "\n" << QStringList{"a"};
    QTest::newRow("GO n runs the batch n times") << insert("a") + "\nGO 3\n" + insert("b") + "\n"
                                                 << QStringList{"a", "a", "a", "b"};
    QTest::newRow("GO -- comment") << insert("a") + "\nGO -- first\n" + insert("b") + "\n"
                                   << QStringList{"a", "b"};
    QTest::newRow("batches of comments only") << "-- one\nGO\n/* two */\nGO\n\nGO\n" + insert("a") + "\n"
                                              << QStringList{"a"};
}

// The builder splits its scripts with the engine's splitter, which tsql-shell uses too.
void ScriptsTest::splitsAtGoLinesAsTheEngine() {
    QFETCH(QString, script);
    QFETCH(QStringList, values);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The identity column numbers the rows in insert order, so ORDER BY n shows a repeated batch
    // as repeated values.
    TDB_CHECK(
        writeFile(dir.filePath("01-t.sql"),
                  ("CREATE TABLE dbo.t (n int IDENTITY(1, 1), v varchar(40))\nGO\n" + script).toUtf8()));
    std::unique_ptr<tsql::Session> db;
    QStringList got;
    TDB_CHECK(db = ticketdb::createTicketingDatabase(dir.filePath("t.db").toStdString(),
                                                     dir.path().toStdString(), false);
              got = column(query(*db, "SELECT v FROM dbo.t ORDER BY n"), 0));
    QCOMPARE(got, values);
}

QTEST_GUILESS_MAIN(ScriptsTest)
#include "tst_Scripts.moc"
