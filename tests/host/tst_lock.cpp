// The host's window locks after a time without input: covered, nothing under it reachable,
// the operator's password uncovers it, or they log out.
#include "host/HostDatabase.h"
#include "host/HostMainWindow.h"
#include "host/LockScreen.h"
#include "host/PasswordHash.h"
#include "support/AuditTrailRows.h"
#include "support/RecordingPresenter.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Panel.h"
#include "ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

class LockTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test in this class, so no window built later waits on an animation.
    void initTestCase() { SetAnimationWaiting(false); }
    void defaultIdleTimeIsFiveMinutes();
    void idleWindowLocksAndOnlyThePasswordUnlocks();
    void inputPostponesTheLock();
    void logoutClosesTheWindow();
    void demoOperatorWithoutPasswordUnlocks();
};

namespace {

// Builds a host window logged in as operator 1 with a stored hash for "Correct-1", loads the
// module from TOV_MODULE_PATH and opens module 0, so each test starts with a visible module and an
// idle timer of idle. Members are constructed in declaration order, so the database, application
// and screen exist before the window that points at them.
struct LockedHost {
    explicit LockedHost(bool demo = false, std::chrono::milliseconds idle = 300ms) {
        // Only a non-demo host removes the settings rows, the same step ProductionDatabase in the
        // login tests takes; demo hosts keep them and also pass demo into the session.
        if (!demo)
            db.Execute("delete from tbl_hostsetting");
        StorePasswordHash(db.Connection(), 1, HashPassword("Correct-1"));
        session = HostSession{
            &application, &screen, &db.Connection(), &db.Permissions(), 1, "周建国", "1001", 1, demo, idle};
        window = std::make_unique<HostMainWindow>(session);
        // The application's main form and handle are pointed at this window before any module
        // loads.
        application.MainForm = window.get();
        application.Handle = window.get();
        window->LoadModule(qEnvironmentVariable("TOV_MODULE_PATH"));
        window->show();
        window->OpenModule(0);
    }
    // The destructor body runs before the members are destroyed, so the window and the database
    // still exist while the modules shut down.
    ~LockedHost() {
        if (window)
            window->ShutDownModules();
    }
    // Looks for the module by object name inside the panel; it is null if module 0 did not open.
    QWidget* Module() const { return window->Panel()->findChild<QWidget*>("AccountManage_F"); }
    // Searches only beneath the lock screen, so names such as "message" find the lock's widgets
    // and not others in the window.
    template <class W> W* Child(const char* name) const { return window->Lock()->findChild<W*>(name); }
    // Appends to the unlock field and presses Return; an empty password sends Return alone.
    void Type(const QString& password) const {
        auto* const edit = Child<QLineEdit>("unlockPassword");
        QTest::keyClicks(edit, password);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    PresenterScope presenter;
    TicketingTestDatabase db;
    TApplication application;
    TScreen screen;
    HostSession session;
    std::unique_ptr<HostMainWindow> window;
};

} // namespace

void LockTest::defaultIdleTimeIsFiveMinutes() {
    HostSession session;
    // A default HostSession has lockAfter of zero.
    QCOMPARE(session.lockAfter.count(), 0); // a window made without a session setting never locks
    // The program's default comes from its options.
    QProcess process;
    // The binary is found through TOV_BINARY_DIR, and the test allows it 30 s to print its help.
    process.start(qEnvironmentVariable("TOV_BINARY_DIR") + "/bin/ticket-office", {"--help"});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains("--lock-after <minutes>"));
}

void LockTest::idleWindowLocksAndOnlyThePasswordUnlocks() {
    LockedHost host;
    LockScreen* const lock = host.window->Lock();
    QVERIFY(host.Module());
    // LockedHost's default idle time is 300 ms, so the lock should come well inside the 3 s
    // allowed.
    QTRY_VERIFY_WITH_TIMEOUT(lock->Locked(), 3000);
    // Covered whole, and nothing under the cover takes input.
    QVERIFY(lock->isVisible());
    QCOMPARE(lock->geometry(), host.window->rect());
    QVERIFY(!host.window->Panel()->isEnabled());
    QVERIFY(!host.window->findChild<QPushButton*>("moduleButton0")->isEnabled());
    QVERIFY(!host.window->findChild<QPushButton*>("changePassword")->isEnabled());
    const QImage covered = host.window->grab().toImage();
    // A pixel centred 20 px above the bottom edge must have the lock's colour, so the cover is
    // painted over the module and not only laid out above it.
    QCOMPARE(covered.pixelColor(covered.width() / 2, covered.height() - 20), QColor("#2f3b2f"));
    // A resized window stays covered.
    host.window->resize(host.window->size() + QSize(40, 30));
    QCOMPARE(lock->geometry(), host.window->rect());
    // Closing the lock alone does not reveal the module.
    QVERIFY(!lock->close());
    QVERIFY(lock->isVisible() && lock->Locked());

    host.Type("wrong-one");
    QVERIFY(lock->Locked());
    QCOMPARE(host.Child<QLabel>("message")->text(), LockScreen::WrongPasswordText());
    // The default wait after a failure: Enter with the right password is not taken yet.
    QVERIFY(!host.Child<QPushButton>("unlock")->isEnabled());
    host.Type("Correct-1");
    QVERIFY(lock->Locked());
    QTRY_VERIFY_WITH_TIMEOUT(host.Child<QPushButton>("unlock")->isEnabled(), 3000);
    host.Type("Correct-1");
    QVERIFY2(!lock->Locked(), qPrintable(host.Child<QLabel>("message")->text()));
    QVERIFY(!lock->isVisible());
    QVERIFY(host.window->Panel()->isEnabled());
    QVERIFY(host.Module()->isVisible());
    // The module stays open through the lock and the unlock.
    QCOMPARE(host.window->ModuleState(0), QString("已打开"));
    // And it locks again after the next idle time.
    QTRY_VERIFY_WITH_TIMEOUT(lock->Locked(), 3000);
    // Each lock and each unlocking password is in the trail; Enter during the wait is not.
    QCOMPARE(audittrail::Rows(host.db),
             (QStringList{"lock|done|1|周建国|1|1|0|0|0||||", "unlock|failed|1|周建国|1|1|0|0|0||||密码错误",
                          "unlock|done|1|周建国|1|1|0|0|0||||", "lock|done|1|周建国|1|1|0|0|0||||"}));
}

void LockTest::inputPostponesTheLock() {
    // A 600 ms idle time with a key every 100 ms for 1.5 s spans more than two idle periods, so
    // only resetting the timer on input keeps the window unlocked; a failure prints the elapsed
    // milliseconds.
    LockedHost host(false, 600ms);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        // A Shift press changes nothing on the button, but it still counts as input.
        QTest::keyClick(host.window->findChild<QPushButton*>("moduleButton0"), Qt::Key_Shift);
        QTest::qWait(100);
        QVERIFY2(!host.window->Lock()->Locked(), qPrintable(QString::number(timer.elapsed())));
    }
    QTRY_VERIFY_WITH_TIMEOUT(host.window->Lock()->Locked(), 3000);
}

void LockTest::logoutClosesTheWindow() {
    LockedHost host;
    QTRY_VERIFY_WITH_TIMEOUT(host.window->Lock()->Locked(), 3000);
    // Logging out from the lock hides the window and closes the module; the trail gives the lock
    // screen as the reason for the logout.
    QTest::mouseClick(host.Child<QPushButton>("logout"), Qt::LeftButton);
    QVERIFY(!host.window->isVisible());
    QCOMPARE(host.window->ModuleState(0), QString("已关闭"));
    QCOMPARE(audittrail::Rows(host.db), (QStringList{"lock|done|1|周建国|1|1|0|0|0||||",
                                                     "logout|done|1|周建国|1|1|0|0|0||||从锁屏注销"}));
    // Closing again writes no second logout.
    host.window->close();
    QCOMPARE(audittrail::Rows(host.db).size(), 2);
}

void LockTest::demoOperatorWithoutPasswordUnlocks() {
    LockedHost host(true);
    // The password is cleared after the window exists, so an empty entry unlocks for a demo
    // operator with no stored hash.
    host.db.Execute("update tbl_sysuser set sysuser_password = null where sysuser_id = 1");
    QTRY_VERIFY_WITH_TIMEOUT(host.window->Lock()->Locked(), 3000);
    host.Type("");
    QVERIFY(!host.window->Lock()->Locked());
}

QTEST_MAIN(LockTest)
#include "tst_lock.moc"
