// Statements the engine interprets itself: control flow (IF, WHILE, blocks, TRY/CATCH),
// variables, PRINT, THROW, RAISERROR and transactions. Everything else goes to runSelect,
// runDml or runDdl.
#include "Convert.h"
#include "Errors.h"
#include "Interpreter.h"

#include <algorithm>

namespace tsql {

// Runs one statement and everything nested in it, and returns how control leaves it. The steps go
// in order: the SHOWPLAN check, the cancel check, the statement counter, then control flow handled
// here. All other statements go through runStatement, which has its error handling around it.
Interpreter::Flow Interpreter::run(const Statement& s, Context& ctx) {
    // While SHOWPLAN is on, every statement except a SET SHOWPLAN option is explained instead of
    // run, so SET SHOWPLAN_TEXT OFF still takes effect.
    if (showPlan_ && !(s.kind == Statement::Kind::SetOption && s.name.starts_with("showplan"))) {
        try {
            explain(s, ctx);
        } catch (Error& e) {
            e.line = s.line;
            throw;
        }
        return Flow::Normal;
    }
    if (cancelCheck_)
        checkCancel(s.line);
    // Each statement is counted before its kind is known, so loop iterations, blocks and branches
    // all count. A WHILE whose body is a BEGIN...END of two statements adds 3 per iteration.
    if (++ctx.statementsRun > kMaxStatementsPerBatch)
        throw Error(50000,
                    "The batch ran more than " + std::to_string(kMaxStatementsPerBatch) + " statements.", 16,
                    1, s.line);
    switch (s.kind) {
    case Statement::Kind::If: {
        bool yes = false;
        try {
            // An error in the condition takes the IF's line, since the expression has no statement
            // of its own.
            yes = test(*s.condition, ctx);
        } catch (Error& e) {
            e.line = s.line;
            throw;
        }
        if (yes)
            return run(*s.body[0], ctx);
        if (s.body.size() > 1)
            return run(*s.body[1], ctx);
        return Flow::Normal;
    }
    case Statement::Kind::While: {
        for (;;) {
            bool yes = false;
            try {
                yes = test(*s.condition, ctx);
            } catch (Error& e) {
                e.line = s.line;
                throw;
            }
            if (!yes)
                return Flow::Normal;
            // Continue from the body simply goes on to the next test. Break ends only this loop,
            // and Return passes outward.
            const Flow f = run(*s.body[0], ctx);
            if (f == Flow::Break)
                return Flow::Normal;
            if (f == Flow::Return)
                return f;
        }
    }
    case Statement::Kind::TryCatch:
        try {
            // InTry raises tryDepth while the TRY body runs and lowers it on any exit, including
            // an exception. Inside the TRY body, run therefore rethrows errors instead of
            // recording them.
            struct InTry {
                int& depth;
                explicit InTry(int& d) : depth(++d) {}
                ~InTry() { --depth; }
            } inTry{ctx.tryDepth};
            return run(*s.body[0], ctx);
        } catch (const Error& e) {
            // An error of severity 20 or more is not caught by CATCH and passes on.
            if (e.severity >= 20)
                throw;
            lastError_ = e.number;
            // The caught error stays on caught_ while the CATCH body runs, so a bare THROW can
            // rethrow it. Handled pops it on any exit, also when CATCH itself throws. The CATCH
            // body runs with tryDepth already lowered.
            caught_.push_back(e);
            struct Handled {
                std::vector<Error>& caught;
                ~Handled() { caught.pop_back(); }
            } handled{caught_};
            return run(*s.body[1], ctx);
        }
    case Statement::Kind::Block:
        for (const auto& inner : s.body) {
            const Flow f = run(*inner, ctx);
            // Break, Continue and Return each end the block and pass up to the enclosing loop or
            // caller.
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    case Statement::Kind::Break:
        return Flow::Break;
    case Statement::Kind::Continue:
        return Flow::Continue;
    default:
        break;
    }
    try {
        const Flow flow = runStatement(s, ctx);
        // A statement that succeeds clears @@ERROR.
        lastError_ = 0;
        return flow;
    } catch (Error& e) {
        e.line = s.line;
        // The error is rethrown, ending the batch, in any of these cases: XACT_ABORT is on, the
        // statement is inside TRY or a scalar function, endsStatementOnly rejects it, or
        // kMaxMessages errors are already recorded. Otherwise it is recorded and the next
        // statement runs.
        if (xactAbort_ || ctx.tryDepth > 0 || functionDepth_ > 0 || !endsStatementOnly(e, s) ||
            ctx.result->errors.size() >= kMaxMessages)
            throw;
        // SQLite has undone the failed statement; the batch goes on after it.
        lastError_ = e.number;
        rowCount_ = 0;
        addError(ctx, e);
        return Flow::Normal;
    }
}

bool Interpreter::endsStatementOnly(const Error& e, const Statement& s) {
    // An error from a RAISERROR statement ends only that statement, whatever its number.
    if (s.kind == Statement::Kind::RaisError)
        return true; // THROW ends the batch, RAISERROR only its statement
    switch (e.number) {
    case 515:  // NULL into a NOT NULL column
    case 547:  // constraint conflict
    case 2601: // duplicate key in a unique index
    case 2627: // duplicate key of a PRIMARY KEY or UNIQUE constraint
    case 8115: // arithmetic overflow
    case 220:  // overflow of tinyint or smallint
    case 232:  // float past an integer type
    case 2628: // text too long for its column
    case 8134: // divide by zero
    case 8152: // string or binary data would be truncated
    case 3902: // COMMIT without BEGIN TRANSACTION
    case 3903: // ROLLBACK without BEGIN TRANSACTION
    case 2714: // object already exists
    case 3701: // cannot drop an object that does not exist
    case 1222: // lock request time out
        return true;
    default:
        return false;
    }
}

// Runs a statement that is not control flow. Only RETURN gives a result other than Normal.
Interpreter::Flow Interpreter::runStatement(const Statement& s, Context& ctx) {
    switch (s.kind) {
    case Statement::Kind::Select:
        runSelect(s, ctx);
        return Flow::Normal;
    case Statement::Kind::Insert:
    case Statement::Kind::Update:
    case Statement::Kind::Delete:
        runDml(s, ctx);
        return Flow::Normal;
    case Statement::Kind::Declare:
        for (const auto& v : s.variables) {
            // operator[] creates the variable or reuses an existing entry, so declaring a name
            // again overwrites it. A variable without an initializer gets the default SqlValue{}.
            Variable& var = ctx.variables[v.name];
            var.type = v.type;
            var.value = v.init ? evaluate(*v.init, v.type, ctx) : SqlValue{};
        }
        return Flow::Normal;
    case Statement::Kind::SetVariable: {
        const auto& [name, value] = s.assignments[0];
        // The type comes from the types collected by compile, not from ctx.variables; at() throws
        // for a name that compile did not collect.
        const SqlType type = ctx.compiled->variableTypes.at(name);
        ctx.variables[name].value = evaluate(*value, type, ctx);
        // Setting a variable counts as one row.
        rowCount_ = 1;
        return Flow::Normal;
    }
    case Statement::Kind::SetOption:
        // Any option value other than "on" turns the flag off.
        if (s.name == "showplan_text" || s.name == "showplan_all")
            showPlan_ = s.optionValue == "on";
        if (s.name == "nocount")
            noCount_ = s.optionValue == "on";
        if (s.name == "xact_abort")
            xactAbort_ = s.optionValue == "on";
        else if (s.name == "lock_timeout")
            setLockTimeout(s);
        return Flow::Normal;
    case Statement::Kind::Empty:
        return Flow::Normal;
    case Statement::Kind::Throw: {
        if (s.args.empty()) {
            // A bare THROW rethrows the innermost error being handled, unchanged, including its
            // number and line.
            if (caught_.empty())
                throw Error(10704,
                            "To rethrow an error, a THROW statement must be used inside a CATCH block.", 15,
                            1, s.line);
            throw caught_.back();
        }
        const SqlValue number = evaluate(*s.args[0], SqlType::of(BaseType::Int), ctx);
        const SqlValue message = evaluate(*s.args[1], SqlType::varchar(-1), ctx);
        const SqlValue state = evaluate(*s.args[2], SqlType::of(BaseType::Int), ctx);
        const auto* n = std::get_if<std::int64_t>(&number);
        // A NULL or non-integer error number is treated as out of range, just like a number below
        // 50000.
        if (!n || *n < 50000)
            throw Error(35100, "Error number in THROW is out of range: it must be 50000 or more.", 16, 10,
                        s.line);
        const auto* st = std::get_if<std::int64_t>(&state);
        // THROW always raises at severity 16. A NULL or non-integer state becomes 1.
        throw Error(static_cast<int>(*n), valueText(message, SqlType::varchar(-1)), 16,
                    st ? static_cast<int>(*st) : 1, s.line);
    }
    case Statement::Kind::RaisError: {
        std::string text = valueText(evaluate(*s.args[0], SqlType::varchar(-1), ctx), SqlType::varchar(-1));
        const SqlValue severity = evaluate(*s.args[1], SqlType::of(BaseType::Int), ctx);
        const SqlValue state = evaluate(*s.args[2], SqlType::of(BaseType::Int), ctx);
        // printf-style placeholders take the further arguments in order.
        std::string out;
        // next indexes the arguments that follow the message, severity and state.
        std::size_t next = 3;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A '%' at the very end of the text is copied as it is.
            if (text[i] != '%' || i + 1 >= text.size()) {
                out += text[i];
                continue;
            }
            std::size_t k = i + 1;
            // Flag, width, precision and size characters are skipped without being applied. For
            // "%-5d" the scan stops at 'd', and the value's text replaces the whole placeholder.
            while (k < text.size() &&
                   std::string_view("-+ #0123456789.lhI").find(text[k]) != std::string_view::npos)
                ++k;
            // "%%", and a flagged form such as "%5%", gives a single '%'.
            if (k < text.size() && text[k] == '%') {
                out += '%';
            } else if (k < text.size() &&
                       std::string_view("sdiuoxX").find(text[k]) != std::string_view::npos) {
                // A placeholder with no argument left adds nothing to the text.
                if (next < s.args.size())
                    out +=
                        valueText(evaluate(*s.args[next++], SqlType::varchar(-1), ctx), SqlType::varchar(-1));
            } else {
                // Any other character after the flags copies the whole sequence as it is, so "%q"
                // stays "%q".
                out.append(text, i, k - i + 1);
            }
            i = k;
        }
        const auto* sev = std::get_if<std::int64_t>(&severity);
        const auto* st = std::get_if<std::int64_t>(&state);
        // The severity is clamped to 0..25, and a NULL or non-integer severity gives 16. For
        // example, RAISERROR('x', 30, 1) raises at severity 25, which CATCH does not take.
        const int level = sev ? static_cast<int>(std::clamp<std::int64_t>(*sev, 0, 25)) : 16;
        // A severity of 10 or less is only a message, and the batch goes on.
        if (level <= 10) {
            addMessage(ctx, std::move(out));
            return Flow::Normal;
        }
        // RAISERROR always raises error number 50000.
        throw Error(50000, out, level, st ? static_cast<int>(*st) : 1, s.line);
    }
    case Statement::Kind::Print:
        if (ctx.result->messages.size() >= kMaxMessages)
            return Flow::Normal; // a runaway loop of PRINTs keeps its first messages
        addMessage(ctx, valueText(evaluate(*s.condition, SqlType::varchar(-1), ctx), SqlType::varchar(-1)));
        return Flow::Normal;
    case Statement::Kind::Return:
        if (s.condition)
            ctx.returned =
                evaluate(*s.condition, ctx.returnType.value_or(SqlType::of(BaseType::Variant)), ctx);
        return Flow::Return;
    case Statement::Kind::BeginTran:
        if (functionDepth_ > 0)
            throw Error(443,
                        "Invalid use of a side-effecting operator 'BEGIN TRANSACTION' within a function.", 16,
                        1, s.line);
        // Only the outermost BEGIN starts a SQLite transaction, and IMMEDIATE takes the write lock
        // at once. Nested BEGINs only raise the count.
        if (tranCount_ == 0)
            exec("BEGIN IMMEDIATE");
        ++tranCount_;
        return Flow::Normal;
    case Statement::Kind::Commit:
        if (tranCount_ == 0)
            throw Error(3902, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", 16, 1,
                        s.line);
        // Only the COMMIT that takes the count from 1 to 0 commits in SQLite.
        if (tranCount_ == 1)
            exec("COMMIT");
        --tranCount_;
        return Flow::Normal;
    case Statement::Kind::Rollback:
        if (tranCount_ == 0)
            throw Error(3903, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 16,
                        1, s.line);
        // ROLLBACK undoes every nesting level at once and resets the count to 0. The schema may
        // have been rolled back too, so schemaChanged is called.
        exec("ROLLBACK");
        tranCount_ = 0;
        schemaChanged();
        return Flow::Normal;
    default:
        // The remaining kinds are DDL, which a scalar function may not run: it fails with 443.
        if (functionDepth_ > 0)
            throw Error(443, "Invalid use of a side-effecting operator within a function.", 16, 1, s.line);
        runDdl(s, ctx);
        return Flow::Normal;
    }
}

} // namespace tsql
