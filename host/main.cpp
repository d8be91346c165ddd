// ticket-office: the ticket office program. Opens the ticketing database, logs a user in,
// loads the settlement and balancing module and shows it in its window.
#include "HostDatabase.h"
#include "HostLocale.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "LoginDialog.h"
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ticket-office"));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    InstallChineseTranslations(app);
    UseChineseLocaleUnlessSet();
    UseChineseFonts();
    const HostOptions options = ParseHostOptions(QApplication::arguments());
    const bool unattended = !options.screenshot.isEmpty();
    if (unattended)
        SetAnimationWaitingForScreenshot();

    TApplication application;
    TScreen screen;
    application.Title = QStringLiteral("售票中心").toStdString();
    TADOConnection connection;
    TADOQuery permissions;
    HostSession session;
    try {
        OpenHostDatabase(connection, options.databaseFile.isEmpty() ? DefaultDatabaseFile() : options.databaseFile,
                         options.odbc);
        const std::vector<HostUser> users = LoadUsers(connection);
        if (users.empty())
            return Fail(QStringLiteral("数据库中没有可登录的操作员。"), unattended);
        const HostUser* user = nullptr;
        if (!options.user.isEmpty()) {
            user = FindUser(users, options.user);
            if (!user)
                return Fail(QStringLiteral("没有名为“%1”的操作员。").arg(options.user), unattended);
        } else if (unattended) {
            user = &users.front();
        } else {
            LoginDialog login(users);
            if (login.exec() != QDialog::Accepted)
                return 0;
            user = &login.Chosen();
        }
        OpenPermissionQuery(permissions, connection, user->id);
        session = HostSession{&application, &screen, &connection, &permissions, user->id, user->name, user->loginNo,
                              DefaultTerminalId(connection)};
    } catch (const std::exception& error) {
        return Fail(QString::fromUtf8(error.what()), unattended);
    }

    HostMainWindow window(session);
    application.MainForm = &window;
    application.Handle = &window;
    const QString modulePath =
        options.modulePath.isEmpty() ? QDir(QApplication::applicationDirPath()).filePath("Tovrask.so") : options.modulePath;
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
