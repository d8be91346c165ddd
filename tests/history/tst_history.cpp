// The settlement history and the audit view through the loaded module on a real embedded
// database: opened from both frames, searched by date range and operator, a pass's tickets, its
// CSV export and the lists' export from the grids' context menus (byte-order mark, quoting,
// exact amounts), and the permission codes each of them asks.
#include "support/ExpectedStatements.h"
#include "support/RecordingPresenter.h"
#include "support/SettleFrame.h"
#include "support/TextDifference.h"
#include "support/TicketingTestDatabase.h"

#include "core/QtText.h"
#include "data/Query.h"
#include "ui/Animation.h"
#include "ui/DateTimePicker.h"
#include "ui/GridTableView.h"
#include "ui/PopupMenu.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// March 5 holds every sale this file creates; March 7 is the end of the frame's search range.
const QDate March5(2024, 3, 5);
const QDate March7(2024, 3, 7);

// Each sale is an unsettled sale on March 5 at the given time. The fourth argument to
// TestSale::Unsettled is always false here.
TestSale sale(const char* ticket, const char* price, bool cash, const char* time) {
    return TestSale::Unsettled(ticket, price, cash, false, QStringLiteral("2024-03-05 ") + time);
}

// The rows of an open query, one column's text each.
QStringList column(TADOQuery& query, const char* name) {
    QStringList values;
    // An inactive query, for instance before any search, gives an empty list instead of reading a
    // closed dataset.
    if (!query.Active())
        return values;
    // Moves the query's own cursor and leaves it at Eof. Each call therefore rereads the rows from
    // First.
    for (query.First(); !query.Eof(); query.Next())
        values.append(toQString(query.FieldByName(toUnicodeString(QString::fromUtf8(name)))->AsString()));
    return values;
}

// qFatal stops the whole run when the query is missing, because a reference cannot be returned for
// it.
TADOQuery& query(QWidget& window, const char* name) {
    auto* const found = window.findChild<TADOQuery*>(QString::fromUtf8(name));
    if (!found)
        qFatal("no query %s", name);
    return *found;
}

// Answers the next save dialog with path, once it is open.
void answerSaveDialog(const QString& path, bool* shown) {
    // A zero-delay timer runs once the event loop turns, which is inside the modal dialog opened
    // by the click that follows. That is why callers arm it before clicking. If another modal
    // widget is active, nothing is done and shown stays false, which the caller's QVERIFY reports.
    QTimer::singleShot(0, [path, shown] {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "dlg_SaveCsv")
            return;
        *shown = true;
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// An unreadable file gives empty bytes, so the byte-order-mark check that follows fails instead of
// crashing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// host_ and module_ are created once in initTestCase and live for the whole run. presenter_, db_
// and frame_ are rebuilt by each test's setUp and released in cleanup.
class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void settledPassIsListedWithItsTicketsAndAuditRow();
    void searchByRangeAndOperator_data();
    void searchByRangeAndOperator();
    void settlementExportsToCsv();
    void gridListExportsFromItsContextMenu();
    void auditViewFromTheBalancingTab();
    void permissionCodes_data();
    void permissionCodes();

private:
    void setUp(const QList<TestSale>& sales);
    QDialog& openHistory(const char* button = "btn_History");
    // Looks a control up by object name and aborts the run with qFatal when it is absent.
    template <typename T> T& child(QWidget& parent, const char* name) {
        T* const found = parent.findChild<T*>(QString::fromUtf8(name));
        if (!found)
            qFatal("no control %s", name);
        return *found;
    }
    void click(QWidget& control) { QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center()); }
    // The prefix chooses the controls dtp_<prefix>start, dtp_<prefix>end and cbb_<prefix>operator.
    // "hist" clicks btn_HistSearch; any other prefix clicks btn_AuditSearch.
    void searchHistory(QDialog& window, const QDate& start, const QDate& end, int operatorIndex = 0,
                       const char* prefix = "hist");

    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<SettleFrame> frame_;
    QTemporaryDir files_;
};

void HistoryTest::initTestCase() {
    host_ = std::make_unique<TestHost>(); // the animation stays on, as in the product
    module_ = std::make_unique<ModuleLibrary>();
}

void HistoryTest::cleanup() {
    // The frame goes first, since it was built on db_. The database goes next, and the presenter
    // last.
    frame_.reset();
    db_.reset();
    presenter_.reset();
}

void HistoryTest::setUp(const QList<TestSale>& sales) {
    // The presenter scope exists before the database and the frame, so messages from either are
    // recorded.
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(
        TicketingTestDatabase::Options{.Stock = TestStock::Plain, .Sales = sales});
    frame_ = std::make_unique<SettleFrame>(*module_, *host_, *db_);
}

QDialog& HistoryTest::openHistory(const char* button) {
    // The history button sits beside the settle button, and the window opens as a child of that
    // same parent.
    QWidget& frame = *frame_->SettleButton().parentWidget();
    click(child<QPushButton>(frame, button));
    auto* const window = frame.findChild<QDialog*>("SettlementHistory_F");
    if (!window || !window->isVisible())
        qFatal("the history window did not open");
    return *window;
}

void HistoryTest::searchHistory(QDialog& window, const QDate& start, const QDate& end, int operatorIndex,
                                const char* prefix) {
    const QByteArray p(prefix);
    child<TDateTimePicker>(window, "dtp_" + p + "start").SetDate(start);
    child<TDateTimePicker>(window, "dtp_" + p + "end").SetDate(end);
    child<QComboBox>(window, "cbb_" + p + "operator").setCurrentIndex(operatorIndex);
    click(child<QPushButton>(window, p == "hist" ? "btn_HistSearch" : "btn_AuditSearch"));
}

// Settle, then find the pass in the history: its record, its tickets, and its audit row beside it.
void HistoryTest::settledPassIsListedWithItsTicketsAndAuditRow() {
    setUp({sale("T01", "0.1", true, "09:00:00"), sale("T02", "0.2", false, "10:00:00")});
    frame_->Search(March5, March7);
    frame_->Settle();
    // A confirmation and then the success message, nothing else.
    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    (**presenter_).Clear();
    QDialog& window = openHistory();
    QCOMPARE(child<QTabWidget>(window, "tab_History").currentIndex(), 0);

    // Searched by today's date because the pass is stamped when Settle runs, not on the sales'
    // date.
    searchHistory(window, QDate::currentDate(), QDate::currentDate());

    QCOMPARE(column(query(window, "qry_history"), "sysuser_name"), QStringList{"管理员"});
    QCOMPARE(column(query(window, "qry_history"), "terminal_no"), QStringList{"T03"});
    QCOMPARE(column(query(window, "qry_history"), "ticket_count"), QStringList{"2"});
    // 0.1 + 0.2 = 0.3 net. The expected cash of 0.1 comes from T01 alone, the only cash sale.
    QCOMPARE(column(query(window, "qry_history"), "net_income"), QStringList{"0.3"});
    QCOMPARE(column(query(window, "qry_history"), "expected_cash"), QStringList{"0.1"});
    // The first pass's tickets are opened with the list.
    QCOMPARE(column(query(window, "qry_historytickets"), "SaleInfo_ticketno"), QStringList({"T01", "T02"}));
    QCOMPARE(column(query(window, "qry_historytickets"), "SaleInfo_CancelFlag"),
             QStringList({"售票", "售票"}));
    // A ticket voided since is still named, marked as such.
    db_->Execute("DELETE FROM tbl_saleinfo WHERE SaleInfo_TicketNO = 'T02'");
    // Recording starts right before the click, so Sent holds only the tickets query.
    db_->StartRecording();
    click(child<QPushButton>(window, "btn_HistTickets"));
    QCOMPARE(column(query(window, "qry_historytickets"), "SaleInfo_CancelFlag"),
             QStringList({"售票", "已作废"}));
    const QString settlementId = column(query(window, "qry_history"), "settlement_id").value(0);
    COMPARE_TEXT(db_->Sent(), QStringList{expected::settlementTickets(settlementId)});

    // Page 1 is the audit page, with its own controls under the "audit" prefix.
    child<QTabWidget>(window, "tab_History").setCurrentIndex(1);
    db_->StartRecording();
    searchHistory(window, QDate::currentDate(), QDate::currentDate(), 0, "audit");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    COMPARE_TEXT(db_->Sent(), QStringList{expected::auditTrail(today, today)});
    QCOMPARE(column(query(window, "qry_audit"), "action_name"), QStringList{"结账"});
    QCOMPARE(column(query(window, "qry_audit"), "outcome_name"), QStringList{"完成"});
    QCOMPARE(column(query(window, "qry_audit"), "amount"), QStringList{"0.3"});
    // The audit row and the history row name the same settlement.
    QCOMPARE(column(query(window, "qry_audit"), "settlement_id"),
             column(query(window, "qry_history"), "settlement_id"));
    QVERIFY((**presenter_).Messages().empty());
}

void HistoryTest::searchByRangeAndOperator_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("operatorIndex");  // 0 全部, 1 张三, 2 李四
    QTest::addColumn<QStringList>("listed"); // settlement ids, newest first
    // Expected ids come back newest first. The passes are inserted in the order 1, 2, 3 below.
    QTest::newRow("every operator, both days")
        << March5 << QDate(2024, 3, 6) << 0 << QStringList({"3", "2", "1"});
    // Pass 2 is stamped at 23:59:59.500 on March 5 and is still inside a March 5 search.
    QTest::newRow("one day, its last second included") << March5 << March5 << 0 << QStringList({"2", "1"});
    QTest::newRow("the other day") << QDate(2024, 3, 6) << QDate(2024, 3, 6) << 0 << QStringList{"3"};
    QTest::newRow("one operator") << March5 << QDate(2024, 3, 6) << 2 << QStringList({"3", "2"});
    QTest::newRow("an operator without passes") << March5 << March7 << 1 << QStringList();
}

void HistoryTest::searchByRangeAndOperator() {
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, operatorIndex);
    QFETCH(QStringList, listed);
    setUp({});
    // Adds user 2, 李四, so the operator box offers 全部, 张三 and 李四, as checked after opening.
    db_->Execute("INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (2, "
                 "N'李四', '1002')");
    const QString record =
        "INSERT INTO dbo.tbl_settlement (settlement_date, sysuser_id, sysuser_name, terminal_no, "
        "filter_sysusers, filter_paymenttypes, filter_starttime, filter_endtime, net_income, "
        "expected_cash) VALUES ('%1', %2, N'%3', N'T01', N'', N'', '2024-03-05 00:00:00', "
        "'2024-03-05 23:59:59', 10, 0)";
    // Pass 1 belongs to user 9, 王五, whom no operator entry selects, so it is listed only under 全部.
    db_->Execute(record.arg("2024-03-05 08:00:00", "9", "王五"));
    db_->Execute(record.arg("2024-03-05 23:59:59.500", "2", "李四"));
    db_->Execute(record.arg("2024-03-06 00:00:00", "2", "李四"));
    db_->StartRecording();
    QDialog& window = openHistory();
    QCOMPARE(child<QComboBox>(window, "cbb_histoperator").itemText(operatorIndex),
             QStringList({"全部", "张三", "李四"})[operatorIndex]);
    // The operators of both pages' filters.
    COMPARE_TEXT(db_->Sent(), QStringList({expected::operatorList(), expected::operatorList()}));
    db_->StartRecording();

    searchHistory(window, start, end, operatorIndex);

    QCOMPARE(column(query(window, "qry_history"), "settlement_id"), listed);
    // The passes of the range, then the tickets of the first one listed.
    QStringList sent{expected::settlementHistory(start.toString(Qt::ISODate), end.toString(Qt::ISODate),
                                                 QStringList({"", "1", "2"})[operatorIndex])};
    // The tickets query is sent only when a pass is listed, and then for the newest one.
    if (!listed.isEmpty())
        sent << expected::settlementTickets(listed.front());
    COMPARE_TEXT(db_->Sent(), sent);
}

// One pass exported: its tickets with names holding a comma, quotes and a line break, the
// amounts exactly as stored, UTF-8 with a byte-order mark.
void HistoryTest::settlementExportsToCsv() {
    // The ticket "T,2" holds a comma, and its price 922337203685.47 must come out without
    // rounding.
    setUp({sale("T01", "0.1", true, "09:00:00"), sale("T,2", "922337203685.47", false, "10:00:00")});
    // No WHERE clause, so every ticket type gets the name with a comma, quotes and a line break.
    db_->Execute("UPDATE dbo.tbl_tickettype SET tickettype_name = N'成人票, \"旺季\"\n特价'");
    frame_->Search(March5, March7);
    frame_->Settle();
    (**presenter_).Clear();
    QDialog& window = openHistory();
    searchHistory(window, QDate::currentDate(), QDate::currentDate());
    const QString path = files_.filePath("settlement.csv");
    bool shown = false;
    answerSaveDialog(path, &shown);

    click(child<QPushButton>(window, "btn_HistExport"));

    QVERIFY(shown);
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Skips the 3-byte mark and splits on CRLF. The bare \n inside the quoted name stays within
    // its line, and the trailing CRLF leaves the empty fourth item.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    QCOMPARE(lines.value(0), QString("票号,操作时间,售票员,票名称,购票人数,总价,付款方式,状态"));
    // A field holding a comma, a quote or a line break is wrapped in quotes, with inner quotes
    // doubled.
    QCOMPARE(lines.value(1),
             QString("T01,2024-03-05 09:00:00,张三,\"成人票, \"\"旺季\"\"\n特价\",1,0.1,现金,售票"));
    QCOMPARE(lines.value(2), QString("\"T,2\",2024-03-05 10:00:00,张三,\"成人票, \"\"旺季\"\"\n特价\",1,"
                                     "922337203685.47,储值卡,售票"));
    QCOMPARE(lines.value(3), QString());
    QCOMPARE(lines.size(), 4);
    // The message counts the two rows and shows the path with native separators.
    QCOMPARE((**presenter_).Texts(), QStringList{"已导出 2 条记录到 " + QDir::toNativeSeparators(path)});
}

// The settlement frame's list from its grid's context menu, as listed.
void HistoryTest::gridListExportsFromItsContextMenu() {
    setUp({sale("T01", "35.5", true, "09:00:00"), sale("T02", "-0.7", false, "10:00:00")});
    // Every seller name in the fixture is changed to start with '='.
    db_->Execute("UPDATE dbo.tbl_sysuser SET sysuser_name = N'=HYPERLINK(\"x\")' WHERE sysuser_id = 1");
    frame_->Search(March5, March7);
    TcxGridDBTableView& view = frame_->View();
    // A mouse context-menu event at the centre of the first cell, sent to the viewport just as a
    // right click would be.
    const QPoint at = view.visualRect(view.model()->index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    auto* const menu = view.findChild<TPopupMenu*>("pm_export");
    QVERIFY(menu);
    // QTRY_VERIFY waits for the menu, which host_'s animation shows over time.
    QTRY_VERIFY(menu->isVisible());
    const QString path = files_.filePath("list.csv");
    bool shown = false;
    answerSaveDialog(path, &shown);

    menu->Items(0)->trigger();

    QVERIFY(shown);
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    QCOMPARE(lines.value(0),
             QString("序号,操作时间,售票员,票名称,购票人数,单价,总价,票号,付款方式,状态,检票状态,结账状态"));
    // A name a spreadsheet would run as a formula opens as text; a negative amount stays a number.
    QCOMPARE(lines.value(1).section(',', 2, 2), QString("\"'=HYPERLINK(\"\"x\"\")\""));
    QVERIFY2(lines.value(1).contains(",35.5,35.5,T01,现金,售票,"), qPrintable(lines.value(1)));
    QVERIFY2(lines.value(2).contains(",-0.7,-0.7,T02,储值卡,售票,"), qPrintable(lines.value(2)));
    // The header, two rows and the empty item after the last CRLF.
    QCOMPARE(lines.size(), 4);
}

// The balancing tab opens the same window on its audit page; its grid exports from its menu too.
void HistoryTest::auditViewFromTheBalancingTab() {
    setUp({sale("T01", "10", true, "09:00:00")});
    frame_->Search(March5, March7);
    frame_->Settle();
    (**presenter_).Clear();
    QWidget& window = *host_->Panel->findChild<QWidget*>("AccountManage_F");
    // The image opens the balancing frame. Pump lets the events run before that frame is looked
    // up.
    click(child<QWidget>(window, "img_ProcessAccount"));
    TestHost::Pump();
    QWidget& balancing = child<QWidget>(*host_->Panel, "ProccessAccount_F");
    QVERIFY(balancing.findChild<TPopupMenu*>("pm_export"));

    click(child<QPushButton>(balancing, "btn_AuditTrail"));

    auto* const history = balancing.findChild<QDialog*>("SettlementHistory_F");
    QVERIFY(history && history->isVisible());
    // Opened from this button, the window starts on the audit page, not the history page.
    QCOMPARE(child<QTabWidget>(*history, "tab_History").currentIndex(), 1);
    searchHistory(*history, QDate::currentDate(), QDate::currentDate(), 0, "audit");
    QCOMPARE(column(query(*history, "qry_audit"), "action_name"), QStringList{"结账"});
    QVERIFY((**presenter_).Messages().empty());
}

void HistoryTest::permissionCodes_data() {
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("button");
    // The three history controls share one code; the audit search has its own.
    QTest::newRow("history search") << "008/001/001"
                                    << "btn_HistSearch";
    QTest::newRow("a pass's tickets") << "008/001/001"
                                      << "btn_HistTickets";
    QTest::newRow("a pass's export") << "008/001/001"
                                     << "btn_HistExport";
    QTest::newRow("audit search") << "008/002/001"
                                  << "btn_AuditSearch";
}

// A refused code shows the refusal alone and sends nothing.
void HistoryTest::permissionCodes() {
    QFETCH(QString, refused);
    QFETCH(QString, button);
    setUp({});
    QDialog& window = openHistory();
    // Refused only after the window has opened, so opening itself is not blocked. Recording starts
    // afterwards, so only the click's traffic counts.
    db_->Refuse(refused);
    db_->StartRecording();

    click(child<QPushButton>(window, button.toUtf8().constData()));

    QCOMPARE((**presenter_).Texts(), QStringList{"对不起,你没有该功能的操作权限."});
    QVERIFY(db_->Sent().isEmpty());
}

// QTEST_MAIN creates a full QApplication, which the dialogs, grids and menus need.
QTEST_MAIN(HistoryTest)
#include "tst_history.moc"
