#include "HostLogin.h"

#include "LoginAudit.h"
#include "LoginDialog.h"

#include "core/Exception.h"

#include <algorithm>

std::optional<HostUser> LogIn(TADOConnection& connection, const QString& requestedUser,
                              const LoginDelaySchedule& delay) {
    const std::vector<HostUser> users = LoadUsers(connection);
    if (users.empty())
        throw Exception(QStringLiteral("数据库中没有可登录的操作员。").toStdString());
    const bool demo = IsDemoDatabase(connection);
    const int terminal = DefaultTerminalId(connection);
    if (!requestedUser.isEmpty() && demo) {
        const HostUser* const user = FindUser(users, requestedUser);
        if (!user)
            throw Exception(QStringLiteral("没有名为“%1”的操作员。").arg(requestedUser).toStdString());
        WriteLoginEvent(connection, {TAuditAction::Login, TAuditOutcome::Done, user->id, user->name, terminal,
                                     QStringLiteral("--user，演示数据库")});
        return *user;
    }
    LoginDialog login(connection, users, demo, requestedUser, delay);
    QObject::connect(&login, &LoginDialog::AttemptRefused, [&](const QString& typed, qint64 userId) {
        const auto user =
            std::find_if(users.begin(), users.end(), [userId](const HostUser& u) { return u.id == userId; });
        if (user == users.end())
            WriteLoginEvent(connection, {TAuditAction::LoginFailed, TAuditOutcome::Failed, std::nullopt,
                                         typed, terminal, QStringLiteral("没有此登录号，或已停用")});
        else
            WriteLoginEvent(connection, {TAuditAction::LoginFailed, TAuditOutcome::Failed, user->id,
                                         user->name, terminal, QStringLiteral("密码错误")});
    });
    if (login.exec() != QDialog::Accepted)
        return std::nullopt;
    const HostUser& user = login.Chosen();
    WriteLoginEvent(connection,
                    {TAuditAction::Login, TAuditOutcome::Done, user.id, user.name, terminal,
                     user.passwordHash.isEmpty() ? QStringLiteral("演示数据库，无密码") : QString()});
    return user;
}
