// SELECT (result sets, assignments to variables, SELECT ... INTO) and the data-changing
// statements, run through their cached translations.
#include "ColumnValues.h"
#include "Errors.h"
#include "Interpreter.h"
#include "Text.h"

namespace tsql {

namespace {

std::string q(std::string_view name) {
    return quoteIdentifier(name);
}

} // namespace

// Runs one SELECT in one of three ways: with INTO it creates the target table and fills it, when
// the first item assigns a variable it stores row values in variables, and otherwise it produces a
// result set that is either streamed to ctx.receiver or collected in memory.
void Interpreter::runSelect(const Statement& s, Context& ctx) {
    const Select& select = *s.select;
    // Only the first item decides whether the SELECT assigns; items after it are checked while the
    // plan is built, and any that lacks a variable raises error 141.
    const bool assigns = !select.items.empty() && !select.items[0].assignVariable.empty();
    if (!select.into.empty()) {
        // This check comes before planning because the created table takes its column names from
        // the select list, so every column needs a name.
        if (Translator::unnamedColumn(select) > 0)
            throw Error(
                1038,
                "An object or column name is missing or empty. For SELECT INTO statements, verify each "
                "column has a name. For other statements, look for empty alias names. Aliases defined "
                "as \"\" or [] are not allowed. Change the alias to a valid name.",
                15, 5, s.line);
        // The plan is keyed by the statement's address, and the builder lambda runs only when no
        // plan exists yet; the INSERT text is put in front of the translated SELECT, so the single
        // step both reads and inserts.
        Plan& p = plan(&s, ctx, [&](Translator& t, Plan& out) {
            TranslatedQuery query = t.select(select);
            out.columns = std::move(query.columns);
            out.target = select.into;
            out.steps.push_back({"INSERT INTO " + q(select.into) + " " + query.sql, t.takeBinds()});
        });
        // The existence check is repeated on every run, outside the builder, because a reused plan
        // still has to fail if the table was created since.
        if (catalog_.table(p.target) || catalog_.objectExists(p.target))
            throw errors::objectExists(p.target, s.line);
        const std::string create = Translator::createTableSql(p.target, p.columns);
        // The savepoint makes the CREATE TABLE and the INSERT succeed or fail together; on failure
        // the rollback goes through sqlite3_exec with its result ignored, so the original
        // exception is the one rethrown.
        exec("SAVEPOINT tsql_statement");
        try {
            exec(create);
            const std::int64_t rows = step(p.steps[0], ctx);
            exec("RELEASE tsql_statement");
            ctx.result->rowsAffected = rows;
            rowCount_ = rows;
            if (ctx.receiver)
                ctx.receiver->statementDone(RowReceiver::Counted::Select, rows);
        } catch (...) {
            sqlite3_exec(db_.get(), "ROLLBACK TO tsql_statement; RELEASE tsql_statement", nullptr, nullptr,
                         nullptr);
            // schemaChanged runs on both the failing and the succeeding path, since the table may
            // have been created before the insert failed.
            schemaChanged();
            throw;
        }
        schemaChanged();
        return;
    }
    if (assigns) {
        Plan& p = plan(&s, ctx, [&](Translator& t, Plan& out) {
            std::vector<SqlType> types;
            for (const SelectItem& item : select.items) {
                if (item.assignVariable.empty())
                    throw Error(
                        141,
                        "A SELECT statement that assigns a value to a variable must not be combined with "
                        "data-retrieval operations.",
                        15, 1, s.line);
                // Each variable's declared type goes to the translator; at() throws
                // std::out_of_range for a name missing from variableTypes.
                types.push_back(ctx.compiled->variableTypes.at(item.assignVariable));
            }
            TranslatedQuery query = t.select(select, &types);
            out.columns = std::move(query.columns);
            out.steps.push_back({std::move(query.sql), t.takeBinds()});
        });
        std::int64_t rows = 0;
        // Every returned row overwrites the variables, so the last row's values remain; with zero
        // rows the variables keep their earlier values and rows stays 0.
        step(
            p.steps[0], ctx,
            [&](sqlite3_stmt* stmt) {
                ++rows;
                // Item i is read from column i, in the same order as the select list.
                for (std::size_t i = 0; i < select.items.size(); ++i)
                    ctx.variables[select.items[i].assignVariable].value =
                        columnValue(stmt, static_cast<int>(i));
            },
            &p.handles[0]);
        rowCount_ = rows;
        if (ctx.receiver)
            ctx.receiver->statementDone(RowReceiver::Counted::Select, rows);
        return;
    }
    Plan& p = plan(&s, ctx, [&](Translator& t, Plan& out) {
        TranslatedQuery query = t.select(select);
        out.columns = std::move(query.columns);
        out.steps.push_back({std::move(query.sql), t.takeBinds()});
    });
    ResultSet rs;
    for (const OutputColumn& c : p.columns)
        rs.columns.push_back(Column{c.name, c.type.name(), c.type.precision, c.type.scale, c.type.length});
    const int count = static_cast<int>(p.columns.size());
    if (ctx.receiver) {
        // One row's values, overwritten row after row: their strings keep their buffers. The
        // receiver may exchange them for values of its own, which are overwritten alike.
        std::vector<Value> row(static_cast<std::size_t>(count));
        // Storage is worked out once per column here, whereas the buffered branch below calls
        // storage() for every value.
        std::vector<Storage> storages;
        for (const OutputColumn& c : p.columns)
            storages.push_back(c.type.storage());
        std::int64_t rows = 0;
        ctx.receiver->startResultSet(rs.columns);
        step(
            p.steps[0], ctx,
            [&](sqlite3_stmt* stmt) {
                for (int i = 0; i < count; ++i)
                    readInto(row[static_cast<std::size_t>(i)], sqlite3_column_value(stmt, i),
                             p.columns[static_cast<std::size_t>(i)].type,
                             storages[static_cast<std::size_t>(i)]);
                // The receiver gets the same vector for each row and must not hold on to its
                // contents past the call.
                ctx.receiver->row(row);
                ++rows;
            },
            &p.handles[0]);
        rowCount_ = rows;
    } else {
        step(
            p.steps[0], ctx,
            [&](sqlite3_stmt* stmt) {
                std::vector<Value> row;
                row.reserve(static_cast<std::size_t>(count));
                for (int i = 0; i < count; ++i)
                    row.push_back(publicValue(sqlite3_column_value(stmt, i),
                                              p.columns[static_cast<std::size_t>(i)].type,
                                              p.columns[static_cast<std::size_t>(i)].type.storage()));
                rs.rows.push_back(std::move(row));
            },
            &p.handles[0]);
        rowCount_ = static_cast<std::int64_t>(rs.rows.size());
    }
    // The limit is checked only after all rows were read, so a receiver may already have been
    // given the rows of a result set that then raises error 50000.
    if (ctx.result->resultSets.size() >= kMaxResultSets)
        throw Error(50000,
                    "The batch returned more than " + std::to_string(kMaxResultSets) + " result sets.");
    if (ctx.receiver)
        ctx.receiver->endResultSet(ctx.result->resultSets.size());
    ctx.result->resultSets.push_back(std::move(rs));
}

// Runs INSERT, UPDATE or DELETE: any kind other than Insert or Update is translated as a delete,
// and the translator may produce several steps, which run in order.
void Interpreter::runDml(const Statement& s, Context& ctx) {
    Plan& p = plan(&s, ctx, [&](Translator& t, Plan& out) {
        switch (s.kind) {
        case Statement::Kind::Insert:
            out.steps = t.insert(s);
            break;
        case Statement::Kind::Update:
            out.steps = t.update(s);
            break;
        default:
            out.steps = t.remove(s);
            break;
        }
    });
    std::int64_t rows = 0;
    for (std::size_t i = 0; i < p.steps.size(); ++i)
        rows = step(p.steps[i], ctx, {}, &p.handles[i]);
    ctx.result->rowsAffected = rows;
    rowCount_ = rows;
    // The identity value is looked up only when the insert added at least one row.
    if (s.kind == Statement::Kind::Insert && rows > 0)
        rememberIdentity(*s.target);
    if (ctx.receiver)
        ctx.receiver->statementDone(s.kind == Statement::Kind::Insert   ? RowReceiver::Counted::Insert
                                    : s.kind == Statement::Kind::Update ? RowReceiver::Counted::Update
                                                                        : RowReceiver::Counted::Delete,
                                    rows);
}

// Reads the first identity column of the target table for the row at last_insert_rowid() and
// stores it in lastIdentity_; it stops after that column, and lastIdentity_ stays unchanged when
// the table is not in the catalog, has no identity column, or the value read is not an integer.
void Interpreter::rememberIdentity(const TableRef& target) {
    const TableInfo* table = catalog_.table(target.name);
    if (!table)
        return;
    for (const ColumnInfo& c : table->columns) {
        if (!c.identity)
            continue;
        StatementPtrSqlite temporary;
        sqlite3_stmt* stmt =
            prepared("SELECT " + q(c.name) + " FROM " + q(table->name) + " WHERE rowid = last_insert_rowid()",
                     temporary);
        // StatementReset resets the statement when the scope ends, on the early return as well.
        StatementReset reset(stmt);
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
            lastIdentity_ = sqlite3_column_int64(stmt, 0);
        return;
    }
}

} // namespace tsql
