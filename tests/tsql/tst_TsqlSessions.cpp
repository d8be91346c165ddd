// Session semantics: temporary tables private to their session, statement atomicity and
// batch stops, transactions, values that cannot change a statement, statements differing
// only in values, scripts with GO, and bad input that must end in an error, never a crash.
#include "EngineTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <random>

class TsqlSessions : public QObject {
    Q_OBJECT

private slots:
    void tempTablesBelongToTheirSession() {
        QTemporaryDir dir;
        auto a = tsqltest::openFixture(dir);
        auto b = tsqltest::openEmpty(dir, "fixture.db");
        a->execute("select 1 as n into #Tovrask");
        QCOMPARE(tsqltest::run(*a, "select n from #tovrask"), "n:int\n1");
        QCOMPARE(tsqltest::run(*b, "select n from #tovrask"), "error 208");
        QCOMPARE(tsqltest::run(
                     *b, "select case when object_id('tempdb..#Tovrask') is null then 0 else 1 end as x"),
                 "x:int\n0");
        // b may have its own table of the same name.
        b->execute("select 2 as n into #tovrask");
        QCOMPARE(tsqltest::run(*a, "select n from #tovrask"), "n:int\n1");
        a.reset();
        auto c = tsqltest::openEmpty(dir, "fixture.db");
        QCOMPARE(tsqltest::run(*c, "select n from #tovrask"), "error 208");
        // Permanent tables are shared.
        QCOMPARE(tsqltest::run(*c, "select count(*) as n from tbl_sysuser"), "n:int\n3");
    }

    // @@IDENTITY and SCOPE_IDENTITY() are NULL until the session inserts into an IDENTITY table;
    // another session's inserts do not change them.
    void identityBeforeAnyInsertIsNull() {
        QTemporaryDir dir;
        auto a = tsqltest::openEmpty(dir, "shared.db");
        auto b = tsqltest::openEmpty(dir, "shared.db");
        a->execute("create table t (id int identity(7, 1) primary key, v int)");
        QCOMPARE(tsqltest::run(*a, "select @@identity as i, scope_identity() as s"),
                 "i:decimal,s:decimal\nNULL|NULL");
        a->execute("insert into t (v) values (1)");
        b->execute("insert into t (v) values (2)");
        QCOMPARE(tsqltest::run(*a, "select @@identity as i"), "i:decimal\n7");
        QCOMPARE(tsqltest::run(*b, "select @@identity as i"), "i:decimal\n8");
        QCOMPARE(tsqltest::run(*a, "select id, v from t order by id"), "id:int,v:int\n7|1\n8|2");
    }

    // A duplicate key ends its statement, which leaves no row, and the batch goes on (SQL Server
    // without XACT_ABORT); the error is still reported.
    void failedStatementLeavesNothingAndTheBatchGoesOn() {
        QTemporaryDir dir;
        auto s = tsqltest::openFixture(dir);
        try {
            s->execute("insert into tbl_paymenttype values (7, 'a')\r\n"
                       "insert into tbl_paymenttype values (8, 'b'), (1, 'duplicate')\r\n"
                       "insert into tbl_paymenttype values (9, 'c')");
            QFAIL("the duplicate key was accepted");
        } catch (const tsql::Error& e) {
            QCOMPARE(e.number, 2627);
            QCOMPARE(e.line, 2);
        }
        QCOMPARE(tsqltest::run(*s, "select paymenttype_id from tbl_paymenttype where paymenttype_id > 3"),
                 "paymenttype_id:int\n7\n9");
        // A conversion failing on a later row undoes the rows before it.
        QCOMPARE(tsqltest::run(
                     *s, "update tbl_saleinfo set SaleInfo_TouristSum = SaleInfo_TouristSum + 1, "
                         "SaleInfo_Flag = cast(case when SaleInfo_TicketNO = 'T005' then 'x' else '1' end as "
                         "int)"),
                 "error 245");
        QCOMPARE(tsqltest::run(*s, "select sum(SaleInfo_TouristSum) as n from tbl_saleinfo"), "n:int\n10");
    }

    void committedStatementsAreSeenByAnotherSession() {
        QTemporaryDir dir;
        auto a = tsqltest::openFixture(dir);
        auto b = tsqltest::openEmpty(dir, "fixture.db");
        a->execute("update Tbl_organization set Organization_Sellmoney = Organization_Sellmoney - 0.1");
        QCOMPARE(tsqltest::run(*b, "select Organization_Sellmoney from Tbl_organization"),
                 "Organization_Sellmoney:money\n4999.9");
        a->execute("BEGIN TRAN");
        a->execute("update Tbl_organization set Organization_sellsum = 1");
        a->execute("BEGIN TRAN"); // nested: only the outer commit commits
        a->execute("COMMIT");
        QCOMPARE(a->transactionCount(), 1);
        QCOMPARE(tsqltest::run(*b, "select Organization_sellsum from Tbl_organization"),
                 "Organization_sellsum:int\n100");
        a->execute("COMMIT TRAN");
        QCOMPARE(tsqltest::run(*b, "select Organization_sellsum from Tbl_organization"),
                 "Organization_sellsum:int\n1");
    }

    void valuesCannotChangeAStatement_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote and comment") << "x'; drop table tbl_sysuser; --";
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("question mark and colon") << "?1 :a @b $c";
        QTest::newRow("chinese") << "赵磊";
        QTest::newRow("empty") << "";
    }
    void valuesCannotChangeAStatement() {
        QFETCH(QString, value);
        QTemporaryDir dir;
        auto s = tsqltest::openFixture(dir);
        const QString quoted = "'" + QString(value).replace("'", "''") + "'";
        s->execute(("insert into tbl_sysuser values (10, " + quoted + ")").toStdString());
        QCOMPARE(tsqltest::run(*s, "select sysuser_name from tbl_sysuser where sysuser_id = 10"),
                 "sysuser_name:nvarchar\n" + value);
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from tbl_sysuser where sysuser_name = " + quoted),
                 QString("n:int\n1"));
    }

    void statementsDifferingOnlyInValues() {
        QTemporaryDir dir;
        auto s = tsqltest::openFixture(dir);
        // The same shape with other values, and with values of other kinds, gives each its own result.
        const char* const tickets[] = {"T001", "T002", "T'4", "nosuch"};
        const char* const totals[] = {"100", "50", "177.5", ""};
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 4; ++i) {
                const QString q =
                    QString("select SaleInfo_TotalPrice from tbl_saleinfo where SaleInfo_TicketNO = '%1'")
                        .arg(QString(tickets[i]).replace("'", "''"));
                QCOMPARE(tsqltest::run(*s, q), QString("SaleInfo_TotalPrice:money") +
                                                   (totals[i][0] ? "\n" + QString(totals[i]) : ""));
            }
        s->execute("update Tbl_organization set Organization_Sellmoney = Organization_Sellmoney - 35 where "
                   "Organization_Id = 7");
        s->execute("update Tbl_organization set Organization_Sellmoney = Organization_Sellmoney - 35.5 where "
                   "Organization_Id = 7");
        s->execute("update Tbl_organization set Organization_Sellmoney = Organization_Sellmoney - 0.25 where "
                   "Organization_Id = 7");
        QCOMPARE(tsqltest::run(*s, "select Organization_Sellmoney from Tbl_organization"),
                 "Organization_Sellmoney:money\n4929.25");
        // Styles and lengths shape a statement: they are not taken for values.
        QCOMPARE(tsqltest::run(
                     *s, "select convert(varchar(10), cast('2024-03-05 10:11:12' as datetime), 120) as d"),
                 "d:varchar\n2024-03-05");
        QCOMPARE(tsqltest::run(
                     *s, "select convert(varchar(19), cast('2024-03-05 10:11:12' as datetime), 120) as d"),
                 "d:varchar\n2024-03-05 10:11:12");
        QCOMPARE(tsqltest::run(
                     *s, "select convert(varchar(19), cast('2024-03-05 10:11:12' as datetime), 23) as d"),
                 "d:varchar\n2024-03-05");
    }

    void printAndRowCounts() {
        QTemporaryDir dir;
        auto s = tsqltest::openFixture(dir);
        const tsql::BatchResult r =
            s->execute("set nocount on\r\nprint 'start'\r\ndeclare @n int = 3\r\n"
                       "print 'n = ' + cast(@n as varchar(5)) + N' 个'\r\nprint 35.5\r\n"
                       "update tbl_sysuser set sysuser_name = sysuser_name\r\nprint null");
        QCOMPARE(r.messages, (std::vector<std::string>{"start", "n = 3 个", "35.5", ""}));
        QCOMPARE(r.rowsAffected, 3);
        QVERIFY(r.resultSets.empty());
        QCOMPARE(s->execute("select 1 as a").rowsAffected, -1);
        try {
            s->execute("select 1\r\nraiserror(N'票 %s: %d%% done', 16, 3, 'T001', 50)");
            QFAIL("no error");
        } catch (const tsql::Error& e) {
            QCOMPARE(e.number, 50000);
            QCOMPARE(e.state, 3);
            QCOMPARE(e.line, 2);
            QCOMPARE(std::string(e.what()), "票 T001: 50% done");
        }
    }

    void showPlanExplainsWithoutRunning() {
        QTemporaryDir dir;
        auto s = tsqltest::openFixture(dir);
        s->execute("SET SHOWPLAN_TEXT ON");
        const tsql::BatchResult r =
            s->execute("delete from tbl_saleinfo where SaleInfo_TicketNO = 'T001'\r\n"
                       "select * from Stat_SaleInfo_Union where SaleInfo_TicketNO = 'T002'");
        QCOMPARE(r.resultSets.size(), 2u);
        QCOMPARE(r.resultSets[0].columns.at(0).name, "StmtText");
        const QString deletePlan = tsqltest::render(r.resultSets[0]);
        QVERIFY2(deletePlan.contains("USING INDEX"), qPrintable(deletePlan));
        s->execute("SET SHOWPLAN_TEXT OFF");
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from tbl_saleinfo"), "n:int\n5");
    }

    void scriptsSplitAtGoLines() {
        QTemporaryDir dir;
        auto s = tsqltest::openEmpty(dir);
        int batches = 0;
        s->executeScript(
            "create table t (a int)\ngo\ninsert into t values (1) -- go\n  GO  \n"
            "print 'go'\n/* GO\n*/ insert into t values (2)\nGO -- done\nselect count(*) as n from t\n",
            [&](const tsql::BatchResult&) { ++batches; });
        QCOMPARE(batches, 4);
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from t"), "n:int\n2");
        try {
            s->executeScript("select 1\nGO\n\nselect nosuch from t\n");
            QFAIL("no error");
        } catch (const tsql::Error& e) {
            QCOMPARE(e.number, 207);
            QCOMPARE(e.line, 4); // line of the script, not of the batch
        }
        // GO n runs the batch n times.
        s->executeScript("insert into t values (4)\nGO 3\n");
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from t where a = 4"), "n:int\n3");
        // A script saved with a byte order mark.
        s->executeScript("\xEF\xBB\xBFinsert into t values (3)\r\nGO\r\n");
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from t where a = 3"), "n:int\n1");
        // GO inside one batch is not a separator.
        QCOMPARE(tsqltest::run(*s, "select 1 as a\nGO\nselect 2 as b"), "error 102");
    }

    // A cancel check that says stop ends the running batch with error 3617 (which TRY ... CATCH
    // does not take), inside a long statement as in a loop of short ones; the statement after
    // never runs, and an interrupted write inside a transaction leaves nothing, the transaction
    // rolled back with it.
    void cancelCheckStopsTheBatch_data() {
        QTest::addColumn<QString>("batch");
        QTest::newRow("long count")
            << "select count(*) as n from big a, big b, big c; insert into done values (1)";
        QTest::newRow("long write")
            << "insert into done values (1); insert into done select 2 from big a, big b, big c";
        QTest::newRow("loop")
            << "declare @i int = 0; while @i >= 0 set @i = @i + 1; insert into done values (1)";
        QTest::newRow("loop in try") << "declare @i int = 0; begin try while @i >= 0 set @i = @i + 1 end try "
                                        "begin catch insert into done values (1) end catch";
    }

    void cancelCheckStopsTheBatch() {
        QFETCH(QString, batch);
        QTemporaryDir dir;
        auto s = tsqltest::openEmpty(dir);
        s->execute(
            "create table big (n int); create table done (n int); declare @i int = 0; "
            "begin transaction; while @i < 2000 begin insert into big values (@i); set @i = @i + 1 end; "
            "commit");
        s->execute("begin transaction");
        QElapsedTimer clock;
        clock.start();
        s->setCancelCheck([&clock] { return clock.elapsed() > 200; });
        QCOMPARE(tsqltest::run(*s, batch), QStringLiteral("error 3617"));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        s->setCancelCheck({});
        if (s->transactionCount() > 0)
            s->execute("commit");
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from done"), QStringLiteral("n:int\n0"));
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from big"), QStringLiteral("n:int\n2000"));
    }

    // A private table is neither read nor changed by any statement of the session (Msg 229);
    // another session without the option reads it.
    void privateTablesAreRefused_data() {
        QTest::addColumn<QString>("batch");
        QTest::newRow("select") << "select * from tbl_sysuser";
        QTest::newRow("count") << "select count(*) as n from tbl_sysuser";
        QTest::newRow("subquery") << "select 1 as n where exists (select 1 from TBL_SYSUSER)";
        QTest::newRow("update") << "update tbl_sysuser set sysuser_name = 'x'";
        QTest::newRow("delete") << "delete from tbl_sysuser";
        QTest::newRow("insert") << "insert into tbl_sysuser select * from tbl_sysuser";
        QTest::newRow("drop") << "drop table tbl_sysuser";
        QTest::newRow("through a view")
            << "create view leak as select * from tbl_sysuser\ngo\nselect * from leak";
    }

    void privateTablesAreRefused() {
        QFETCH(QString, batch);
        QTemporaryDir dir;
        tsqltest::openFixture(dir).reset();
        tsql::SessionOptions options;
        options.privateTables = {"Tbl_SysUser"};
        auto s = tsql::Session::open(dir.filePath("fixture.db").toStdString(), options);
        try {
            s->executeScript(batch.toStdString());
            QFAIL("the private table was reached");
        } catch (const tsql::Error& e) {
            QCOMPARE(e.number, 229);
            QVERIFY2(QString(e.what()).contains("tbl_sysuser", Qt::CaseInsensitive), e.what());
        }
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from tbl_paymenttype"), QStringLiteral("n:int\n3"));
        auto other = tsqltest::openEmpty(dir, "fixture.db");
        QCOMPARE(tsqltest::run(*other, "select count(*) as n from tbl_sysuser"), QStringLiteral("n:int\n3"));
    }

    void badInputEndsInAnError() {
        QTemporaryDir dir;
        auto s = tsqltest::openFixture(dir);
        const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
        QCOMPARE(tsqltest::run(*s, QString::fromStdString("select " + deep)), "error 191");
        std::string minus;
        for (int i = 0; i < 50000; ++i)
            minus += "- ";
        QCOMPARE(tsqltest::run(*s, QString::fromStdString("select " + minus + "1")), "error 191");
        QCOMPARE(tsqltest::run(*s, QString::fromStdString(std::string(20000, 'x'))), "error 102");
        // Long chains of operators nest as deeply as parentheses do.
        std::string sum = "select 1";
        std::string conditions = "select 1 as a where 1 = 1";
        for (int i = 0; i < 200000; ++i) {
            sum += "+1";
            conditions += " and 1 = 1";
        }
        QCOMPARE(tsqltest::run(*s, QString::fromStdString(sum)), "error 191");
        QCOMPARE(tsqltest::run(*s, QString::fromStdString(conditions)), "error 191");
        std::string fine = "select 0";
        for (int i = 0; i < 200; ++i)
            fine += " + " + std::to_string(i);
        QCOMPARE(tsqltest::run(*s, QString::fromStdString(fine + " as n")), "n:int\n19900");
        // Random bytes and random mixes of T-SQL tokens: each an error or a result.
        std::mt19937 random(7);
        const char* const words[] = {"select", "from",         "where", "(",     ")",     "'a'",  "1",
                                     "@v",     "declare",      "int",   ",",     "begin", "end",  "if",
                                     "else",   "#t",           "into",  "=",     "+",     "case", "when",
                                     "then",   "tbl_saleinfo", "*",     "union", "order", "by",   "N'x'",
                                     "[a b]",  "\r\n",         "go"};
        for (int i = 0; i < 3000; ++i) {
            std::string text;
            const int length = static_cast<int>(random() % 40);
            for (int k = 0; k < length; ++k) {
                if (i % 2)
                    text += static_cast<char>(random() % 256);
                else
                    text += std::string(words[random() % std::size(words)]) + " ";
            }
            try {
                s->execute(text);
            } catch (const tsql::Error&) {
            }
            QCOMPARE(s->transactionCount() >= 0, true);
        }
        QCOMPARE(tsqltest::run(*s, "select count(*) as n from tbl_sysuser"), "n:int\n3");
    }
};

QTEST_GUILESS_MAIN(TsqlSessions)
#include "tst_TsqlSessions.moc"
