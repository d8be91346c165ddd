/*
 * Turns a TAuditEntry into a single INSERT whose values are all literals, and runs it on a
 * connection. The helpers each render one kind of value: quoted and N-prefixed strings, a time
 * checked against one fixed form, money passed through TMoneySum so that only its own plain text
 * reaches the statement, and optional integers as NULL. AuditInsertStatement builds the text.
 * WriteAuditEntry adds it to a query line by line and wraps it in a transaction of its own only
 * when none is open. It rethrows any failure as EDatabaseError naming the action, keeping the
 * database's error number when there was one.
 */
#include "AuditTrail.h"

#include "MoneySum.h"

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/QtText.h"
#include "core/Strings.h"
#include "data/Connection.h"
#include "data/Query.h"

#include <QRegularExpression>

namespace {

// Widths of the text columns of dbo.tbl_audit: longer text is cut rather than refused, so that
// an overlong login typed at the login cannot keep its failure out of the trail.
constexpr qsizetype nameWidth = 50;

// Every text value goes through QuotedStr, so no value is spliced into the statement unquoted.
QString quoted(const QString& text) {
    return toQString(QuotedStr(toUnicodeString(text)));
}

// The N prefix makes the literal a national (Unicode) string in SQL Server, so Chinese names and
// details keep their characters.
QString national(const QString& text) {
    return QStringLiteral("N") + quoted(text);
}

// An empty time is replaced by the local time now, formatted in the very form the check below
// demands; any other text must match that form exactly or EConvertError is raised before any SQL
// is built.
QString timeLiteral(const QString& time) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    const QString text =
        time.isEmpty() ? toQString(UnicodeString(TDateTime::Now().Format("yyyy-mm-dd hh:mm:ss"))) : time;
    if (!form.match(text).hasMatch())
        throw EConvertError(
            toUnicodeString(QStringLiteral("操作记录的时间 '%1' 不是 yyyy-mm-dd hh:mm:ss").arg(text)));
    // Style 120 of CONVERT reads the yyyy-mm-dd hh:mi:ss form, which is why the text is checked
    // against exactly that pattern.
    return QStringLiteral("CONVERT(datetime, %1, 120)").arg(quoted(text));
}

// An amount checked to be plain decimal text, as money.
QString amountLiteral(const std::optional<QString>& amount) {
    if (!amount)
        return QStringLiteral("NULL");
    // Add refuses anything but plain decimal text with at most four places, and the literal is
    // then made from Text(): "35.50" is written as "35.5", and "abc" raises EConvertError.
    TMoneySum checked;
    checked.Add(*amount);
    return QStringLiteral("CONVERT(money, %1)").arg(quoted(checked.Text()));
}

// An empty optional becomes NULL, as for a failed login that named no operator.
QString optionalInteger(const std::optional<std::int64_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("NULL");
}

} // namespace

QString AuditActionName(TAuditAction action) {
    switch (action) {
    case TAuditAction::Settle:
        return QStringLiteral("settle");
    case TAuditAction::Void:
        return QStringLiteral("void");
    case TAuditAction::Restore:
        return QStringLiteral("restore");
    case TAuditAction::Login:
        return QStringLiteral("login");
    case TAuditAction::LoginFailed:
        return QStringLiteral("login_failed");
    case TAuditAction::Lock:
        return QStringLiteral("lock");
    case TAuditAction::Unlock:
        return QStringLiteral("unlock");
    case TAuditAction::Logout:
        return QStringLiteral("logout");
    case TAuditAction::PasswordSet:
        return QStringLiteral("password_set");
    case TAuditAction::PasswordChange:
        return QStringLiteral("password_change");
    }
    return QString();
}

QString AuditOutcomeName(TAuditOutcome outcome) {
    switch (outcome) {
    case TAuditOutcome::Done:
        return QStringLiteral("done");
    case TAuditOutcome::Partial:
        return QStringLiteral("partial");
    case TAuditOutcome::Failed:
        return QStringLiteral("failed");
    }
    return QString();
}

// The column list and the values are joined by CR LF, which WriteAuditEntry splits again into two
// query lines. The values are filled in two arg calls: the first replaces %1 to %9, and the second
// fills the lowest markers left, %10 to %14.
QString AuditInsertStatement(const TAuditEntry& entry) {
    const QString columns = QStringLiteral(
        " INSERT INTO dbo.tbl_audit (audit_time, audit_action, audit_outcome, sysuser_id, sysuser_name, "
        "terminal_id, terminal_no, listed_count, ticket_count, skipped_count, amount, cash_amount, "
        "settlement_id, audit_detail)");
    const QString values =
        QStringLiteral(" VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14)")
            .arg(timeLiteral(entry.Time), quoted(AuditActionName(entry.Action)),
                 quoted(AuditOutcomeName(entry.Outcome)), optionalInteger(entry.OperatorID),
                 national(entry.OperatorName.left(nameWidth)), QString::number(entry.TerminalID),
                 national(entry.TerminalNo.left(nameWidth)), QString::number(entry.Listed),
                 QString::number(entry.Done))
            .arg(QString::number(entry.Skipped), amountLiteral(entry.Amount), amountLiteral(entry.CashAmount),
                 optionalInteger(entry.SettlementID), national(entry.Detail));
    return columns + QStringLiteral("\r\n") + values;
}

void WriteAuditEntry(TADOConnection& connection, const TAuditEntry& entry) {
    const QString action = AuditActionName(entry.Action);
    // Whether a transaction was open on entry decides, here and in the handler, whether this call
    // begins, commits and rolls back; a caller's transaction is left to the caller.
    const bool ownTransaction = !connection.InTransaction();
    try {
        const QString statement = AuditInsertStatement(entry);
        TADOQuery insert;
        insert.SetConnection(&connection);
        for (const QString& line : statement.split(QStringLiteral("\r\n")))
            insert.SQL()->Add(toUnicodeString(line));
        // Begun only after the statement was built, so an unconvertible time or amount throws
        // before any transaction is opened.
        if (ownTransaction)
            connection.BeginTrans();
        const qint64 written = insert.ExecSQL();
        // Any other row count, 0 for instance, is treated as a failure and goes to the handler
        // like a database error.
        if (written != 1)
            throw EDatabaseError(toUnicodeString(QStringLiteral("写入了 %1 行，应为 1 行").arg(written)));
        if (ownTransaction)
            connection.CommitTrans();
    } catch (const std::exception& error) {
        // The database's error number goes along, so that a lock wait can be told as such.
        const auto* const database = dynamic_cast<const EDatabaseError*>(&error);
        QString message =
            QStringLiteral("操作记录（%1）未能写入：%2").arg(action, QString::fromUtf8(error.what()));
        // Only a transaction this call began is rolled back, and only while it is still open; a
        // failed rollback's text is appended to the first error rather than replacing it.
        if (ownTransaction && connection.InTransaction()) {
            try {
                connection.RollbackTrans();
            } catch (const std::exception& rollback) {
                message += QStringLiteral("\n撤销也失败：") + QString::fromUtf8(rollback.what());
            }
        }
        // The native error number is taken only when the first error was an EDatabaseError;
        // others, such as EConvertError from the time or an amount, carry 0.
        throw EDatabaseError(toUnicodeString(message), database ? database->NativeError() : 0);
    }
}
