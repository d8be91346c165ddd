// Public interface of the embedded Transact-SQL engine.
//
// A Session is one connection to a database file: it owns one SQLite connection,
// its #temp tables, its variables' scope per batch and its open transaction.
// Two sessions on the same file see the same permanent tables and never each
// other's #temp tables, exactly as two connections to SQL Server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tsql {

// An exact decimal value: unscaled / 10^scale. money and smallmoney come with scale 4,
// decimal(p,s) and numeric(p,s) with scale s; unscaled holds up to 38 digits.
struct Decimal {
    __int128 unscaled = 0;
    int scale = 0;

    // Plain decimal text: no thousands separator, no trailing zeros, "." as separator ("35.5", "120",
    // "-0.25").
    std::string toString() const;
    // Decimal text with every place of the scale ("35.5000" for money).
    std::string fullText() const;
    double toDouble() const;
};

// One value of a result set.
//  - null                         -> std::monostate
//  - int, bigint, smallint, tinyint, bit -> std::int64_t (bit as 0 or 1)
//  - float, real                  -> double
//  - money, smallmoney, decimal, numeric -> Decimal
//  - char, varchar, nchar, nvarchar, text, ntext, uniqueidentifier -> std::string (UTF-8)
//  - datetime, smalldatetime      -> std::string "yyyy-mm-dd hh:mm:ss.fff"
//  - date                         -> std::string "yyyy-mm-dd"
//  - varbinary, image             -> std::vector<unsigned char>
using Value =
    std::variant<std::monostate, std::int64_t, double, std::string, Decimal, std::vector<unsigned char>>;

struct Column {
    std::string name; // as written in the select list (alias or column name), case kept
    std::string type; // base T-SQL type in lower case: "int", "bigint", "bit", "money", "decimal",
                      // "float", "varchar", "nvarchar", "datetime", ...; "sql_variant" when unknown
    int precision = 0;
    int scale = 0;
    int length = 0; // characters of char, varchar, nchar, nvarchar; -1 for max; 0 when not known
};

struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

struct BatchResult;

// An error raised by a statement. number, severity and state follow SQL Server
// (208 invalid object name, 207 invalid column name, 102 incorrect syntax, ...);
// what() is SQL Server's wording, e.g. "Invalid object name 'dbo.nosuch'.".
class Error : public std::runtime_error {
public:
    Error(int errorNumber, const std::string& message, int errorSeverity = 16, int errorState = 1,
          int errorLine = 1)
        : std::runtime_error(message), number(errorNumber), severity(errorSeverity), state(errorState),
          line(errorLine) {}
    int number;
    int severity;
    int state;
    int line; // line of the batch on which the failing statement starts, 1-based
    // What the batch produced, as SQL Server sends it along with the error: the result sets and
    // messages of the statements that ran, and every error of the batch in order (this one
    // first). Set on the error Session::execute and executeScript throw; null otherwise.
    std::shared_ptr<const BatchResult> batch;
};

struct BatchResult {
    std::vector<ResultSet> resultSets; // one per statement that returned a row set, in order
    std::vector<std::string> messages; // PRINT output and informational messages, in order
    std::int64_t rowsAffected = -1; // rows affected by the last INSERT/UPDATE/DELETE/SELECT INTO; -1 if none
    // The errors of the batch, in order, each with how many result sets and messages came before
    // it. All but the last ended only their statement (duplicate key, NULL into NOT NULL, divide
    // by zero, RAISERROR ...): as on SQL Server without XACT_ABORT, the batch went on.
    struct StatementError {
        Error error;
        std::size_t resultSetsBefore = 0;
        std::size_t messagesBefore = 0;
    };
    std::vector<StatementError> errors;
};

// Takes the rows of result sets as they are read, for a caller that keeps them in a form of its
// own: the rows are then not collected, and BatchResult's result sets hold only their columns.
class RowReceiver {
public:
    virtual ~RowReceiver() = default;
    // A result set starts. One whose statement fails (caught by TRY ... CATCH) is never ended.
    virtual void startResultSet(const std::vector<Column>& columns) = 0;
    // One row of the result set last started; the values are valid only during the call. The
    // receiver may keep them by exchanging them for as many values of its own, whose buffers
    // the engine then fills with the next row.
    virtual void row(std::vector<Value>& values) = 0;
    // The result set last started is complete: it is BatchResult::resultSets[index].
    virtual void endResultSet(std::size_t index) = 0;

    // For a receiver that forwards the batch as it runs (a server), in the order things happen;
    // the defaults ignore them. A message (PRINT, RAISERROR of severity 10 or less):
    virtual void message(const std::string& /*text*/) {}
    // An error that ended its statement (the batch goes on) or the batch, as it is added to
    // BatchResult::errors:
    virtual void error(const Error& /*error*/) {}
    // A statement that changed or assigned rows without a result set is complete, with its row
    // count (@@ROWCOUNT): INSERT, UPDATE, DELETE, SELECT ... INTO, SELECT @variable = ...
    enum class Counted { Select, Insert, Update, Delete };
    virtual void statementDone(Counted /*kind*/, std::int64_t /*rows*/) {}
};

// The settings of a session's connection that a user may change.
struct SessionOptions {
    // How long a statement waits for another connection's lock before it fails with Msg 1222.
    int busyTimeoutMs = 10000;
    // Tables this session can neither read nor change, by any statement (a server's logins):
    // touching one fails with Msg 229, permission denied.
    std::vector<std::string> privateTables;
};

class Session {
public:
    // Opens (creating when missing) the database file. WAL journal, synchronous FULL, caches
    // that keep sorts and #temp tables in memory up to 64 MiB each, and the options given.
    static std::unique_ptr<Session> open(const std::string& path, const SessionOptions& options = {});
    virtual ~Session() = default;

    // Runs one batch (no GO splitting). As on SQL Server (XACT_ABORT OFF), an error that ends
    // only its statement (duplicate key, NULL into NOT NULL, divide by zero, RAISERROR ...)
    // rolls that statement back and the batch goes on, an open transaction staying open; any
    // other error (conversion errors, THROW, unknown objects ...) ends the batch. When an error
    // occurred, throws the batch's first error with Error::batch holding all it produced;
    // statements that succeeded stay done unless a transaction is rolled back. SET XACT_ABORT ON
    // makes every error end the batch and roll an open transaction back.
    virtual BatchResult execute(std::string_view batch) = 0;

    // As execute, handing the rows of each result set to receiver as they are read.
    virtual BatchResult executeStreamed(std::string_view batch, RowReceiver& receiver) {
        BatchResult result = execute(batch);
        for (std::size_t i = 0; i < result.resultSets.size(); ++i) {
            ResultSet& resultSet = result.resultSets[i];
            receiver.startResultSet(resultSet.columns);
            for (std::vector<Value>& row : resultSet.rows)
                receiver.row(row);
            receiver.endResultSet(i);
            resultSet.rows.clear();
        }
        return result;
    }

    // Runs a script whose batches are separated by lines holding only GO (as sqlcmd does).
    // Each batch's result is handed to onBatch when given. Throws on the first error.
    virtual void executeScript(std::string_view script,
                               const std::function<void(const BatchResult&)>& onBatch = {}) = 0;

    // @@TRANCOUNT of this session.
    virtual int transactionCount() const = 0;

    // SET NOCOUNT of this session: ON (true) until SET NOCOUNT OFF. The engine counts rows either
    // way; a server leaves the counts out of its replies while it is ON.
    virtual bool noCount() const { return false; }

    // check is asked now and then while a batch runs (between statements, and every few thousand
    // steps of SQLite's machine inside one); when it returns true the batch ends with error 3617
    // (severity 25: TRY ... CATCH does not take it). An interrupted statement is rolled back; one
    // that was changing rows inside a transaction rolls the transaction back with it. Empty: no
    // checks.
    // By value: the engine's session keeps the check it is given.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): this default ignores it.
    virtual void setCancelCheck(std::function<bool()> /*check*/) {}
};

} // namespace tsql
