/*
 * Looks the enabled user up again, has the password dialog check the current password only when a
 * hash is stored, and stores the new hash together with an audit row naming the user and the
 * terminal.
 */
#include "ChangePassword.h"

#include "HostDatabase.h"
#include "PasswordAudit.h"
#include "PasswordHash.h"
#include "SetPasswordDialog.h"

#include "core/Exception.h"

#include <QMessageBox>

#include <algorithm>

bool ChangeOwnPassword(TADOConnection& connection, qint64 userId, int terminalId, QWidget* parent) {
    const std::vector<HostUser> users = LoadUsers(connection);
    const auto user =
        std::find_if(users.begin(), users.end(), [userId](const HostUser& u) { return u.id == userId; });
    // LoadUsers returns enabled users only, so a disabled or removed user ends here.
    if (user == users.end())
        throw Exception(QStringLiteral("操作员 %1 已不能登录，不能修改密码。").arg(userId).toStdString());
    SetPasswordDialog::CurrentCheck check;
    if (!user->passwordHash.isEmpty())
        check = [hash = user->passwordHash](const QString& current) {
            return PasswordMatches(hash, current);
        };
    SetPasswordDialog dialog(QStringLiteral("修改 %1 的密码：").arg(user->name), parent, check);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    StoreAuditedPassword(connection, *user, HashPassword(dialog.Password()),
                         {userId, user->name, terminalId});
    return true;
}
