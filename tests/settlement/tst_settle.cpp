// The settle action through the loaded module on a real embedded database: the checks before
// it, the statements sent, the rows stamped in Tbl_SaleInfo, and a row that fails.
#include "SettlementRecordRows.h"
#include "support/AuditTrailRows.h"
#include "support/ExpectedStatements.h"
#include "support/RecordingPresenter.h"
#include "support/SettleFrame.h"
#include "support/TextDifference.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"
#include "ui/Application.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QDate March5(2024, 3, 5);
const QDate March7(2024, 3, 7);

// The list searched over 5 to 7 March with empty filters, then its two totals.
QStringList searchedAgain() {
    const expected::List list = expected::List::Settlement;
    return {expected::search(list, "", "", "2024-03-05 00:00:00", "2024-03-07 23:59:59"),
            expected::reopen(list), expected::netIncome(), expected::netCash()};
}

// Sold on 5 March at the given time of day, paid by stored-value card.
TestSale soldAt(const char* ticket, const char* time, bool cash = false) {
    return TestSale::Unsettled(ticket, "10", cash, false, QStringLiteral("2024-03-05 ") + time);
}

QImage picture(const char* name) {
    const QString path = qEnvironmentVariable("TOV_SOURCE_DIR") + "/resources/images/" + name + ".png";
    QImage image(path);
    if (image.isNull())
        qFatal("cannot read %s", qPrintable(path));
    return image;
}

// Records the range of a progress dialog when it is shown.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(int& shownMaximum) : shownMaximum_(shownMaximum) {
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* const dialog = qobject_cast<QProgressDialog*>(watched))
                shownMaximum_ = dialog->maximum();
        }
        return false;
    }

private:
    int& shownMaximum_;
};

} // namespace

class SettleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void nothingToSettle_data();
    void nothingToSettle();
    void refusedPermissionSendsNothing();
    void cancelSendsNothing();
    void confirmationInARealMessageBox();
    void settlesEveryListedRowAtOneTime_data();
    void settlesEveryListedRowAtOneTime();
    void recordSumsExactlyWhatWasStamped();
    void passThatStampedNothingLeavesNoRecord();
    void partialPassIsAuditedWithWhatItSkipped();
    void failureSettlesNothing_data();
    void failureSettlesNothing();
    void auditRowThatFailsUndoesThePass();
    void longListShowsProgressUnderBusyCursor();
    void hoverPictures();

private:
    void setUp(const QList<TestSale>& sales);
    // The settlement date and flag of a ticket in Tbl_SaleInfo: "date|flag", the date empty when NULL.
    QString stamp(const QString& ticket);

    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<SettleFrame> frame_;
};

void SettleTest::initTestCase() {
    SetAnimationWaiting(false);
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

void SettleTest::cleanup() {
    frame_.reset();
    db_.reset();
    presenter_.reset();
}

void SettleTest::setUp(const QList<TestSale>& sales) {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{
        .Stock = TestStock::Plain, .Sales = sales, .ThroughTds = TicketingTestDatabase::ThroughTdsAsked()});
    frame_ = std::make_unique<SettleFrame>(*module_, *host_, *db_);
}

QString SettleTest::stamp(const QString& ticket) {
    const QString where =
        " from tbl_saleinfo where SaleInfo_TicketNO = '" + QString(ticket).replace("'", "''") + "'";
    const QStringList date = db_->Column("select saleinfosettlement_date" + where, "saleinfosettlement_date");
    const QStringList flag = db_->Column("select SaleInfo_Flag" + where, "SaleInfo_Flag");
    if (date.size() != 1 || flag.size() != 1)
        qFatal("ticket %s is not in tbl_saleinfo once", qPrintable(ticket));
    return date.front() + "|" + flag.front();
}

void SettleTest::nothingToSettle_data() {
    QTest::addColumn<bool>("search");
    QTest::newRow("before any search") << false;
    QTest::newRow("after a search that lists nothing") << true;
}

void SettleTest::nothingToSettle() {
    QFETCH(bool, search);
    setUp({soldAt("T01", "09:00:00")});
    if (search)
        frame_->Search(QDate(2024, 3, 6), March7);
    db_->StartRecording();

    frame_->Settle();

    QVERIFY(db_->Sent().isEmpty());
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
    const ShownMessage& shown = (**presenter_).Messages().front();
    QCOMPARE(shown.text, QString("无可结账的记录"));
    QCOMPARE(shown.caption, QString("提示"));
    QCOMPARE(shown.flags, 0x40);
    QCOMPARE(stamp("T01"), QString("|1"));
}

void SettleTest::refusedPermissionSendsNothing() {
    setUp({soldAt("T01", "09:00:00")});
    frame_->Search(March5, March7);
    db_->Refuse("008/001/002");
    db_->StartRecording();

    frame_->Settle();

    QVERIFY(db_->Sent().isEmpty());
    QCOMPARE((**presenter_).Texts(), QStringList{"对不起,你没有该功能的操作权限."});
    QCOMPARE(stamp("T01"), QString("|1"));
}

void SettleTest::cancelSendsNothing() {
    setUp({soldAt("T01", "09:00:00"), soldAt("T02", "10:00:00"), soldAt("T03", "11:00:00")});
    frame_->Search(March5, March7);
    db_->StartRecording();
    (*presenter_)->Answer(IDCANCEL);

    frame_->Settle();

    QVERIFY(db_->Sent().isEmpty());
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
    const ShownMessage& shown = (**presenter_).Messages().front();
    QCOMPARE(shown.text, QString("确定结账吗？"));
    QCOMPARE(shown.caption, QString("结账平帐"));
    QCOMPARE(shown.flags, MB_OKCANCEL);
    for (const QString ticket : {"T01", "T02", "T03"})
        QCOMPARE(stamp(ticket), QString("|1"));
    QCOMPARE(frame_->Tickets(), QStringList({"T01", "T02", "T03"}));
}

// The product's presenter: the question has OK and Cancel and no icon; Escape answers Cancel.
void SettleTest::confirmationInARealMessageBox() {
    setUp({soldAt("T01", "09:00:00")});
    frame_->Search(March5, March7);
    presenter_.reset();
    db_->StartRecording();
    QString shownText;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownText = box->text();
        shownTitle = box->windowTitle();
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        QTest::keyClick(box, Qt::Key_Escape);
    });

    frame_->Settle();

    QCOMPARE(shownText, QString("确定结账吗？"));
    QCOMPARE(shownTitle, QString("结账平帐"));
    QVERIFY(db_->Sent().isEmpty());
    QCOMPARE(stamp("T01"), QString("|1"));
}

void SettleTest::settlesEveryListedRowAtOneTime_data() {
    QTest::addColumn<QList<TestSale>>("sales");
    QTest::addColumn<QStringList>("listed");   // in grid order: by sale time
    QTest::addColumn<QString>("totals");       // of the record: "net income|expected cash"
    QTest::addColumn<QStringList>("payments"); // of the record
    // The audit row: "action|outcome|user id|user|terminal id|terminal no|listed|done|skipped|amount|cash"

    TestSale cashRefund = soldAt("T04", "08:00:00", true);
    cashRefund.Refund = true;
    QTest::newRow("three rows, listed by sale time")
        << QList{soldAt("T02", "10:00:00"), soldAt("T01", "09:00:00", true), soldAt("T03", "11:00:00")}
        << QStringList{"T01", "T02", "T03"} << "30|10" << QStringList{"储值卡|2|20|0|0", "现金|1|10|0|0"};
    QTest::newRow("a refund is settled with the sales")
        << QList{soldAt("T01", "09:00:00"), cashRefund} << QStringList{"T04", "T01"} << "0|-10"
        << QStringList{"储值卡|1|10|0|0", "现金|0|0|1|10"};
    QTest::newRow("a ticket number with a quote")
        << QList{soldAt("O'1", "09:00:00")} << QStringList{"O'1"} << "10|0" << QStringList{"储值卡|1|10|0|0"};
}

void SettleTest::settlesEveryListedRowAtOneTime() {
    QFETCH(QList<TestSale>, sales);
    QFETCH(QStringList, listed);
    QFETCH(QString, totals);
    QFETCH(QStringList, payments);
    sales.append(TestSale::Unsettled("T09", "10", true, false, "2024-03-08 09:00:00")); // outside the range
    setUp(sales);
    frame_->Search(March5, March7);
    QCOMPARE(frame_->Tickets(), listed);
    db_->StartRecording();
    const QDateTime before = QDateTime::currentDateTime();

    frame_->Settle();

    const QDateTime after = QDateTime::currentDateTime();
    const QStringList sent = db_->Sent();
    QVERIFY(sent.size() > listed.size() + 1);
    // The time stamped, read from the first stamp; the whole stamps are compared below.
    const QRegularExpressionMatch time =
        QRegularExpression("'(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)'").match(sent[1]);
    QVERIFY2(time.hasMatch(), qPrintable(sent[1]));
    const QString settledAt = time.captured(1);
    const QDateTime settled = QDateTime::fromString(settledAt, "yyyy-MM-dd HH:mm:ss");
    QVERIFY(settled > before.addSecs(-1) && settled <= after); // the time of the click, to the second
    // One transaction for the whole list, its record written in it after the stamps.
    QStringList batches{expected::begin()};
    for (const QString& ticket : listed)
        batches.append(expected::settle(settledAt, ticket));
    const QStringList recordBatches = sent.mid(batches.size(), 3);
    QCOMPARE(recordBatches.size(), 3);
    QVERIFY2(recordBatches[0].startsWith(" INSERT INTO dbo.tbl_settlement ("), qPrintable(recordBatches[0]));
    QVERIFY2(recordBatches[1].startsWith(" INSERT INTO dbo.tbl_settlementticket "),
             qPrintable(recordBatches[1]));
    QVERIFY2(recordBatches[2].startsWith(" INSERT INTO dbo.tbl_settlementpayment "),
             qPrintable(recordBatches[2]));
    batches << recordBatches << expected::commit() << searchedAgain() << expected::netIncome()
            << expected::netCash();
    // The audit row is written in the pass's transaction, just before the commit.
    COMPARE_TEXT(audittrail::WithoutAuditRow(sent, false), batches);
    QVERIFY(audittrail::IsAuditInsert(sent[batches.indexOf(expected::commit())]));

    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    const ShownMessage& success = (**presenter_).Messages().back();
    QCOMPARE(success.caption, QString("信息提示"));
    QCOMPARE(success.flags, 0x40);
    for (const QString& ticket : listed)
        QCOMPARE(stamp(ticket), settledAt + "|0");
    QCOMPARE(stamp("T09"), QString("|1"));
    // One record: the host's user and terminal, the filter searched, the totals of the stamps.
    QCOMPARE(settlementrecords::Records(*db_),
             QStringList{settledAt + "|1|管理员|T03|||2024-03-05 00:00:00|2024-03-07 23:59:59|" + totals +
                         "|NULL"});
    const QString id = settlementrecords::Ids(*db_).front();
    QStringList linked = listed;
    linked.sort();
    QCOMPARE(settlementrecords::Tickets(*db_, id), linked);
    QCOMPARE(settlementrecords::Payments(*db_, id), payments);
    // One audit row: who, where, how many, the record's totals and the record.
    QCOMPARE(
        audittrail::Rows(*db_),
        QStringList{
            QStringLiteral("settle|done|1|管理员|3|T03|%1|%1|0|%2|%3|").arg(listed.size()).arg(totals, id)});
    QCOMPARE(audittrail::Times(*db_), QStringList{settledAt});
    // Settled sales are no longer listed.
    QVERIFY(frame_->Grid().Active());
    QCOMPARE(frame_->Tickets(), QStringList());
    QCOMPARE(frame_->Income(), QString("总收入金额：0 元"));
    QCOMPARE(frame_->Cash(), QString("应上交现金：0 元"));
}

// The record's amounts are the database's exact sums of the stamped rows: fractions that binary
// floating point cannot hold, a refund larger than the cash sales, and a large amount.
void SettleTest::recordSumsExactlyWhatWasStamped() {
    const auto sale = [](const char* ticket, const char* price, bool cash, bool refund, const char* time) {
        return TestSale::Unsettled(ticket, price, cash, refund, QStringLiteral("2024-03-05 ") + time);
    };
    setUp({sale("T01", "0.1", true, false, "09:00:00"), sale("T02", "0.2", true, false, "09:01:00"),
           sale("T03", "35.5", false, false, "09:02:00"), sale("T04", "0.7", true, true, "09:03:00"),
           sale("T05", "922337203685.47", false, false, "09:04:00")});
    frame_->Search(March5, March7);

    frame_->Settle();

    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    const QStringList records = settlementrecords::Records(*db_);
    QCOMPARE(records.size(), 1);
    QVERIFY2(records.front().endsWith("|922337203720.57|-0.4|NULL"), qPrintable(records.front()));
    const QString id = settlementrecords::Ids(*db_).front();
    QCOMPARE(settlementrecords::Payments(*db_, id),
             QStringList({"储值卡|2|922337203720.97|0|0", "现金|2|0.3|1|0.7"}));
    QCOMPARE(settlementrecords::Tickets(*db_, id), QStringList({"T01", "T02", "T03", "T04", "T05"}));
    QCOMPARE(audittrail::Rows(*db_),
             QStringList{"settle|done|1|管理员|3|T03|5|5|0|922337203720.57|-0.4|" + id + "|"});
}

// Every listed sale was settled elsewhere since the search: nothing is stamped, so no record.
void SettleTest::passThatStampedNothingLeavesNoRecord() {
    setUp({soldAt("T01", "09:00:00", true), soldAt("T02", "10:00:00")});
    frame_->Search(March5, March7);
    db_->Execute("UPDATE tbl_saleinfo SET saleinfosettlement_date = '2024-03-05 18:00:00'");

    frame_->Settle();

    QCOMPARE((**presenter_).Texts(),
             QStringList({"确定结账吗？", "列出的 2 笔记录中只结账了 0 笔。\n"
                                          "以下票号已结账或已不存在，未结账：T01、T02\n"
                                          "屏幕上的合计已过时，列表已重新查询。"}));
    QCOMPARE(settlementrecords::Ids(*db_), QStringList());
    QCOMPARE(settlementrecords::LinkRows(*db_), 0);
    // The pass is audited all the same: what it was to do and why it did none of it.
    QCOMPARE(
        audittrail::Rows(*db_),
        QStringList{"settle|partial|1|管理员|3|T03|2|0|2|0|0||以下票号已结账或已不存在，未结账：T01、T02"});
}

// Some listed sales were settled elsewhere since the search: the rest are settled, and the
// audit row names the ones skipped.
void SettleTest::partialPassIsAuditedWithWhatItSkipped() {
    setUp({soldAt("T01", "09:00:00", true), soldAt("T02", "10:00:00"), soldAt("T03", "11:00:00", true)});
    frame_->Search(March5, March7);
    db_->Execute("UPDATE tbl_saleinfo SET saleinfosettlement_date = '2024-03-05 18:00:00' WHERE "
                 "SaleInfo_TicketNO = 'T02'");

    frame_->Settle();

    const QStringList ids = settlementrecords::Ids(*db_);
    QCOMPARE(ids.size(), 1);
    QCOMPARE(settlementrecords::Tickets(*db_, ids.front()), QStringList({"T01", "T03"}));
    QCOMPARE(audittrail::Rows(*db_), QStringList{"settle|partial|1|管理员|3|T03|3|2|1|20|20|" + ids.front() +
                                                 "|以下票号已结账或已不存在，未结账：T02"});
}

void SettleTest::failureSettlesNothing_data() {
    QTest::addColumn<QString>("failing"); // a text of the failing batch
    QTest::addColumn<int>("number");      // the database's error number
    QTest::addColumn<bool>("rolledBack"); // by the database itself, as on a full disk
    QTest::addColumn<QString>("error");   // the database's text
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("rollbackSent");

    const QString failed = QStringLiteral("结账失败，没有结账任何记录。\n");
    const QString lock = QStringLiteral("Lock request time out period exceeded.");
    const QString lockMessage = failed + "另一台终端正在写入数据库，请稍后再试。\n数据库的消息：" + lock;
    const QString full = QStringLiteral("database or disk is full");
    QTest::newRow("another terminal's lock, at the second row")
        << "'T02'" << 1222 << false << lock << lockMessage << true;
    QTest::newRow("another terminal's lock, before the first row")
        << expected::begin() << 1222 << false << lock << lockMessage << false;
    // No false line about undoing: the database had undone it all already.
    QTest::newRow("a full disk, the database rolled back")
        << "'T03'" << 1105 << true << full << failed + full << false;
    QTest::newRow("the commit") << expected::commit() << 0 << false << full << failed + full << true;
    QTest::newRow("the record") << "INSERT INTO dbo.tbl_settlement (" << 0 << false << full << failed + full
                                << true;
    QTest::newRow("the record's tickets")
        << "INSERT INTO dbo.tbl_settlementticket" << 0 << false << full << failed + full << true;
    QTest::newRow("the record's totals, the database rolled back")
        << "INSERT INTO dbo.tbl_settlementpayment" << 1105 << true << full << failed + full << false;
}

// A failure anywhere in the pass settles nothing, says so, and lists the database as it is.
void SettleTest::failureSettlesNothing() {
    QFETCH(QString, failing);
    QFETCH(int, number);
    QFETCH(bool, rolledBack);
    QFETCH(QString, error);
    QFETCH(QString, message);
    QFETCH(bool, rollbackSent);
    setUp({soldAt("T01", "09:00:00", true), soldAt("T02", "10:00:00"), soldAt("T03", "11:00:00")});
    frame_->Search(March5, March7);
    if (rolledBack)
        db_->Faults().FailAndRollBackWhenContains(failing, error, number);
    else
        db_->Faults().FailWhenContains(failing, error, number);
    db_->StartRecording();

    frame_->Settle();

    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", message}));
    QCOMPARE((**presenter_).Messages().back().flags, MB_OK | MB_ICONERROR);
    for (const QString ticket : {"T01", "T02", "T03"})
        QCOMPARE(stamp(ticket), QString("|1"));
    QCOMPARE(settlementrecords::Ids(*db_), QStringList()); // no record without its stamps
    QCOMPARE(settlementrecords::LinkRows(*db_), 0);
    // The failure is audited, in a transaction of its own after the pass was undone.
    QCOMPARE(audittrail::Rows(*db_),
             QStringList{"settle|failed|1|管理员|3|T03|3|0|3||||" + message.mid(message.indexOf('\n') + 1)});
    const QStringList sent = db_->Sent();
    const qsizetype audited = audittrail::LastAuditInsert(sent);
    QVERIFY(audittrail::InOwnTransaction(sent, audited));
    QVERIFY(sent.indexOf(expected::rollback()) < audited);
    QCOMPARE(sent.contains(expected::rollback()), rollbackSent);
    // Then searched again: the list and the totals are the database's.
    COMPARE_TEXT(sent.mid(audited + 2), searchedAgain() << expected::netIncome() << expected::netCash());
    QCOMPARE(frame_->Tickets(), QStringList({"T01", "T02", "T03"}));
    QCOMPARE(frame_->Income(), QString("总收入金额：30 元"));
    QCOMPARE(frame_->Cash(), QString("应上交现金：10 元"));
    // The connection is out of its transaction: the next settle runs.
    (**presenter_).Clear();
    frame_->Settle();
    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    QVERIFY(!stamp("T02").startsWith("|"));
    const QStringList ids = settlementrecords::Ids(*db_);
    QCOMPARE(ids.size(), 1);
    QCOMPARE(settlementrecords::Tickets(*db_, ids.front()), QStringList({"T01", "T02", "T03"}));
    QCOMPARE(audittrail::Rows(*db_).value(1), "settle|done|1|管理员|3|T03|3|3|0|30|10|" + ids.front() + "|");
}

// The audit row itself cannot be written: the pass is undone with it (no settlement without its
// audit row), and the cashier is told both.
void SettleTest::auditRowThatFailsUndoesThePass() {
    setUp({soldAt("T01", "09:00:00", true), soldAt("T02", "10:00:00")});
    frame_->Search(March5, March7);
    db_->Faults().FailWhenContains("INSERT INTO dbo.tbl_audit", "database or disk is full");

    frame_->Settle();

    QCOMPARE(
        (**presenter_).Texts(),
        QStringList({"确定结账吗？", "结账失败，没有结账任何记录。\n操作记录（settle）未能写入：database or "
                                     "disk is full"}));
    for (const QString ticket : {"T01", "T02"})
        QCOMPARE(stamp(ticket), QString("|1"));
    QCOMPARE(settlementrecords::Ids(*db_), QStringList());
    // The failure's own row went in once the fault had passed.
    QCOMPARE(
        audittrail::Rows(*db_),
        QStringList{
            "settle|failed|1|管理员|3|T03|2|0|2||||操作记录（settle）未能写入：database or disk is full"});
}

// A long list shows its progress while it is settled, under a busy cursor.
void SettleTest::longListShowsProgressUnderBusyCursor() {
    QList<TestSale> sales;
    for (int n = 0; n < 250; ++n)
        sales.append(TestSale::Unsettled(QStringLiteral("L%1").arg(n, 3, 10, QLatin1Char('0')), "10", false,
                                         false,
                                         QStringLiteral("2024-03-05 %1:%2:00")
                                             .arg(8 + n / 60, 2, 10, QLatin1Char('0'))
                                             .arg(n % 60, 2, 10, QLatin1Char('0'))));
    setUp(sales);
    frame_->Search(March5, March7);
    QCOMPARE(frame_->Tickets().size(), 250);
    int shownMaximum = -1;
    ProgressWatch watch(shownMaximum);
    std::optional<Qt::CursorShape> cursorAtBegin;
    const int observer = db_->Connection().AddObserver([&](const QString& batch) {
        if (batch == expected::begin())
            cursorAtBegin = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                              : Qt::ArrowCursor;
    });

    frame_->Settle();

    db_->Connection().RemoveObserver(observer);
    QCOMPARE(shownMaximum, 250);
    QCOMPARE(cursorAtBegin, std::optional(Qt::BusyCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    QCOMPARE(db_->Column("select count(*) as n from tbl_saleinfo where saleinfosettlement_date is null", "n"),
             QStringList{"0"});
    QCOMPARE(frame_->Tickets(), QStringList());
}

void SettleTest::hoverPictures() {
    setUp({});
    QWidget* const window = host_->MainForm.get();
    TImage& button = frame_->SettleButton();
    QCOMPARE(button.Picture(), picture("settleunactive"));
    QVERIFY(picture("settleactive") != picture("settleunactive"));
    QTest::mouseMove(window, QPoint(2, 2));

    QTest::mouseMove(window, button.mapTo(window, QPoint(10, 10)));
    QCOMPARE(button.Picture(), picture("settleactive"));
    QTest::mouseMove(window, QPoint(2, 2));
    QCOMPARE(button.Picture(), picture("settleunactive"));
    QVERIFY((**presenter_).Messages().empty());
}

QTEST_MAIN(SettleTest)
#include "tst_settle.moc"
