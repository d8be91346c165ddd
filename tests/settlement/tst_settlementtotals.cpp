// The settlement frame's net income and net cash, through the loaded module on a real
// embedded database: the statements sent after a search, the label texts, and a total the
// database cannot give.
#include "support/ExpectedStatements.h"
#include "support/RecordingPresenter.h"
#include "support/SettleFrame.h"
#include "support/TextDifference.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"
#include "ui/Application.h"

#include <QtTest>

#include <memory>

namespace {

// These match the search range that afterSearch expects, from 2024-03-05 00:00:00 to 2024-03-07
// 23:59:59.
const QDate March5(2024, 3, 5);
const QDate March7(2024, 3, 7);

// The last argument of TestSale::Unsettled tells a refund apart from a sale.
TestSale sale(const char* ticket, const char* total, bool cash) {
    return TestSale::Unsettled(ticket, total, cash, false);
}

TestSale refund(const char* ticket, const char* total, bool cash) {
    return TestSale::Unsettled(ticket, total, cash, true);
}

// Gives the batches expected from one search: the search with empty filters, the reopen, and then
// the totals statements in the order given. A shorter list stands for a search cut short.
QStringList afterSearch(const QStringList& totals) {
    const expected::List list = expected::List::Settlement;
    return QStringList{expected::search(list, "", "", "2024-03-05 00:00:00", "2024-03-07 23:59:59"),
                       expected::reopen(list)} +
           totals;
}

} // namespace

class SettlementTotalsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void labelsShowTheListsTotals_data();
    void labelsShowTheListsTotals();
    void totalTheDatabaseCannotGiveIsUnknown_data();
    void totalTheDatabaseCannotGiveIsUnknown();

private:
    void setUp(const QList<TestSale>& sales);

    // Captured when the fixture is built, so cleanup can restore whatever default locale a row
    // changed.
    QLocale startLocale_;
    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<SettleFrame> frame_;
};

// The host and module live for the whole suite. Each row builds its own presenter, database and
// frame in setUp.
void SettlementTotalsTest::initTestCase() {
    SetAnimationWaiting(false);
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

// Releases the frame before the database it was built on, then restores the locale for the next
// row.
void SettlementTotalsTest::cleanup() {
    frame_.reset();
    db_.reset();
    presenter_.reset();
    QLocale::setDefault(startLocale_);
}

void SettlementTotalsTest::setUp(const QList<TestSale>& sales) {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(
        TicketingTestDatabase::Options{.Stock = TestStock::Plain, .Sales = sales});
    frame_ = std::make_unique<SettleFrame>(*module_, *host_, *db_);
    // Recording starts after the frame is built, so Sent() holds only the batches of the search.
    db_->StartRecording();
}

void SettlementTotalsTest::labelsShowTheListsTotals_data() {
    QTest::addColumn<QList<TestSale>>("sales");
    QTest::addColumn<QString>("locale"); // empty: the locale the suite started with
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("cash");

    // Income is 100 + 50 − 30 = 120. Cash counts only T02, so it is 50.
    QTest::newRow("sales 100 and 50, a refund of 30, only the 50 in cash")
        << QList{sale("T01", "100", false), sale("T02", "50", true), refund("T03", "30", false)} << ""
        << "总收入金额：120 元"
        << "应上交现金：50 元";
    // Income is −20 − 10 = −30. Cash counts only the cash refund, −20.
    QTest::newRow("refunds only") << QList{refund("T01", "20", true), refund("T02", "10", false)} << ""
                                  << "总收入金额：-30 元"
                                  << "应上交现金：-20 元";
    QTest::newRow("sales with no cash") << QList{sale("T01", "100", false), sale("T02", "50", false)} << ""
                                        << "总收入金额：150 元"
                                        << "应上交现金：0 元";
    // Income is 50 − 30 + 40 = 60. Cash is 50 − 30 = 20.
    QTest::newRow("a sale and a refund in cash")
        << QList{sale("T01", "50", true), refund("T02", "30", true), sale("T03", "40", false)} << ""
        << "总收入金额：60 元"
        << "应上交现金：20 元";
    QTest::newRow("empty list") << QList<TestSale>{} << ""
                                << "总收入金额：0 元"
                                << "应上交现金：0 元";
    // Under "C" the fraction shows a point; under de_DE it shows a comma, because the labels
    // follow the default locale.
    QTest::newRow("a fraction") << QList{sale("T01", "35.5", true)} << "C"
                                << "总收入金额：35.5 元"
                                << "应上交现金：35.5 元";
    QTest::newRow("a fraction with a decimal comma") << QList{sale("T01", "35.5", true)} << "de_DE"
                                                     << "总收入金额：35,5 元"
                                                     << "应上交现金：35,5 元";
}

void SettlementTotalsTest::labelsShowTheListsTotals() {
    QFETCH(QList<TestSale>, sales);
    QFETCH(QString, locale);
    QFETCH(QString, income);
    QFETCH(QString, cash);
    // The locale is set before setUp, so the frame is built under it.
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    setUp(sales);
    // Before any search, the labels show only their prefixes.
    QCOMPARE(frame_->Income(), QString("总收入金额：")); // nothing searched yet
    QCOMPARE(frame_->Cash(), QString("应上交现金："));

    frame_->Search(March5, March7);

    // No message must be shown for a search that succeeds.
    QCOMPARE((**presenter_).Texts(), QStringList());
    COMPARE_TEXT(db_->Sent(), afterSearch({expected::netIncome(), expected::netCash()}));
    QCOMPARE(frame_->Tickets().size(), sales.size());
    QCOMPARE(frame_->Income(), income);
    QCOMPARE(frame_->Cash(), cash);
}

void SettlementTotalsTest::totalTheDatabaseCannotGiveIsUnknown_data() {
    QTest::addColumn<bool>("loseConnection"); // at the net income; otherwise the net cash fails
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("error");

    // The connection drops as the net income is sent, so the net cash is never sent and both
    // totals are unknown.
    QTest::newRow("connection lost at the net income")
        << true << afterSearch({expected::netIncome()}) << "总收入金额：未知"
        << "应上交现金：未知"
        << "计算总收入金额出错: Communication link failure";
    // Only the net cash fails, so the income already computed, 120, stays on its label.
    QTest::newRow("working table gone at the net cash")
        << false << afterSearch({expected::netIncome(), expected::netCash()}) << "总收入金额：120 元"
        << "应上交现金：未知"
        << "计算应上交现金出错: Invalid object name '#tovrask'.";
}

void SettlementTotalsTest::totalTheDatabaseCannotGiveIsUnknown() {
    QFETCH(bool, loseConnection);
    QFETCH(QStringList, sent);
    QFETCH(QString, income);
    QFETCH(QString, cash);
    QFETCH(QString, error);
    setUp({sale("T01", "100", false), sale("T02", "50", true), refund("T03", "30", false)});
    if (loseConnection) {
        // The observer sees each batch as it is sent and cuts the connection on the net-income
        // statement. It uses db_, which lives until cleanup.
        db_->Connection().AddObserver([this](const QString& batch) {
            if (batch == expected::netIncome())
                db_->Faults().LoseConnection();
        });
    } else {
        // Any batch containing the net-cash statement fails with this message and error number.
        db_->Faults().FailWhenContains(expected::netCash(), "Invalid object name '#tovrask'.", 208);
    }

    frame_->Search(March5, March7);

    COMPARE_TEXT(db_->Sent(), sent);
    // Exactly one message is shown, and it is an error box with an OK button.
    QCOMPARE((**presenter_).Texts(), QStringList{error});
    QCOMPARE((**presenter_).Messages().front().flags, MB_OK | MB_ICONERROR);
    QCOMPARE(frame_->Income(), income);
    QCOMPARE(frame_->Cash(), cash);
    // The fault is disarmed first, so it cannot affect reading the ticket list back.
    db_->Faults().Disarm();
    QCOMPARE(frame_->Tickets(), QStringList({"T01", "T02", "T03"})); // the search itself went through
}

QTEST_MAIN(SettlementTotalsTest)
#include "tst_settlementtotals.moc"
