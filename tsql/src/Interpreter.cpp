#include "Interpreter.h"

#include "ColumnValues.h"
#include "ConnectionSettings.h"
#include "Convert.h"
#include "Errors.h"
#include "Lexer.h"
#include "SqlFunctions.h"
#include "Text.h"

#include <algorithm>
#include <filesystem>

namespace tsql {

namespace {

// The statement cache key: the batch's tokens with every literal replaced by its kind, so
// batches that differ only in their values share one parse and one translation.
// What it guarantees: two batches with the same key have the same statements, names and
// operators on the same lines (line breaks are kept, so error lines stay right); their literals
// differ at most in value, within a kind that translates alike:
//  - "#i" integers of up to 9 digits (they fit int); longer ones keep their digits, since their
//    type (bigint, decimal) depends on them;
//  - "#.n" decimals by their digits after the point (the scale shapes the type), "e" floats;
//  - "#x" binary, "'" strings, "N'" Unicode strings.
// Literals whose value shapes the tree itself (type lengths, CONVERT styles, IDENTITY seeds) are
// pinned by the parser; runBatch reuses a parse only when those are equal too.
std::string shapeKey(const std::vector<Token>& tokens, std::size_t textSize) {
    std::string key;
    key.reserve(textSize + tokens.size());
    int line = 1;
    for (const Token& t : tokens) {
        while (line < t.line) {
            key += '\n';
            ++line;
        }
        switch (t.kind) {
        case TokenKind::Number:
            if (t.text.size() > 1 && (t.text[1] == 'x' || t.text[1] == 'X')) {
                key += "#x";
            } else if (t.text.find_first_of(".eE") != std::string_view::npos) {
                key += "#.";
                key += std::to_string(t.text.size() - t.text.find('.'));
                if (t.text.find_first_of("eE") != std::string_view::npos)
                    key += 'e';
            } else if (t.text.size() <= 9) {
                key += "#i";
            } else {
                key += '#';
                key += t.text;
            }
            break;
        case TokenKind::String:
            key += '\'';
            break;
        case TokenKind::NString:
            key += "N'";
            break;
        case TokenKind::QuotedIdentifier:
            key += '[';
            key += t.text;
            key += ']';
            break;
        default:
            key += t.text;
        }
        key += ' ';
    }
    return key;
}

void collectVariables(const std::vector<StatementPtr>& statements, std::map<std::string, SqlType>& out) {
    for (const auto& s : statements) {
        for (const auto& v : s->variables)
            out[v.name] = v.type;
        collectVariables(s->body, out);
    }
}

// Binds a value; `lasting` says it outlives the statement's run, so SQLite need not copy it.
void bindParameter(sqlite3_stmt* stmt, int index, const SqlValue& v, bool lasting) {
    const auto keep = lasting ? SQLITE_STATIC : SQLITE_TRANSIENT;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&v))
        sqlite3_bind_double(stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&v))
        sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), keep);
    else if (const auto* b = std::get_if<std::vector<unsigned char>>(&v))
        sqlite3_bind_blob(stmt, index, b->data(), static_cast<int>(b->size()), keep);
    else
        sqlite3_bind_null(stmt, index);
}

// Whether a value of type a is already a value of type b: no conversion, no range to check.
bool sameStorage(const SqlType& a, const SqlType& b) {
    if (a.storage() != b.storage())
        return false;
    switch (a.storage()) {
    case Storage::Scaled:
    case Storage::Integer:
        return a.scale == b.scale && Translator::rangeWithin(a, b);
    case Storage::Text:
        return !(b.isString() && b.length > 0);
    case Storage::DateTime:
        return !losesTimePrecision(a, b);
    default:
        return true;
    }
}

} // namespace

Interpreter::Interpreter(const std::string& path, const SessionOptions& options) : catalog_(nullptr) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK)
        throw Error(4060,
                    "Cannot open database \"" + path + "\": " + (raw ? sqlite3_errmsg(raw) : "out of memory"),
                    11, 1, 1);
    sqlite3_extended_result_codes(raw, 1);
    catalog_ = Catalog(raw);
    runner_ = [this](const std::string& name, const std::vector<SqlValue>& args) {
        return runFunction(name, args);
    };
    registerSqlFunctions(raw, &runner_);
    if (applyConnectionSettings(raw, options) != SQLITE_OK)
        throw errors::fromSqlite(sqlite3_extended_errcode(raw), sqlite3_errmsg(raw), 1);
    if (!options.privateTables.empty())
        privateTables_ = std::make_unique<PrivateTables>(raw, options.privateTables,
                                                         std::filesystem::path(path).stem().string());
}

Error Interpreter::sqliteFailure(int code, std::string_view message, bool findKey) {
    if (privateTables_)
        if (std::optional<Error> refused = privateTables_->refusal(code))
            return *refused;
    return findKey ? errors::fromSqlite(db_.get(), code, message, 1) : errors::fromSqlite(code, message, 1);
}

Interpreter::~Interpreter() {
    if (tranCount_ > 0)
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    statements_.clear();
    batches_.clear();
    functionBodies_.clear();
}

std::unique_ptr<Session> Session::open(const std::string& path, const SessionOptions& options) {
    return std::make_unique<Interpreter>(path, options);
}

void Interpreter::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_.get());
        sqlite3_free(message);
        throw sqliteFailure(sqlite3_extended_errcode(db_.get()), text, false);
    }
}

void Interpreter::schemaChanged() {
    catalog_.invalidate();
    ++generation_;
    functionBodies_.clear();
}

void Interpreter::checkForeignSchemaChange() {
    StatementPtrSqlite temporary;
    sqlite3_stmt* stmt = prepared("PRAGMA schema_version", temporary);
    StatementReset reset(stmt);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::int64_t version = sqlite3_column_int64(stmt, 0);
        if (version != schemaVersion_) {
            if (schemaVersion_ >= 0)
                schemaChanged();
            schemaVersion_ = version;
        }
    }
}

sqlite3_stmt* Interpreter::prepared(const std::string& sql, StatementPtrSqlite& temporary,
                                    sqlite3_stmt** handle) {
    if (handle && *handle && !sqlite3_stmt_busy(*handle))
        return *handle;
    auto it = statements_.find(sql);
    if (it != statements_.end() && !sqlite3_stmt_busy(it->second.get())) {
        if (handle)
            *handle = it->second.get();
        return it->second.get();
    }
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &raw, nullptr) != SQLITE_OK) {
        const Error e = sqliteFailure(sqlite3_extended_errcode(db_.get()), sqlite3_errmsg(db_.get()), false);
        sqlite3_finalize(raw);
        throw e;
    }
    if (it != statements_.end()) {
        temporary.reset(raw); // the cached one is running (a function called from its own statement)
        return raw;
    }
    sqlite3_stmt* stmt = statements_.emplace(sql, StatementPtrSqlite(raw)).first->second.get();
    if (handle)
        *handle = stmt;
    return stmt;
}

SqlValue Interpreter::bindValue(const BindSource& b, const Context& ctx) const {
    SqlValue v;
    switch (b.kind) {
    case BindSource::Kind::Slot:
        if (!ctx.literals || b.slot < 0 || b.slot >= static_cast<int>(ctx.literals->size()))
            throw Error(50000, "Internal error: literal " + std::to_string(b.slot) + " is missing.");
        v = (*ctx.literals)[static_cast<std::size_t>(b.slot)];
        break;
    case BindSource::Kind::Constant:
        v = b.constant;
        break;
    case BindSource::Kind::Variable:
        if (b.variable == "@@rowcount")
            v = rowCount_;
        else if (b.variable == "@@trancount")
            v = static_cast<std::int64_t>(tranCount_);
        else if (b.variable == "@@error")
            v = static_cast<std::int64_t>(lastError_);
        else if (b.variable == "@@fetch_status")
            v = std::int64_t{0};
        else if (b.variable == "@@xact_state")
            v = std::int64_t{tranCount_ > 0 ? 1 : 0};
        else if (b.variable.starts_with("@@error_")) {
            if (!caught_.empty()) {
                const Error& e = caught_.back();
                if (b.variable == "@@error_number")
                    v = std::int64_t{e.number};
                else if (b.variable == "@@error_message")
                    v = std::string(e.what());
                else if (b.variable == "@@error_severity")
                    v = std::int64_t{e.severity};
                else if (b.variable == "@@error_state")
                    v = std::int64_t{e.state};
                else if (b.variable == "@@error_line")
                    v = std::int64_t{e.line};
            }
        } else if (b.variable == "@@nestlevel")
            v = static_cast<std::int64_t>(functionDepth_);
        else if (b.variable == "@@identity") {
            if (lastIdentity_)
                v = *lastIdentity_;
        } else if (b.variable == "@@version")
            v = std::string("Transact-SQL engine on SQLite ") + sqlite3_libversion();
        else if (b.variable.starts_with("@@"))
            v = std::string();
        else if (auto it = ctx.variables.find(b.variable); it != ctx.variables.end())
            v = it->second.value;
        break;
    }
    if (!sameStorage(b.from, b.to) || b.style >= 0)
        v = convertValue(v, b.from, b.to, b.style);
    return v;
}

std::int64_t Interpreter::step(const SqlStep& s, Context& ctx,
                               const std::function<void(sqlite3_stmt*)>& onRow, sqlite3_stmt** handle) {
    StatementPtrSqlite temporary;
    sqlite3_stmt* stmt = prepared(s.sql, temporary, handle);
    StatementReset reset(stmt);
    for (std::size_t i = 0; i < s.binds.size(); ++i) {
        const BindSource& b = s.binds[i];
        // A literal needing no conversion is bound where it lies: the batch's literals and the
        // plan's constants outlive the run; variables may change during it and are copied.
        if (b.kind != BindSource::Kind::Variable && b.style < 0 && sameStorage(b.from, b.to)) {
            const SqlValue* v = b.kind == BindSource::Kind::Constant ? &b.constant : nullptr;
            if (!v && ctx.literals && b.slot >= 0 && b.slot < static_cast<int>(ctx.literals->size()))
                v = &(*ctx.literals)[static_cast<std::size_t>(b.slot)];
            if (v) {
                bindParameter(stmt, static_cast<int>(i + 1), *v, true);
                continue;
            }
        }
        bindParameter(stmt, static_cast<int>(i + 1), bindValue(b, ctx), false);
    }
    for (;;) {
        ++stepping_;
        const int rc = sqlite3_step(stmt);
        --stepping_;
        if (rc == SQLITE_ROW) {
            if (onRow)
                onRow(stmt);
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        if (cancelled_)
            checkCancel(1); // interrupted, here or in a function the statement called
        // The error text of a failed step is the statement's own (sqlite3_errmsg after v2 step).
        throw sqliteFailure(sqlite3_extended_errcode(db_.get()), sqlite3_errmsg(db_.get()), true);
    }
    return sqlite3_changes64(db_.get());
}

Translator Interpreter::translator(Context& ctx) {
    Translator t(catalog_, ctx.compiled->variableTypes);
    if (ctx.compiled->definition)
        t.useDefinition(ctx.compiled->definition);
    return t;
}

Interpreter::Plan& Interpreter::plan(const void* key, Context& ctx,
                                     const std::function<void(Translator&, Plan&)>& make) {
    Plan& p = ctx.compiled->plans[key];
    if (p.generation != generation_) {
        Plan fresh;
        Translator t = translator(ctx);
        make(t, fresh);
        fresh.handles.assign(fresh.steps.size(), nullptr);
        fresh.generation = generation_;
        p = std::move(fresh);
    }
    return p;
}

SqlValue Interpreter::evaluate(const Expr& e, const SqlType& type, Context& ctx) {
    Plan& p = plan(&e, ctx, [&](Translator& t, Plan& out) {
        TranslatedQuery query = t.scalar(e, &type);
        out.steps.push_back({std::move(query.sql), t.takeBinds()});
    });
    SqlValue value;
    step(
        p.steps[0], ctx, [&](sqlite3_stmt* stmt) { value = columnValue(stmt, 0); }, &p.handles[0]);
    return value;
}

bool Interpreter::test(const Expr& e, Context& ctx) {
    Plan& p = plan(&e, ctx, [&](Translator& t, Plan& out) {
        TranslatedQuery query = t.condition(e);
        out.steps.push_back({std::move(query.sql), t.takeBinds()});
    });
    bool result = false;
    step(
        p.steps[0], ctx, [&](sqlite3_stmt* stmt) { result = sqlite3_column_int(stmt, 0) != 0; },
        &p.handles[0]);
    return result;
}

std::shared_ptr<Interpreter::Compiled> Interpreter::compile(std::string_view text,
                                                            const std::vector<Token>& tokens) {
    auto compiled = std::make_shared<Compiled>();
    compiled->parsed = parseBatch(text, tokens);
    collectVariables(compiled->parsed.statements, compiled->variableTypes);
    return compiled;
}

BatchResult Interpreter::execute(std::string_view batch) {
    return runBatch(batch, nullptr);
}

BatchResult Interpreter::executeStreamed(std::string_view batch, RowReceiver& receiver) {
    return runBatch(batch, &receiver);
}

// Called by execute and executeStreamed. Finds the batch's parse by its shape (or parses and
// keeps it), binds this batch's literal values, and runs the statements in order.
BatchResult Interpreter::runBatch(std::string_view batch, RowReceiver* receiver) {
    const std::vector<Token> tokens = lex(batch);
    std::vector<SqlValue> literals;
    std::vector<SqlType> literalTypes;
    readLiterals(tokens, literals, literalTypes);

    if (functionDepth_ == 0) {
        if (batches_.size() > kMaxCachedBatches || statements_.size() > kMaxPreparedStatements) {
            // Plans hold handles of the prepared statements: they go together.
            batches_.clear();
            functionBodies_.clear();
            statements_.clear();
        }
        cancelled_ = false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextSchemaCheck_) {
            checkForeignSchemaChange();
            nextSchemaCheck_ = now + std::chrono::milliseconds(50);
        }
    }
    std::string key = shapeKey(tokens, batch.size());
    std::shared_ptr<Compiled> compiled;
    auto& variants = batches_[key];
    for (const auto& candidate : variants) {
        bool match = true;
        for (const auto& [slot, text] : candidate->parsed.pinnedLiterals) {
            for (const Token& t : tokens) {
                if (t.slot == slot) {
                    match = t.text == text;
                    break;
                }
            }
            if (!match)
                break;
        }
        if (match) {
            compiled = candidate;
            break;
        }
    }
    if (!compiled) {
        compiled = compile(batch, tokens);
        if (compiled->parsed.cacheable && variants.size() < 8)
            variants.push_back(compiled);
    }
    BatchResult result;
    Context ctx;
    ctx.compiled = compiled.get();
    ctx.literals = &literals;
    ctx.literalTypes = &literalTypes;
    ctx.result = &result;
    ctx.receiver = receiver;
    try {
        for (const auto& s : compiled->parsed.statements) {
            const Flow f = run(*s, ctx);
            if (f == Flow::Return)
                break;
        }
    } catch (Error& e) {
        nextSchemaCheck_ = {}; // a name may have failed because another session changed the schema
        // Some failures (disk full, I/O) make SQLite roll the whole transaction back itself.
        if (tranCount_ > 0 && sqlite3_get_autocommit(db_.get()))
            tranCount_ = 0;
        if (xactAbort_ && tranCount_ > 0) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            tranCount_ = 0;
            schemaChanged();
        }
        lastError_ = e.number;
        if (functionDepth_ > 0)
            throw;
        addError(ctx, e);
    }
    if (!result.errors.empty()) {
        Error first = result.errors.front().error;
        first.batch = std::make_shared<const BatchResult>(std::move(result));
        throw first;
    }
    return result;
}

void Interpreter::addMessage(Context& ctx, std::string text) {
    if (ctx.result->messages.size() >= kMaxMessages)
        return; // a runaway loop of PRINTs keeps its first messages
    if (ctx.receiver)
        ctx.receiver->message(text);
    ctx.result->messages.push_back(std::move(text));
}

void Interpreter::addError(Context& ctx, const Error& e) {
    if (ctx.receiver)
        ctx.receiver->error(e);
    ctx.result->errors.push_back({e, ctx.result->resultSets.size(), ctx.result->messages.size()});
}

void Interpreter::setCancelCheck(std::function<bool()> check) {
    cancelCheck_ = std::move(check);
    if (cancelCheck_)
        sqlite3_progress_handler(db_.get(), 1000, &Interpreter::onProgress, this);
    else
        sqlite3_progress_handler(db_.get(), 0, nullptr, nullptr);
}

// SQLite's progress handler: a non-zero return interrupts the running statement. Only the
// batch's own statements are stopped, never the rollback that follows.
int Interpreter::onProgress(void* self) {
    auto* session = static_cast<Interpreter*>(self);
    if (session->stepping_ == 0)
        return 0;
    if (!session->cancelled_) {
        try {
            session->cancelled_ = session->cancelCheck_();
        } catch (...) {
            session->cancelled_ = true;
        }
    }
    return session->cancelled_ ? 1 : 0;
}

void Interpreter::checkCancel(int line) {
    if (!cancelled_ && cancelCheck_ && functionDepth_ == 0) {
        try {
            cancelled_ = cancelCheck_();
        } catch (...) {
            cancelled_ = true;
        }
    }
    if (cancelled_)
        throw Error(3617, "The batch was cancelled at the client's request.", 25, 1, line);
}

void Interpreter::setLockTimeout(const Statement& s) {
    // SET LOCK_TIMEOUT ms: how long this session's statements wait for another's lock.
    const std::string& value = s.optionValue;
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
        throw Error(102, "Incorrect syntax near '" + value + "'.", 15, 1, s.line);
    sqlite3_busy_timeout(db_.get(), std::stoi(value));
}

// Splits the script at GO lines and runs each batch; error lines are the script's.
void Interpreter::executeScript(std::string_view script,
                                const std::function<void(const BatchResult&)>& onBatch) {
    for (const ScriptBatch& b : splitScript(script)) {
        if (trimBlanks(b.text).empty())
            continue;
        try {
            for (int i = 0; i < b.repeat; ++i) {
                const BatchResult r = execute(b.text);
                if (onBatch)
                    onBatch(r);
            }
        } catch (Error& e) {
            e.line += b.firstLine - 1;
            if (e.batch) {
                auto batch = std::make_shared<BatchResult>(*e.batch);
                for (auto& one : batch->errors)
                    one.error.line += b.firstLine - 1;
                e.batch = std::move(batch);
            }
            throw;
        }
    }
}

SqlValue Interpreter::runFunction(const std::string& name, const std::vector<SqlValue>& args) {
    const ObjectInfo* object = catalog_.object(name);
    if (!object || !object->function || object->function->returnsTable)
        throw errors::unknownFunction(name, 1);
    if (functionDepth_ >= kMaxFunctionNesting)
        throw Error(
            217, "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32).");
    const FunctionDef& def = *object->function;
    std::shared_ptr<Compiled>& compiled = functionBodies_[lowerAscii(name)];
    if (!compiled || compiled->definition != object) {
        compiled = std::make_shared<Compiled>();
        compiled->definition = object;
        for (const auto& p : def.params)
            compiled->variableTypes[p.name] = p.type;
        collectVariables(def.scalarBody, compiled->variableTypes);
    }
    const std::shared_ptr<Compiled> keep = compiled;
    BatchResult ignored;
    Context ctx;
    ctx.compiled = keep.get();
    ctx.literals = &object->literals;
    ctx.literalTypes = &object->literalTypes;
    ctx.returnType = def.returnType;
    ctx.result = &ignored;
    for (std::size_t i = 0; i < def.params.size() && i < args.size(); ++i)
        ctx.variables[def.params[i].name] = Variable{def.params[i].type, args[i]};
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(functionDepth_);
    for (const auto& s : def.scalarBody) {
        if (run(*s, ctx) == Flow::Return)
            break;
    }
    return ctx.returned.value_or(SqlValue{});
}

} // namespace tsql
