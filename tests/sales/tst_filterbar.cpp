// The filter bar of both frames through the loaded module: the name lists as the server
// returns them, the check-all and check-none menus, and the start and end texts in any locale.
#include "support/ExpectedStatements.h"
#include "support/FrameProbe.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TextDifference.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"

#include <QLocale>
#include <QtTest>

namespace {

// Item texts in index order, so duplicates and blanks stay as the list holds them.
QStringList items(const TbsSkinCheckComboBox& list) {
    QStringList names;
    for (int index = 0; index < list.Count(); ++index)
        names.append(list.Text(index));
    return names;
}

// One flag per item, in index order.
QList<bool> checkedFlags(const TbsSkinCheckComboBox& list) {
    QList<bool> flags;
    for (int index = 0; index < list.Count(); ++index)
        flags.append(list.Checked(index));
    return flags;
}

// Expected names in server order, with the repeated name and the blank-padded name kept exactly as
// stored.
const QStringList sellers{"张三", "O'Neil", "李四", " 王五 ", "张三"};
const QStringList paymentTypes{"现金", "储值卡"};

} // namespace

class FilterBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void listsFilledAtConstructionInServerOrder_data();
    void listsFilledAtConstructionInServerOrder();
    void menusCheckAllOrNone_data();
    void menusCheckAllOrNone();
    void menusOnEmptyListsDoNothing_data();
    void menusOnEmptyListsDoNothing();
    void onlyTheDatesOfThePickersCount();
    void rangeTextsAreTheSameInEveryLocale_data();
    void rangeTextsAreTheSameInEveryLocale();

private:
    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<FrameProbe> frame_;
};

// Animation waiting is turned off, and the host and module are built once for every test. The
// presenter, database and frame are made in each test and released in cleanup.
void FilterBarTest::initTestCase() {
    SetAnimationWaiting(false);
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

// The probe is released before the database and presenter because it was given references to them.
// The default locale and the main form's locale both go back to C, so a locale row cannot leak
// into later tests.
void FilterBarTest::cleanup() {
    frame_.reset();
    db_.reset();
    presenter_.reset();
    QLocale::setDefault(QLocale::c());
    host_->MainForm->setLocale(QLocale::c());
}

// One row per frame; menusOnEmptyListsDoNothing reuses these rows.
void FilterBarTest::listsFilledAtConstructionInServerOrder_data() {
    QTest::addColumn<bool>("settlement");
    QTest::newRow("settlement") << true;
    QTest::newRow("balancing") << false;
}

// The probe opens on the other tab, and recording starts before ChooseTab, so the log holds only
// the statements the rebuilt frame sends. That is exactly the seller-name query followed by the
// payment-type query.
void FilterBarTest::listsFilledAtConstructionInServerOrder() {
    QFETCH(bool, settlement);
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, !settlement);
    db_->StartRecording();

    frame_->ChooseTab(settlement); // the window builds the frame anew

    COMPARE_TEXT(db_->Sent(), QStringList({expected::sellerNames(), expected::paymentTypeNames()}));
    QCOMPARE(items(frame_->Sellers()), db_->Column("select sysuser_name from tbl_sysuser", "sysuser_name"));
    QCOMPARE(items(frame_->Sellers()), sellers);
    QCOMPARE(items(frame_->PaymentTypes()), paymentTypes);
    QCOMPARE(checkedFlags(frame_->Sellers()), QList<bool>(sellers.size(), false));
    QCOMPARE(checkedFlags(frame_->PaymentTypes()), QList<bool>(paymentTypes.size(), false));
    QCOMPARE(frame_->StartDate().Date(), QDate::currentDate());
    QCOMPARE(frame_->EndDate().Date(), QDate::currentDate());
    // Nothing is searched at construction.
    QVERIFY(!frame_->Grid().Active());
    QCOMPARE(frame_->View().model()->rowCount(), 0);
    QVERIFY((**presenter_).Messages().empty());
}

// Each test starts with O'Neil checked. Per the table below, N_N1/N_N2 check all/none of the
// sellers and N_N3/N_N4 do the same for payment types. The expected text joins checked names with
// commas in list order, or is empty when nothing is checked. For example, N_N3 then N_N2 checks
// both payment types and clears O'Neil, giving "" and "现金,储值卡".
void FilterBarTest::menusCheckAllOrNone_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<QString>("sellersShown");
    QTest::addColumn<QString>("paymentTypesShown");
    for (const bool settlement : {true, false}) {
        const char* const frame = settlement ? "settlement" : "balancing";
        QTest::addRow("%s, 选择所有 on the sellers", frame)
            << settlement << QStringList{"N_N1"} << "张三,O'Neil,李四, 王五 ,张三"
            << "";
        QTest::addRow("%s, 取消全选 after 选择所有 on the sellers", frame)
            << settlement << QStringList{"N_N1", "N_N2"} << ""
            << "";
        QTest::addRow("%s, 选择所有 on the payment types", frame)
            << settlement << QStringList{"N_N3"} << "O'Neil"
            << "现金,储值卡";
        QTest::addRow("%s, 取消全选 after 选择所有 on the payment types", frame)
            << settlement << QStringList{"N_N3", "N_N4"} << "O'Neil"
            << "";
        QTest::addRow("%s, 取消全选 with one seller checked", frame)
            << settlement << QStringList{"N_N3", "N_N2"} << ""
            << "现金,储值卡";
    }
}

void FilterBarTest::menusCheckAllOrNone() {
    QFETCH(bool, settlement);
    QFETCH(QStringList, clicked);
    QFETCH(QString, sellersShown);
    QFETCH(QString, paymentTypesShown);
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    frame_->Sellers().SetChecked(1, true); // O'Neil

    // Items are found by object name and triggered directly, so no menu has to be shown.
    for (const QString& name : clicked)
        frame_->Find<TMenuItem>(name.toUtf8().constData())->trigger();

    QCOMPARE(frame_->Sellers().Text(), sellersShown);
    QCOMPARE(frame_->PaymentTypes().Text(), paymentTypesShown);
    QVERIFY((**presenter_).Messages().empty());
    // Each list opens its own menu: 选择所有 then 取消全选.
    for (const auto& [list, menuName, all, none] :
         {std::tuple{&frame_->Sellers(), "pm_sysuser", "N_N1", "N_N2"},
          std::tuple{&frame_->PaymentTypes(), "pm_payment", "N_N3", "N_N4"}}) {
        TPopupMenu* const menu = list->PopupMenu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QString(menuName));
        QCOMPARE(menu->Count(), 2);
        QCOMPARE(menu->Items(0)->Name(), QString(all));
        QCOMPARE(menu->Items(0)->Caption(), QString("选择所有"));
        QCOMPARE(menu->Items(1)->Name(), QString(none));
        QCOMPARE(menu->Items(1)->Caption(), QString("取消全选"));
    }
}

void FilterBarTest::menusOnEmptyListsDoNothing_data() {
    listsFilledAtConstructionInServerOrder_data();
}

// Both name tables are emptied before the probe builds the frame, so both lists start with no
// items. Triggering every menu item, repeated and in mixed order, must leave them empty and raise
// no message. A search still runs and sends 4 batches on the settlement frame or 2 on the
// balancing frame, the first with empty seller and payment filters.
void FilterBarTest::menusOnEmptyListsDoNothing() {
    QFETCH(bool, settlement);
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    db_->Execute("DELETE FROM dbo.tbl_paymenttype DELETE FROM dbo.tbl_sysuser");
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    QCOMPARE(frame_->Sellers().Count(), 0);
    QCOMPARE(frame_->PaymentTypes().Count(), 0);

    for (const char* const name : {"N_N1", "N_N3", "N_N2", "N_N4", "N_N1", "N_N3"})
        frame_->Find<TMenuItem>(name)->trigger();

    QCOMPARE(frame_->Sellers().Count(), 0);
    QCOMPARE(frame_->Sellers().Text(), QString());
    QCOMPARE(frame_->PaymentTypes().Text(), QString());
    QVERIFY((**presenter_).Messages().empty());
    // Empty lists give empty filters, and the search runs with them.
    frame_->SetRange(QDate(2024, 3, 5), QDate(2024, 3, 5));
    db_->StartRecording();
    frame_->ClickSearch();
    // The search batch and the reopen statement; the settlement frame then sends its two totals.
    QCOMPARE(db_->Sent().size(), settlement ? 4 : 2);
    COMPARE_TEXT(db_->Sent().first(),
                 expected::search(settlement ? expected::List::Settlement : expected::List::Balancing, "", "",
                                  "2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    QVERIFY((**presenter_).Messages().empty());
}

// One day with a later time of day on the start picker: accepted, and the times are fixed.
void FilterBarTest::onlyTheDatesOfThePickersCount() {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, false);
    // The start time (23:30) is later than the end time (01:15) on the same day. Only the dates
    // count, so the bounds become 00:00:00 and 23:59:59 of 6 March and no message is shown.
    frame_->StartDate().SetDateTime(TDateTime::FromParts(2024, 3, 6, 23, 30));
    frame_->EndDate().SetDateTime(TDateTime::FromParts(2024, 3, 6, 1, 15));
    db_->StartRecording();

    frame_->ClickSearch();

    QVERIFY((**presenter_).Messages().empty());
    QCOMPARE(db_->Sent().size(), 2);
    COMPARE_TEXT(db_->Sent().first(), expected::search(expected::List::Balancing, "", "",
                                                       "2024-03-06 00:00:00", "2024-03-06 23:59:59"));
    QCOMPARE(frame_->Grid().RecordCount(), 1);
}

// The rows cover different date orders and, for Arabic and Persian, digits other than Latin ones.
void FilterBarTest::rangeTextsAreTheSameInEveryLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran);
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China);
}

// Both the default locale and the main form's locale are set, and the picker must inherit the
// row's locale. The statement must still carry the fixed yyyy-MM-dd HH:mm:ss bounds, which here
// select 4 records from 5 to 7 March.
void FilterBarTest::rangeTextsAreTheSameInEveryLocale() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    host_->MainForm->setLocale(locale);
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, true);
    QCOMPARE(frame_->StartDate().locale(), locale);
    frame_->SetRange(QDate(2024, 3, 5), QDate(2024, 3, 7));
    db_->StartRecording();

    frame_->ClickSearch();

    QCOMPARE(db_->Sent().size(), 4); // search, reopen, net income, net cash
    COMPARE_TEXT(db_->Sent().first(), expected::search(expected::List::Settlement, "", "",
                                                       "2024-03-05 00:00:00", "2024-03-07 23:59:59"));
    QCOMPARE(frame_->Grid().RecordCount(), 4);
}

QTEST_MAIN(FilterBarTest)
#include "tst_filterbar.moc"
