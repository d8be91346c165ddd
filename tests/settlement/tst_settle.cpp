// The settle action through the loaded module on a real embedded database: the checks before
// it, the statements sent, the rows stamped in Tbl_SaleInfo, and a row that fails.
#include "SettleFrame.h"
#include "SettlementStatements.h"
#include "SettlementTestDatabase.h"
#include "support/RecordingPresenter.h"

#include "ui/Animation.h"
#include "ui/Application.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(FixtureSale)

namespace {

const QDate March5(2024, 3, 5);
const QDate March7(2024, 3, 7);

// Sold on 5 March at the given time of day, paid by stored-value card.
FixtureSale soldAt(const char* ticket, const char* time, bool cash = false) {
    return {ticket, "10", cash, false, QStringLiteral("2024-03-05 ") + time};
}

QImage picture(const char* name) {
    const QString path = qEnvironmentVariable("TOV_SOURCE_DIR") + "/resources/images/" + name + ".png";
    const QImage image(path);
    if (image.isNull())
        qFatal("cannot read %s", qPrintable(path));
    return image;
}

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
    void failingRowEndsTheLoop();
    void hoverPictures();

private:
    void setUp(const QList<FixtureSale>& sales);
    // The settlement date and flag of a ticket in Tbl_SaleInfo: "date|flag", the date empty when NULL.
    QString stamp(const QString& ticket);

    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<SettlementTestDatabase> db_;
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

void SettleTest::setUp(const QList<FixtureSale>& sales) {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<SettlementTestDatabase>(sales);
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
    QTest::addColumn<QList<FixtureSale>>("sales");
    QTest::addColumn<QStringList>("listed");        // in grid order: by sale time
    QTest::addColumn<QStringList>("quotedTickets"); // as the statements carry them

    FixtureSale cashRefund = soldAt("T04", "08:00:00", true);
    cashRefund.refund = true;
    QTest::newRow("three rows, listed by sale time")
        << QList{soldAt("T02", "10:00:00"), soldAt("T01", "09:00:00", true), soldAt("T03", "11:00:00")}
        << QStringList{"T01", "T02", "T03"} << QStringList{"'T01'", "'T02'", "'T03'"};
    QTest::newRow("a refund is settled with the sales")
        << QList{soldAt("T01", "09:00:00"), cashRefund} << QStringList{"T04", "T01"}
        << QStringList{"'T04'", "'T01'"};
    QTest::newRow("a ticket number with a quote")
        << QList{soldAt("O'1", "09:00:00")} << QStringList{"O'1"} << QStringList{"'O''1'"};
}

void SettleTest::settlesEveryListedRowAtOneTime() {
    QFETCH(QList<FixtureSale>, sales);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, quotedTickets);
    sales.append({"T09", "10", true, false, "2024-03-08 09:00:00"}); // outside the range
    setUp(sales);
    frame_->Search(March5, March7);
    QCOMPARE(frame_->Tickets(), listed);
    db_->StartRecording();
    const QDateTime before = QDateTime::currentDateTime();

    frame_->Settle();

    const QDateTime after = QDateTime::currentDateTime();
    const QStringList sent = db_->Sent();
    QVERIFY(sent.size() > listed.size());
    const QRegularExpressionMatch time =
        QRegularExpression("^ UPDATE Tbl_SaleInfo SET saleinfosettlement_date =  \r\n'(\\d{4}-\\d\\d-\\d\\d "
                           "\\d\\d:\\d\\d:\\d\\d)',\r\n")
            .match(sent.front());
    QVERIFY2(time.hasMatch(), qPrintable(sent.front()));
    const QString settledAt = time.captured(1);
    const QDateTime settled = QDateTime::fromString(settledAt, "yyyy-MM-dd HH:mm:ss");
    QVERIFY(settled > before.addSecs(-1) && settled <= after); // the time of the click, to the second
    QStringList expected;
    for (const QString& ticket : quotedTickets)
        expected.append(statements::settle(settledAt, ticket));
    expected << statements::search("2024-03-05", "2024-03-07") << statements::reopen()
             << statements::netIncome() << statements::netCash() << statements::netIncome()
             << statements::netCash();
    QCOMPARE(sent, expected);

    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    const ShownMessage& success = (**presenter_).Messages().back();
    QCOMPARE(success.caption, QString("信息提示"));
    QCOMPARE(success.flags, 0x40);
    for (const QString& ticket : listed)
        QCOMPARE(stamp(ticket), settledAt + "|0");
    QCOMPARE(stamp("T09"), QString("|1"));
    // Settled sales are no longer listed.
    QVERIFY(frame_->Grid().Active());
    QCOMPARE(frame_->Tickets(), QStringList());
    QCOMPARE(frame_->Income(), QString("总收入金额：0 元"));
    QCOMPARE(frame_->Cash(), QString("应上交现金：0 元"));
}

void SettleTest::failingRowEndsTheLoop() {
    setUp({soldAt("T01", "09:00:00", true), soldAt("T02", "10:00:00"), soldAt("T03", "11:00:00")});
    frame_->Search(March5, March7);
    db_->Faults().FailWhenContains("'T02'", "Lock request time out period exceeded.", 1222);
    db_->StartRecording();

    frame_->Settle();

    const QStringList sent = db_->Sent();
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[1].endsWith("'T02'\r\n"));
    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "Lock request time out period exceeded."}));
    QCOMPARE((**presenter_).Messages().back().flags, MB_OK | MB_ICONERROR);
    QVERIFY(!stamp("T01").startsWith("|"));
    QCOMPARE(stamp("T02"), QString("|1"));
    QCOMPARE(stamp("T03"), QString("|1"));
    // The list and the totals are those of the search before.
    QCOMPARE(frame_->Tickets(), QStringList({"T01", "T02", "T03"}));
    QCOMPARE(frame_->Income(), QString("总收入金额：30 元"));
    QCOMPARE(frame_->Cash(), QString("应上交现金：10 元"));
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
