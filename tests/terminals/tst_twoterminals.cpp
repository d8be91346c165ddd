// Two terminals on one database file, each an instance of the loaded module with its own
// connection: a list left open while the other terminal settles, voids or holds the write lock.
// Every case checks the rows in the database and the messages each cashier was shown.
#include "settlement/SettlementRecordRows.h"
#include "support/AuditTrailRows.h"
#include "support/BalancingFrame.h"
#include "support/RecordingPresenter.h"
#include "support/SecondTerminal.h"
#include "support/SettleFrame.h"
#include "support/TestHost.h"
#include "support/TestStocks.h"

#include "tsql/Engine.h"
#include "ui/Animation.h"

#include <QGuiApplication>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

const QDate March5(2024, 3, 5);
const QDate March6(2024, 3, 6);

// The fixture's sales of 5 March in list order (by sale time).
const QStringList march5{"T01", "T02", "T03", "T04", "T05", "T'06"};

} // namespace

class TwoTerminalsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settleOfAListAnotherTerminalSettled();
    void settleAfterAnotherTerminalVoided();
    void settleWaitsForAnotherTerminalsWrite();
    void bothTerminalsVoidTheSameTickets();
    void restoreOfATicketAnotherTerminalVoided();

private:
    QStringList messages() const { return (**presenter_).Texts(); }
    // The settlement time of a sale, empty when unsettled.
    QString settledAt(const QString& ticket);
    QStringList unsettled();

    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<SecondTerminal> other_;
};

void TwoTerminalsTest::initTestCase() {
    SetAnimationWaiting(false);
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

void TwoTerminalsTest::init() {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{
        .Stock = TestStock::Balancing, .ThroughTds = TicketingTestDatabase::ThroughTdsAsked()});
    other_ = std::make_unique<SecondTerminal>(*host_, [this](TADOConnection& c) { db_->OpenAnother(c); });
}

void TwoTerminalsTest::cleanup() {
    other_.reset();
    db_.reset();
    presenter_.reset();
}

QString TwoTerminalsTest::settledAt(const QString& ticket) {
    return db_->Value("select saleinfosettlement_date from tbl_saleinfo where SaleInfo_TicketNO = '" +
                          QString(ticket).replace("'", "''") + "'",
                      "saleinfosettlement_date");
}

QStringList TwoTerminalsTest::unsettled() {
    return db_->Column("select SaleInfo_TicketNO from tbl_saleinfo where saleinfosettlement_date is null "
                       "order by SaleInfo_SellTime",
                       "SaleInfo_TicketNO");
}

// Terminal A lists two days; terminal B settles the first of them; A then settles its stale
// list. B's settlement times stand, A settles only the rest and says its list was out of date.
void TwoTerminalsTest::settleOfAListAnotherTerminalSettled() {
    db_->Execute("INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                 "PaymentType_ID, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, "
                 "SYSUser_ID) VALUES ('B07', 'T07', 1, 1, 40, 0, '2024-03-06 10:00:00', 1, 1)");
    const SettleFrame a(*module_, host_->Record(&db_->Connection(), &db_->Permissions()));
    a.Search(March5, March6);
    QCOMPARE(a.Tickets(), march5 + QStringList{"T07"});
    QCOMPARE(a.Cash(), QString("应上交现金：200 元"));
    {
        const SettleFrame b(other_->Module(), other_->Record());
        b.Search(March5, March5);
        b.Settle();
        QCOMPARE(messages(), QStringList({"确定结账吗？", "结账成功！"}));
    }
    QCOMPARE(unsettled(), QStringList{"T07"});
    QStringList byB;
    for (const QString& ticket : march5)
        byB << settledAt(ticket);
    (**presenter_).Clear();

    a.Settle();

    QCOMPARE(messages(),
             QStringList({"确定结账吗？", "列出的 7 笔记录中只结账了 1 笔。\n"
                                          "以下票号已结账或已不存在，未结账：T01、T02、T03、T04、T05、T'06\n"
                                          "屏幕上的合计已过时，列表已重新查询。"}));
    QCOMPARE((**presenter_).Messages().back().flags, MB_OK | MB_ICONWARNING);
    for (qsizetype i = 0; i < march5.size(); ++i)
        QCOMPARE(settledAt(march5[i]), byB[i]); // B's times are not overwritten
    QVERIFY(!settledAt("T07").isEmpty());
    QCOMPARE(unsettled(), QStringList());
    // Each terminal's record holds exactly what it stamped: B the sales of 5 March, A only T07.
    const QStringList ids = settlementrecords::Ids(*db_);
    QCOMPARE(ids.size(), 2);
    const QStringList records = settlementrecords::Records(*db_);
    QCOMPARE(records[0], byB[0] + "|1|管理员|T04|||2024-03-05 00:00:00|2024-03-05 23:59:59|475.5|160|NULL");
    QCOMPARE(records[1],
             settledAt("T07") + "|1|管理员|T03|||2024-03-05 00:00:00|2024-03-06 23:59:59|40|40|NULL");
    QStringList sortedMarch5 = march5;
    sortedMarch5.sort();
    QCOMPARE(settlementrecords::Tickets(*db_, ids[0]), sortedMarch5);
    QCOMPARE(settlementrecords::Payments(*db_, ids[0]),
             QStringList({"储值卡|3|280|0|0", "挂账|1|35.5|0|0", "现金|2|160|0|0"}));
    QCOMPARE(settlementrecords::Tickets(*db_, ids[1]), QStringList{"T07"});
    QCOMPARE(settlementrecords::Payments(*db_, ids[1]), QStringList{"现金|1|40|0|0"});
    QCOMPARE(a.Tickets(), QStringList());
    QCOMPARE(a.Income(), QString("总收入金额：0 元"));
    QCOMPARE(a.Cash(), QString("应上交现金：0 元"));
    // Each terminal audited its own pass: B all it listed, A the one it settled and the rest skipped.
    QCOMPARE(audittrail::Rows(*db_),
             QStringList({"settle|done|1|管理员|4|T04|6|6|0|475.5|160|" + ids[0] + "|",
                          "settle|partial|1|管理员|3|T03|7|1|6|40|40|" + ids[1] +
                              "|以下票号已结账或已不存在，未结账：T01、T02、T03、T04、T05、T'06"}));
}

// Terminal B voids a sale that terminal A has listed; A's settle leaves it out and names it.
void TwoTerminalsTest::settleAfterAnotherTerminalVoided() {
    const SettleFrame a(*module_, host_->Record(&db_->Connection(), &db_->Permissions()));
    a.Search(March5, March5);
    QCOMPARE(a.Cash(), QString("应上交现金：160 元"));
    {
        const BalancingFrame b(other_->Module(), other_->Record());
        b.Search(March5);
        b.ClickMark("T03");
        b.ClickButton("img_Process");
        QCOMPARE(messages(), QStringList{"平账成功！"});
    }
    (**presenter_).Clear();

    a.Settle();

    QCOMPARE(messages(), QStringList({"确定结账吗？", "列出的 6 笔记录中只结账了 5 笔。\n"
                                                      "以下票号已结账或已不存在，未结账：T03\n"
                                                      "屏幕上的合计已过时，列表已重新查询。"}));
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from InvalidTicket_Tbl", "SaleInfo_TicketNO"),
             QStringList{"T03"});
    QCOMPARE(
        db_->Column("select SaleInfo_TicketNO from tbl_saleinfo where saleinfosettlement_date is not null "
                    "order by SaleInfo_SellTime",
                    "SaleInfo_TicketNO"),
        QStringList({"T01", "T02", "T04", "T05", "T'06"}));
    QCOMPARE(a.Tickets(), QStringList());
    QCOMPARE(a.Cash(), QString("应上交现金：0 元"));
}

// Terminal B holds the write lock, having settled T02 in its open transaction, while A settles
// the same list: A waits under a busy cursor, then settles the rest; T02 keeps B's time.
void TwoTerminalsTest::settleWaitsForAnotherTerminalsWrite() {
    const SettleFrame a(*module_, host_->Record(&db_->Connection(), &db_->Permissions()));
    a.Search(March5, March5);
    std::atomic<bool> locked = false;
    std::string failure;
    std::thread b([&, path = db_->Path().toStdString()] {
        try {
            const std::unique_ptr<tsql::Session> session = tsql::Session::open(path);
            session->execute("BEGIN TRANSACTION");
            session->execute("UPDATE tbl_saleinfo SET saleinfosettlement_date = '2024-03-05 18:00:00', "
                             "saleinfo_flag = 0 WHERE SaleInfo_TicketNO = 'T02'");
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            session->execute("COMMIT TRANSACTION");
        } catch (const std::exception& error) {
            failure = error.what();
            locked = true;
        }
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::optional<Qt::CursorShape> cursorAtBegin;
    const int observer = db_->Connection().AddObserver([&](const QString& batch) {
        if (batch == QStringLiteral("BEGIN TRANSACTION") && QGuiApplication::overrideCursor())
            cursorAtBegin = QGuiApplication::overrideCursor()->shape();
    });
    QElapsedTimer waited;
    waited.start();

    a.Settle();

    const qint64 elapsed = waited.elapsed();
    b.join();
    db_->Connection().RemoveObserver(observer);
    QCOMPARE(QString::fromStdString(failure), QString());
    QVERIFY2(elapsed >= 200, qPrintable(QString::number(elapsed))); // it waited for B's commit
    QCOMPARE(cursorAtBegin, std::optional(Qt::BusyCursor));
    QCOMPARE(messages(), QStringList({"确定结账吗？", "列出的 6 笔记录中只结账了 5 笔。\n"
                                                      "以下票号已结账或已不存在，未结账：T02\n"
                                                      "屏幕上的合计已过时，列表已重新查询。"}));
    QCOMPARE(settledAt("T02"), QString("2024-03-05 18:00:00"));
    const QString byA = settledAt("T01");
    QVERIFY(!byA.isEmpty() && byA != settledAt("T02"));
    for (const char* const ticket : {"T03", "T04", "T05", "T'06"})
        QCOMPARE(settledAt(ticket), byA); // one time for the whole pass
    // A's record links what A stamped, not T02.
    const QStringList ids = settlementrecords::Ids(*db_);
    QCOMPARE(ids.size(), 1);
    QCOMPARE(settlementrecords::Tickets(*db_, ids.front()),
             QStringList({"T'06", "T01", "T03", "T04", "T05"}));
    QCOMPARE(settlementrecords::Payments(*db_, ids.front()),
             QStringList({"储值卡|3|280|0|0", "现金|2|160|0|0"}));
}

// Both terminals list and mark the same two tickets; B voids them, then A. Each ticket is
// archived once and taken off its organisation and account once; A is told it voided none.
void TwoTerminalsTest::bothTerminalsVoidTheSameTickets() {
    const BalancingFrame a(*module_, *host_, *db_);
    const BalancingFrame b(other_->Module(), other_->Record());
    for (const BalancingFrame* const frame : {&a, &b}) {
        frame->Search(March5);
        frame->ClickMark("T01");
        frame->ClickMark("T02");
    }
    b.ClickButton("img_Process");
    QCOMPARE(messages(), QStringList{"平账成功！"});
    (**presenter_).Clear();

    a.ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"销售记录中已没有以下票号，未平账：T01、T02"});
    QCOMPARE((**presenter_).Messages().back().flags, MB_OK | MB_ICONWARNING);
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from InvalidTicket_Tbl order by SaleInfo_TicketNO",
                         "SaleInfo_TicketNO"),
             QStringList({"T01", "T02"}));
    QCOMPARE(db_->Value("select Organization_sellsum from Tbl_organization where Organization_Id = 5",
                        "Organization_sellsum"),
             QString("95"));
    QCOMPARE(db_->Value("select Organization_Sellmoney from Tbl_organization where Organization_Id = 5",
                        "Organization_Sellmoney"),
             QString("4814.5"));
    QCOMPARE(db_->Value("select count(*) as n from tbl_orgstored", "n"), QString("2"));
    QCOMPARE(db_->Column("select orgaccount_storedvalue from tbl_orgaccount order by orgaccount_id",
                         "orgaccount_storedvalue"),
             QStringList({"1150", "464.5", "300"}));
    QCOMPARE(a.Tickets(), QStringList({"T03", "T04", "T05", "T'06"}));
    QCOMPARE(
        audittrail::Rows(*db_),
        QStringList({"void|done|1|管理员|4|T04|2|2|0|185.5|||",
                     "void|partial|1|管理员|3|T03|2|0|2|0|||销售记录中已没有以下票号，未平账：T01、T02"}));
}

// Terminal B voids a ticket that terminal A has marked to restore: A restores the rest and
// names the one it could not.
void TwoTerminalsTest::restoreOfATicketAnotherTerminalVoided() {
    const BalancingFrame a(*module_, *host_, *db_);
    a.Search(March5);
    a.ClickMark("T01");
    a.ClickMark("T03");
    {
        const BalancingFrame b(other_->Module(), other_->Record());
        b.Search(March5);
        b.ClickMark("T01");
        b.ClickButton("img_Process");
        QCOMPARE(messages(), QStringList{"平账成功！"});
    }
    (**presenter_).Clear();

    a.ClickButton("img_restore");

    QCOMPARE(messages(), QStringList{"已恢复 1 张票。\n销售记录中已没有以下票号，未恢复：T01"});
    QCOMPARE(
        db_->Value("select SaleInfo_Flag from tbl_saleinfo where SaleInfo_TicketNO = 'T03'", "SaleInfo_Flag"),
        QString("0"));
    QCOMPARE(db_->Value("select count(*) as n from tbl_saleinfo where SaleInfo_TicketNO = 'T01'", "n"),
             QString("0"));
    QCOMPARE(a.Tickets(), QStringList({"T02", "T03", "T04", "T05", "T'06"}));
    QCOMPARE(
        audittrail::Rows(*db_),
        QStringList({"void|done|1|管理员|4|T04|1|1|0|150|||",
                     "restore|partial|1|管理员|3|T03|2|1|1|100|||销售记录中已没有以下票号，未恢复：T01"}));
}

QTEST_MAIN(TwoTerminalsTest)
#include "tst_twoterminals.moc"
