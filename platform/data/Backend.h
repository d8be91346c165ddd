// What a connection runs its statements on: the embedded engine or an ODBC driver.
#pragma once

#include "RowValues.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// Field types as the data layer knows them.
enum class TFieldType {
    ftUnknown,
    ftString,     // char, varchar, text, uniqueidentifier
    ftWideString, // nchar, nvarchar, ntext
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,  // bit
    ftFloat,    // float, real
    ftCurrency, // money, smallmoney
    ftBCD,      // decimal, numeric
    ftDateTime, // datetime, smalldatetime
    ftDate,
    ftBlob,
};

struct ColumnInfo {
    QString name;
    TFieldType type = TFieldType::ftUnknown;
    int scale = 0;
    // text, ntext, image and the like: read in full, but not comparable with "=" in a WHERE.
    bool longData = false;
};

// One result set, read in full. Values are QVariant: null QVariant for NULL; bool for bit;
// qlonglong for integers; double for float; QString holding plain decimal text for money and
// decimal (exact); QDateTime / QDate for dates, a date-time holding the wall-clock time as stored,
// in UTC so that no time zone moves it; QString for text; QByteArray for binary.
struct RowSet {
    RowSet() = default;
    explicit RowSet(std::vector<ColumnInfo> resultColumns)
        : columns(std::move(resultColumns)), rows(columns.size()) {}

    std::vector<ColumnInfo> columns;
    RowValues rows; // as many values a row as there are columns
};

struct BatchOutcome {
    std::vector<RowSet> rowSets; // every result set that has columns, in order
    qint64 rowsAffected = -1;
};

class DbBackend {
public:
    virtual ~DbBackend() = default;
    // Sends one batch as it stands; throws EDatabaseError with the server's message on failure.
    virtual BatchOutcome Execute(const QString& batch) = 0;
    // A short description for messages ("embedded database /path/x.db", "ODBC DSN=...").
    virtual QString Describe() const = 0;
    // The primary key columns of a base table as the database reports them; empty when the
    // table has none or the backend cannot tell. Used to find an edited row again.
    virtual std::vector<QString> KeyColumns(const QString& table) {
        Q_UNUSED(table);
        return {};
    }
    // @@TRANCOUNT as the database holds it now. After a failed statement the database may have
    // rolled the whole transaction back by itself (full disk, deadlock, lost lock); the
    // connection asks here instead of trusting its own count. -1 when the backend cannot tell.
    virtual int TransactionCount() { return -1; }
};

// The embedded database file run through the T-SQL engine (created when missing). options:
// "TSQL_BUSY_TIMEOUT=ms", how long a statement waits for another connection's lock before it
// fails with Msg 1222 (10000 when not given).
std::unique_ptr<DbBackend> MakeEmbeddedBackend(const QString& path, const QString& options = {});
// An ODBC connection string for unixODBC (FreeTDS for SQL Server; any driver for tests).
// options: "SQL_ATTR_LOGIN_TIMEOUT=s" (15 when not given), "SQL_ATTR_QUERY_TIMEOUT=s" (no limit
// when not given), "LOCK_TIMEOUT=ms" (10000 when not given: a statement blocked by another
// connection's lock fails with Msg 1222 as on the embedded database).
std::unique_ptr<DbBackend> MakeOdbcBackend(const QString& connectionString, const QString& options = {});
