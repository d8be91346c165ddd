// ticket-office: the ticket office program. Opens the ticketing database, logs a user in,
// loads the settlement and balancing module and shows it in its window.
#include "ConnectionFile.h"
#include "HostDatabase.h"
#include "HostLocale.h"
#include "HostLogin.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "InteractiveStart.h"
#include "PasswordCommand.h"
#include "Screenshot.h"

#include "core/Exception.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "ui/Application.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMessageBox>

namespace {

int Fail(const QString& message, bool quiet) {
    fprintf(stderr, "ticket-office: %s\n", qPrintable(message));
    if (!quiet)
        QMessageBox::critical(nullptr, QStringLiteral("售票中心"), message);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Setting a password works on a machine without a display too.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith("--set-password") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ticket-office"));
    QApplication::setApplicationVersion(QStringLiteral(TOV_VERSION));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    InstallChineseTranslations(app);
    UseChineseLocaleUnlessSet();
    UseChineseFonts();
    HostOptions options = ParseHostOptions(QApplication::arguments());
    const bool unattended = !options.screenshot.isEmpty() || !options.setPassword.isEmpty();
    // A password on the command line: covered in the process list from now on, and warned about,
    // since it was readable there until now and stays in the shell's history.
    const bool passwordGiven = HoldsPassword(options.odbc);
    if (passwordGiven) {
        CoverPasswordsInArguments(argc, argv);
        fprintf(stderr, "ticket-office: warning: %s\n", qPrintable(CommandLinePasswordWarning()));
    }
    if (unattended)
        SetAnimationWaitingForScreenshot();

    TApplication application;
    TScreen screen;
    application.Title = QStringLiteral("售票中心").toStdString();
    TADOConnection connection;
    TADOQuery permissions;
    HostSession session;
    try {
        // Neither --database nor --odbc: the connection file, when there is one.
        if (options.odbc.isEmpty() && options.databaseFile.isEmpty()) {
            if (const std::optional<StoredConnection> stored = ReadConnectionFile(DefaultConnectionFile())) {
                options.odbc = stored->odbc;
                if (options.connectOptions.isEmpty())
                    options.connectOptions = stored->connectOptions;
            }
        }
        std::optional<HostUser> user;
        if (unattended) {
            OpenNamedDatabase(connection, options);
            if (!options.setPassword.isEmpty()) {
                const HostUser changed = SetPasswordFromInput(connection, options.setPassword, stdin, stderr);
                fprintf(stdout, "ticket-office: password of %s (%s) set\n", qPrintable(changed.name),
                        qPrintable(changed.loginNo));
                return 0;
            }
            // Pictures are taken of the demo only: they log in without a password.
            if (!IsDemoDatabase(connection))
                return Fail(QStringLiteral("--screenshot 只用于演示数据库。"), unattended);
            if (options.screen == "login")
                return TakeLoginScreenshot(connection, options);
            const std::vector<HostUser> users = LoadUsers(connection);
            const HostUser* const found = options.user.isEmpty() ? (users.empty() ? nullptr : &users.front())
                                                                 : FindUser(users, options.user);
            if (!found)
                return Fail(options.user.isEmpty()
                                ? QStringLiteral("数据库中没有可登录的操作员。")
                                : QStringLiteral("没有名为“%1”的操作员。").arg(options.user),
                            unattended);
            user = *found;
        } else {
            user = WarnOpenAndLogIn(connection, options, passwordGiven);
            if (!user)
                return 0;
        }
        const bool demo = IsDemoDatabase(connection);
        OpenPermissionQuery(permissions, connection, user->id);
        session = HostSession{&application, &screen,    &connection,   &permissions,
                              user->id,     user->name, user->loginNo, DefaultTerminalId(connection)};
        session.demoDatabase = demo;
        const HostPlace place = LoadHostPlace(connection, session.terminalId);
        session.scenicName = place.scenicName;
        session.terminalName = place.terminalName;
        session.lockAfter = std::chrono::minutes(unattended ? 0 : options.lockMinutes);
    } catch (const std::exception& error) {
        return Fail(QString::fromUtf8(error.what()), unattended);
    }

    HostMainWindow window(session);
    application.MainForm = &window;
    application.Handle = &window;
    const QString modulePath = options.modulePath.isEmpty()
                                   ? QDir(QApplication::applicationDirPath()).filePath("Tovrask.so")
                                   : options.modulePath;
    try {
        window.LoadModule(modulePath);
    } catch (const std::exception& error) {
        return Fail(QString::fromUtf8(error.what()), unattended);
    }
    window.show();
    if (unattended)
        return TakeScreenshot(window, options);
    window.OpenModule(0);
    return QApplication::exec();
}
