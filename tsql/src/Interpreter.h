// The engine's session: runs batches statement by statement, interpreting control flow and
// variables itself and handing queries, DML and DDL, translated, to its SQLite connection.
#pragma once

#include "Catalog.h"
#include "Parser.h"
#include "PrivateTables.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "Translator.h"

#include "tsql/Engine.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsql {

class Interpreter final : public Session {
public:
    Interpreter(const std::string& path, const SessionOptions& options);
    ~Interpreter() override;

    BatchResult execute(std::string_view batch) override;
    BatchResult executeStreamed(std::string_view batch, RowReceiver& receiver) override;
    void executeScript(std::string_view script,
                       const std::function<void(const BatchResult&)>& onBatch) override;
    int transactionCount() const override { return tranCount_; }
    bool noCount() const override { return noCount_; }
    void setCancelCheck(std::function<bool()> check) override;

private:
    // Limits that keep a runaway batch from exhausting memory or running for ever.
    static constexpr std::size_t kMaxCachedBatches = 512;       // parsed batches kept per shape table
    static constexpr std::size_t kMaxPreparedStatements = 1024; // SQLite statements kept prepared
    static constexpr std::uint64_t kMaxStatementsPerBatch = 10'000'000;
    static constexpr std::size_t kMaxResultSets = 100'000;
    static constexpr std::size_t kMaxMessages = 100'000;
    static constexpr int kMaxFunctionNesting = 32; // scalar functions calling each other (217)

    struct Variable {
        SqlType type;
        SqlValue value;
    };
    // A translation ready to run, valid while the schema generation it was made for lasts.
    struct Plan {
        std::uint64_t generation = 0;
        std::vector<SqlStep> steps;
        std::vector<sqlite3_stmt*> handles; // each step's prepared statement, owned by statements_
        std::vector<OutputColumn> columns;
        std::string target; // SELECT ... INTO: the table to create
    };
    struct Compiled {
        ParsedBatch parsed;
        std::map<std::string, SqlType> variableTypes;
        std::unordered_map<const void*, Plan> plans;
        const ObjectInfo* definition = nullptr; // function body: literals come from its text
    };
    struct Context {
        Compiled* compiled = nullptr;
        const std::vector<SqlValue>* literals = nullptr;
        const std::vector<SqlType>* literalTypes = nullptr;
        std::optional<SqlType> returnType; // inside a scalar function
        std::map<std::string, Variable> variables;
        BatchResult* result = nullptr;
        RowReceiver* receiver = nullptr; // takes the rows of result sets instead of result
        std::optional<SqlValue> returned;
        std::uint64_t statementsRun = 0;
        int tryDepth = 0; // TRY blocks the running statement is in: their CATCH takes every error
    };
    enum class Flow { Normal, Break, Continue, Return };

    BatchResult runBatch(std::string_view batch, RowReceiver* receiver);
    // Parses a batch not in the cache and collects its variables' types.
    std::shared_ptr<Compiled> compile(std::string_view text, const std::vector<Token>& tokens);
    // Runs one statement (control flow here, the rest through runStatement); an error thrown
    // from it carries the statement's line.
    Flow run(const Statement& s, Context& ctx);
    Flow runStatement(const Statement& s, Context& ctx);
    // Whether an error ends only its statement on SQL Server (XACT_ABORT OFF), the batch going
    // on: constraint violations, arithmetic errors, RAISERROR and the like.
    static bool endsStatementOnly(const Error& e, const Statement& s);
    // The plan of a statement of the batch (key: its node), made by make on first use and again
    // after a schema change.
    Plan& plan(const void* key, Context& ctx, const std::function<void(Translator&, Plan&)>& make);
    Translator translator(Context& ctx);

    void runSelect(const Statement& s, Context& ctx);
    void runDml(const Statement& s, Context& ctx);
    // After an INSERT into a table with an IDENTITY column: its value in the last row inserted.
    void rememberIdentity(const TableRef& target);
    void runDdl(const Statement& s, Context& ctx);
    void setLockTimeout(const Statement& s);
    // SET SHOWPLAN_TEXT ON: the statements are not run; each query or DML statement gives a
    // result set "StmtText" with its SQLite translation and SQLite's plan for it.
    void explain(const Statement& s, Context& ctx);
    SqlValue evaluate(const Expr& e, const SqlType& type, Context& ctx);
    bool test(const Expr& e, Context& ctx);

    // Runs one step; onRow gets each row's statement when given. Returns sqlite3_changes.
    std::int64_t step(const SqlStep& step, Context& ctx, const std::function<void(sqlite3_stmt*)>& onRow = {},
                      sqlite3_stmt** handle = nullptr);
    void exec(const std::string& sql);
    sqlite3_stmt* prepared(const std::string& sql, StatementPtrSqlite& temporary,
                           sqlite3_stmt** handle = nullptr);
    SqlValue bindValue(const BindSource& b, const Context& ctx) const;
    void schemaChanged();
    void checkForeignSchemaChange();
    // A message or an error that ended its statement, kept in the result and handed to the
    // receiver.
    static void addMessage(Context& ctx, std::string text);
    static void addError(Context& ctx, const Error& e);
    // Throws error 3617 when the cancel check asks to stop the batch.
    void checkCancel(int line);
    static int onProgress(void* self);

    SqlValue runFunction(const std::string& name, const std::vector<SqlValue>& args);
    // The error of a SQLite call that failed with code (the permission error when a private
    // table was refused).
    Error sqliteFailure(int code, std::string_view message, bool findKey);

    DatabasePtr db_;
    std::unique_ptr<PrivateTables> privateTables_;
    Catalog catalog_;
    ScalarFunctionRunner runner_;
    int tranCount_ = 0;
    std::vector<Error> caught_;                // errors whose CATCH blocks are running, innermost last
    int lastError_ = 0;                        // @@ERROR
    std::optional<std::int64_t> lastIdentity_; // @@IDENTITY, SCOPE_IDENTITY(): none before an insert
    bool showPlan_ = false;
    bool xactAbort_ = false; // SET XACT_ABORT ON: every error ends the batch and the transaction
    bool noCount_ = false;   // SET NOCOUNT ON
    std::function<bool()> cancelCheck_;
    bool cancelled_ = false; // the cancel check asked to stop the running batch
    int stepping_ = 0;       // SQLite statements of the batch running (the progress handler may stop them)
    std::int64_t rowCount_ = 0;
    std::uint64_t generation_ = 1;
    int functionDepth_ = 0;
    std::int64_t schemaVersion_ = -1;
    // Other sessions' schema changes are looked for at most this often, and after an error.
    std::chrono::steady_clock::time_point nextSchemaCheck_{};
    // Parsed batches by shapeKey; a shape holds up to 8 parses that differ in pinned literals.
    // Emptied, with statements_, when either grows past its limit.
    std::unordered_map<std::string, std::vector<std::shared_ptr<Compiled>>> batches_;
    std::unordered_map<std::string, StatementPtrSqlite> statements_;
    std::map<std::string, std::shared_ptr<Compiled>> functionBodies_;
};

} // namespace tsql
