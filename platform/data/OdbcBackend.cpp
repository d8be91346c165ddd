// The ODBC backend: batches go to the driver unchanged; every result set is read in full.
#include "Backend.h"
#include "ConnectOptions.h"
#include "OdbcHandle.h"
#include "ValueText.h"
#include "core/Exception.h"
#include "core/QtText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <array>
#include <map>
#include <vector>

namespace {

// wide and fromWide reinterpret SQLWCHAR buffers as QString's UTF-16 units, so the build stops
// where the driver's wide character has another size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR holds UTF-16 code units");

// Warnings never raise anywhere below; SQL_NO_DATA is not success, which is why callers test it
// before calling check.
bool succeeded(SQLRETURN result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

// The pointer is valid only while text lives unchanged; callers pass the length in UTF-16 units,
// so no terminator is relied on.
const SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

// ODBC passes an integer attribute in the pointer argument.
SQLPOINTER integerAttribute(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value); // NOLINT(performance-no-int-to-ptr)
}

// length counts UTF-16 units, not bytes; a byte count from the driver must be halved first.
QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// A password in a connection string is never shown in a message.
QString withoutPassword(const QString& connectionString) {
    // Group 1 keeps the key and its equals sign; group 2 matches a braced value, which may hold
    // semicolons, or else text up to the next semicolon. Example: "DSN=x;PWD={a;b};UID=u" shows as
    // "DSN=x;PWD=***;UID=u".
    static const QRegularExpression password(QStringLiteral(R"(((?:PWD|Password)\s*=\s*)(\{[^}]*\}|[^;]*))"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString shown = connectionString;
    // Every match is replaced, not only the first, and \1 keeps the captured key text as written.
    shown.replace(password, QStringLiteral("\\1***"));
    return shown;
}

// The driver's message for the failure on a handle: the first record that is not a warning, with
// the driver's "[vendor][driver]" prefixes taken off, and its native error number.
[[noreturn]] void raise(SQLSMALLINT type, SQLHANDLE handle, const QString& what) {
    QString message;
    SQLINTEGER nativeError = 0;
    // Records are numbered from 1; the loop stops when a read fails (past the last record) or when
    // an error record is found.
    for (SQLSMALLINT record = 1;; ++record) {
        // A SQLSTATE is five characters plus a terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLRETURN result = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                          static_cast<SQLSMALLINT>(text.size()), &length);
        // On truncation the driver reports the full length, so the buffer grows to that plus the
        // terminator and the same record is read again.
        if (result == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<std::size_t>(length) + 1);
            result = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                    static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!succeeded(result))
            break;
        // SQLSTATE class "01" marks a warning: "01000" is one, "23000" is not.
        const bool warning = state[0] == u'0' && state[1] == u'1';
        // The first record is kept even when it is a warning, as a fallback; the first error
        // record replaces it and ends the search, so an error always wins over earlier warnings.
        if (message.isEmpty() || !warning) {
            // Strips any number of leading bracketed tags and the spaces after them: "[A][B] Bad
            // column" becomes "Bad column".
            static const QRegularExpression prefixes(QStringLiteral(R"(^(\[[^\]]*\])+\s*)"));
            message = fromWide(text.data(), length).remove(prefixes);
            nativeError = native;
            if (!warning)
                break;
        }
    }
    // Reached when the handle holds no readable diagnostic record.
    if (message.isEmpty())
        message = QStringLiteral("%1 failed without a message from the driver").arg(what);
    throw EDatabaseError(toUnicodeString(message), static_cast<int>(nativeError));
}

// Any result other than success or success-with-info throws, SQL_NO_DATA included.
void check(SQLRETURN result, SQLSMALLINT type, SQLHANDLE handle, const QString& what) {
    if (!succeeded(result))
        raise(type, handle, what);
}

ColumnInfo describeColumn(SQLHSTMT statement, SQLUSMALLINT number) {
    // A name of 256 characters or more makes nameLength reach the buffer size; the column is then
    // described again with room for the name and its terminator.
    std::vector<SQLWCHAR> name(256);
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    check(SQLDescribeColW(statement, number, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                          &sqlType, &size, &digits, &nullable),
          SQL_HANDLE_STMT, statement, QStringLiteral("Describing column %1").arg(number));
    if (nameLength >= static_cast<SQLSMALLINT>(name.size())) {
        name.resize(static_cast<std::size_t>(nameLength) + 1);
        check(SQLDescribeColW(statement, number, name.data(), static_cast<SQLSMALLINT>(name.size()),
                              &nameLength, &sqlType, &size, &digits, &nullable),
              SQL_HANDLE_STMT, statement, QStringLiteral("Describing column %1").arg(number));
    }
    SQLWCHAR typeName[128] = {};
    SQLSMALLINT typeNameBytes = 0;
    // The type name is optional: when the driver cannot give it, it is taken as empty and only the
    // SQL type decides.
    if (!succeeded(SQLColAttributeW(statement, number, SQL_DESC_TYPE_NAME, typeName, sizeof(typeName),
                                    &typeNameBytes, nullptr)))
        typeNameBytes = 0;
    // The attribute length is in bytes, halved to UTF-16 units and capped at 127 so a truncated
    // name never reads past the buffer; lower-cased so the money and decimal tests ignore case.
    const QString type =
        fromWide(typeName, std::min<qsizetype>(typeNameBytes / 2, std::size(typeName) - 1)).toLower();

    ColumnInfo column;
    column.name = fromWide(name.data(), nameLength);
    // The driver's decimal digits are stored for every column type, not only for decimals.
    column.scale = digits;
    switch (sqlType) {
    case SQL_BIT:
        column.type = TFieldType::ftBoolean;
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        column.type = TFieldType::ftSmallint;
        break;
    case SQL_INTEGER:
        column.type = TFieldType::ftInteger;
        break;
    case SQL_BIGINT:
        column.type = TFieldType::ftLargeint;
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        column.type = TFieldType::ftFloat;
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Example: a NUMERIC column whose type name is "smallmoney" contains "money" and becomes
        // currency; "decimal" becomes BCD.
        column.type = type.contains(QLatin1String("money")) ? TFieldType::ftCurrency : TFieldType::ftBCD;
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        column.type = TFieldType::ftDateTime;
        break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        column.type = TFieldType::ftDate;
        break;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        column.type = TFieldType::ftWideString;
        column.longData = sqlType == SQL_WLONGVARCHAR;
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        column.type = TFieldType::ftBlob;
        column.longData = sqlType == SQL_LONGVARBINARY;
        break;
    default:
        // Character data, and types without a field type of their own, are read as text. A
        // driver that knows only text (SQLite's) still names money and decimal columns.
        column.type = TFieldType::ftString;
        column.longData = sqlType == SQL_LONGVARCHAR;
        if (type == QLatin1String("money") || type == QLatin1String("smallmoney"))
            column.type = TFieldType::ftCurrency;
        else if (type.startsWith(QLatin1String("decimal")) || type.startsWith(QLatin1String("numeric")))
            column.type = TFieldType::ftBCD;
        break;
    }
    return column;
}

// Reads a character or binary column in pieces until the driver has handed over all of it.
template <typename Unit, SQLSMALLINT CType>
std::optional<std::vector<Unit>> readPieces(SQLHSTMT statement, SQLUSMALLINT number) {
    // Wide data always ends in a terminator inside the buffer, so a full wide piece carries one
    // unit less than the buffer; binary data has none.
    constexpr std::size_t terminator = CType == SQL_C_WCHAR ? 1 : 0;
    std::vector<Unit> data;
    std::array<Unit, 2048> piece;
    // room is the most data bytes one call can deliver: (2048 - 1) * 2 = 4094 for SQLWCHAR, 2048
    // for char.
    const SQLLEN room = static_cast<SQLLEN>((piece.size() - terminator) * sizeof(Unit));
    for (;;) {
        SQLLEN indicator = 0;
        // Each call on the same column continues where the previous one stopped.
        const SQLRETURN result = SQLGetData(statement, number, CType, piece.data(),
                                            static_cast<SQLLEN>(piece.size() * sizeof(Unit)), &indicator);
        // Reached when the previous piece filled room exactly and was the last, as can happen when
        // the driver reports SQL_NO_TOTAL.
        if (result == SQL_NO_DATA)
            break;
        if (!succeeded(result)) // the message is made only on failure: this runs for every value
            raise(SQL_HANDLE_STMT, statement, QStringLiteral("Reading column %1").arg(number));
        // NULL is reported on the first call, before anything is collected; an empty value instead
        // gives an empty vector.
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        // indicator is the total bytes still available; if it fits, this is the last piece.
        // SQL_NO_TOTAL or a larger value means the piece holds exactly room bytes. Example: a
        // 5000-byte wide value arrives as 4094 bytes, then 906.
        const bool whole = indicator != SQL_NO_TOTAL && indicator <= room;
        const SQLLEN bytes = whole ? indicator : room;
        // Bytes are turned back into units; bytes never exceeds room, so a wide terminator is
        // never copied.
        data.insert(data.end(), piece.begin(), piece.begin() + bytes / static_cast<SQLLEN>(sizeof(Unit)));
        if (whole)
            break;
    }
    return data;
}

template <typename T> std::optional<T> readFixed(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT cType) {
    // Value-initialized so the type reads as zero before the driver fills it.
    T value{};
    SQLLEN indicator = 0;
    // Fixed-size C types arrive whole in one call; the length argument only matters to the driver
    // for variable data.
    if (!succeeded(SQLGetData(statement, number, cType, &value, sizeof(value), &indicator)))
        raise(SQL_HANDLE_STMT, statement, QStringLiteral("Reading column %1").arg(number));
    if (indicator == SQL_NULL_DATA)
        return std::nullopt;
    return value;
}

QVariant readValue(SQLHSTMT statement, SQLUSMALLINT number, TFieldType type) {
    switch (type) {
    case TFieldType::ftBoolean:
        if (const auto bit = readFixed<unsigned char>(statement, number, SQL_C_BIT))
            return *bit != 0;
        return {};
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // Every integer width is read as a signed 64-bit value, so smallint, integer and bigint
        // share one path.
        if (const auto integer = readFixed<SQLBIGINT>(statement, number, SQL_C_SBIGINT))
            return static_cast<qlonglong>(*integer);
        return {};
    case TFieldType::ftFloat:
        if (const auto real = readFixed<double>(statement, number, SQL_C_DOUBLE))
            return *real;
        return {};
    case TFieldType::ftDateTime:
        // fraction is in nanoseconds; dividing by 1,000,000 keeps milliseconds, so 123456789
        // becomes 123. The stored digits are tagged UTC, not converted.
        if (const auto stamp = readFixed<SQL_TIMESTAMP_STRUCT>(statement, number, SQL_C_TYPE_TIMESTAMP))
            return QDateTime(
                QDate(stamp->year, stamp->month, stamp->day),
                QTime(stamp->hour, stamp->minute, stamp->second, static_cast<int>(stamp->fraction / 1000000)),
                Qt::UTC);
        return {};
    case TFieldType::ftDate:
        if (const auto date = readFixed<SQL_DATE_STRUCT>(statement, number, SQL_C_TYPE_DATE))
            return QDate(date->year, date->month, date->day);
        return {};
    case TFieldType::ftBlob:
        if (const auto bytes = readPieces<char, SQL_C_BINARY>(statement, number))
            return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
        return {};
    // These types skip the switch and are read as wide text below.
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftUnknown:
        break;
    }
    const auto units = readPieces<SQLWCHAR, SQL_C_WCHAR>(statement, number);
    if (!units)
        return {};
    const QString text = fromWide(units->data(), static_cast<qsizetype>(units->size()));
    // Currency and BCD text goes through PlainDecimal; when that yields no value the driver's text
    // is kept as it came.
    if (type == TFieldType::ftCurrency || type == TFieldType::ftBCD)
        return PlainDecimal(text).value_or(text);
    return text;
}

// Columns are described once, then each fetched row is read in increasing column order, as
// SQLGetData needs unless the driver allows any order.
RowSet readRowSet(SQLHSTMT statement, SQLSMALLINT columnCount) {
    std::vector<ColumnInfo> columns;
    for (SQLSMALLINT i = 1; i <= columnCount; ++i)
        columns.push_back(describeColumn(statement, static_cast<SQLUSMALLINT>(i)));
    RowSet rowSet(std::move(columns));
    for (;;) {
        const SQLRETURN result = SQLFetch(statement);
        if (result == SQL_NO_DATA)
            break;
        check(result, SQL_HANDLE_STMT, statement, QStringLiteral("Fetching a row"));
        const std::span<QVariant> row = rowSet.rows.append();
        // Each cell is read with the C type chosen from its column's field type when the column
        // was described.
        for (SQLSMALLINT i = 1; i <= columnCount; ++i)
            row[static_cast<std::size_t>(i - 1)] =
                readValue(statement, static_cast<SQLUSMALLINT>(i),
                          rowSet.columns[static_cast<std::size_t>(i - 1)].type);
    }
    return rowSet;
}

// Removes one pair of enclosing brackets or double quotes: "[dbo]" gives "dbo", "[x" is unchanged.
QString unquoted(QString part) {
    if (part.size() >= 2 &&
        ((part.front() == u'[' && part.back() == u']') || (part.front() == u'"' && part.back() == u'"')))
        part = part.mid(1, part.size() - 2);
    return part;
}

class OdbcBackend final : public DbBackend {
public:
    // Construction either ends connected or throws: the environment is set to ODBC 3, the login
    // timeout applied, then the driver connects without prompting.
    OdbcBackend(const QString& connectionString, const QString& options)
        : shown_(withoutPassword(connectionString)) {
        const ConnectOptions given(options,
                                   {QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT"),
                                    QStringLiteral("SQL_ATTR_QUERY_TIMEOUT"), QStringLiteral("LOCK_TIMEOUT")},
                                   QStringLiteral("ODBC"));
        // Defaults when an option is absent: login timeout 15, query timeout 0, lock timeout
        // 10000.
        const int loginTimeout = given.Integer(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT"), 15);
        queryTimeout_ = given.Integer(QStringLiteral("SQL_ATTR_QUERY_TIMEOUT"), 0);
        const int lockTimeout = given.Integer(QStringLiteral("LOCK_TIMEOUT"), 10000);
        SQLHANDLE handle = SQL_NULL_HANDLE;
        // No handle exists yet to read diagnostics from, so this failure has a fixed message.
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            throw EDatabaseError("Cannot allocate an ODBC environment");
        environment_.reset(handle);
        // The ODBC version must be set before a connection handle can be allocated on the
        // environment.
        check(SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, environment_.get(), QStringLiteral("Setting the ODBC version"));
        check(SQLAllocHandle(SQL_HANDLE_DBC, environment_.get(), &handle), SQL_HANDLE_ENV, environment_.get(),
              QStringLiteral("Allocating an ODBC connection"));
        // Kept local until connected: a throw frees and disconnects it through its deleter, and
        // connection_ is set only on success.
        OdbcConnection connection(handle);
        check(SQLSetConnectAttrW(connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                                 integerAttribute(static_cast<SQLULEN>(loginTimeout)), 0),
              SQL_HANDLE_DBC, connection.get(), QStringLiteral("Setting the login timeout"));
        // The length is in UTF-16 units; SQL_DRIVER_NOPROMPT makes missing connection values fail
        // instead of opening a dialog.
        const SQLRETURN result = SQLDriverConnectW(
            connection.get(), nullptr, const_cast<SQLWCHAR*>(wide(connectionString)),
            static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!succeeded(result)) {
            // raise always throws; catching it here rewraps the message behind the password-free
            // connection string while keeping the native error number.
            try {
                raise(SQL_HANDLE_DBC, connection.get(), QStringLiteral("Connecting with %1").arg(shown_));
            } catch (const EDatabaseError& error) {
                throw EDatabaseError(
                    toUnicodeString(
                        QStringLiteral("Cannot connect with %1: %2").arg(shown_, toQString(error.Message()))),
                    error.NativeError());
            }
        }
        connection_ = std::move(connection);
        // A statement waits for another connection's lock as long as on the embedded engine
        // and then fails as there (Msg 1222). A driver whose database knows no such setting
        // (SQLite's, in tests) refuses it, and its own waiting stays.
        try {
            // Runs only after connection_ is set, since Execute allocates its statement on
            // connection_.
            Execute(QStringLiteral("SET LOCK_TIMEOUT %1").arg(lockTimeout));
        } catch (const EDatabaseError&) {
        }
    }

    BatchOutcome Execute(const QString& batch) override {
        // A fresh statement per batch, freed when Execute returns after every result is read.
        const OdbcStatement statement = newStatement();
        SQLRETURN result = SQLExecDirectW(statement.get(), const_cast<SQLWCHAR*>(wide(batch)),
                                          static_cast<SQLINTEGER>(batch.size()));
        BatchOutcome outcome;
        // Walks every result of the batch in order: results with columns become row sets, others
        // record their row count, so the last count reported wins.
        for (;;) {
            if (result == SQL_NO_DATA) {
                // A searched UPDATE or DELETE that met no row, or a write whose count SET NOCOUNT
                // ON withheld: the server's @@ROWCOUNT tells which.
                outcome.rowsAffected = rowCountWithheld();
            } else {
                // A statement later in the batch that fails raises here, after earlier row sets
                // were read.
                check(result, SQL_HANDLE_STMT, statement.get(), QStringLiteral("Running the batch"));
                SQLSMALLINT columns = 0;
                check(SQLNumResultCols(statement.get(), &columns), SQL_HANDLE_STMT, statement.get(),
                      QStringLiteral("Counting result columns"));
                // A count of -1 means unknown and leaves rowsAffected as it was.
                SQLLEN count = -1;
                if (columns > 0)
                    outcome.rowSets.push_back(readRowSet(statement.get(), columns));
                else if (succeeded(SQLRowCount(statement.get(), &count)) && count >= 0)
                    outcome.rowsAffected = count;
            }
            // SQL_NO_DATA ends the batch; any other result loops back to be checked or read.
            result = SQLMoreResults(statement.get());
            if (result == SQL_NO_DATA)
                break;
        }
        return outcome;
    }

    QString Describe() const override { return QStringLiteral("ODBC %1").arg(shown_); }

    // Reads @@TRANCOUNT on this connection; -1 when the query fails or does not return exactly one
    // row.
    int TransactionCount() override {
        try {
            const BatchOutcome outcome = Execute(QStringLiteral("SELECT @@TRANCOUNT"));
            if (outcome.rowSets.empty() || outcome.rowSets.front().rows.size() != 1)
                return -1;
            const RowValues& rows = outcome.rowSets.front().rows;
            return static_cast<int>(ValueAsInteger(rows[0][0], TFieldType::ftInteger));
        } catch (const EDatabaseError&) {
            return -1; // the link itself is gone: nobody can tell
        }
    }

    // Only the last two dot-separated parts are used, as schema and name: "db.[dbo].[Orders]"
    // gives schema "dbo" and name "Orders".
    std::vector<QString> KeyColumns(const QString& table) override {
        QStringList parts = table.split(u'.');
        for (QString& part : parts)
            part = unquoted(part);
        if (parts.isEmpty() || parts.back().startsWith(u'#'))
            return {}; // temporary tables have no catalogued key
        const QString name = parts.back();
        const QString schema = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
        const OdbcStatement statement = newStatement();
        // A null schema leaves the schema unrestricted; the catalog is never restricted.
        check(SQLPrimaryKeysW(statement.get(), nullptr, 0,
                              schema.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(wide(schema)),
                              static_cast<SQLSMALLINT>(schema.size()), const_cast<SQLWCHAR*>(wide(name)),
                              static_cast<SQLSMALLINT>(name.size())),
              SQL_HANDLE_STMT, statement.get(), QStringLiteral("Reading the key of %1").arg(table));
        // Only the first five columns are read: index 3 is COLUMN_NAME and index 4 is KEY_SEQ; the
        // map returns names in key order whatever order rows arrive in.
        std::map<qint64, QString> bySequence; // KEY_SEQ -> COLUMN_NAME
        for (const auto& row : readRowSet(statement.get(), 5).rows)
            bySequence[ValueAsInteger(row[4], TFieldType::ftSmallint)] = row[3].toString();
        std::vector<QString> keys;
        keys.reserve(bySequence.size());
        for (const auto& [sequence, column] : bySequence)
            keys.push_back(column);
        return keys;
    }

private:
    // @@ROWCOUNT of the connection's last statement; 0 when the driver's database has none.
    qint64 rowCountWithheld() {
        try {
            const OdbcStatement statement = newStatement();
            const QString text = QStringLiteral("SELECT @@ROWCOUNT");
            if (!succeeded(SQLExecDirectW(statement.get(), const_cast<SQLWCHAR*>(wide(text)),
                                          static_cast<SQLINTEGER>(text.size()))))
                return 0;
            // Returns from the first row; with no row the loop ends and 0 is returned.
            for (const auto& row : readRowSet(statement.get(), 1).rows)
                return ValueAsInteger(row[0], TFieldType::ftInteger);
        } catch (const EDatabaseError&) {
        }
        return 0;
    }

    // Every statement gets the query timeout when one is set; 0 leaves the driver's own default.
    OdbcStatement newStatement() {
        SQLHANDLE handle = SQL_NULL_HANDLE;
        check(SQLAllocHandle(SQL_HANDLE_STMT, connection_.get(), &handle), SQL_HANDLE_DBC, connection_.get(),
              QStringLiteral("Allocating a statement on %1").arg(shown_));
        OdbcStatement statement(handle);
        if (queryTimeout_ > 0)
            check(SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                                  integerAttribute(static_cast<SQLULEN>(queryTimeout_)), 0),
                  SQL_HANDLE_STMT, statement.get(), QStringLiteral("Setting the query timeout"));
        return statement;
    }

    QString shown_;
    int queryTimeout_ = 0; // seconds a statement may run; 0: no limit
    OdbcEnvironment environment_;
    OdbcConnection connection_; // declared after the environment, so it goes first
};

} // namespace

// The backend connects inside its constructor, so this returns a connected backend or throws.
std::unique_ptr<DbBackend> MakeOdbcBackend(const QString& connectionString, const QString& options) {
    return std::make_unique<OdbcBackend>(connectionString, options);
}
