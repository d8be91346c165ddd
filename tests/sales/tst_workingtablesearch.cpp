// The working-table search on a real embedded database: the exact text sent, the rows the
// grid query then holds, and what a refused search leaves behind.
#include "FilterControls.h"
#include "SalesTestDatabase.h"
#include "support/RecordingPresenter.h"

#include "sales/WorkingTableSearch.h"

#include "core/Exception.h"
#include "core/QtText.h"

#include <QtTest>

#include <stdexcept>

namespace {

const QDate March5(2024, 3, 5);
const QDate March6(2024, 3, 6);
const QDate March7(2024, 3, 7);

// The seven fixed lines of a search and its reopen statement, as the server receives them.
QString searchBatch(bool settlement, const QString& arguments) {
    const QStringList lines{
        " IF NOT object_id('tempdb..#Tovrask') IS NULL DROP TABLE #Tovrask ",
        " SELECT  Row_Number() OVER ( ORDER BY SeletedNO ) AS ItemNO, ",
        " SeletedNo ,saleinfo_SellTime ,SYSUser_Name ,SaleInfo_ticketno,",
        " TicketType_Name ,SaleInfo_TouristSum,",
        settlement ? " SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                     ",saleinfo_SettlementStatues,SaleInfo_CancelFlag"
                   : " SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                     ",saleinfo_SettlementStatues,saleinfo_flag",
        settlement ? " into #tovrask " : " into #tovrask",
        settlement ? " FROM  dbo.stat_tovrsak" : " FROM  dbo.stat_processaccounts ",
        arguments,
    };
    return lines.join("\r\n") + "\r\n";
}

QString reopenBatch(bool settlement) {
    return settlement ? QString(" SELECT * FROM #tovrask order by saleinfo_SellTime \r\n")
                      : QString(" SELECT * FROM #tovrask \r\n");
}

QStringList gridColumn(TADOQuery& grid, const QString& column) {
    QStringList values;
    for (grid.First(); !grid.Eof(); grid.Next())
        values.append(toQString(grid.FieldByName(toUnicodeString(column))->AsString()));
    return values;
}

QStringList columnNames(const TADOQuery& grid) {
    QStringList names;
    for (const ColumnInfo& column : grid.Columns())
        names.append(column.name);
    return names;
}

} // namespace

class WorkingTableSearchTest : public QObject {
    Q_OBJECT

private slots:
    void sendsEightLinesAndListsTheirRows_data();
    void sendsEightLinesAndListsTheirRows();
    void refusedRangeSendsNothing();
    void missingFunctionIsReportedWithPrefix_data();
    void missingFunctionIsReportedWithPrefix();
    void otherErrorsPassUnchanged();
    void secondSearchReplacesTheFirstTable();
    void earlierStatementIsReplaced();
    void refusedPermissionLeavesGridAsItWas();

private:
    // Fresh database, controls filled from it, and recording from here on.
    void setUp();

    std::unique_ptr<SalesTestDatabase> db_;
    std::unique_ptr<FilterControls> bar_;
    std::unique_ptr<PresenterScope> presenter_;
};

void WorkingTableSearchTest::setUp() {
    presenter_ = std::make_unique<PresenterScope>();
    bar_.reset();
    db_ = std::make_unique<SalesTestDatabase>();
    bar_ = std::make_unique<FilterControls>();
    bar_->FillLists();
    db_->StartRecording();
}

void WorkingTableSearchTest::sendsEightLinesAndListsTheirRows_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QList<int>>("sellers");      // 张三, O'Neil, 李四, " 王五 ", 张三
    QTest::addColumn<QList<int>>("paymentTypes"); // 现金, 储值卡
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("tickets");

    QTest::newRow("settlement, empty filters")
        << true << QList<int>{} << QList<int>{} << March5 << March7
        << " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T01", "T02", "T03", "T04"};
    QTest::newRow("settlement, a seller with a quote")
        << true << QList<int>{1} << QList<int>{} << March5 << March7
        << " ('','O''Neil,','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T02", "T04"};
    QTest::newRow("settlement, a name twice and a payment type")
        << true << QList<int>{0, 4} << QList<int>{0} << March5 << March7
        << " ('现金,','张三,张三,','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T01"};
    QTest::newRow("settlement, blanks of a name kept")
        << true << QList<int>{3} << QList<int>{} << March5 << March7
        << " ('',' 王五 ,','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{};
    QTest::newRow("settlement, equal dates")
        << true << QList<int>{} << QList<int>{} << March6 << March6
        << " ('','','2024-03-06 00:00:00','2024-03-06 23:59:59')" << QStringList{"T03"};
    QTest::newRow("balancing, empty filters")
        << false << QList<int>{} << QList<int>{} << March5 << March7
        << " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T01", "T02", "T03"};
    QTest::newRow("balancing, both lists")
        << false << QList<int>{1, 2} << QList<int>{0, 1} << March5 << March7
        << " ('现金,储值卡,','O''Neil,李四,','2024-03-05 00:00:00','2024-03-07 23:59:59')"
        << QStringList{"T02", "T03"};
}

void WorkingTableSearchTest::sendsEightLinesAndListsTheirRows() {
    QFETCH(bool, settlement);
    QFETCH(QList<int>, sellers);
    QFETCH(QList<int>, paymentTypes);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, arguments);
    QFETCH(QStringList, tickets);
    setUp();
    FilterControls::Check(bar_->Sellers, sellers);
    FilterControls::Check(bar_->PaymentTypes, paymentTypes);
    bar_->SetRange(start, end);

    bool reopened = false;
    RunWorkingTableSearch(settlement ? SettlementSearch() : BalancingSearch(), bar_->Grid, bar_->Bar,
                          [&] { reopened = bar_->Grid.Active(); });

    QCOMPARE(db_->Sent(), QStringList({searchBatch(settlement, arguments), reopenBatch(settlement)}));
    QVERIFY(reopened);
    QVERIFY((**presenter_).Messages().empty());
    QStringList listed = gridColumn(bar_->Grid, "SaleInfo_ticketno");
    if (!settlement)
        listed.sort(); // the balancing list comes in the server's order
    QCOMPARE(listed, tickets);
    QCOMPARE(
        db_->Column("select SaleInfo_ticketno from #tovrask order by SaleInfo_ticketno", "SaleInfo_ticketno"),
        QStringList(tickets));
    const QStringList columns = columnNames(bar_->Grid);
    QCOMPARE(columns.size(), 13);
    QCOMPARE(columns.first(), QString("ItemNO"));
    QCOMPARE(columns.last(), settlement ? QString("SaleInfo_CancelFlag") : QString("saleinfo_flag"));
    QStringList numbers = gridColumn(bar_->Grid, "ItemNO");
    std::sort(numbers.begin(), numbers.end());
    QStringList expectedNumbers;
    for (int n = 1; n <= tickets.size(); ++n)
        expectedNumbers.append(QString::number(n));
    QCOMPARE(numbers, expectedNumbers);
}

void WorkingTableSearchTest::refusedRangeSendsNothing() {
    setUp();
    bar_->SetRange(March5, March7);
    RunWorkingTableSearch(SettlementSearch(), bar_->Grid, bar_->Bar);
    QVERIFY(bar_->Grid.Active());
    db_->StartRecording();

    bar_->SetRange(March7, March6);
    bool reopened = false;
    RunWorkingTableSearch(SettlementSearch(), bar_->Grid, bar_->Bar, [&] { reopened = true; });

    QVERIFY(db_->Sent().isEmpty());
    QVERIFY(!reopened);
    QVERIFY(!bar_->Grid.Active());
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
    const ShownMessage& shown = (**presenter_).Messages().front();
    QCOMPARE(shown.text, QString("日期输入有误起始日期不能大于结束日期！"));
    QCOMPARE(shown.caption, QString("提示"));
    QCOMPARE(shown.flags, 0x40);
    // The table of the earlier search is untouched.
    QCOMPARE(db_->Column("select count(*) as n from #tovrask", "n"), QStringList{"4"});
}

void WorkingTableSearchTest::missingFunctionIsReportedWithPrefix_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("settlement") << true << "dbo.stat_tovrsak"
                                << "从表值函数stat_Tovrask中读取数据出错: ";
    QTest::newRow("balancing") << false << "dbo.stat_processaccounts"
                               << "从表值函数stat_ProcessAccounts中读取数据出错: ";
}

void WorkingTableSearchTest::missingFunctionIsReportedWithPrefix() {
    QFETCH(bool, settlement);
    QFETCH(QString, function);
    QFETCH(QString, prefix);
    setUp();
    db_->Execute("DROP FUNCTION " + function);
    bar_->SetRange(March5, March7);

    QString message;
    QString serverMessage;
    try {
        db_->Connection().Execute(
            searchBatch(settlement, " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')"));
    } catch (const EDatabaseError& error) {
        serverMessage = toQString(error.Message());
    }
    QVERIFY2(!serverMessage.isEmpty(), "the batch without its function fails on the server");
    db_->StartRecording();
    try {
        RunWorkingTableSearch(settlement ? SettlementSearch() : BalancingSearch(), bar_->Grid, bar_->Bar);
        QFAIL("the search succeeded without its statistics function");
    } catch (const EDatabaseError&) {
        QFAIL("the database error left the search unwrapped");
    } catch (const Exception& error) {
        message = toQString(error.Message());
    }
    QCOMPARE(message, prefix + serverMessage);
    QCOMPARE(db_->Sent().size(), 1); // the batch; no reopen after it failed
    QVERIFY(!bar_->Grid.Active());
}

void WorkingTableSearchTest::otherErrorsPassUnchanged() {
    setUp();
    bar_->SetRange(March5, March7);
    try {
        RunWorkingTableSearch(SettlementSearch(), bar_->Grid, bar_->Bar,
                              [] { throw std::runtime_error("not a framework error"); });
        QFAIL("the error was swallowed");
    } catch (const Exception&) {
        QFAIL("an error of another class was wrapped");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString(error.what()), QString("not a framework error"));
    }
}

void WorkingTableSearchTest::secondSearchReplacesTheFirstTable() {
    setUp();
    bar_->SetRange(March5, March7);
    bar_->Sellers.SetChecked(0, true); // 张三
    RunWorkingTableSearch(SettlementSearch(), bar_->Grid, bar_->Bar);
    QCOMPARE(gridColumn(bar_->Grid, "SaleInfo_ticketno"), QStringList{"T01"});

    bar_->Sellers.SetChecked(0, false);
    bar_->Sellers.SetChecked(2, true); // 李四
    db_->StartRecording();
    RunWorkingTableSearch(BalancingSearch(), bar_->Grid, bar_->Bar);

    QCOMPARE(db_->Sent(),
             QStringList({searchBatch(false, " ('','李四,','2024-03-05 00:00:00','2024-03-07 23:59:59')"),
                          reopenBatch(false)}));
    QCOMPARE(gridColumn(bar_->Grid, "SaleInfo_ticketno"), QStringList{"T03"});
    QCOMPARE(columnNames(bar_->Grid).last(), QString("saleinfo_flag"));
    QCOMPARE(db_->Column("select SaleInfo_ticketno from #tovrask", "SaleInfo_ticketno"), QStringList{"T03"});
}

void WorkingTableSearchTest::earlierStatementIsReplaced() {
    setUp();
    bar_->SetRange(March5, March7);
    bar_->Grid.SQL()->Add(UnicodeString(u" SELECT * FROM #tovrask"));
    bar_->Grid.SQL()->Add(UnicodeString(u" where 1 = 0"));
    RunWorkingTableSearch(SettlementSearch(), bar_->Grid, bar_->Bar);
    QCOMPARE(db_->Sent(),
             QStringList({searchBatch(true, " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')"),
                          reopenBatch(true)}));
    QCOMPARE(bar_->Grid.SQLText(), reopenBatch(true));
}

void WorkingTableSearchTest::refusedPermissionLeavesGridAsItWas() {
    setUp();
    bar_->SetRange(March5, March7);
    RunWorkingTableSearch(BalancingSearch(), bar_->Grid, bar_->Bar);
    bar_->Grid.Last();
    db_->Refuse("008/002/001");
    bar_->Sellers.SetChecked(0, true);
    db_->StartRecording();

    RunWorkingTableSearch(BalancingSearch(), bar_->Grid, bar_->Bar);

    QVERIFY(db_->Sent().isEmpty());
    QVERIFY(bar_->Grid.Active());
    QCOMPARE(bar_->Grid.RecordCount(), 3);
    QCOMPARE(bar_->Grid.RecNo(), 3);
    QCOMPARE(bar_->Grid.SQLText(), reopenBatch(false));
    QCOMPARE((**presenter_).Texts(), QStringList{"对不起,你没有该功能的操作权限."});
}

QTEST_MAIN(WorkingTableSearchTest)
#include "tst_workingtablesearch.moc"
