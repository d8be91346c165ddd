// The login of the ticket office: password hashes, the dialog driven by keys through the login
// the program runs, the wait after failures, the demo database's exemption.
#include "host/ConnectionFile.h"
#include "host/HostDatabase.h"
#include "host/HostLogin.h"
#include "host/HostMainWindow.h"
#include "host/InteractiveStart.h"
#include "host/LoginDelay.h"
#include "host/LoginDialog.h"
#include "host/OperatorPasswordDialog.h"
#include "host/PasswordHash.h"
#include "host/SetPasswordDialog.h"
#include "support/AuditTrailRows.h"
#include "support/TdsServer.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Application.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Runs step on the next modal dialog of type T once it shows, then closes it if step left it
// open (a failed check must not leave the test waiting on a dialog).
template <class T> void whenShown(std::function<void(T*)> step) {
    // Polls every 5 ms because the dialog runs its own modal loop, which the code under test
    // starts after whenShown returns. The timer has no parent. It stops and deletes itself on the
    // first match, and until then it keeps polling.
    auto* const timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* const dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        // The step runs inside the dialog's modal loop, so a failed check there leaves only the
        // step. The reject below then ends the loop.
        step(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

// qFatal ends the whole run with the missing name, instead of dereferencing a null widget later.
template <class W> W* child(QWidget* dialog, const char* name) {
    W* const widget = dialog->findChild<W*>(name);
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

// Types operator and password as a user does and presses Enter.
void typeLogin(QWidget* dialog, const QString& login, const QString& password) {
    // When a login name is passed to LogIn the operator box is disabled, so only the password is
    // typed. Ctrl+A selects the box's text first so the typed login replaces it rather than being
    // appended.
    auto* const choice = child<QComboBox>(dialog, "operator");
    if (choice->isEnabled()) {
        QTest::keyClick(choice->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(choice->lineEdit(), login);
    }
    auto* const password_ = child<QLineEdit>(dialog, "password");
    QTest::keyClicks(password_, password);
    QTest::keyClick(password_, Qt::Key_Return);
}

QString message(QWidget* dialog) {
    return child<QLabel>(dialog, "message")->text();
}

// Returns zero for every failure count, so the login button is never held back.
LoginDelaySchedule noDelay() {
    return [](int) { return 0ms; };
}

// A database that is not the demo: its operators need passwords; 1001 has "Correct-1".
struct ProductionDatabase {
    // A fresh TicketingTestDatabase counts as the demo, as
    // demoDatabaseLetsOperatorsWithoutPasswordIn asserts. Here the settings rows are removed and
    // operator 1 gets a hash, so the production rules apply.
    ProductionDatabase() {
        db.Execute("delete from tbl_hostsetting");
        StorePasswordHash(db.Connection(), 1, HashPassword("Correct-1"));
    }
    TicketingTestDatabase db;
};

} // namespace

class LoginTest : public QObject {
    Q_OBJECT

private slots:
    void hashMatchesKnownVector();
    void newHashesAreSaltedArgon2id();
    void defaultDelaySchedule_data();
    void defaultDelaySchedule();
    void wrongPasswordAndUnknownLoginGetOneMessage();
    void failuresMakeTheNextAttemptWait();
    void userOptionAsksForThePassword();
    void demoDatabaseLetsOperatorsWithoutPasswordIn();
    void elsewhereAnOperatorWithoutPasswordSetsOne();
    void newPasswordRefusals_data();
    void newPasswordRefusals();
    void setPasswordFromStandardInput_data();
    void setPasswordFromStandardInput();
    void operatorChangesOwnPassword();
    void administratorSetsOperatorsPasswords();
    void onlyTheAdministratorSetsPasswords_data();
    void onlyTheAdministratorSetsPasswords();
    void withdrawnRightsRefuseTheDialog();
    void everyStoredPasswordIsAudited_data();
    void everyStoredPasswordIsAudited();
    void commandLinePasswordIsWarnedOfBeforeTheLogin_data();
    void commandLinePasswordIsWarnedOfBeforeTheLogin();
};

void LoginTest::hashMatchesKnownVector() {
    // Argon2id, version 19, 64 MiB, 2 passes, 1 lane, password "password", salt "somesalt".
    const QString known =
        "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc";
    // Case and a trailing space both matter.
    QVERIFY(PasswordMatches(known, "password"));
    QVERIFY(!PasswordMatches(known, "Password"));
    QVERIFY(!PasswordMatches(known, "password "));
    QString altered = known;
    // Changing the last character of the encoded digest must break the match.
    altered[altered.size() - 1] = 'd';
    QVERIFY(!PasswordMatches(altered, "password"));
    // An empty stored value and a stored value that is plain text both fail, so a plain text
    // column entry never matches.
    QVERIFY(!PasswordMatches(QString(), "password"));
    QVERIFY(!PasswordMatches("password", "password"));
}

void LoginTest::newHashesAreSaltedArgon2id() {
    const QString first = HashPassword("门票-Secret");
    const QString second = HashPassword("门票-Secret");
    QVERIFY2(first.startsWith("$argon2id$v=19$"), qPrintable(first));
    // Two hashes of the same password differ because of the salt, yet each verifies.
    QVERIFY(first != second);
    QVERIFY(first.size() <= 128); // the width of tbl_sysuser.sysuser_password
    QVERIFY(PasswordMatches(first, "门票-Secret"));
    QVERIFY(PasswordMatches(second, "门票-Secret"));
    QVERIFY(!PasswordMatches(first, "门票-secret"));
}

void LoginTest::defaultDelaySchedule_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("milliseconds");
    // The delay doubles from 1000 ms per failure: 1→1000, 2→2000, 3→4000, 5→16000. At 6 it would
    // be 32000, so the 30000 ceiling applies from there on.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("first") << 1 << 1000;
    QTest::newRow("second") << 2 << 2000;
    QTest::newRow("third") << 3 << 4000;
    QTest::newRow("fifth") << 5 << 16000;
    QTest::newRow("sixth: ceiling") << 6 << 30000;
    QTest::newRow("many") << 1000 << 30000;
}

void LoginTest::defaultDelaySchedule() {
    QFETCH(int, failures);
    QFETCH(int, milliseconds);
    QCOMPARE(DefaultLoginDelay(failures).count(), milliseconds);
}

// An unknown login, a disabled operator and a wrong password all show the same message. The trail
// below records the operator id only for the known operator, and the typed login for the others.
void LoginTest::wrongPasswordAndUnknownLoginGetOneMessage() {
    ProductionDatabase production;
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        typeLogin(dialog, "1001", "wrong-one");
        QCOMPARE(message(dialog), LoginDialog::WrongLoginText());
        // The password field is emptied after each failed attempt, so the next typeLogin starts
        // from nothing.
        QVERIFY(child<QLineEdit>(dialog, "password")->text().isEmpty());
        typeLogin(dialog, "9999", "Correct-1");
        QCOMPARE(message(dialog), LoginDialog::WrongLoginText());
        typeLogin(dialog, "1008", "Correct-1"); // disabled operator
        QCOMPARE(message(dialog), LoginDialog::WrongLoginText());
        QCOMPARE(dialog->Failures(), 3);
        typeLogin(dialog, "1001", "Correct-1");
    });
    // LogIn blocks in the dialog's modal loop; the whenShown armed above drives it.
    const std::optional<HostUser> user = LogIn(production.db.Connection(), {}, noDelay());
    QVERIFY(user);
    QCOMPARE(user->id, 1);
    // The trail tells the failures apart; the screen does not.
    QCOMPARE(audittrail::Rows(production.db),
             (QStringList{"login_failed|failed|1|周建国|1|1|0|0|0||||密码错误",
                          "login_failed|failed||9999|1|1|0|0|0||||没有此登录号，或已停用",
                          "login_failed|failed||1008|1|1|0|0|0||||没有此登录号，或已停用",
                          "login|done|1|周建国|1|1|0|0|0||||"}));
}

void LoginTest::failuresMakeTheNextAttemptWait() {
    ProductionDatabase production;
    std::vector<int> asked;
    // Records each failure count it is asked about and waits 150 ms per failure, so the test can
    // check that Return during a wait does not ask again.
    const LoginDelaySchedule schedule = [&asked](int failures) {
        asked.push_back(failures);
        return std::chrono::milliseconds(150 * failures);
    };
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        auto* const login = child<QPushButton>(dialog, "login");
        typeLogin(dialog, "1001", "wrong-one");
        QVERIFY(!login->isEnabled());
        // The wait of 150 ms is shown as 1 second in the message.
        QVERIFY2(message(dialog).contains("请 1 秒后再试"), qPrintable(message(dialog)));
        // Enter during the wait is not an attempt, even with the right password.
        typeLogin(dialog, "1001", "Correct-1");
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->Failures(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(login->isEnabled(), 2000);
        typeLogin(dialog, "1001", "wrong-two");
        QVERIFY(!login->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(login->isEnabled(), 2000);
        typeLogin(dialog, "1001", "Correct-1");
    });
    QElapsedTimer timer;
    timer.start();
    const std::optional<HostUser> user = LogIn(production.db.Connection(), {}, schedule);
    QVERIFY(user);
    QCOMPARE(user->id, 1);
    // Only two real failures reached the schedule; the Return pressed during the wait is missing
    // from the list.
    QCOMPARE(asked, (std::vector<int>{1, 2}));
    QVERIFY(timer.elapsed() >= 450); // 150 ms after the first failure, 300 ms after the second
}

void LoginTest::userOptionAsksForThePassword() {
    ProductionDatabase production;
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        // A name passed to LogIn disables the operator box; only the password is asked for.
        QVERIFY(!child<QComboBox>(dialog, "operator")->isEnabled());
        typeLogin(dialog, {}, "wrong-one");
        QCOMPARE(message(dialog), LoginDialog::WrongLoginText());
        typeLogin(dialog, {}, "Correct-1");
    });
    std::optional<HostUser> user = LogIn(production.db.Connection(), "周建国", noDelay());
    QVERIFY(user);
    QCOMPARE(user->loginNo, QString("1001"));

    // An unknown name is asked for a password too, and refused with the same message.
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        typeLogin(dialog, {}, "Correct-1");
        QCOMPARE(message(dialog), LoginDialog::WrongLoginText());
        // Escape cancels the dialog, and LogIn returns no user.
        QTest::keyClick(child<QLineEdit>(dialog, "password"), Qt::Key_Escape);
    });
    QVERIFY(!LogIn(production.db.Connection(), "nobody", noDelay()));
}

void LoginTest::demoDatabaseLetsOperatorsWithoutPasswordIn() {
    TicketingTestDatabase demo;
    QVERIFY(IsDemoDatabase(demo.Connection()));
    // --user on the demo: no question at all.
    std::optional<HostUser> user = LogIn(demo.Connection(), "1002", noDelay());
    QVERIFY(user);
    QCOMPARE(user->id, 2);
    // Chosen from the list with no password typed.
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        auto* const choice = child<QComboBox>(dialog, "operator");
        // Two Down presses go from the list's starting entry to operator 1003; the password is
        // left empty.
        QTest::keyClick(choice, Qt::Key_Down);
        QTest::keyClick(choice, Qt::Key_Down);
        QCOMPARE(choice->currentText(), QString("王芳（1003）"));
        QTest::keyClick(child<QLineEdit>(dialog, "password"), Qt::Key_Return);
    });
    user = LogIn(demo.Connection(), {}, noDelay());
    QVERIFY(user);
    QCOMPARE(user->id, 3);
    // A password set on the demo is still checked.
    StorePasswordHash(demo.Connection(), 4, HashPassword("Chen-Jing"));
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        typeLogin(dialog, "1004", "");
        QCOMPARE(message(dialog), LoginDialog::WrongLoginText());
        typeLogin(dialog, "1004", "Chen-Jing");
    });
    user = LogIn(demo.Connection(), {}, noDelay());
    QVERIFY(user);
    QCOMPARE(user->id, 4);
    // The trail gives each demo entry its reason: login through --user, and no password.
    QCOMPARE(audittrail::Rows(demo), (QStringList{"login|done|2|李晓梅|1|1|0|0|0||||--user，演示数据库",
                                                  "login|done|3|王芳|1|1|0|0|0||||演示数据库，无密码",
                                                  "login_failed|failed|4|陈静|1|1|0|0|0||||密码错误",
                                                  "login|done|4|陈静|1|1|0|0|0||||"}));
}

void LoginTest::elsewhereAnOperatorWithoutPasswordSetsOne() {
    ProductionDatabase production;
    QVERIFY(!IsDemoDatabase(production.db.Connection()));
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        // Armed inside the login step because the set-password dialog only opens from the login
        // dialog's own loop.
        whenShown<SetPasswordDialog>([](SetPasswordDialog* set) {
            auto* const first = child<QLineEdit>(set, "newPassword");
            auto* const second = child<QLineEdit>(set, "repeatedPassword");
            QTest::keyClicks(first, "Li-Xiaomei");
            QTest::keyClicks(second, "Li-Xiaomej");
            QTest::keyClick(second, Qt::Key_Return);
            QCOMPARE(message(set), QString("两次输入的密码不一致。"));
            // This second entry only matches if the dialog empties the repeat field after a
            // mismatch, so the step relies on that.
            QTest::keyClicks(second, "Li-Xiaomei");
            QTest::keyClick(second, Qt::Key_Return);
        });
        typeLogin(dialog, "1002", "");
    });
    const std::optional<HostUser> user = LogIn(production.db.Connection(), {}, noDelay());
    QVERIFY(user);
    QCOMPARE(user->id, 2);
    const QStringList stored = production.db.Column(
        "select sysuser_password from tbl_sysuser where sysuser_id = 2", "sysuser_password");
    // Exactly one row comes back for operator 2, and its stored value verifies against the new
    // password.
    QCOMPARE(stored.size(), 1);
    QVERIFY(PasswordMatches(stored.front(), "Li-Xiaomei"));
    // Nobody else's password changed.
    QCOMPARE(production.db.Column("select sysuser_id from tbl_sysuser where sysuser_password is not null "
                                  "order by sysuser_id",
                                  "sysuser_id"),
             (QStringList{"1", "2"}));

    // Cancelling the new password does not log in.
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        whenShown<SetPasswordDialog>([](SetPasswordDialog* set) {
            QTest::keyClick(child<QLineEdit>(set, "newPassword"), Qt::Key_Escape);
        });
        typeLogin(dialog, "1003", "");
        // After Escape in the set-password dialog the login dialog is still open; a second Escape
        // cancels the login.
        QVERIFY(dialog->isVisible());
        QTest::keyClick(child<QLineEdit>(dialog, "password"), Qt::Key_Escape);
    });
    QVERIFY(!LogIn(production.db.Connection(), {}, noDelay()));
    // A null column comes back as a null QString, so operator 3 still has no password.
    QCOMPARE(production.db.Column("select sysuser_password from tbl_sysuser where sysuser_id = 3",
                                  "sysuser_password"),
             QStringList{QString()});
}

void LoginTest::newPasswordRefusals_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("refusal");
    // Five characters are refused and six are accepted; an empty string yields the length message,
    // not the mismatch one.
    QTest::newRow("too short") << "abc12"
                               << "abc12"
                               << "密码至少 6 个字符。";
    QTest::newRow("empty") << ""
                           << ""
                           << "密码至少 6 个字符。";
    QTest::newRow("differs") << "abc123"
                             << "abc124"
                             << "两次输入的密码不一致。";
    // An empty refusal means the pair is accepted.
    QTest::newRow("good") << "abc123"
                          << "abc123"
                          << "";
}

void LoginTest::newPasswordRefusals() {
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, refusal);
    QCOMPARE(SetPasswordDialog::Refusal(password, repeated), refusal);
}

void LoginTest::setPasswordFromStandardInput_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // The password comes from standard input. A trailing \n or \r\n is not part of it, and input
    // without a line end is accepted. The login can be given as a number or a name.
    QTest::newRow("by login number") << "1002" << QByteArray("Li-Xiaomei\n") << 0 << "password of";
    QTest::newRow("by name, CRLF") << "李晓梅" << QByteArray("Li-Xiaomei\r\n") << 0 << "password of";
    QTest::newRow("no line end") << "1002" << QByteArray("Li-Xiaomei") << 0 << "password of";
    // Every failure exits with 1, and the output names the problem or the login.
    QTest::newRow("too short") << "1002" << QByteArray("short\n") << 1 << "密码至少 6 个字符。";
    QTest::newRow("nothing") << "1002" << QByteArray() << 1 << "standard input is empty";
    QTest::newRow("unknown login") << "9999" << QByteArray("Li-Xiaomei\n") << 1 << "9999";
    QTest::newRow("disabled login") << "1008" << QByteArray("Li-Xiaomei\n") << 1 << "1008";
}

void LoginTest::setPasswordFromStandardInput() {
    QFETCH(QString, login);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    TicketingTestDatabase db;
    QProcess process;
    process.start(qEnvironmentVariable("TOV_BINARY_DIR") + "/bin/ticket-office",
                  {"--database", db.Path(), "--set-password", login});
    QVERIFY(process.waitForStarted());
    // Closing the write channel gives the program end-of-file, which the empty-input row needs.
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    const QString output =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(output.contains(said), qPrintable(output));
    // The password itself must never be printed.
    QVERIFY(!output.contains("Li-Xiaomei"));
    const QStringList stored =
        db.Column("select sysuser_id, sysuser_password from tbl_sysuser where sysuser_password is not null",
                  "sysuser_id");
    // The fresh database has no stored hashes, so on success only operator 2 appears and on
    // failure the list is empty.
    QCOMPARE(stored, exitCode == 0 ? QStringList{"2"} : QStringList{});
    if (exitCode == 0) {
        const QString hash =
            db.Column("select sysuser_password from tbl_sysuser where sysuser_id = 2", "sysuser_password")
                .front();
        QVERIFY(PasswordMatches(hash, "Li-Xiaomei"));
    }
}

void LoginTest::operatorChangesOwnPassword() {
    ProductionDatabase production;
    TApplication application;
    TScreen screen;
    HostMainWindow window(
        HostSession{&application, &screen, &production.db.Connection(), nullptr, 1, "周建国", "1001", 1});
    window.show();
    whenShown<SetPasswordDialog>([](SetPasswordDialog* dialog) {
        auto* const current = child<QLineEdit>(dialog, "currentPassword");
        auto* const first = child<QLineEdit>(dialog, "newPassword");
        auto* const second = child<QLineEdit>(dialog, "repeatedPassword");
        QTest::keyClicks(current, "wrong-one");
        QTest::keyClicks(first, "Zhou-Jianguo");
        QTest::keyClicks(second, "Zhou-Jianguo");
        QTest::keyClick(second, Qt::Key_Return);
        // A wrong current password keeps the dialog open and stores nothing.
        QCOMPARE(message(dialog), QString("当前密码错误。"));
        QVERIFY(dialog->isVisible());
        // The field is cleared because keyClicks appends to it.
        current->clear();
        QTest::keyClicks(current, "Correct-1");
        QTest::keyClick(second, Qt::Key_Return);
    });
    // The click opens the dialog modally, so whenShown must already be armed.
    QTest::mouseClick(window.findChild<QPushButton*>("changePassword"), Qt::LeftButton);
    const QString hash =
        production.db
            .Column("select sysuser_password from tbl_sysuser where sysuser_id = 1", "sysuser_password")
            .front();
    QVERIFY(PasswordMatches(hash, "Zhou-Jianguo"));
    QVERIFY(!PasswordMatches(hash, "Correct-1"));
    QCOMPARE(window.findChild<QLabel*>("hostStatus")->text(), QString("密码已修改。"));
}

namespace {

// The host's main window for a user who logged in.
struct LoggedInWindow {
    LoggedInWindow(TicketingTestDatabase& db, const HostUser& user)
        : window(HostSession{&application, &screen, &db.Connection(), nullptr, user.id, user.name,
                             user.loginNo, 1}) {
        window.show();
    }
    // Returns null when the window did not create the button, which is how callers see whether it
    // is offered.
    QPushButton* SetPasswords() const { return window.findChild<QPushButton*>("setOperatorPassword"); }
    QString Status() const { return window.findChild<QLabel*>("hostStatus")->text(); }

    TApplication application;
    TScreen screen;
    HostMainWindow window;
};

// Logs in through the program's login, typing login and password.
std::optional<HostUser> typedLogIn(TicketingTestDatabase& db, const QString& login, const QString& password) {
    // Armed before LogIn, because LogIn blocks until the dialog closes.
    whenShown<LoginDialog>([login, password](LoginDialog* dialog) { typeLogin(dialog, login, password); });
    return LogIn(db.Connection(), {}, noDelay());
}

// Types the operator and the new password twice into the administrator's dialog.
void typeOperatorPassword(QWidget* dialog, const QString& login, const QString& password,
                          const QString& repeated) {
    auto* const choice = child<QComboBox>(dialog, "operator");
    // Ctrl+A selects the box's text first, so the login replaces it rather than being appended.
    QTest::keyClick(choice->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(choice->lineEdit(), login);
    auto* const first = child<QLineEdit>(dialog, "newPassword");
    auto* const second = child<QLineEdit>(dialog, "repeatedPassword");
    // Both fields are cleared so a retry in the same dialog does not append to the last attempt.
    first->clear();
    second->clear();
    QTest::keyClicks(first, password);
    QTest::keyClicks(second, repeated);
    QTest::keyClick(second, Qt::Key_Return);
}

QStringList usersWithPasswords(TicketingTestDatabase& db) {
    return db.Column(
        "select sysuser_id from tbl_sysuser where sysuser_password is not null order by sysuser_id",
        "sysuser_id");
}

} // namespace

void LoginTest::administratorSetsOperatorsPasswords() {
    ProductionDatabase production;
    TicketingTestDatabase& db = production.db;
    const std::optional<HostUser> administrator = typedLogIn(db, "1001", "Correct-1");
    QVERIFY(administrator);
    QVERIFY(IsAdministrator(db.Connection(), administrator->id));
    LoggedInWindow host(db, *administrator);
    QVERIFY(host.SetPasswords());

    whenShown<OperatorPasswordDialog>([](OperatorPasswordDialog* dialog) {
        // Every other enabled operator is listed; the administrator's own is changed with 修改密码.
        auto* const choice = child<QComboBox>(dialog, "operator");
        // Six operators are listed. Operator 1001 is left out because it is the administrator, and
        // operator 1008 because it is disabled.
        QCOMPARE(choice->count(), 6);
        QCOMPARE(choice->findText("周建国（1001）"), -1);
        QCOMPARE(choice->findText("刘洋（1008）"), -1);
        typeOperatorPassword(dialog, "1001", "Wang-Fang-1", "Wang-Fang-1");
        // Typing the administrator's own login number is refused as an unknown operator.
        QCOMPARE(message(dialog), QString("没有名为“1001”的操作员。"));
        typeOperatorPassword(dialog, "1003", "Wang-Fang-1", "Wang-Fang-2");
        QCOMPARE(message(dialog), QString("两次输入的密码不一致。"));
        typeOperatorPassword(dialog, "1003", "Wang", "Wang");
        QCOMPARE(message(dialog), QString("密码至少 6 个字符。"));
        // Each refusal keeps the dialog open; only the valid pair closes it.
        QVERIFY(dialog->isVisible());
        typeOperatorPassword(dialog, "1003", "Wang-Fang-1", "Wang-Fang-1");
        QVERIFY(!dialog->isVisible());
    });
    QTest::mouseClick(host.SetPasswords(), Qt::LeftButton);
    QCOMPARE(host.Status(), QString("已设置 王芳（1003）的密码。"));
    QCOMPARE(usersWithPasswords(db), (QStringList{"1", "3"}));
    std::optional<HostUser> seller = typedLogIn(db, "1003", "Wang-Fang-1");
    QVERIFY(seller);
    QCOMPARE(seller->id, 3);

    // A reset from the list: the old password no longer logs in.
    whenShown<OperatorPasswordDialog>([](OperatorPasswordDialog* dialog) {
        auto* const choice = child<QComboBox>(dialog, "operator");
        // One Down press lands on operator 1003.
        QTest::keyClick(choice, Qt::Key_Down);
        QCOMPARE(choice->currentText(), QString("王芳（1003）"));
        auto* const first = child<QLineEdit>(dialog, "newPassword");
        auto* const second = child<QLineEdit>(dialog, "repeatedPassword");
        QTest::keyClicks(first, "Wang-Fang-2");
        QTest::keyClicks(second, "Wang-Fang-2");
        QTest::keyClick(second, Qt::Key_Return);
    });
    QTest::mouseClick(host.SetPasswords(), Qt::LeftButton);
    // A reset replaces the hash and adds no one, so the same two operators have passwords.
    QCOMPARE(usersWithPasswords(db), (QStringList{"1", "3"}));
    whenShown<LoginDialog>([](LoginDialog* dialog) {
        typeLogin(dialog, "1003", "Wang-Fang-1");
        QCOMPARE(message(dialog), LoginDialog::WrongLoginText());
        typeLogin(dialog, "1003", "Wang-Fang-2");
    });
    seller = LogIn(db.Connection(), {}, noDelay());
    QVERIFY(seller);
    QCOMPARE(seller->id, 3);

    // Cancelling stores nothing.
    const QStringList before =
        db.Column("select sysuser_password from tbl_sysuser order by sysuser_id", "sysuser_password");
    whenShown<OperatorPasswordDialog>([](OperatorPasswordDialog* dialog) {
        auto* const first = child<QLineEdit>(dialog, "newPassword");
        QTest::keyClicks(first, "Nobody-Sees");
        // Escape stores nothing and writes no audit row, as the row check below shows.
        QTest::keyClick(first, Qt::Key_Escape);
    });
    QTest::mouseClick(host.SetPasswords(), Qt::LeftButton);
    QCOMPARE(db.Column("select sysuser_password from tbl_sysuser order by sysuser_id", "sysuser_password"),
             before);
    // One row for the password set and one for the reset; none for the cancelled dialog.
    QCOMPARE(audittrail::Rows(db).filter(QRegularExpression("^password_")),
             (QStringList{"password_set|done|1|周建国|1|1|0|0|0||||王芳（1003）",
                          "password_set|done|1|周建国|1|1|0|0|0||||王芳（1003）"}));
}

void LoginTest::onlyTheAdministratorSetsPasswords_data() {
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("withdrawn"); // a code taken from the user first
    QTest::addColumn<bool>("administrator");
    // With every code operator 1 is an administrator; losing code 008/002/002 alone is enough to
    // lose that.
    QTest::newRow("every code") << 1 << "" << true;
    QTest::newRow("one code short") << 1 << "008/002/002" << false;
    QTest::newRow("seller") << 2 << "" << false;
    QTest::newRow("balancing only") << 7 << "" << false;
    QTest::newRow("disabled, given every code") << 8 << "" << false;
}

void LoginTest::onlyTheAdministratorSetsPasswords() {
    QFETCH(int, userId);
    QFETCH(QString, withdrawn);
    QFETCH(bool, administrator);
    TicketingTestDatabase db;
    // Operator 8 is given every code from tbl_basicpopedom first, so only its disabled state can
    // keep it from being an administrator.
    if (userId == 8)
        db.Execute(
            "insert into tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO) select 8, BasicPopedom_NO from "
            "tbl_basicpopedom");
    if (!withdrawn.isEmpty())
        db.Execute(QString("delete from tbl_sysuserpopedom where sysuser_id = %1 and BasicPopedom_NO = '%2'")
                       .arg(userId)
                       .arg(withdrawn));
    QCOMPARE(IsAdministrator(db.Connection(), userId), administrator);
    LoggedInWindow host(db, HostUser{userId, "操作员", QString::number(1000 + userId), {}});
    // The button exists exactly when IsAdministrator holds.
    QCOMPARE(host.SetPasswords() != nullptr, administrator);
}

void LoginTest::withdrawnRightsRefuseTheDialog() {
    ProductionDatabase production;
    TicketingTestDatabase& db = production.db;
    const std::optional<HostUser> administrator = typedLogIn(db, "1001", "Correct-1");
    QVERIFY(administrator);
    LoggedInWindow host(db, *administrator);
    QVERIFY(host.SetPasswords());
    // The code is withdrawn after the button was created, so the refusal comes from a check made
    // at the click, not when the window was built.
    db.Execute("delete from tbl_sysuserpopedom where sysuser_id = 1 and BasicPopedom_NO = '008/001/002'");
    QString shown;
    whenShown<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    QTest::mouseClick(host.SetPasswords(), Qt::LeftButton);
    QCOMPARE(shown, QString("操作员 1 不是管理员，不能设置别人的密码。"));
    // Only operator 1's own hash is stored.
    QCOMPARE(usersWithPasswords(db), QStringList{"1"});
}

namespace {

// The ways a password is stored: the administrator's dialog, an operator's own change, the first
// password set at the login, ticket-office --set-password.
enum class PasswordPath { Administrator, Own, FirstAtLogin, CommandLine };

// Stores password through path as a user does (for 王芳 1003 by the administrator 周建国 1001, for
// 周建国 himself, for 李晓梅 1002 at her first login); returns what the user was shown last: the
// window's status, a message box, the dialog's message, the program's output.
QString storePassword(PasswordPath path, TicketingTestDatabase& db, const QString& password, bool refused) {
    // Stays empty unless a refusal is captured; the administrator and own-password paths then fall
    // back to the status label.
    QString shown;
    switch (path) {
    case PasswordPath::Administrator: {
        LoggedInWindow host(db, HostUser{1, "周建国", "1001", {}});
        whenShown<OperatorPasswordDialog>([&](OperatorPasswordDialog* dialog) {
            typeOperatorPassword(dialog, "1003", password, password);
            // The dialog is still visible only when it refused, so its message is captured only
            // then.
            if (dialog->isVisible())
                shown = message(dialog);
        });
        QTest::mouseClick(host.SetPasswords(), Qt::LeftButton);
        return shown.isEmpty() ? host.Status() : shown;
    }
    case PasswordPath::Own: {
        LoggedInWindow host(db, HostUser{1, "周建国", "1001", {}});
        whenShown<SetPasswordDialog>([&](SetPasswordDialog* dialog) {
            // On this path a refused store is shown in a message box rather than the dialog's
            // label, so that box is awaited only when refused.
            if (refused)
                whenShown<QMessageBox>([&](QMessageBox* box) {
                    shown = box->text();
                    box->accept();
                });
            QTest::keyClicks(child<QLineEdit>(dialog, "currentPassword"), "Correct-1");
            QTest::keyClicks(child<QLineEdit>(dialog, "newPassword"), password);
            auto* const second = child<QLineEdit>(dialog, "repeatedPassword");
            QTest::keyClicks(second, password);
            QTest::keyClick(second, Qt::Key_Return);
        });
        QTest::mouseClick(host.window.findChild<QPushButton*>("changePassword"), Qt::LeftButton);
        return shown.isEmpty() ? host.Status() : shown;
    }
    case PasswordPath::FirstAtLogin: {
        whenShown<LoginDialog>([&](LoginDialog* dialog) {
            whenShown<SetPasswordDialog>([&](SetPasswordDialog* set) {
                QTest::keyClicks(child<QLineEdit>(set, "newPassword"), password);
                auto* const second = child<QLineEdit>(set, "repeatedPassword");
                QTest::keyClicks(second, password);
                QTest::keyClick(second, Qt::Key_Return);
            });
            typeLogin(dialog, "1002", "");
            // The login dialog stays open only when the first password could not be stored; its
            // message is then what the user saw.
            if (dialog->isVisible())
                shown = message(dialog);
        });
        const std::optional<HostUser> user = LogIn(db.Connection(), {}, noDelay());
        // A successful login is reported as "logged in: " plus the name, to compare with the data
        // row.
        return user ? "logged in: " + user->name : shown;
    }
    case PasswordPath::CommandLine: {
        QProcess process;
        process.start(qEnvironmentVariable("TOV_BINARY_DIR") + "/bin/ticket-office",
                      {"--database", db.Path(), "--set-password", "1003"});
        if (!process.waitForStarted())
            return "ticket-office did not start";
        // The password is written with a line end, as a user would type it.
        process.write(password.toUtf8() + "\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            return "ticket-office did not finish";
        // What the program says (Qt's own notes left out), and how it ended.
        const QStringList said =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).split('\n');
        // Keeps only lines with the program's prefix, then adds the exit code so callers can tell
        // success from failure.
        return said.filter(QRegularExpression("^ticket-office: ")).join('\n') +
               QStringLiteral(" (exit %1)").arg(process.exitCode());
    }
    }
    return shown;
}

QString systemAccount() {
    // Uses the effective user's account name, or the numeric uid when there is no passwd entry;
    // the command-line audit row names this account.
    const passwd* const account = getpwuid(geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QString::number(geteuid());
}

} // namespace

void LoginTest::everyStoredPasswordIsAudited_data() {
    QTest::addColumn<PasswordPath>("path");
    QTest::addColumn<bool>("refused"); // the audit trail does not take the row
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("userId"); // whose password it is
    QTest::addColumn<QString>("row");
    // %1 is filled with the audit action that failed: password_set or password_change.
    const QString failure = "的密码未能保存：操作记录（%1）未能写入：";
    // Each of the four paths gets one row where the trail accepts and one where it refuses.
    for (const bool refused : {false, true}) {
        const char* const how = refused ? "trail refuses: " : "";
        QTest::addRow("%sadministrator's dialog", how)
            << PasswordPath::Administrator << refused
            << (refused ? "王芳（1003）" + failure.arg("password_set") : "已设置 王芳（1003）的密码。") << 3
            << "password_set|done|1|周建国|1|1|0|0|0||||王芳（1003）";
        QTest::addRow("%sown password", how)
            << PasswordPath::Own << refused
            << (refused ? "周建国（1001）" + failure.arg("password_change") : "密码已修改。") << 1
            << "password_change|done|1|周建国|1|1|0|0|0||||";
        QTest::addRow("%sfirst password at the login", how)
            << PasswordPath::FirstAtLogin << refused
            << (refused ? "李晓梅（1002）" + failure.arg("password_change") : "logged in: 李晓梅") << 2
            << "password_change|done|2|李晓梅|1|1|0|0|0||||登录时首次设置";
        QTest::addRow("%scommand line", how)
            << PasswordPath::CommandLine << refused
            << (refused ? "王芳（1003）" + failure.arg("password_set")
                        : "ticket-office: password of 王芳 (1003) set (exit 0)")
            << 3 << "password_set|done||命令行（" + systemAccount() + "）|1|1|0|0|0||||王芳（1003）";
    }
}

// Each way of storing a password writes exactly one audit row naming who stored it and whose it
// is, and neither the password nor its hash; when the trail does not take the row the password
// stays as it was and the user is told so, not that it was stored.
void LoginTest::everyStoredPasswordIsAudited() {
    QFETCH(PasswordPath, path);
    QFETCH(bool, refused);
    QFETCH(QString, shown);
    QFETCH(int, userId);
    QFETCH(QString, row);
    ProductionDatabase production;
    TicketingTestDatabase& db = production.db;
    if (refused)
        db.Execute("drop table dbo.tbl_audit");
    const QString passwords = "select sysuser_password from tbl_sysuser order by sysuser_id";
    const QStringList before = db.Column(passwords, "sysuser_password");
    const QString password = "New-Secret-9";

    const QString said = storePassword(path, db, password, refused);
    // A refusal must show the expected text and must not exit with 0; a success must show exactly
    // the expected text.
    QVERIFY2(refused ? said.contains(shown) && !said.contains("(exit 0)") : said == shown, qPrintable(said));
    const QString hash =
        db.Value(QString("select sysuser_password from tbl_sysuser where sysuser_id = %1").arg(userId),
                 "sysuser_password");
    if (refused) {
        // Every stored password, not only the target's, is unchanged when the trail refused.
        QCOMPARE(db.Column(passwords, "sysuser_password"), before);
        return;
    }
    QVERIFY(PasswordMatches(hash, password));
    QStringList after = db.Column(passwords, "sysuser_password");
    // Indexing by userId - 1 relies on the rows, ordered by id, starting at id 1 with no gaps;
    // only the target's entry is put back before comparing.
    after[userId - 1] = before[userId - 1];
    QCOMPARE(after, before); // nobody else's password changed
    const QStringList rows = audittrail::Rows(db);
    // Exactly one password_ row is written.
    QCOMPARE(rows.filter(QRegularExpression("^password_")), QStringList{row});
    for (const QString& written : rows) {
        QVERIFY2(!written.contains(password), qPrintable(written));
        // No row contains the password, its hash or the word "argon2".
        QVERIFY2(!written.contains(hash) && !written.contains("argon2"), qPrintable(written));
    }
}

void LoginTest::commandLinePasswordIsWarnedOfBeforeTheLogin_data() {
    QTest::addColumn<bool>("odbc"); // --odbc with PWD= (through tsql-server); else --database
    QTest::newRow("--odbc with a password") << true;
    QTest::newRow("--database") << false;
}

// The start the program runs when someone sits at it: a password in --odbc is warned of in a
// message box, before the database is used and before the login dialog shows; without one there
// is no warning.
void LoginTest::commandLinePasswordIsWarnedOfBeforeTheLogin() {
    QFETCH(bool, odbc);
    TicketingTestDatabase::Options stock;
    // ThroughTds serves the database through a TDS server, so the ODBC connection string carries a
    // PWD.
    stock.ThroughTds = odbc;
    TicketingTestDatabase db(stock);
    db.Execute("delete from tbl_hostsetting");
    StorePasswordHash(db.Connection(), 1, HashPassword("Correct-1"));
    HostOptions options;
    if (odbc)
        options.odbc = db.ServerConnectionString();
    else
        options.databaseFile = db.Path();
    // HoldsPassword looks only at the ODBC string, so the --database row gives false.
    const bool passwordGiven = HoldsPassword(options.odbc);
    QCOMPARE(passwordGiven, odbc);

    QStringList seen; // what the user saw, in order
    if (odbc)
        whenShown<QMessageBox>([&](QMessageBox* box) {
            seen << "warning";
            QCOMPARE(box->icon(), QMessageBox::Warning);
            const QString text = box->text();
            QVERIFY2(text.startsWith(
                         "数据库密码写在了命令行上（--odbc 的 PWD=），本机其他用户可以在进程列表里看到它。"
                         "请把连接串放进 " +
                         DefaultConnectionFile() + "（只有您能读：chmod 600）"),
                     qPrintable(text));
            // The warning must not repeat the server's password.
            QVERIFY(!text.contains(TdsServer::Password()));
            // Nobody logged in yet.
            QCOMPARE(audittrail::Rows(db), QStringList{});
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    whenShown<LoginDialog>([&](LoginDialog* dialog) {
        seen << "login";
        typeLogin(dialog, "1001", "Correct-1");
    });
    TADOConnection connection;
    // The caller decides whether to warn, passing passwordGiven; seen records the order in which
    // the boxes appeared.
    const std::optional<HostUser> user = WarnOpenAndLogIn(connection, options, passwordGiven, noDelay());
    QVERIFY(user);
    QCOMPARE(user->id, 1);
    QCOMPARE(seen, odbc ? (QStringList{"warning", "login"}) : QStringList{"login"});
    QCOMPARE(audittrail::Rows(db), QStringList{"login|done|1|周建国|1|1|0|0|0||||"});
}

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
