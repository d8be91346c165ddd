// The ticket office program: its main window with a loaded module, and the program itself
// run as a user runs it.
#include "host/HostDatabase.h"
#include "host/HostLocale.h"
#include "host/HostMainWindow.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Panel.h"
#include "ui/Screen.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class HostTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void moduleButtonFollowsWindowMessages();
    void permissionLinesAreStoredOnce();
    void qtTextsAreChinese();
    void helpListsEveryOption();
    void screenshotOfFreshDemoDatabase();
    void screenshotsOfLoginAndLock_data();
    void screenshotsOfLoginAndLock();
    void unknownUserIsRefused();
    void screenshotReportsAMessageBoxAndFails();

private:
    static QString program() { return qEnvironmentVariable("TOV_BINARY_DIR") + "/bin/ticket-office"; }
};

void HostTest::initTestCase() {
    SetAnimationWaiting(false);
}

void HostTest::moduleButtonFollowsWindowMessages() {
    PresenterScope presenter;
    TicketingTestDatabase db;
    TApplication application;
    TScreen screen;
    HostSession session{&application, &screen, &db.Connection(), &db.Permissions(), 1, "周建国", "1001", 1};
    HostMainWindow window(session);
    application.MainForm = &window;
    application.Handle = &window;
    window.LoadModule(qEnvironmentVariable("TOV_MODULE_PATH"));
    window.show();
    QCOMPARE(window.ModuleState(0), QString("未打开"));

    auto* const button = window.findChild<QPushButton*>("moduleButton0");
    QVERIFY(button);
    QVERIFY(button->text().startsWith("结账平帐"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(window.ModuleState(0), QString("已打开"));
    QWidget* moduleWindow = window.Panel()->findChild<QWidget*>("AccountManage_F");
    QVERIFY(moduleWindow && moduleWindow->isVisible());

    QTest::mouseClick(moduleWindow->findChild<QWidget*>("img_min"), Qt::LeftButton);
    TestHost::Pump();
    QCOMPARE(window.ModuleState(0), QString("已隐藏"));

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(window.ModuleState(0), QString("已打开"));
    QTest::mouseClick(moduleWindow->findChild<QWidget*>("img_close"), Qt::LeftButton);
    TestHost::Pump();
    QCOMPARE(window.ModuleState(0), QString("已关闭"));
    QVERIFY(!window.Panel()->findChild<QWidget*>("AccountManage_F"));

    // Reopening after a close builds a new window.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(window.ModuleState(0), QString("已打开"));
    QVERIFY(window.Panel()->findChild<QWidget*>("AccountManage_F"));
    window.ShutDownModules();
    QVERIFY(!window.Panel()->findChild<QWidget*>("AccountManage_F"));
}

void HostTest::permissionLinesAreStoredOnce() {
    TicketingTestDatabase db;
    db.Execute("delete from tbl_sysuserpopedom");
    db.Execute("delete from tbl_basicpopedom");
    const QStringList lines{"008,结账平帐", "008/001,结账", "008/001/002,结账"};
    StorePermissionLines(db.Connection(), lines, "结账平帐");
    StorePermissionLines(db.Connection(), lines, "结账平帐");
    QCOMPARE(
        db.Column("select BasicPopedom_NO from tbl_basicpopedom order by BasicPopedom_NO", "BasicPopedom_NO"),
        (QStringList{"008", "008/001", "008/001/002"}));
    QCOMPARE(db.Column("select BasicPopedom_Name from tbl_basicpopedom where BasicPopedom_NO = '008/001/002'",
                       "BasicPopedom_Name"),
             QStringList{"结账"});
}

void HostTest::qtTextsAreChinese() {
    QVERIFY(InstallChineseTranslations(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QString("确定"));
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("取消"));
}

void HostTest::helpListsEveryOption() {
    QProcess process;
    process.start(program(), {"--help"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* option :
         {"--user", "--database", "--odbc", "--screenshot", "--tab", "--screen", "--search"})
        QVERIFY2(help.contains(option), option);
}

void HostTest::screenshotOfFreshDemoDatabase() {
    QTemporaryDir data;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data.path());
    process.setProcessEnvironment(environment);
    const QString picture = data.filePath("office.png");
    process.start(program(), {"--screenshot", picture, "--tab", "balance", "--search"});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QFileInfo::exists(data.filePath("ticket-office/ticketing.db")));
    const QImage image(picture);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 1280 && image.height() >= 728);
}

void HostTest::screenshotsOfLoginAndLock_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("covered"); // the lock screen's colour over the module's panel
    QTest::newRow("window") << "window" << false;
    QTest::newRow("login") << "login" << false;
    QTest::newRow("lock") << "lock" << true;
}

void HostTest::screenshotsOfLoginAndLock() {
    QFETCH(QString, screen);
    QFETCH(bool, covered);
    QTemporaryDir data;
    QProcess process;
    const QString picture = data.filePath("office.png");
    process.start(program(),
                  {"--database", data.filePath("t.db"), "--screenshot", picture, "--screen", screen});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QImage image(picture);
    QVERIFY(!image.isNull());
    if (screen == "login") {
        // The dialog alone, not the window.
        QVERIFY2(image.width() < 800 && image.height() < 400, qPrintable(QString::number(image.width())));
        return;
    }
    QVERIFY(image.width() >= 1280 && image.height() >= 728);
    const QColor lockColour("#2f3b2f");
    QCOMPARE(image.pixelColor(700, 300) == lockColour, covered);
    QCOMPARE(image.pixelColor(image.width() - 40, image.height() - 60) == lockColour, covered);
}

void HostTest::unknownUserIsRefused() {
    QTemporaryDir data;
    QProcess process;
    process.start(program(), {"--database", data.filePath("t.db"), "--user", "nobody", "--screenshot",
                              data.filePath("x.png")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("nobody"));
    QVERIFY(!QFileInfo::exists(data.filePath("x.png")));
}

void HostTest::screenshotReportsAMessageBoxAndFails() {
    // 赵磊 may balance but not settle: the settlement tab shows its refusal in a message box,
    // which an unattended run writes to standard error instead of waiting for a click.
    QTemporaryDir data;
    QProcess process;
    process.start(program(), {"--database", data.filePath("t.db"), "--user", "赵磊", "--screenshot",
                              data.filePath("x.png")});
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(errors.contains("对不起,你没有该功能的操作权限."), qPrintable(errors));
}

QTEST_MAIN(HostTest)
#include "tst_host.moc"
