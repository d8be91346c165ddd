#include "PasswordAudit.h"

#include "LoginAudit.h"

#include "audit/AuditTrail.h"
#include "core/Exception.h"
#include "data/Connection.h"

#include <pwd.h>
#include <unistd.h>

PasswordSetter CommandLineSetter(int terminalId) {
    const passwd* const account = getpwuid(geteuid());
    const QString name = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(geteuid());
    return {std::nullopt, QStringLiteral("命令行（%1）").arg(name), terminalId};
}

void StoreAuditedPassword(TADOConnection& connection, const HostUser& user, const QString& encodedHash,
                          const PasswordSetter& setter, const QString& note) {
    const bool own = setter.id == user.id;
    TAuditEntry entry(own ? TAuditAction::PasswordChange : TAuditAction::PasswordSet);
    entry.OperatorID = setter.id;
    entry.OperatorName = setter.name;
    entry.TerminalID = setter.terminalId;
    entry.TerminalNo = TerminalNumberText(setter.terminalId);
    QStringList detail;
    if (!own)
        detail.append(QStringLiteral("%1（%2）").arg(user.name, user.loginNo));
    if (!note.isEmpty())
        detail.append(note);
    entry.Detail = detail.join(QStringLiteral("，"));
    const bool ownTransaction = !connection.InTransaction();
    try {
        if (ownTransaction)
            connection.BeginTrans();
        StorePasswordHash(connection, user.id, encodedHash);
        WriteAuditEntry(connection, entry);
        if (ownTransaction)
            connection.CommitTrans();
    } catch (const std::exception& error) {
        QString message = QStringLiteral("%1（%2）的密码未能保存：%3")
                              .arg(user.name, user.loginNo, QString::fromUtf8(error.what()));
        if (ownTransaction && connection.InTransaction()) {
            try {
                connection.RollbackTrans();
            } catch (const std::exception& rollback) {
                message += QStringLiteral("\n撤销也失败：") + QString::fromUtf8(rollback.what());
            }
        }
        throw Exception(message.toStdString());
    }
}
