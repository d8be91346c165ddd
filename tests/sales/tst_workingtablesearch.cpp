// The working-table search of both frames on a real embedded database: the exact text sent,
// the rows the grid then holds, and what a refused or failing search leaves behind.
#include "support/ExpectedStatements.h"
#include "support/FrameProbe.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TextDifference.h"
#include "support/TicketingTestDatabase.h"

#include "core/Exception.h"
#include "core/QtText.h"
#include "ui/Animation.h"

#include <QtTest>

#include <stdexcept>

namespace {

const QDate March5(2024, 3, 5);
const QDate March6(2024, 3, 6);
const QDate March7(2024, 3, 7);

// Maps the test's settlement flag to the list kind the expected statements are built for.
expected::List list(bool settlement) {
    return settlement ? expected::List::Settlement : expected::List::Balancing;
}

// The search with its last line (the arguments) as given, and the reopen statement.
QString searchBatch(bool settlement, const QString& arguments) {
    return expected::searchBatch(list(settlement), arguments);
}

QString reopenBatch(bool settlement) {
    return expected::reopen(list(settlement));
}

// Walks the grid from First to Eof, so the cursor is left past the last row. Each value is read as
// a string by field name.
QStringList gridColumn(TADOQuery& grid, const QString& column) {
    QStringList values;
    for (grid.First(); !grid.Eof(); grid.Next())
        values.append(toQString(grid.FieldByName(toUnicodeString(column))->AsString()));
    return values;
}

// Names in the order the grid's columns report them, which is the order the comparisons expect.
QStringList columnNames(const TADOQuery& grid) {
    QStringList names;
    for (const ColumnInfo& column : grid.Columns())
        names.append(column.name);
    return names;
}

} // namespace

// Host and module live for the whole run. Database, presenter and frame are rebuilt by setUp for
// each test or data row.
class WorkingTableSearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sendsEightLinesAndListsTheirRows_data();
    void sendsEightLinesAndListsTheirRows();
    void refusedRangeSendsNothing_data();
    void refusedRangeSendsNothing();
    void missingFunctionIsReportedWithPrefix_data();
    void missingFunctionIsReportedWithPrefix();
    void secondSearchReplacesTheFirstTable();
    void everyTickedSellerOfManyIsListed_data();
    void everyTickedSellerOfManyIsListed();
    void earlierStatementIsReplaced();
    void refusedPermissionLeavesGridAsItWas_data();
    void refusedPermissionLeavesGridAsItWas();

private:
    // Fresh database, a frame built on it, and recording from here on.
    void setUp(bool settlement);

    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<FrameProbe> frame_;
};

void WorkingTableSearchTest::initTestCase() {
    SetAnimationWaiting(false);
    // Built once in initTestCase and never reset in cleanup, so every frame in the run shares one
    // host and one module.
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

void WorkingTableSearchTest::cleanup() {
    // The frame is destroyed before the database it was built on.
    frame_.reset();
    db_.reset();
    presenter_.reset();
}

void WorkingTableSearchTest::setUp(bool settlement) {
    // Data-driven tests call setUp once per row, so whatever the previous row left is dropped
    // first.
    cleanup();
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    // Recording starts only after the frame is built, so statements sent while the frame starts up
    // are not counted as part of the search.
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

    // The arguments line holds payment types first and sellers second, each entry followed by a
    // comma. It then holds the start at midnight and the end at 23:59:59. With empty filters both
    // lists are ''.
    QTest::newRow("settlement, empty filters")
        << true << QList<int>{} << QList<int>{} << March5 << March7
        << " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T01", "T02", "T03", "T04"};
    // The seller's quote is doubled inside the SQL literal, so the name is sent as O''Neil.
    QTest::newRow("settlement, a seller with a quote")
        << true << QList<int>{1} << QList<int>{} << March5 << March7
        << " ('','O''Neil,','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T02", "T04"};
    // Indexes 0 and 4 hold the same name, and it is sent twice rather than merged. The payment
    // list '现金,' comes before the sellers.
    QTest::newRow("settlement, a name twice and a payment type")
        << true << QList<int>{0, 4} << QList<int>{0} << March5 << March7
        << " ('现金,','张三,张三,','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T01"};
    // Leading and trailing blanks of the name are sent as they are. No stocked sale matches, so
    // the grid lists nothing.
    QTest::newRow("settlement, blanks of a name kept")
        << true << QList<int>{3} << QList<int>{} << March5 << March7
        << " ('',' 王五 ,','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{};
    // Equal dates still cover a whole day, because the end time is 23:59:59.
    QTest::newRow("settlement, equal dates")
        << true << QList<int>{} << QList<int>{} << March6 << March6
        << " ('','','2024-03-06 00:00:00','2024-03-06 23:59:59')" << QStringList{"T03"};
    QTest::newRow("balancing, empty filters")
        << false << QList<int>{} << QList<int>{} << March5 << March7
        << " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')" << QStringList{"T01", "T02", "T03"};
    QTest::newRow("balancing, a seller with a quote and both payment types")
        << false << QList<int>{1, 2} << QList<int>{0, 1} << March5 << March7
        << " ('现金,储值卡,','O''Neil,李四,','2024-03-05 00:00:00','2024-03-07 23:59:59')"
        << QStringList{"T02", "T03"};
    QTest::newRow("balancing, equal dates")
        << false << QList<int>{} << QList<int>{} << March5 << March5
        << " ('','','2024-03-05 00:00:00','2024-03-05 23:59:59')" << QStringList{"T01", "T02"};
}

void WorkingTableSearchTest::sendsEightLinesAndListsTheirRows() {
    QFETCH(bool, settlement);
    QFETCH(QList<int>, sellers);
    QFETCH(QList<int>, paymentTypes);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, arguments);
    QFETCH(QStringList, tickets);
    setUp(settlement);
    // Right after setUp nothing has been sent, so a closed grid shows the frame does not search on
    // creation.
    QVERIFY(!frame_->Grid().Active()); // the frame does not search by itself
    frame_->Check(frame_->Sellers(), sellers);
    frame_->Check(frame_->PaymentTypes(), paymentTypes);
    frame_->SetRange(start, end);

    frame_->ClickSearch();

    QCOMPARE((**presenter_).Texts(), QStringList());
    // The search sends its batch and the reopen statement; the settlement frame then computes
    // its two totals from the working table.
    const QStringList sent = db_->Sent();
    // Only the settlement frame follows the search with its two totals, so the balancing frame
    // expects exactly two statements.
    const QStringList totals =
        settlement ? QStringList{expected::netIncome(), expected::netCash()} : QStringList{};
    COMPARE_TEXT(sent, QStringList({searchBatch(settlement, arguments), reopenBatch(settlement)}) + totals);
    QVERIFY(frame_->Grid().Active());
    QStringList listed = gridColumn(frame_->Grid(), "SaleInfo_ticketno");
    if (!settlement)
        listed.sort(); // the balancing list comes in the server's order
    QCOMPARE(listed, tickets);
    // The view's row count must follow the query, so the grid and what the user sees agree.
    QCOMPARE(frame_->View().model()->rowCount(), tickets.size());
    // The server-side working table holds the same tickets as the grid, queried directly over the
    // test connection.
    QCOMPARE(
        db_->Column("select SaleInfo_ticketno from #tovrask order by SaleInfo_ticketno", "SaleInfo_ticketno"),
        tickets);
    QCOMPARE(columnNames(frame_->Grid()), expected::workingTableColumns(list(settlement)));
    // ItemNO must number the rows 1 to n. Sorting first makes the check independent of row order.
    QStringList numbers = gridColumn(frame_->Grid(), "ItemNO");
    std::sort(numbers.begin(), numbers.end());
    QStringList expectedNumbers;
    for (int n = 1; n <= tickets.size(); ++n)
        expectedNumbers.append(QString::number(n));
    QCOMPARE(numbers, expectedNumbers);
}

void WorkingTableSearchTest::refusedRangeSendsNothing_data() {
    QTest::addColumn<bool>("settlement");
    QTest::newRow("settlement") << true;
    QTest::newRow("balancing") << false;
}

void WorkingTableSearchTest::refusedRangeSendsNothing() {
    QFETCH(bool, settlement);
    setUp(settlement);
    // A first, successful search fills the grid and the working table, so the refused search can
    // be shown to leave the table alone.
    frame_->SetRange(March5, March7);
    frame_->ClickSearch();
    QVERIFY(frame_->Grid().Active());
    const QStringList table = db_->Column("select SaleInfo_ticketno from #tovrask", "SaleInfo_ticketno");
    db_->StartRecording();

    // The start is after the end, so the search stops at its date check.
    frame_->SetRange(March7, March6);
    frame_->ClickSearch();

    // Nothing reaches the server, yet the grid is closed and the view is emptied. The working
    // table keeps the earlier rows, as the last comparison shows.
    QVERIFY(db_->Sent().isEmpty());
    QVERIFY(!frame_->Grid().Active());
    QCOMPARE(frame_->View().model()->rowCount(), 0);
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
    const ShownMessage& shown = (**presenter_).Messages().front();
    QCOMPARE(shown.text, QString("日期输入有误起始日期不能大于结束日期！"));
    QCOMPARE(shown.caption, QString("提示"));
    QCOMPARE(shown.flags, 0x40);
    QCOMPARE(db_->Column("select SaleInfo_ticketno from #tovrask", "SaleInfo_ticketno"), table);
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

// The user's click: the wrapped message reaches the error report, and the grid stays empty.
void WorkingTableSearchTest::missingFunctionIsReportedWithPrefix() {
    QFETCH(bool, settlement);
    QFETCH(QString, function);
    QFETCH(QString, prefix);
    setUp(settlement);
    // The exact batch the frame will send, run here by hand to capture the server's own error text
    // for the message comparison.
    const QString batch = searchBatch(settlement, " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')");
    db_->Execute("DROP FUNCTION " + function);
    QString serverMessage;
    try {
        db_->Execute(batch);
    } catch (const EDatabaseError& error) {
        serverMessage = toQString(error.Message());
    }
    QVERIFY2(!serverMessage.isEmpty(), "the batch fails on the server without its function");
    // The range matches the arguments in batch, so the frame sends that very batch.
    frame_->SetRange(March5, March7);
    db_->StartRecording();

    frame_->ClickSearch();

    // The failed batch is the only statement sent, and no reopen follows it.
    COMPARE_TEXT(db_->Sent(), QStringList{batch}); // no reopen after the failed batch
    QVERIFY(!frame_->Grid().Active());
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
    const ShownMessage& shown = (**presenter_).Messages().front();
    // The shown text is exactly the prefix followed by the server's message, with nothing added.
    QCOMPARE(shown.text, prefix + serverMessage);
    QCOMPARE(shown.flags, MB_ICONERROR);
}

// A settlement search, then the balancing tab's search on the same connection.
void WorkingTableSearchTest::secondSearchReplacesTheFirstTable() {
    setUp(true);
    frame_->SetRange(March5, March7);
    frame_->Sellers().SetChecked(0, true); // 张三
    frame_->ClickSearch();
    QCOMPARE(gridColumn(frame_->Grid(), "SaleInfo_ticketno"), QStringList{"T01"});

    // Switching to the balancing tab on the same connection. Its search must replace the
    // settlement working table, not add to it.
    frame_->ChooseTab(false);
    frame_->SetRange(March5, March7);
    frame_->Sellers().SetChecked(2, true); // 李四
    db_->StartRecording();
    frame_->ClickSearch();

    COMPARE_TEXT(db_->Sent(),
                 QStringList({searchBatch(false, " ('','李四,','2024-03-05 00:00:00','2024-03-07 23:59:59')"),
                              reopenBatch(false)}));
    QCOMPARE(gridColumn(frame_->Grid(), "SaleInfo_ticketno"), QStringList{"T03"});
    QCOMPARE(columnNames(frame_->Grid()), expected::workingTableColumns(expected::List::Balancing));
    // The working table now holds only the balancing result, so the settlement row from the first
    // search is gone.
    QCOMPARE(db_->Column("select SaleInfo_ticketno from #tovrask", "SaleInfo_ticketno"), QStringList{"T03"});
}

void WorkingTableSearchTest::everyTickedSellerOfManyIsListed_data() {
    QTest::addColumn<bool>("settlement");
    QTest::newRow("settlement") << true;
    QTest::newRow("balancing") << false;
}

// 308 of 320 more sellers ticked in the list: a seller filter of over 5,000 characters. Every
// sale of a ticked seller is listed, and no other.
void WorkingTableSearchTest::everyTickedSellerOfManyIsListed() {
    QFETCH(bool, settlement);
    // The database is built by hand instead of through setUp, because the extra sellers must exist
    // before the frame fills its seller list.
    cleanup();
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    QString rows;
    // 320 sellers numbered 100 to 419. Each has one sale inside the searched range and a ticket
    // number of L followed by its number.
    for (int n = 100; n < 420; ++n)
        rows += QStringLiteral(
                    "INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) "
                    "VALUES (%1, N'东门游客中心售票处第%1号窗口', 'L%1')\n"
                    "INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                    "PaymentType_ID, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID) "
                    "VALUES ('BL%1', 'L%1', 1, 1, 10, '2024-03-06 10:00:00', 1, %1)\n")
                    .arg(n);
    db_->Execute(rows);
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    TbsSkinCheckComboBox& sellers = frame_->Sellers();
    QStringList ticked;
    qsizetype filterLength = 0;
    for (int i = 0; i < sellers.Count(); ++i) {
        const QString name = sellers.Text(i);
        // The name's fixed part is ten characters, so mid(10, 3) is the three-digit number. Stock
        // sellers lack the prefix and stay unticked.
        if (!name.startsWith(QStringLiteral("东门")) || name.mid(10, 3).toInt() >= 408)
            continue; // 408 to 419 stay unticked
        sellers.SetChecked(i, true);
        ticked << "L" + name.mid(10, 3);
        // Each name is 16 characters plus its comma, so 308 × 17 = 5236 characters of seller
        // filter.
        filterLength += name.size() + 1;
    }
    QCOMPARE(ticked.size(), 308);
    QVERIFY(filterLength > 5000);
    frame_->SetRange(March5, March7);

    frame_->ClickSearch();

    QStringList listed = gridColumn(frame_->Grid(), "SaleInfo_ticketno");
    listed.sort();
    ticked.sort();
    QCOMPARE(listed.size(), 308);
    QCOMPARE(listed, ticked);
    QVERIFY((**presenter_).Messages().empty());
}

void WorkingTableSearchTest::earlierStatementIsReplaced() {
    setUp(true);
    frame_->SetRange(March5, March7);
    // Stale lines left in the grid's statement. The search must discard them rather than append to
    // them.
    frame_->Grid().SQL()->Add(UnicodeString(u" SELECT * FROM #tovrask"));
    frame_->Grid().SQL()->Add(UnicodeString(u" where 1 = 0"));
    frame_->ClickSearch();
    // Only the first two statements are compared, because the settlement totals follow them.
    COMPARE_TEXT(db_->Sent().mid(0, 2),
                 QStringList({searchBatch(true, " ('','','2024-03-05 00:00:00','2024-03-07 23:59:59')"),
                              reopenBatch(true)}));
    COMPARE_TEXT(frame_->Grid().SQLText(), reopenBatch(true));
}

void WorkingTableSearchTest::refusedPermissionLeavesGridAsItWas_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("rows");
    // Row counts are those of the empty-filter search over the same range: four settlement tickets
    // and three balancing tickets.
    QTest::newRow("settlement") << true << "008/001/001" << 4;
    QTest::newRow("balancing") << false << "008/002/001" << 3;
}

void WorkingTableSearchTest::refusedPermissionLeavesGridAsItWas() {
    QFETCH(bool, settlement);
    QFETCH(QString, code);
    QFETCH(int, rows);
    setUp(settlement);
    frame_->SetRange(March5, March7);
    frame_->ClickSearch();
    // The cursor is moved to the last row so RecNo can show that the refused search left the
    // position where it was.
    frame_->Grid().Last();
    db_->Refuse(code);
    frame_->Sellers().SetChecked(0, true);
    // A reversed range would fail the date check, yet only the permission message appears. The
    // permission check therefore comes first.
    frame_->SetRange(March7, March5); // not even the dates are looked at
    db_->StartRecording();

    frame_->ClickSearch();

    QVERIFY(db_->Sent().isEmpty());
    QVERIFY(frame_->Grid().Active());
    QCOMPARE(frame_->Grid().RecordCount(), rows);
    // The grid stays open on the same statement and the same row: the refusal touches neither the
    // query nor the cursor.
    QCOMPARE(frame_->Grid().RecNo(), rows);
    QCOMPARE(frame_->View().model()->rowCount(), rows);
    COMPARE_TEXT(frame_->Grid().SQLText(), reopenBatch(settlement));
    QCOMPARE((**presenter_).Texts(), QStringList{"对不起,你没有该功能的操作权限."});
}

QTEST_MAIN(WorkingTableSearchTest)
#include "tst_workingtablesearch.moc"
