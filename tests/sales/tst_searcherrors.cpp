// Which errors the working-table search wraps: a framework error becomes a new Exception with
// the variant's prefix; an error of any other class leaves the search as it was raised.
#include "FilterControls.h"
#include "support/RecordingPresenter.h"
#include "support/TicketingTestDatabase.h"

#include "sales/WorkingTableSearch.h"

#include "boundary/Var_U.h"
#include "core/Exception.h"
#include "core/QtText.h"

#include <QtTest>

#include <new>
#include <stdexcept>

// Each test gets its own database and filter controls from init, and cleanup drops them, so a
// function dropped in one data row never reaches the next row.
class SearchErrorsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void databaseErrorBecomesAPrefixedException_data();
    void databaseErrorBecomesAPrefixedException();
    void otherErrorsPassUnchanged();

private:
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<FilterControls> bar_;
};

void SearchErrorsTest::init() {
    // Module variables are reset first. Then the global connection and permission query are
    // pointed into the test database, which is where the search reads them from.
    InitializeModuleVariables();
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    ModuleConnection = &db_->Connection();
    DllInterface.QryPopedom = &db_->Permissions();
    bar_ = std::make_unique<FilterControls>();
    // A range whose start is not after its end, so the date check passes and the search reaches
    // the server.
    bar_->SetRange(QDate(2024, 3, 5), QDate(2024, 3, 7));
}

void SearchErrorsTest::cleanup() {
    bar_.reset();
    // The globals are cleared before db_ is destroyed, because they point into it and would
    // otherwise dangle between tests.
    DllInterface.QryPopedom = nullptr;
    ModuleConnection = nullptr;
    db_.reset();
    presenter_.reset();
}

void SearchErrorsTest::databaseErrorBecomesAPrefixedException_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("settlement") << true << "dbo.stat_tovrsak"
                                << "从表值函数stat_Tovrask中读取数据出错: ";
    QTest::newRow("balancing") << false << "dbo.stat_processaccounts"
                               << "从表值函数stat_ProcessAccounts中读取数据出错: ";
}

void SearchErrorsTest::databaseErrorBecomesAPrefixedException() {
    QFETCH(bool, settlement);
    QFETCH(QString, function);
    QFETCH(QString, prefix);
    // Without its table-valued function the batch fails on the server, which raises the
    // framework's database error.
    db_->Execute("DROP FUNCTION " + function);
    bool reopened = false;
    try {
        RunWorkingTableSearch(settlement ? SettlementSearch() : BalancingSearch(), bar_->Grid, bar_->Bar,
                              [&] { reopened = true; });
        QFAIL("the search succeeded without its statistics function");
    } catch (const EDatabaseError&) {
        QFAIL("the database error left the search unwrapped");
    } catch (const Exception& error) {
        const QString message = toQString(error.Message());
        QVERIFY2(message.startsWith(prefix), qPrintable(message));
        QVERIFY2(message.size() > prefix.size(), "the server's message follows the prefix");
        // what() must carry the same text as Message(), read as UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    // A failed batch never reaches the callback, leaves the grid closed and shows nothing itself.
    // Reporting is left to the caller.
    QVERIFY(!reopened);
    QVERIFY(!bar_->Grid.Active());
    QVERIFY((**presenter_).Messages().empty());
}

void SearchErrorsTest::otherErrorsPassUnchanged() {
    // The database is intact, so the batch succeeds and the callback runs and throws. Its
    // bad_alloc must come out as bad_alloc.
    const auto failing = [] { throw std::bad_alloc(); };
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                             RunWorkingTableSearch(SettlementSearch(), bar_->Grid, bar_->Bar, failing));
    try {
        RunWorkingTableSearch(BalancingSearch(), bar_->Grid, bar_->Bar,
                              [] { throw std::runtime_error("not a framework error"); });
        QFAIL("the error was swallowed");
    } catch (const Exception&) {
        QFAIL("an error of another class was wrapped");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString(error.what()), QString("not a framework error"));
    }
}

QTEST_MAIN(SearchErrorsTest)
#include "tst_searcherrors.moc"
