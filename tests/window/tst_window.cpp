// The module window and its tabs, driven through the loaded library with real mouse events.
#include "host/ModuleLibrary.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"
#include "ui/DateTimePicker.h"

#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

QImage resourcePicture(const char* name) {
    return QImage(QString(":/tovrask/pngtype/") + name);
}

QImage pictureOf(QWidget* control) {
    return control->property("picture").value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool sameImage(const QImage& a, const QImage& b) {
    return !a.isNull() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

void click(QWidget* control) {
    QVERIFY2(control, "control not found");
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstShowHighlightsSettlementTab();
    void clickingCurrentTabChangesNothing();
    void switchingTabsBuildsNewFrames();
    void refusedTabIsDisabledAndLeftBehind();
    void minimiseOnSettlementKeepsTheFrame();
    void minimiseOnBalancingComesBackOnNewSettlementFrame();
    void hideModuleAndDllLoadWhileVisible();
    void hoverPicturesOfMinimiseAndClose();
    void closeControlClosesLikeCloseModule();
    void refusalShownInRealMessageBox();

private:
    void open(const QStringList& refused = {});
    QWidget* window() const { return host_->Panel->findChild<QWidget*>("AccountManage_F"); }
    QWidget* control(const char* name) const { return window()->findChild<QWidget*>(name); }

    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
};

void WindowTest::init() {
    SetAnimationWaiting(false);
    ClearAnimationLog();
    presenter_ = std::make_unique<PresenterScope>();
}

void WindowTest::cleanup() {
    if (module_) {
        module_->CloseModule();
        TestHost::Pump();
    }
    module_.reset();
    host_.reset();
    db_.reset();
    presenter_.reset();
}

void WindowTest::open(const QStringList& refused) {
    db_ = std::make_unique<TicketingTestDatabase>(1, refused);
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
    module_->DllLoad(host_->Record(&db_->Connection(), &db_->Permissions(), 21));
}

void WindowTest::firstShowHighlightsSettlementTab() {
    open();
    QCOMPARE(AnimationLog().size(), std::size_t(1));
    QCOMPARE(AnimationLog().front().milliseconds, 250u);
    QCOMPARE(AnimationLog().front().flags, unsigned(AW_CENTER));
    QVERIFY(sameImage(pictureOf(control("img_SettleAccount")), resourcePicture("TOPACTIVE")));
    QVERIFY(pictureOf(control("img_ProcessAccount")).isNull());
    QCOMPARE(control("img_ProcessAccount")->size(), QSize(100, 57));
    QVERIFY(sameImage(pictureOf(control("img_1")), resourcePicture("BG")));
    QVERIFY(sameImage(pictureOf(control("img_close")), resourcePicture("CLOSEUNACTIVE")));
    QWidget* const frame = control("SettleAccount_F");
    QVERIFY(frame && frame->isVisible() && frame->isEnabled());
    QCOMPARE(frame->parentWidget(), control("rzpnl_BG"));
    QVERIFY(sameImage(pictureOf(frame->findChild<QWidget*>("img_settlesearch")),
                      resourcePicture("SETTLESEARCHUNACTIVE")));
    QVERIFY(
        sameImage(pictureOf(frame->findChild<QWidget*>("img_Settle")), resourcePicture("SETTLEUNACTIVE")));
    QVERIFY((**presenter_).Messages().empty());
}

void WindowTest::clickingCurrentTabChangesNothing() {
    open({"008/001"}); // the settlement tab's check refuses, so every check would show a message
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
    const QPointer<QWidget> frame = control("SettleAccount_F");
    click(control("img_SettleAccount"));
    QVERIFY(frame);
    QCOMPARE(control("SettleAccount_F"), frame.data());
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
}

void WindowTest::switchingTabsBuildsNewFrames() {
    open();
    const QPointer<QWidget> first = control("SettleAccount_F");
    click(control("img_ProcessAccount"));
    QVERIFY(!first);
    QWidget* const balancing = control("ProccessAccount_F");
    QVERIFY(balancing && balancing->isVisible());
    QVERIFY(sameImage(pictureOf(control("img_ProcessAccount")), resourcePicture("TOPACTIVE")));
    QVERIFY(pictureOf(control("img_SettleAccount")).isNull());
    QCOMPARE(control("img_SettleAccount")->size(), QSize(100, 57));
    const QPointer<QWidget> balancingFrame = balancing;
    click(control("img_ProcessAccount"));
    QCOMPARE(control("ProccessAccount_F"), balancingFrame.data());
    click(control("img_SettleAccount"));
    QVERIFY(!balancingFrame);
    QWidget* const second = control("SettleAccount_F");
    QVERIFY(second && second != first.data());
    QCOMPARE(window()->findChildren<QWidget*>("SettleAccount_F").size(), 1);
}

void WindowTest::refusedTabIsDisabledAndLeftBehind() {
    open({"008/002"});
    click(control("img_ProcessAccount"));
    QCOMPARE((**presenter_).Texts(), QStringList{"对不起,你没有该功能的操作权限."});
    QWidget* const balancing = control("ProccessAccount_F");
    QVERIFY(balancing->isVisible());
    QVERIFY(!balancing->isEnabled());
    click(control("img_SettleAccount"));
    QVERIFY(control("SettleAccount_F")->isEnabled());
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
}

void WindowTest::minimiseOnSettlementKeepsTheFrame() {
    open();
    const QPointer<QWidget> frame = control("SettleAccount_F");
    // The demo sales of the last week.
    frame->findChild<TDateTimePicker*>("dtp_startdate")->SetDate(QDate::currentDate().addDays(-7));
    click(frame->findChild<QWidget*>("img_settlesearch"));
    QTableView* const list = frame->findChild<QTableView*>();
    QVERIFY(list);
    const int rows = list->model()->rowCount();
    QVERIFY(rows > 0);
    click(control("img_min"));
    QVERIFY(window()->isHidden());
    QVERIFY(frame && frame->isHidden());
    TestHost::Pump();
    const std::vector<ReceivedMessage> hidden{{11022, 21, 1}};
    QCOMPARE(host_->MainForm->Received, hidden);
    module_->DllLoad(host_->Record(&db_->Connection(), &db_->Permissions(), 21));
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(control("SettleAccount_F"), frame.data());
    QCOMPARE(list->model()->rowCount(), rows); // the list came back with the frame
}

void WindowTest::minimiseOnBalancingComesBackOnNewSettlementFrame() {
    open();
    const QPointer<QWidget> first = control("SettleAccount_F");
    click(control("img_ProcessAccount"));
    const QPointer<QWidget> balancing = control("ProccessAccount_F");
    click(control("img_min"));
    QVERIFY(window()->isHidden());
    QVERIFY(balancing); // hiding frees nothing
    module_->DllLoad(host_->Record(&db_->Connection(), &db_->Permissions(), 21));
    QVERIFY(!balancing);
    QWidget* const settlement = control("SettleAccount_F");
    QVERIFY(settlement && settlement->isVisible() && settlement != first.data());
    QVERIFY(sameImage(pictureOf(control("img_SettleAccount")), resourcePicture("TOPACTIVE")));
}

void WindowTest::hideModuleAndDllLoadWhileVisible() {
    open();
    const QPointer<QWidget> frame = control("SettleAccount_F");
    ClearAnimationLog();
    module_->DllLoad(host_->Record(&db_->Connection(), &db_->Permissions(), 21));
    QVERIFY(AnimationLog().empty()); // already visible: no animation, no tab change
    QCOMPARE(control("SettleAccount_F"), frame.data());
    module_->HideModule();
    TestHost::Pump();
    const std::vector<ReceivedMessage> hidden{{11022, 21, 1}};
    QCOMPARE(host_->MainForm->Received, hidden);
    QCOMPARE(AnimationLog().size(), std::size_t(1));
    QCOMPARE(AnimationLog().front().flags, unsigned(AW_HIDE | AW_CENTER));
    QVERIFY(frame); // the frame is neither hidden by HideModule nor freed
    QVERIFY(!frame->isHidden());
}

void WindowTest::hoverPicturesOfMinimiseAndClose() {
    open();
    QWidget* const close = control("img_close");
    QTest::mouseMove(close, QPoint(5, 5));
    QTest::mouseMove(close, QPoint(6, 6));
    QVERIFY(sameImage(pictureOf(close), resourcePicture("CLOSEACTIVE")));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(close, &leave);
    QVERIFY(sameImage(pictureOf(close), resourcePicture("CLOSEUNACTIVE")));
    QWidget* const minimise = control("img_min");
    QTest::mouseMove(minimise, QPoint(4, 4));
    QVERIFY(sameImage(pictureOf(minimise), resourcePicture("MINACTIVE")));
    QCoreApplication::sendEvent(minimise, &leave);
    QVERIFY(sameImage(pictureOf(minimise), resourcePicture("MINUNACTIVE")));
}

void WindowTest::closeControlClosesLikeCloseModule() {
    open();
    click(control("img_close"));
    TestHost::Pump();
    const std::vector<ReceivedMessage> expected{{11022, 21, 1}, {11023, 21, 1}};
    QCOMPARE(host_->MainForm->Received, expected);
    QVERIFY(!window());
    // A new DllLoad builds a new window.
    module_->DllLoad(host_->Record(&db_->Connection(), &db_->Permissions(), 21));
    QVERIFY(window() && control("SettleAccount_F"));
}

void WindowTest::refusalShownInRealMessageBox() {
    presenter_.reset(); // the product's presenter: a real QMessageBox
    open({"008/002"});
    QString shownText;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownText = box->text();
        shownTitle = box->windowTitle();
        QCOMPARE(box->icon(), QMessageBox::Information);
        QTest::keyClick(box, Qt::Key_Enter);
    });
    click(control("img_ProcessAccount"));
    QCOMPARE(shownText, QString("对不起,你没有该功能的操作权限."));
    QCOMPARE(shownTitle, QString("操作权限"));
    QVERIFY(!control("ProccessAccount_F")->isEnabled());
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
