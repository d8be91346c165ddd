// The embedded backend on the T-SQL engine: temporary tables private to their connection,
// declared types read as their field types, several result sets, the server's error numbers,
// and the working table's mark written back.
#include "DataFixture.h"

#include <QtTest>

namespace {

void OpenEmbedded(TADOConnection& connection, const QTemporaryDir& dir) {
    connection.OpenEmbedded(dir.filePath(QStringLiteral("test.db")));
}

} // namespace

class EmbeddedTest : public QObject {
    Q_OBJECT

private slots:
    void init() { db_ = std::make_unique<DataFixture>(OpenEmbedded); }
    void cleanup() { db_.reset(); }

    void temporaryTablesBelongToTheirConnection() {
        db_->Run({"create table #tovrask (n int)", "insert into #tovrask values (1)"});
        TADOConnection other;
        other.OpenEmbedded(db_->dir.filePath(QStringLiteral("test.db")));
        QCOMPARE(ErrorOf<EDatabaseError>([&] { other.Execute("select n from #tovrask"); }),
                 QStringLiteral("Invalid object name '#tovrask'."));
        QCOMPARE(db_->Rows("select n from #tovrask"), QStringList{"1"});
    }

    void declaredTypesGiveFieldTypesAndTextForms() {
        db_->Run(
            {"create table sale (flag bit, price money, sold datetime, name nvarchar(20), n int, day date)",
             QString::fromUtf8(
                 "insert into sale values (1, 35.5, '2024-03-05 10:11:12.345', N'售票', 3, '2024-03-05')"),
             "select * into #copy from sale"});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from #copy");
        query.Open();
        const std::vector<std::pair<TFieldType, QString>> expected = {
            {TFieldType::ftBoolean, "True"},
            {TFieldType::ftCurrency, "35.5"},
            {TFieldType::ftDateTime, "2024-03-05 10:11:12"},
            {TFieldType::ftWideString, QString::fromUtf8("售票")},
            {TFieldType::ftInteger, "3"},
            {TFieldType::ftDate, "2024-03-05"}};
        for (int i = 0; i < query.FieldCount(); ++i) {
            QCOMPARE(query.Fields(i)->DataType(), expected[std::size_t(i)].first);
            QCOMPARE(toQString(query.Fields(i)->AsString()), expected[std::size_t(i)].second);
        }
        QCOMPARE(query.FieldCount(), int(expected.size()));
        QCOMPARE(query.FieldByName("price")->AsFloat(), 35.5);
        // datetime keeps 1/300 s, as on SQL Server: .345 is stored as .347.
        QCOMPARE(query.FieldByName("sold")->Value().toDateTime(),
                 QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12, 347), Qt::UTC));
    }

    void openTakesTheFirstResultSetWithColumns() {
        db_->Run({"create table t (n int)", "insert into t values (1)", "insert into t values (2)"});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("declare @x int set @x = 2 update t set n = n + 10 where n = @x");
        query.SQL()->Add("select n as first from t order by n select 'second' as other");
        query.Open();
        QCOMPARE(toQString(query.Fields(0)->FieldName()), QStringLiteral("first"));
        QCOMPARE(query.RecordCount(), 2);
        QCOMPARE(db_->connection.Execute("select 1 as a select 2 as b").rowSets.size(), std::size_t(2));
    }

    void aSelectFailingPartWayInTryLeavesNoResultSet() {
        db_->Run({"create table t (n int)", "insert into t values (1)", "insert into t values (2)"});
        // The second row fails its conversion after the first has been read.
        const BatchOutcome outcome = db_->connection.Execute(
            "select n from t order by n "
            "begin try select cast(case when n = 2 then 'x' else '1' end as int) as bad from t end try "
            "begin catch select 'caught' as c end catch "
            "select n * 10 as last from t order by n");
        QCOMPARE(outcome.rowSets.size(), std::size_t(3));
        const auto column = [&](std::size_t set) {
            QStringList values;
            for (const auto& row : outcome.rowSets[set].rows)
                values << row[0].toString();
            return outcome.rowSets[set].columns.at(0).name + ":" + values.join(',');
        };
        QCOMPARE(column(0), QStringLiteral("n:1,2"));
        QCOMPARE(column(1), QStringLiteral("c:caught"));
        QCOMPARE(column(2), QStringLiteral("last:10,20"));
    }

    void serverErrorsKeepTheirNumber() {
        int number = 0;
        try {
            db_->connection.Execute("select * from nosuch");
        } catch (const ENoResultSet&) {
            QFAIL("a failing statement reported as a statement without result set");
        } catch (const EDatabaseError& error) {
            QCOMPARE(toQString(error.Message()), QStringLiteral("Invalid object name 'nosuch'."));
            number = error.NativeError();
        }
        QCOMPARE(number, 208);
    }

    void totalsWithoutRowsAreNoResultSet() {
        db_->Run({"create table #tovrask (SaleInfo_CancelFlag nvarchar(10), saleinfo_totalprice money)"});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("Declare @total money,@countsell integer select @countsell=count(*) from #tovrask "
                         "if (@countsell>0) begin select @total=sum(saleinfo_totalprice) from #tovrask "
                         "select @total as totalprice end");
        QVERIFY_THROWS_EXCEPTION(ENoResultSet, query.Open());
    }

    void markOfTheWorkingTableIsWrittenBack() {
        db_->Run({"create table #tovrask (ItemNO bigint, SeletedNo bit, SaleInfo_ticketno varchar(30), "
                  "SYSUser_Name nvarchar(20), SaleInfo_TotalPrice money)",
                  QString::fromUtf8("insert into #tovrask values (1, 0, 'A''1', N'张三', 10)"),
                  QString::fromUtf8("insert into #tovrask values (2, 0, 'A''1', N'张三', 10)")});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add(" SELECT * FROM #tovrask");
        query.Open();
        query.SetRecNo(1);
        db_->sent.clear();
        query.Edit();
        query.FieldByName("SeletedNO")->SetAsString("True");
        query.Post();
        QCOMPARE(db_->sent,
                 QStringList{QString::fromUtf8(
                     "UPDATE #tovrask SET [SeletedNo] = 1 WHERE [ItemNO] = 2 AND [SeletedNo] = 0 AND "
                     "[SaleInfo_ticketno] = 'A''1' AND [SYSUser_Name] = N'张三' AND (SELECT COUNT(*) FROM "
                     "#tovrask "
                     "WHERE [ItemNO] = 2 AND [SeletedNo] = 0 AND [SaleInfo_ticketno] = 'A''1' AND "
                     "[SYSUser_Name] = N'张三') = 1")});
        QCOMPARE(db_->Rows("select ItemNO, SeletedNo from #tovrask order by ItemNO"),
                 (QStringList{"1|False", "2|True"}));
        QCOMPARE(db_->Rows("select sum(SaleInfo_TotalPrice) as t from #tovrask where seletedno=1"),
                 QStringList{"10"});
    }

    // Long lists are converted on a worker while the engine reads on: every row arrives, in
    // order, whatever part of a hand-over the list ends in; a statement failing part-way
    // (alone, or inside TRY) leaves no half list behind.
    void longListsKeepEveryRowInOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("inTry");
        QTest::newRow("converted in place") << 2048 << -1 << false;
        QTest::newRow("one row handed over") << 2049 << -1 << false;
        QTest::newRow("whole hand-overs") << 2048 + 256 * 4 << -1 << false;
        QTest::newRow("a part hand-over last") << 9999 << -1 << false;
        QTest::newRow("failing while handed over") << 9999 << 7000 << false;
        QTest::newRow("failing inside TRY") << 9999 << 7000 << true;
    }
    void longListsKeepEveryRowInOrder() {
        QFETCH(int, rows);
        QFETCH(int, failAt);
        QFETCH(bool, inTry);
        db_->Run({"create table d (x int)",
                  "insert into d values (0) insert into d values (1) insert into d values (2) "
                  "insert into d values (3) insert into d values (4) insert into d values (5) "
                  "insert into d values (6) insert into d values (7) insert into d values (8) "
                  "insert into d values (9)",
                  "select a.x * 1000 + b.x * 100 + c.x * 10 + e.x as n into #t from d a, d b, d c, d e"});
        const QString select =
            QStringLiteral("select n, N'票' + cast(n as nvarchar(10)) as name, "
                           "dateadd(second, n, '2024-03-05') as sold, n * 0.5 + 0.25 as price, "
                           "cast(case when n = %1 then 'x' else '1' end as int) as one "
                           "from #t where n < %2 order by n desc")
                .arg(failAt)
                .arg(rows);
        if (failAt >= 0 && !inTry) {
            QCOMPARE(
                ErrorOf<EDatabaseError>([&] { db_->connection.Execute(select); }),
                QStringLiteral("Conversion failed when converting the varchar value 'x' to data type int."));
            QCOMPARE(db_->Rows("select count(*) as c from #t"), QStringList{"10000"});
            return;
        }
        const QString batch =
            inTry ? "begin try " + select + " end try begin catch select 'caught' as c end catch" : select;
        const BatchOutcome outcome = db_->connection.Execute(batch);
        QCOMPARE(outcome.rowSets.size(), std::size_t(1));
        const RowSet& list = outcome.rowSets.front();
        if (inTry) {
            QCOMPARE(list.columns.at(0).name, QStringLiteral("c"));
            return;
        }
        QCOMPARE(list.rows.size(), std::size_t(rows));
        const QDateTime base(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < rows; ++i) {
            const int n = rows - 1 - i;
            const std::span<const QVariant> row = list.rows[std::size_t(i)];
            const bool intact = row.size() == 5 && row[0].toInt() == n &&
                                row[1].toString() == QString::fromUtf8("票") + QString::number(n) &&
                                row[2].toDateTime() == base.addSecs(n) &&
                                row[3].toString() == QString::number(n * 0.5 + 0.25, 'f', 2) &&
                                row[4].toInt() == 1;
            if (!intact)
                QFAIL(
                    qPrintable(QStringLiteral("row %1 of %2 is not the row for %3").arg(i).arg(rows).arg(n)));
        }
    }

private:
    std::unique_ptr<DataFixture> db_;
};

QTEST_GUILESS_MAIN(EmbeddedTest)
#include "tst_embedded.moc"
