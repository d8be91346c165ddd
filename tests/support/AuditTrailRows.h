// The audit trail of a test database read back as text rows, and the batches that wrote it
// taken out of a recording. Db is any fixture with Column(select, column) that returns one
// column's values as text (NULL as empty text).
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace audittrail {

inline const QStringList columns{"audit_action",  "audit_outcome", "sysuser_id",   "sysuser_name",
                                 "terminal_id",   "terminal_no",   "listed_count", "ticket_count",
                                 "skipped_count", "amount",        "cash_amount",  "settlement_id",
                                 "audit_detail"};

// Every row in the order written: "action|outcome|user id|user|terminal id|terminal no|listed|
// done|skipped|amount|cash amount|settlement id|detail", NULL as empty.
template <typename Db> QStringList Rows(Db& db) {
    QList<QStringList> values;
    for (const QString& column : columns)
        values.append(db.Column("select " + column + " from dbo.tbl_audit order by audit_id", column));
    QStringList rows;
    for (qsizetype row = 0; row < values.front().size(); ++row) {
        QStringList fields;
        for (const QStringList& column : values)
            fields.append(column.at(row));
        rows.append(fields.join(QLatin1Char('|')));
    }
    return rows;
}

// The audit times in the order written.
template <typename Db> QStringList Times(Db& db) {
    return db.Column("select audit_time from dbo.tbl_audit order by audit_id", "audit_time");
}

inline bool IsAuditInsert(const QString& batch) {
    return batch.startsWith(QStringLiteral(" INSERT INTO dbo.tbl_audit "));
}

// Whether the batch at `at` of sent is an audit row written in a transaction of its own.
inline bool InOwnTransaction(const QStringList& sent, qsizetype at) {
    return at >= 1 && at + 1 < sent.size() && IsAuditInsert(sent[at]) &&
           sent[at - 1] == QStringLiteral("BEGIN TRANSACTION") &&
           sent[at + 1] == QStringLiteral("COMMIT TRANSACTION");
}

// Where the last audit row of sent was written; -1 when none was.
inline qsizetype LastAuditInsert(const QStringList& sent) {
    for (qsizetype at = sent.size() - 1; at >= 0; --at)
        if (IsAuditInsert(sent[at]))
            return at;
    return -1;
}

// Takes the one audit row's batches out of sent: its INSERT, with the BEGIN and COMMIT around
// it when it was written in a transaction of its own. Throws unless there is exactly one.
inline QStringList WithoutAuditRow(QStringList sent, bool ownTransaction) {
    const QStringList inserts = sent.filter(QStringLiteral(" INSERT INTO dbo.tbl_audit "));
    if (inserts.size() != 1)
        throw std::runtime_error("not exactly one audit row written: " + std::to_string(inserts.size()));
    const qsizetype at = sent.indexOf(inserts.front());
    if (!ownTransaction) {
        sent.removeAt(at);
        return sent;
    }
    if (!InOwnTransaction(sent, at))
        throw std::runtime_error("the audit row was not written in a transaction of its own");
    sent.remove(at - 1, 3);
    return sent;
}

} // namespace audittrail
