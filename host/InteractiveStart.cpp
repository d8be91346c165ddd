#include "InteractiveStart.h"

#include "ConnectionFile.h"
#include "HostLogin.h"

#include <QMessageBox>

QString CommandLinePasswordNotice() {
    return QStringLiteral("数据库密码写在了命令行上（--odbc 的 PWD=），本机其他用户可以在进程列表里看到它。"
                          "请把连接串放进 %1（只有您能读：chmod 600），或使用 odbc.ini 中的 ODBC "
                          "数据源（DSN=名称）。")
        .arg(DefaultConnectionFile());
}

void OpenNamedDatabase(TADOConnection& connection, const HostOptions& options) {
    OpenHostDatabase(connection,
                     options.databaseFile.isEmpty() ? DefaultDatabaseFile() : options.databaseFile,
                     options.odbc, options.connectOptions);
}

std::optional<HostUser> WarnOpenAndLogIn(TADOConnection& connection, const HostOptions& options,
                                         bool passwordGiven, const LoginDelaySchedule& delay) {
    if (passwordGiven)
        QMessageBox::warning(nullptr, QStringLiteral("售票中心"), CommandLinePasswordNotice());
    OpenNamedDatabase(connection, options);
    return LogIn(connection, options.user, delay);
}
