// Voiding and restoring marked tickets through the loaded module on a real embedded database:
// the statements sent, byte for byte, and the rows of the sales, the archive, the
// organisations, the accounts and the ledger afterwards; each ticket all or nothing when a
// statement fails, and the failure reported instead of success.
#include "support/AuditTrailRows.h"
#include "support/BalancingFrame.h"
#include "support/ExpectedStatements.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TestStocks.h"
#include "support/TextDifference.h"

#include "ui/Animation.h"

#include <QProgressDialog>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// These shared transaction batches let the failure tests look for the exact rollback text in
// Sent().
const QString begin = expected::begin();
const QString commit = expected::commit();
const QString rollback = expected::rollback();
const QString operatorId = QStringLiteral("1"); // the test host's user
const QString terminalId = QStringLiteral("3"); // and terminal

using expected::quoted;

// Formats with four decimals, then strips trailing zeros and a dot left bare: 35.5 gives "35.5000"
// and then "35.5"; 150 gives "150"; 10.5 keeps its inner zero as "10.5".
QString amount(double value) {
    return QString::number(value, 'f', 4).remove(QRegularExpression("\\.?0+$"));
}

// What the module sends to void one ticket, in order, with the pass's and the correction's time.
QStringList voidBatches(const TestSale& sale, const QString& passTime, const QString& correctionTime) {
    const QString organisation = QString::number(sale.Organisation);
    const QString paymentType = QString::number(sale.PaymentType);
    // Every ticket starts with its transaction and the two lookups. The organisation update is
    // sent only for a non-zero organisation, so T03 sends seven batches, T05 eight, and T01, T02,
    // T04 and T'06 ten.
    QStringList batches{begin, expected::saleLookup(sale.Ticket), expected::refundLookup(sale.Ticket)};
    if (sale.Organisation != 0)
        batches << expected::organisationUpdate(QString::number(sale.Tourists - sale.Free),
                                                amount(sale.Total.toDouble()), organisation);
    // The account lookup is expected for every ticket, including cash sales and organisation 0.
    batches << expected::archiveAndDelete(operatorId, passTime, sale.Ticket)
            << expected::archiveLookup(sale.Ticket, passTime)
            << expected::accountLookup(organisation, paymentType);
    if (sale.PaymentType == 2 || sale.PaymentType == 3) {
        // With no matching fixture account, as for T04 at organisation 7, the ledger gets a quoted
        // single space as its account.
        QString account = quoted(" ");
        for (const FixtureAccount& candidate : BalancingStock::Accounts()) {
            if (candidate.Organisation == sale.Organisation && candidate.PaymentType == sale.PaymentType)
                account = QString::number(candidate.Id);
        }
        // Type 2 gets a positive ledger amount and "+" on the balance; type 3 gets the negative
        // amount and "-". T02 therefore records −35.5 and lowers account 2 by 35.5.
        const bool prepaid = sale.PaymentType == 2;
        batches << expected::ledgerEntry(organisation, account, correctionTime, terminalId, operatorId,
                                         (prepaid ? "" : "-") + amount(sale.Total.toDouble()), sale.TicketId)
                << expected::balanceUpdate(prepaid ? '+' : '-', amount(sale.Total.toDouble()), organisation,
                                           paymentType);
    }
    batches << commit;
    return batches;
}

// The pass's audit row by the test host's user at its terminal: "action|outcome|user id|user|
// terminal id|terminal no|marked|done|skipped|amount|cash|settlement|detail".
QString auditRow(const QString& action, const QString& outcome, int marked, int done, int skipped,
                 const QString& amountDone, const QString& detail = {}) {
    // Each chained arg fills the next open placeholder: action and outcome, then the three counts,
    // then amount and detail. The user, the terminal and the two slots after the amount are fixed,
    // so auditRow("void", "done", 2, 2, 0, "185.5") ends in "|2|2|0|185.5|||".
    return QStringLiteral("%1|%2|1|管理员|3|T03|%3|%4|%5|%6|||%7")
        .arg(action, outcome)
        .arg(marked)
        .arg(done)
        .arg(skipped)
        .arg(amountDone, detail);
}

QString restoreBatch(const QString& ticket) {
    return expected::restore(ticket);
}

// The search of the balancing list on the fixture's day, both batches.
QStringList searchBatches() {
    // Every pass, whether it succeeds or fails, is expected to end with these two batches as the
    // list is searched again.
    const expected::List list = expected::List::Balancing;
    return {expected::search(list, "", "", "2024-03-05 00:00:00", "2024-03-05 23:59:59"),
            expected::reopen(list)};
}

// Records whether a progress dialog was shown, and its range.
class ProgressWatch : public QObject {
public:
    // The filter sits on the application, so it sees the Show event of any widget. Only a
    // QProgressDialog is recorded, and ShownMaximum stays −1 if none appears. Returning false lets
    // every event through unchanged.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    int ShownMaximum = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* const dialog = qobject_cast<QProgressDialog*>(watched))
                ShownMaximum = dialog->maximum();
        }
        return false;
    }
};

} // namespace

class VoidRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void twoTicketsVoidedInOnePass();
    void eachKindOfTicketIsVoided_data();
    void eachKindOfTicketIsVoided();
    void failureLeavesThatTicketWhole_data();
    void failureLeavesThatTicketWhole();
    void ticketGoneFromSalesIsSkippedAndNamed();
    void listTotalThatIsNoNumberFailsItsTicket();
    void prepaidVoidPastTheMoneyLimitChangesNothing();
    void negativeAmountsKeepTheirStatementsWhole();
    void manyTicketsShowProgress();
    void olderArchiveCopyOfTheNumberIsNotRead();
    void partlyRefundedSaleIsSkippedAndNamed();
    void failureTheDatabaseUndidAddsNoFalseLine();
    void auditRowThatFailsIsReported();
    void restoreClearsFlagOfMarkedTicketsOnly();
    void restoreFailureIsReported();
    void userWithoutVoidRightCanRestore();
    void noMarksSendNothing_data();
    void noMarksSendNothing();
    void noTicketsListedSendNothing_data();
    void noTicketsListedSendNothing();

private:
    // The fixture's day listed, the tickets marked by clicks on their check boxes, and
    // recording from here on.
    void listAndMark(const QStringList& tickets);
    // Checks every organisation's totals, every account's balance and the ledger against the
    // fixture with exactly the given tickets voided, and those tickets archived and gone.
    void verifyVoided(const QStringList& voided);
    // The texts of every message shown in this test, in order.
    QStringList messages() const { return (**presenter_).Texts(); }
    // The marked tickets in list order.
    QStringList inListOrder(const QStringList& tickets) const;

    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<BalancingFrame> frame_;
};

void VoidRestoreTest::initTestCase() {
    SetAnimationWaiting(false);
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

void VoidRestoreTest::init() {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{
        .Stock = TestStock::Balancing, .ThroughTds = TicketingTestDatabase::ThroughTdsAsked()});
    frame_ = std::make_unique<BalancingFrame>(*module_, *host_, *db_);
}

// The frame is built on db_ and the module, so it is released before them.
void VoidRestoreTest::cleanup() {
    frame_.reset();
    db_.reset();
    presenter_.reset();
}

// Marks are checked before recording starts, so Sent() later holds only what the button sends. An
// empty list of tickets lists the day with nothing marked.
void VoidRestoreTest::listAndMark(const QStringList& tickets) {
    frame_->Search(BalancingStock::SaleDay());
    for (const QString& ticket : tickets)
        frame_->ClickMark(ticket);
    for (const QString& ticket : tickets)
        QCOMPARE(frame_->MarkOf(ticket), QString("True"));
    db_->StartRecording();
}

// Filters the grid's ticket order down to the given set. Expected batches are built in this order
// because the passes are expected to walk the marked tickets as listed.
QStringList VoidRestoreTest::inListOrder(const QStringList& tickets) const {
    QStringList ordered;
    for (const QString& ticket : frame_->Tickets()) {
        if (tickets.contains(ticket))
            ordered << ticket;
    }
    return ordered;
}

void VoidRestoreTest::verifyVoided(const QStringList& voided) {
    // Expected organisation totals (tourists, money) and account balances start from the fixture
    // and are reduced below for each voided sale.
    std::map<int, std::pair<int, double>> organisations;
    for (const FixtureOrganisation& organisation : BalancingStock::Organisations())
        organisations[organisation.Id] = {organisation.SellSum, organisation.SellMoney};
    std::map<std::pair<int, int>, double> balances;
    for (const FixtureAccount& account : BalancingStock::Accounts())
        balances[{account.Organisation, account.PaymentType}] = account.Balance;
    QStringList ledger;
    // Each fixture sale must be in exactly one of tbl_saleinfo and InvalidTicket_Tbl, matched by
    // its ticket id.
    for (const TestSale& sale : BalancingStock::Sales()) {
        const QString where = "where SaleInfo_TicketNO = " + quoted(sale.Ticket);
        const bool gone = voided.contains(sale.Ticket);
        QCOMPARE(db_->Column("select SaleInfo_TicketID from tbl_saleinfo " + where, "SaleInfo_TicketID"),
                 gone ? QStringList() : QStringList{sale.TicketId});
        QCOMPARE(db_->Column("select SaleInfo_TicketID from InvalidTicket_Tbl " + where, "SaleInfo_TicketID"),
                 gone ? QStringList{sale.TicketId} : QStringList());
        if (!gone)
            continue;
        // Organisation 0 has no entry in the map, so T03 changes no totals.
        if (organisations.contains(sale.Organisation)) {
            // Net tourists and total come off: voiding T01 and T02 leaves organisation 5 at 100 −
            // 3 − 2 = 95 and 5000 − 150 − 35.5 = 4814.5.
            organisations[sale.Organisation].first -= sale.Tourists - sale.Free;
            organisations[sale.Organisation].second -= sale.Total.toDouble();
        }
        if (sale.PaymentType != 2 && sale.PaymentType != 3)
            continue;
        // Type 2 totals go back onto the balance and type 3 totals come off it. T01 takes account
        // 1 from 1000 to 1150, and T02 takes account 2 from 500 to 464.5.
        const double change = sale.PaymentType == 2 ? sale.Total.toDouble() : -sale.Total.toDouble();
        // Without a matching account, as for T04, no balance changes, yet a ledger line is still
        // expected with a single space as the account.
        QString account = " ";
        if (const auto found = balances.find({sale.Organisation, sale.PaymentType});
            found != balances.end()) {
            found->second += change;
            for (const FixtureAccount& candidate : BalancingStock::Accounts()) {
                if (candidate.Organisation == sale.Organisation && candidate.PaymentType == sale.PaymentType)
                    account = QString::number(candidate.Id);
            }
        }
        // The expected ledger row follows the column list below: type 1, payment 0, the signed
        // amount, stored value 0, the fixed memo, bank order 0, bank info a space, flag 0.
        ledger << QStringList{sale.TicketId,
                              QString::number(sale.Organisation),
                              account,
                              "1",
                              terminalId,
                              operatorId,
                              "0",
                              amount(change),
                              "0",
                              "废票平帐",
                              "0",
                              " ",
                              "0"}
                      .join('|');
    }
    // Every organisation and every account is checked, voided or not, so an update that hits the
    // wrong row fails.
    for (const auto& [id, totals] : organisations) {
        const QString where = " from Tbl_organization where Organization_Id = " + QString::number(id);
        QCOMPARE(db_->Value("select Organization_sellsum" + where, "Organization_sellsum").toInt(),
                 totals.first);
        QCOMPARE(db_->Value("select Organization_Sellmoney" + where, "Organization_Sellmoney").toDouble(),
                 totals.second);
    }
    for (const auto& [key, balance] : balances) {
        QCOMPARE(
            db_->Value(QString("select orgaccount_storedvalue from tbl_orgaccount where organization_id = %1 "
                               "and paymenttype_id = %2")
                           .arg(key.first)
                           .arg(key.second),
                       "orgaccount_storedvalue")
                .toDouble(),
            balance);
    }
    const QStringList columns{"Saleinfo_ticketid", "Organization_id",     "OrgAccount_id",
                              "Orgstored_type",    "Terminal_id",         "Sysuser_id",
                              "Orgstored_payment", "Orgstored_value",     "Orgaccount_storedvalue",
                              "Orgstored_memo",    "Orgstored_bankorder", "Bankinfo_id",
                              "Orgstored_flag"};
    QStringList stored;
    const QStringList tickets =
        db_->Column("select Saleinfo_ticketid from tbl_orgstored", "Saleinfo_ticketid");
    // Each column is fetched by ticket id through Value, so the check expects exactly one ledger
    // row per ticket id.
    for (const QString& ticketId : tickets) {
        QStringList values;
        for (const QString& column : columns)
            values << db_->Value("select " + column +
                                     " from tbl_orgstored where Saleinfo_ticketid = " + quoted(ticketId),
                                 column);
        stored << values.join('|');
    }
    // Both sides are sorted, so the order in which the entries were written does not matter.
    stored.sort();
    ledger.sort();
    QCOMPARE(stored, ledger);
    // Ids made by the database, one new per entry.
    const QStringList ids = db_->Column("select orgstored_id from tbl_orgstored", "orgstored_id");
    for (const QString& id : ids)
        QVERIFY2(QRegularExpression("^[0-9A-F]{32}$").match(id).hasMatch(), qPrintable(id));
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

void VoidRestoreTest::twoTicketsVoidedInOnePass() {
    listAndMark({"T01", "T02"});
    const QStringList order = inListOrder({"T01", "T02"});
    // Fixed-width timestamps compare as text in time order, so before and after bracket whatever
    // time the pass stamps.
    const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");

    frame_->ClickButton("img_Process");

    const QString after = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    QCOMPARE(messages(), QStringList{"平账成功！"});
    QCOMPARE((**presenter_).Messages().front().caption, QString("信息提示"));
    QCOMPARE((**presenter_).Messages().front().flags, 0x40);
    verifyVoided({"T01", "T02"});
    QCOMPARE(db_->Value("select Organization_sellsum from Tbl_organization where Organization_Id = 5",
                        "Organization_sellsum"),
             QString("95")); // 5 tourists with 2 free, then 2
    const QStringList passTimes = db_->Column(
        "select ProcessingTime from InvalidTicket_Tbl order by SaleInfo_TicketNO", "ProcessingTime");
    // Both archive rows share one pass time, and that time lies inside the bracket.
    QCOMPARE(passTimes.size(), 2);
    QCOMPARE(passTimes[0], passTimes[1]);
    QVERIFY(before <= passTimes[0] && passTimes[0] <= after);
    QCOMPARE(db_->Column("select ProcessingUserID from InvalidTicket_Tbl", "ProcessingUserID"),
             QStringList({operatorId, operatorId}));
    QCOMPARE(db_->Column("select ProcessingCase from InvalidTicket_Tbl", "ProcessingCase"),
             QStringList({"作废", "作废"}));
    // Ledger times are per ticket: none is earlier than the pass time, and they do not decrease in
    // list order.
    const auto correctionTime = [&](const QString& ticket) {
        return db_->Value("select Orgstored_Time from tbl_orgstored where Saleinfo_ticketid = " +
                              quoted(BalancingStock::Sale(ticket).TicketId),
                          "Orgstored_Time");
    };
    QVERIFY(passTimes[0] <= correctionTime(order[0]) && correctionTime(order[0]) <= correctionTime(order[1]));
    QVERIFY(correctionTime(order[1]) <= after);

    // Each ticket's ten batches in list order, then the search; the audit row's own batches are
    // stripped from Sent() before comparing.
    const QStringList expected =
        voidBatches(BalancingStock::Sale(order[0]), passTimes[0], correctionTime(order[0])) +
        voidBatches(BalancingStock::Sale(order[1]), passTimes[0], correctionTime(order[1])) + searchBatches();
    // The pass's one audit row, after its tickets, in a transaction of its own.
    COMPARE_TEXT(audittrail::WithoutAuditRow(db_->Sent(), true), expected);
    // Two marked, two done, none skipped, and 150 + 35.5 = 185.5.
    QCOMPARE(audittrail::Rows(*db_), QStringList{auditRow("void", "done", 2, 2, 0, "185.5")});
    QCOMPARE(audittrail::Times(*db_), QStringList{passTimes[0]});
    // The search afterwards lists four of the six sales and shows no marked total.
    QCOMPARE(frame_->Tickets().size(), 4);
    QVERIFY(!frame_->Tickets().contains("T01"));
    QVERIFY(!frame_->Tickets().contains("T02"));
    QCOMPARE(frame_->Total(), QString("合计："));
}

// Between them, the rows cover each branch of voidBatches: with and without the organisation
// update, and with and without the ledger and balance pair.
void VoidRestoreTest::eachKindOfTicketIsVoided_data() {
    QTest::addColumn<QString>("ticket");
    QTest::newRow("organisation 0, paid cash") << "T03";
    QTest::newRow("organisation without an account") << "T04";
    QTest::newRow("organisation, paid cash") << "T05";
    QTest::newRow("a quote in the ticket number") << "T'06";
    QTest::newRow("paid from a prepaid account") << "T01";
    QTest::newRow("charged to an account") << "T02";
}

void VoidRestoreTest::eachKindOfTicketIsVoided() {
    QFETCH(QString, ticket);
    listAndMark({ticket});

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"平账成功！"});
    verifyVoided({ticket});
    const TestSale& sale = BalancingStock::Sale(ticket);
    const QString passTime = db_->Value("select ProcessingTime from InvalidTicket_Tbl", "ProcessingTime");
    // Cash tickets write no ledger row, so value(0) yields an empty time, which voidBatches never
    // uses for them.
    const QStringList correctionTimes =
        db_->Column("select Orgstored_Time from tbl_orgstored", "Orgstored_Time");
    COMPARE_TEXT(audittrail::WithoutAuditRow(db_->Sent(), true),
                 voidBatches(sale, passTime, correctionTimes.value(0)) + searchBatches());
    QCOMPARE(audittrail::Rows(*db_),
             QStringList{auditRow("void", "done", 1, 1, 0, amount(sale.Total.toDouble()))});
    QVERIFY(!frame_->Tickets().contains(ticket));
}

void VoidRestoreTest::failureLeavesThatTicketWhole_data() {
    // The rows number the ten batches that a ticket with both an organisation and an account
    // sends, in voidBatches' order, so each row fails one statement of the second ticket.
    QTest::addColumn<int>("statement"); // of the second ticket, from 1
    const char* const statements[] = {"transaction begun",
                                      "sales lookup",
                                      "refund lookup",
                                      "organisation totals",
                                      "archive and delete",
                                      "archive lookup",
                                      "account lookup",
                                      "ledger entry",
                                      "balance",
                                      "commit"};
    int number = 0;
    for (const char* const name : statements)
        QTest::newRow(name) << ++number;
}

void VoidRestoreTest::failureLeavesThatTicketWhole() {
    QFETCH(int, statement);
    listAndMark({"T01", "T02"});
    const QStringList order = inListOrder({"T01", "T02"});
    // T01 and T02 both send ten batches, so the failure lands on the given statement of whichever
    // comes second in the list.
    const int firstTicketBatches = 10; // each of the two sends ten
    db_->Faults().FailNth(firstTicketBatches + statement, "injected failure");

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"票号 " + order[1] +
                                     " 平账失败：injected failure\n此前已平账 1 张票，其后的票未处理。"});
    QCOMPARE((**presenter_).Messages().front().caption, QString("信息提示"));
    QCOMPARE((**presenter_).Messages().front().flags, 0x10);
    // The first ticket is voided in full and the second is left whole, whichever of its statements
    // failed.
    verifyVoided({order[0]});
    const QStringList sent = db_->Sent();
    COMPARE_TEXT(sent.mid(0, firstTicketBatches),
                 voidBatches(BalancingStock::Sale(order[0]),
                             db_->Value("select ProcessingTime from InvalidTicket_Tbl", "ProcessingTime"),
                             db_->Value("select Orgstored_Time from tbl_orgstored", "Orgstored_Time")));
    // Up to the failing one, then undone unless nothing was begun, then the pass audited in a
    // transaction of its own, then the list searched again.
    const QStringList rest = sent.mid(firstTicketBatches);
    // The batches up to and including the failing one, a rollback unless the failure was the begin
    // itself, three for the audit row in its own transaction, and two for the search. Failing the
    // organisation totals (4) gives 4 + 1 + 3 + 2 = 10.
    QCOMPARE(rest.size(), statement + (statement > 1 ? 1 : 0) + 3 + 2);
    if (statement > 1)
        QCOMPARE(rest[statement], rollback);
    QVERIFY(audittrail::InOwnTransaction(rest, rest.size() - 4));
    COMPARE_TEXT(rest.mid(rest.size() - 2), searchBatches());
    // Failed: 2 marked, 1 done, the first ticket's amount, and the second ticket named in the
    // detail.
    QCOMPARE(audittrail::Rows(*db_),
             QStringList{auditRow("void", "failed", 2, 1, 0,
                                  amount(BalancingStock::Sale(order[0]).Total.toDouble()),
                                  "票号 " + order[1] + " 失败：injected failure")});
    QVERIFY(!frame_->Tickets().contains(order[0]));
    QVERIFY(frame_->Tickets().contains(order[1]));
    QCOMPARE(frame_->Total(), QString("合计："));
}

void VoidRestoreTest::ticketGoneFromSalesIsSkippedAndNamed() {
    listAndMark({"T03", "T01"});
    // T03 is deleted after being listed and marked, so the pass meets a marked ticket that the
    // sales no longer hold.
    db_->Execute("delete from tbl_saleinfo where SaleInfo_TicketNO = 'T03'");

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"已平账 1 张票。\n销售记录中已没有以下票号，未平账：T03"});
    QCOMPARE((**presenter_).Messages().front().flags, MB_OK | MB_ICONWARNING);
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from InvalidTicket_Tbl", "SaleInfo_TicketNO"),
             QStringList{"T01"});
    const QStringList sent = db_->Sent();
    const qsizetype lookup = sent.indexOf(expected::saleLookup("T03"));
    // lookup > 0 guards the index before it. T03's transaction is begun, its lookup finds nothing,
    // and it is rolled back at once.
    QVERIFY(lookup > 0);
    QCOMPARE(sent[lookup - 1], begin);
    QCOMPARE(sent[lookup + 1], rollback);
    QCOMPARE(sent.filter("Update Tbl_organization").size(), 1); // T01's alone
    // Only T01 came off organisation 5: 100 − 3 = 97.
    QCOMPARE(db_->Value("select Organization_sellsum from Tbl_organization where Organization_Id = 5",
                        "Organization_sellsum"),
             QString("97"));
    // Partial: 2 marked, 1 done, 1 skipped, and T01's 150 as the amount.
    QCOMPARE(audittrail::Rows(*db_), QStringList{auditRow("void", "partial", 2, 1, 1, "150",
                                                          "销售记录中已没有以下票号，未平账：T03")});
}

// A list whose total is no number: the ticket fails before its ledger entry, and the
// statements it had already sent are undone.
void VoidRestoreTest::listTotalThatIsNoNumberFailsItsTicket() {
    frame_->Search(BalancingStock::SaleDay());
    // Rebuilds #tovrask through #changed with a text total column. T01's total becomes a string
    // that is not a number, while the other rows keep their totals converted to text.
    db_->Execute(
        "select ItemNO, SeletedNo, saleinfo_SellTime, SYSUser_Name, SaleInfo_ticketno, TicketType_Name, "
        "SaleInfo_TouristSum, SaleInfo_UnitPrice, CASE WHEN SaleInfo_ticketno = 'T01' THEN "
        "'150 where 1=1 --' ELSE CONVERT(varchar(30), SaleInfo_TotalPrice) END AS SaleInfo_TotalPrice, "
        "PaymentType_Name, SaleInfo_CheckFlag, saleinfo_SettlementStatues, saleinfo_flag into #changed "
        "from #tovrask\n"
        "drop table #tovrask\n"
        "select * into #tovrask from #changed\n"
        "drop table #changed");
    frame_->ClickButton("img_SubSelect"); // the list read again, every row marked
    frame_->ClickButton("img_SubSelect"); // and unmarked
    frame_->ClickMark("T01");
    QCOMPARE(frame_->MarkOf("T01"), QString("True"));
    (**presenter_).Clear(); // the total of such a list cannot be summed; the platform said so
    db_->StartRecording();

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(),
             QStringList{
                 "票号 T01 平账失败：票款不是数字：'150 where 1=1 --'\n此前已平账 0 张票，其后的票未处理。"});
    verifyVoided({});
    // No ledger insert went out and the ticket's transaction was rolled back; verifyVoided({}) has
    // already shown every table as in the fixture.
    QVERIFY(db_->Sent().filter("insert into tbl_orgstored").isEmpty());
    QVERIFY(db_->Sent().contains(rollback));
    // Failed: 1 marked, 0 done, amount 0.
    QCOMPARE(audittrail::Rows(*db_),
             QStringList{auditRow("void", "failed", 1, 0, 0, "0",
                                  "票号 T01 失败：票款不是数字：'150 where 1=1 --'")});
}

// A prepaid ticket paid back into an account that the refund would carry past money's range:
// the engine refuses the sum (8115) instead of storing a wrapped balance, the ticket's whole
// transaction is undone, and the cashier reads the failure, never "平账成功！".
void VoidRestoreTest::prepaidVoidPastTheMoneyLimitChangesNothing() {
    const QString nearLimit = "922337203685477.5000"; // T01's 150 takes it past 922337203685477.5807
    db_->Execute("update tbl_orgaccount set orgaccount_storedvalue = " + nearLimit +
                 " where orgaccount_id = 1");
    // The ledger's row count before the pass, compared afterwards to show that no entry survived.
    const QString ledger = db_->Value("select count(*) as n from tbl_orgstored", "n");
    listAndMark({"T01"});

    frame_->ClickButton("img_Process");

    const QStringList shown = messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().startsWith("票号 T01 平账失败："), qPrintable(shown.front()));
    QVERIFY2(shown.front().contains("Arithmetic overflow error"), qPrintable(shown.front()));
    QVERIFY(!shown.front().contains("平账成功"));
    QCOMPARE((**presenter_).Messages().front().flags, 0x10);
    QVERIFY(db_->Sent().contains(rollback));
    // Read back: the balance, the sale, the archive, the ledger and the organisation as before.
    QCOMPARE(db_->Value("select orgaccount_storedvalue from tbl_orgaccount where orgaccount_id = 1",
                        "orgaccount_storedvalue"),
             QString("922337203685477.5"));
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from tbl_saleinfo where SaleInfo_TicketNO = 'T01'",
                         "SaleInfo_TicketNO"),
             QStringList{"T01"});
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from InvalidTicket_Tbl", "SaleInfo_TicketNO"),
             QStringList{});
    QCOMPARE(db_->Value("select count(*) as n from tbl_orgstored", "n"), ledger);
    QCOMPARE(db_->Value("select Organization_sellsum from Tbl_organization where Organization_Id = 5",
                        "Organization_sellsum"),
             QString("100"));
    QVERIFY(frame_->Tickets().contains("T01"));
}

// More free places than tourists, and a negative total charged to an account: after a minus
// sign such a value must not turn the rest of its line into a comment.
void VoidRestoreTest::negativeAmountsKeepTheirStatementsWhole() {
    // TN has 1 tourist with 2 free places, a total of −20, organisation 5, payment type 3.
    db_->Execute(
        "INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, PaymentType_ID, "
        "SaleInfo_TouristSum, SaleInfo_FreeNum, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, "
        "Terminal_ID, SYSUser_ID) VALUES ('BN', 'TN', 1, 3, 1, 2, -20, 5, '2024-03-05 11:00:00', 1, 1)");
    listAndMark({"TN"});

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"平账成功！"});
    const QStringList sent = db_->Sent();
    // A negative value after a minus sign goes in parentheses: "--" would start a comment.
    COMPARE_TEXT(sent.filter("Update Tbl_organization"),
                 QStringList{expected::organisationUpdate("(-1)", "(-20)", "5")});
    const QStringList ledger = sent.filter("insert into tbl_orgstored");
    QCOMPARE(ledger.size(), 1);
    // The ledger amount is the negated total, written as −(−20).
    QVERIFY2(ledger.front().contains(",0,-(-20),0,'废票平帐',"), qPrintable(ledger.front()));
    COMPARE_TEXT(sent.filter("Update tbl_orgaccount"),
                 QStringList{expected::balanceUpdate('-', "(-20)", "5", "3")});
    const QString organisation = " from Tbl_organization where Organization_Id = 5";
    // Organisation 5 sold 100 − (1 − 2) = 101 for 5000 − (−20) = 5020. Account 2 goes to 500 −
    // (−20) = 520, and the stored ledger value is 20.
    QCOMPARE(db_->Value("select Organization_sellsum" + organisation, "Organization_sellsum"),
             QString("101"));
    QCOMPARE(db_->Value("select Organization_Sellmoney" + organisation, "Organization_Sellmoney"),
             QString("5020"));
    QCOMPARE(db_->Column("select orgaccount_storedvalue from tbl_orgaccount order by orgaccount_id",
                         "orgaccount_storedvalue"),
             QStringList({"1000", "520", "300"}));
    QCOMPARE(db_->Value("select Orgstored_value from tbl_orgstored", "Orgstored_value"), QString("20"));
}

void VoidRestoreTest::manyTicketsShowProgress() {
    QString sales;
    // Adds 25 cash sales, M01 to M25, at organisation 0, sold at 10:01 to 10:25 of the sale day.
    // The zero-padded width-2 arg gives both the number and the minute two digits.
    for (int n = 1; n <= 25; ++n)
        sales +=
            QString("INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                    "PaymentType_ID, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, "
                    "SYSUser_ID) VALUES ('C%1', 'M%1', 1, 1, 10, 0, '2024-03-05 10:%1:00', 1, 1)\n")
                .arg(n, 2, 10, QChar('0'));
    db_->Execute(sales);
    frame_->Search(BalancingStock::SaleDay());
    frame_->ClickButton("img_allselect");
    // Created after select-all, so only a dialog shown during the void is counted.
    const ProgressWatch watch;

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"平账成功！"});
    // The 6 fixture sales plus the 25 added give 31 marked tickets, which is the progress range.
    QCOMPARE(watch.ShownMaximum, 31);
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from tbl_saleinfo", "SaleInfo_TicketNO"), QStringList());
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from InvalidTicket_Tbl", "SaleInfo_TicketNO").size(), 31);
    // No progress dialog is left among the frame's children once the pass ends.
    QVERIFY(frame_->Frame().findChildren<QProgressDialog*>().isEmpty());
}

// The archive already holds a copy of T01 from an earlier void (the number sold again since):
// the correction reads the copy this pass wrote, never the older one.
void VoidRestoreTest::olderArchiveCopyOfTheNumberIsNotRead() {
    // An older archive copy of T01 under id OLD, at organisation 6, payment type 3, total 20.
    // Reading it would put organisation 6 and OLD into the ledger.
    db_->Execute("INSERT INTO dbo.InvalidTicket_Tbl (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                 "PaymentType_ID, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, "
                 "SYSUser_ID, ProcessingUserID, ProcessingCase, ProcessingTime) VALUES ('OLD', 'T01', 1, 3, "
                 "20, 6, '2023-01-05 10:00:00', 1, 1, 1, N'作废', '2023-01-06 10:00:00')");
    listAndMark({"T01"});

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"平账成功！"});
    // The ledger holds B01 at organisation 5 against account 1, and only account 1 changed: 1000 +
    // 150 = 1150.
    QCOMPARE(db_->Value("select Organization_id from tbl_orgstored", "Organization_id"), QString("5"));
    QCOMPARE(db_->Value("select Saleinfo_ticketid from tbl_orgstored", "Saleinfo_ticketid"), QString("B01"));
    QCOMPARE(db_->Value("select OrgAccount_id from tbl_orgstored", "OrgAccount_id"), QString("1"));
    QCOMPARE(db_->Column("select orgaccount_storedvalue from tbl_orgaccount order by orgaccount_id",
                         "orgaccount_storedvalue"),
             QStringList({"1150", "500", "300"}));
    // The old copy and this pass's copy both remain.
    QCOMPARE(db_->Value("select count(*) as n from InvalidTicket_Tbl", "n"), QString("2"));
}

// A sale with a refund on record is not voided: voiding it alone would take the refunded money
// off the income a second time. It is named with the reason; the other marked sales are voided.
void VoidRestoreTest::partlyRefundedSaleIsSkippedAndNamed() {
    // R01 is a cancelled sale whose original number is T01, which is the refund record that keeps
    // T01 from being voided.
    db_->Execute("INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                 "PaymentType_ID, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, "
                 "SYSUser_ID, SaleInfo_CancelFlag, saleinfo_OriginalNO) VALUES ('BR1', 'R01', 1, 2, 30, 5, "
                 "'2024-03-05 12:00:00', 1, 1, 1, 'T01')");
    listAndMark({"T01", "T03"});

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(),
             QStringList{"已平账 1 张票。\n以下票号已有退票记录，作废会使退票金额从收入中重复扣减，"
                         "请先处理退票，未平账：T01"});
    QCOMPARE(db_->Column("select SaleInfo_TicketNO from InvalidTicket_Tbl", "SaleInfo_TicketNO"),
             QStringList{"T03"});
    // T03 is voided, while T01 and its refund row both stay in the sales.
    QCOMPARE(
        db_->Column("select SaleInfo_TicketNO from tbl_saleinfo where SaleInfo_TicketNO in ('T01', 'R01') "
                    "order by SaleInfo_TicketNO",
                    "SaleInfo_TicketNO"),
        QStringList({"R01", "T01"}));
    // T03 has organisation 0 and is paid in cash, so organisation 5 stays at 100 and no ledger row
    // is written.
    QCOMPARE(db_->Value("select Organization_sellsum from Tbl_organization where Organization_Id = 5",
                        "Organization_sellsum"),
             QString("100"));
    QCOMPARE(db_->Value("select count(*) as n from tbl_orgstored", "n"), QString("0"));
    // Partial: 2 marked, 1 done, 1 skipped, and T03's 100 as the amount.
    QCOMPARE(audittrail::Rows(*db_),
             QStringList{auditRow(
                 "void", "partial", 2, 1, 1, "100",
                 "以下票号已有退票记录，作废会使退票金额从收入中重复扣减，请先处理退票，未平账：T01")});
}

// The pass's audit row cannot be written: the tickets stay voided, and the cashier is told that
// the pass went unrecorded, with a warning in place of the plain success notice.
void VoidRestoreTest::auditRowThatFailsIsReported() {
    listAndMark({"T03"});
    // Fails any batch that contains the audit insert; the tickets' own transactions have already
    // committed by then.
    db_->Faults().FailWhenContains("INSERT INTO dbo.tbl_audit", "database or disk is full");

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(), QStringList{"平账成功！\n操作记录（void）未能写入：database or disk is full"});
    QCOMPARE((**presenter_).Messages().front().flags, MB_OK | MB_ICONWARNING);
    verifyVoided({"T03"});
    QCOMPARE(audittrail::Rows(*db_), QStringList());
    QVERIFY(db_->Sent().contains(rollback)); // the audit row's own transaction undone
}

// The database rolled the ticket's transaction back by itself (a full disk): the message says
// what failed and nothing about an undo that failed, and the next pass runs.
void VoidRestoreTest::failureTheDatabaseUndidAddsNoFalseLine() {
    listAndMark({"T01"});
    // The injected failure is reported as one that the database rolled back by itself, so the
    // module sends no rollback of its own.
    db_->Faults().FailAndRollBackWhenContains("delete from tbl_saleinfo", "database or disk is full", 1105);

    frame_->ClickButton("img_Process");

    QCOMPARE(messages(),
             QStringList{"票号 T01 平账失败：database or disk is full\n此前已平账 0 张票，其后的票未处理。"});
    QVERIFY(!db_->Sent().contains(rollback));
    verifyVoided({});
    (**presenter_).Clear();
    // The list was searched again after the failed pass, so T01 is marked anew; the second pass
    // succeeding shows that the connection was left usable.
    frame_->ClickMark("T01");
    frame_->ClickButton("img_Process");
    QCOMPARE(messages(), QStringList{"平账成功！"});
    verifyVoided({"T01"});
}

void VoidRestoreTest::restoreClearsFlagOfMarkedTicketsOnly() {
    listAndMark({"T01", "T02", "T'06"});
    const QStringList order = inListOrder({"T01", "T02", "T'06"});

    frame_->ClickButton("img_restore");

    QCOMPARE(messages(), QStringList{"恢复成功！"});
    QCOMPARE((**presenter_).Messages().front().caption, QString("提示"));
    QCOMPARE((**presenter_).Messages().front().flags, 0x40);
    // Restore sends one batch per marked ticket, in list order, with none of the begin and commit
    // batches of a void.
    COMPARE_TEXT(audittrail::WithoutAuditRow(db_->Sent(), true),
                 QStringList({restoreBatch(order[0]), restoreBatch(order[1]), restoreBatch(order[2])}) +
                     searchBatches());
    // 150 + 35.5 + 50 = 235.5.
    QCOMPARE(audittrail::Rows(*db_), QStringList{auditRow("restore", "done", 3, 3, 0, "235.5")});
    // In sell-time order: T01 goes from 1 to 0, T03 and T05 keep their 1, and T02, T04 and T'06
    // were already 0.
    QCOMPARE(
        db_->Column("select SaleInfo_Flag from tbl_saleinfo order by SaleInfo_SellTime", "SaleInfo_Flag"),
        QStringList({"0", "0", "1", "0", "1", "0"}));
    // Restore neither archives nor writes ledger rows.
    QCOMPARE(db_->Value("select count(*) as n from InvalidTicket_Tbl", "n"), QString("0"));
    QCOMPARE(db_->Value("select count(*) as n from tbl_orgstored", "n"), QString("0"));
    QCOMPARE(frame_->Total(), QString("合计："));
    QCOMPARE(frame_->Tickets().size(), 6);
}

void VoidRestoreTest::restoreFailureIsReported() {
    // All three start with flag 1, so the flags afterwards show exactly which restores went
    // through.
    listAndMark({"T01", "T03", "T05"});
    const QStringList order = inListOrder({"T01", "T03", "T05"});
    // Fails the second batch, which the comparison below shows to be order[1]'s restore.
    db_->Faults().FailNth(2, "injected failure");

    frame_->ClickButton("img_restore");

    QCOMPARE(messages(), QStringList{"票号 " + order[1] +
                                     " 恢复失败：injected failure\n此前已恢复 1 张票，其后的票未处理。"});
    COMPARE_TEXT(audittrail::WithoutAuditRow(db_->Sent(), true),
                 QStringList({restoreBatch(order[0]), restoreBatch(order[1])}) + searchBatches());
    // Failed: 3 marked, 1 done, and order[0]'s total as the amount.
    QCOMPARE(audittrail::Rows(*db_),
             QStringList{auditRow("restore", "failed", 3, 1, 0,
                                  amount(BalancingStock::Sale(order[0]).Total.toDouble()),
                                  "票号 " + order[1] + " 失败：injected failure")});
    const auto flag = [&](const QString& ticket) {
        return db_->Value("select SaleInfo_Flag from tbl_saleinfo where SaleInfo_TicketNO = " +
                              quoted(ticket),
                          "SaleInfo_Flag");
    };
    QCOMPARE(flag(order[0]), QString("0"));
    QCOMPARE(flag(order[1]), QString("1"));
    QCOMPARE(flag(order[2]), QString("1"));
}

void VoidRestoreTest::userWithoutVoidRightCanRestore() {
    // Withdrawing this code blocks the void button but, as the rest of the test shows, not
    // restore.
    db_->Refuse("008/002/002");
    listAndMark({"T01"});

    frame_->ClickButton("img_Process");
    QCOMPARE(messages(), QStringList{"对不起,你没有该功能的操作权限."});
    // The refusal is shown before any statement is sent.
    QVERIFY(db_->Sent().isEmpty());
    frame_->ClickButton("img_restore");

    QCOMPARE(messages(), QStringList({"对不起,你没有该功能的操作权限.", "恢复成功！"}));
    COMPARE_TEXT(audittrail::WithoutAuditRow(db_->Sent(), true),
                 QStringList{restoreBatch("T01")} + searchBatches());
    QCOMPARE(
        db_->Value("select SaleInfo_Flag from tbl_saleinfo where SaleInfo_TicketNO = 'T01'", "SaleInfo_Flag"),
        QString("0"));
    verifyVoided({});
}

void VoidRestoreTest::noMarksSendNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("void") << "img_Process";
    QTest::newRow("restore") << "img_restore";
}

void VoidRestoreTest::noMarksSendNothing() {
    QFETCH(QString, button);
    listAndMark({});
    // Clicking a cell outside the check box sums the marked total, so a search after the button
    // would show up as the bare label.
    frame_->ClickCell("T02", "cxgrdbclmn_ItemNO"); // the total line shows the marked total
    QCOMPARE(frame_->Total(), QString("合计：0 元"));
    db_->StartRecording();

    frame_->ClickButton(button.toUtf8().constData());

    QCOMPARE(messages(), QStringList{"请先进行选择！"});
    QCOMPARE((**presenter_).Messages().front().caption, QString("信息提示"));
    QCOMPARE((**presenter_).Messages().front().flags, 0x40);
    QVERIFY(db_->Sent().isEmpty());
    QCOMPARE(frame_->Total(), QString("合计：0 元")); // not searched again
    verifyVoided({});
}

void VoidRestoreTest::noTicketsListedSendNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("search"); // an empty list rather than none
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::newRow("void, no list") << "img_Process" << false << "无可平账的记录"
                                   << "提示";
    QTest::newRow("void, empty list") << "img_Process" << true << "无可平账的记录"
                                      << "提示";
    QTest::newRow("restore, no list") << "img_restore" << false << "无可恢复的记录！"
                                      << "信息提示";
    QTest::newRow("restore, empty list") << "img_restore" << true << "无可恢复的记录！"
                                         << "信息提示";
}

// With search false the list is never opened; with search true an empty list is open for the day
// after the sales. Either way only the message appears, and its caption depends on the button.
void VoidRestoreTest::noTicketsListedSendNothing() {
    QFETCH(QString, button);
    QFETCH(bool, search);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    if (search)
        frame_->Search(BalancingStock::SaleDay().addDays(1));
    db_->StartRecording();

    frame_->ClickButton(button.toUtf8().constData());

    QCOMPARE(messages(), QStringList{message});
    QCOMPARE((**presenter_).Messages().front().caption, caption);
    QCOMPARE((**presenter_).Messages().front().flags, 0x40);
    QVERIFY(db_->Sent().isEmpty());
}

QTEST_MAIN(VoidRestoreTest)
#include "tst_voidrestore.moc"
