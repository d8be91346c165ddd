// The audit trail's writer on a real embedded database: each kind of entry as one row, read
// back; longer names cut to their columns; amounts exact; a row that cannot be written raises,
// and leaves the caller's transaction to the caller. And the exact sums of money amounts.
#include "audit/AuditTrail.h"
#include "audit/MoneySum.h"
#include "support/AuditTrailRows.h"
#include "support/TicketingTestDatabase.h"

#include "core/Exception.h"

#include <QtTest>

Q_DECLARE_METATYPE(TAuditAction)
Q_DECLARE_METATYPE(TAuditOutcome)

class AuditTrailTest : public QObject {
    Q_OBJECT

private slots:
    void eachEntryIsOneRow_data();
    void eachEntryIsOneRow();
    void failedLoginWithoutOperator();
    void joinsTheCallersTransaction();
    void refusedValuesWriteNothing_data();
    void refusedValuesWriteNothing();
    void moneySums_data();
    void moneySums();
    void moneySumRefuses_data();
    void moneySumRefuses();
};

void AuditTrailTest::eachEntryIsOneRow_data() {
    QTest::addColumn<TAuditAction>("action");
    QTest::addColumn<TAuditOutcome>("outcome");
    QTest::addColumn<QString>("row");

    QTest::newRow("settle") << TAuditAction::Settle << TAuditOutcome::Done
                            << "settle|done|7|周建国|2|东门1号|3|2|1|0.3|-0.7|12|名称含,逗号\n与\"引号\"";
    QTest::newRow("void") << TAuditAction::Void << TAuditOutcome::Partial
                          << "void|partial|7|周建国|2|东门1号|3|2|1|0.3|-0.7|12|名称含,逗号\n与\"引号\"";
    QTest::newRow("restore") << TAuditAction::Restore << TAuditOutcome::Failed
                             << "restore|failed|7|周建国|2|东门1号|3|2|1|0.3|-0.7|12|名称含,逗号\n与\"引号\"";
    for (const auto& [action, name] : {std::pair{TAuditAction::Login, "login"},
                                       {TAuditAction::LoginFailed, "login_failed"},
                                       {TAuditAction::Lock, "lock"},
                                       {TAuditAction::Unlock, "unlock"},
                                       {TAuditAction::Logout, "logout"},
                                       {TAuditAction::PasswordSet, "password_set"},
                                       {TAuditAction::PasswordChange, "password_change"}})
        QTest::newRow(name) << action << TAuditOutcome::Done
                            << QString(name) +
                                   "|done|7|周建国|2|东门1号|3|2|1|0.3|-0.7|12|名称含,逗号\n与\"引号\"";
}

void AuditTrailTest::eachEntryIsOneRow() {
    QFETCH(TAuditAction, action);
    QFETCH(TAuditOutcome, outcome);
    QFETCH(QString, row);
    TicketingTestDatabase db;
    TAuditEntry entry(action);
    entry.Outcome = outcome;
    entry.Time = "2024-03-05 18:30:01";
    entry.OperatorID = 7;
    entry.OperatorName = "周建国";
    entry.TerminalID = 2;
    entry.TerminalNo = "东门1号";
    entry.Listed = 3;
    entry.Done = 2;
    entry.Skipped = 1;
    entry.Amount = "0.3";
    entry.CashAmount = "-0.70";
    entry.SettlementID = 12;
    entry.Detail = "名称含,逗号\n与\"引号\"";

    WriteAuditEntry(db.Connection(), entry);

    QCOMPARE(audittrail::Rows(db), QStringList{row});
    QCOMPARE(audittrail::Times(db), QStringList{"2024-03-05 18:30:01"});
    QVERIFY(!db.Connection().InTransaction());
}

// A login that named no operator: no id, the login typed (cut to its column), the time now.
void AuditTrailTest::failedLoginWithoutOperator() {
    TicketingTestDatabase db;
    TAuditEntry entry(TAuditAction::LoginFailed);
    entry.Outcome = TAuditOutcome::Failed;
    entry.OperatorName = QString(60, QChar(u'x')) + "'";
    entry.TerminalNo = "T01";
    entry.Detail = "密码错误";
    const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");

    WriteAuditEntry(db.Connection(), entry);

    const QString after = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    QCOMPARE(audittrail::Rows(db),
             QStringList{"login_failed|failed||" + QString(50, QChar(u'x')) + "|0|T01|0|0|0||||密码错误"});
    const QString time = audittrail::Times(db).front();
    QVERIFY2(before <= time && time <= after, qPrintable(time));
}

// Inside the caller's transaction the row stands or falls with it.
void AuditTrailTest::joinsTheCallersTransaction() {
    TicketingTestDatabase db;
    QStringList sent;
    db.Connection().AddObserver([&](const QString& batch) { sent.append(batch); });
    db.Connection().BeginTrans();

    WriteAuditEntry(db.Connection(), TAuditEntry(TAuditAction::Lock));

    QVERIFY(db.Connection().InTransaction());
    QCOMPARE(sent.size(), 2); // the caller's BEGIN and the row, nothing of its own
    db.Connection().RollbackTrans();
    QCOMPARE(audittrail::Rows(db), QStringList());
}

void AuditTrailTest::refusedValuesWriteNothing_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("an amount that is no number")
        << ""
        << "1; DROP TABLE dbo.tbl_audit"
        << "操作记录（void）未能写入：金额 '1; DROP TABLE dbo.tbl_audit' 不是金额";
    QTest::newRow("a time in another form")
        << "05.03.2024 18:00"
        << "1"
        << "操作记录（void）未能写入：操作记录的时间 '05.03.2024 18:00' 不是 "
           "yyyy-mm-dd hh:mm:ss";
}

void AuditTrailTest::refusedValuesWriteNothing() {
    QFETCH(QString, time);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    TicketingTestDatabase db;
    TAuditEntry entry(TAuditAction::Void);
    entry.Time = time;
    entry.Amount = amount;

    try {
        WriteAuditEntry(db.Connection(), entry);
        QFAIL("the entry was written");
    } catch (const Exception& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }

    QCOMPARE(audittrail::Rows(db), QStringList());
    QVERIFY(!db.Connection().InTransaction());
}

void AuditTrailTest::moneySums_data() {
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("sum");
    QTest::newRow("none") << QStringList{} << "0";
    QTest::newRow("fractions binary floating point cannot hold") << QStringList{"0.1", "0.2"} << "0.3";
    QTest::newRow("a negative sum") << QStringList{"0.3", "-0.7"} << "-0.4";
    QTest::newRow("trailing zeros") << QStringList{"35.5000", "0.50"} << "36";
    QTest::newRow("four places") << QStringList{"0.0001", "-0.0002"} << "-0.0001";
    QTest::newRow("large amounts") << QStringList{"922337203685.47", "35.1"} << "922337203720.57";
    QTest::newRow("the largest money") << QStringList{"922337203685477.5807"} << "922337203685477.5807";
    QTest::newRow("the smallest money")
        << QStringList{"-922337203685477.5807", "-0.0001"} << "-922337203685477.5808";
}

void AuditTrailTest::moneySums() {
    QFETCH(QStringList, amounts);
    QFETCH(QString, sum);
    TMoneySum total;
    for (const QString& amount : amounts)
        total.Add(amount);
    QCOMPARE(total.Text(), sum);
}

void AuditTrailTest::moneySumRefuses_data() {
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QStringList{""} << "金额 '' 不是金额";
    QTest::newRow("a comma") << QStringList{"1,5"} << "金额 '1,5' 不是金额";
    QTest::newRow("five places") << QStringList{"0.00001"} << "金额 '0.00001' 不是金额";
    QTest::newRow("past money") << QStringList{"922337203685477.5808"}
                                << "金额 '922337203685477.5808' 超出金额范围";
    QTest::newRow("a sum past money") << QStringList{"922337203685477", "1"} << "金额 '1' 使合计超出金额范围";
}

void AuditTrailTest::moneySumRefuses() {
    QFETCH(QStringList, amounts);
    QFETCH(QString, message);
    TMoneySum total;
    try {
        for (const QString& amount : amounts)
            total.Add(amount);
        QFAIL("the amounts were summed");
    } catch (const EConvertError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

QTEST_MAIN(AuditTrailTest)
#include "tst_audittrail.moc"
