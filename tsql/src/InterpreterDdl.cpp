// Statements that define the schema (CREATE, ALTER TABLE ... ADD, DROP, TRUNCATE) and SET SHOWPLAN_TEXT's
// plans.
#include "Errors.h"
#include "Interpreter.h"
#include "Text.h"

#include <algorithm>

namespace tsql {

namespace {

std::string q(std::string_view name) {
    return quoteIdentifier(name);
}

} // namespace

// Runs one DDL statement against SQLite and keeps the catalog in step with it. Every case that
// breaks out of the switch ends in schemaChanged, so plans made for the old schema are made again.
// TRUNCATE calls schemaChanged itself and returns, and a DROP ... IF EXISTS of a missing object
// returns without calling it.
void Interpreter::runDdl(const Statement& s, Context& ctx) {
    // The target table when the statement has one (CREATE INDEX, ALTER TABLE, TRUNCATE), otherwise
    // the statement's own name.
    const std::string name = s.target ? s.target->name : s.name;
    switch (s.kind) {
    case Statement::Kind::CreateTable: {
        // A new table may not share its name with a view or function either, so both lookups must
        // miss.
        if (catalog_.table(name) || catalog_.objectExists(name))
            throw errors::objectExists(name, s.line);
        Translator t = translator(ctx);
        // The batch's literal values and types are passed so the translation of the column
        // definitions can use them.
        t.setLiteralValues(ctx.literals, ctx.literalTypes);
        const std::vector<SqlStep> steps = t.createTable(s);
        // The steps run inside a savepoint, which nests within an open transaction. If any step
        // throws, the savepoint is rolled back and released, so no half-made table is left, and
        // the error is rethrown.
        exec("SAVEPOINT tsql_statement");
        try {
            for (const SqlStep& one : steps)
                exec(one.sql);
            exec("RELEASE tsql_statement");
        } catch (...) {
            // The result is ignored here, so the error that is rethrown is always the one that
            // ended the steps.
            sqlite3_exec(db_.get(), "ROLLBACK TO tsql_statement; RELEASE tsql_statement", nullptr, nullptr,
                         nullptr);
            throw;
        }
        break;
    }
    case Statement::Kind::AlterTable: {
        const TableInfo* table = catalog_.table(name);
        if (!table)
            throw errors::invalidObject(name, s.line);
        // Each added column is compared case-insensitively with the table's existing columns; a
        // clash raises 2705 before any SQL runs.
        for (const ColumnDef& c : s.columnDefs)
            if (std::any_of(table->columns.begin(), table->columns.end(),
                            [&](const ColumnInfo& info) { return equalsNoCase(info.name, c.name); }))
                throw Error(2705,
                            "Column names in each table must be unique. Column name '" + c.name +
                                "' in table '" + name + "' is specified more than once.",
                            16, 1, s.line);
        Translator t = translator(ctx);
        t.setLiteralValues(ctx.literals, ctx.literalTypes);
        // The catalog's spelling of the table name is used, not the name as written in the
        // statement.
        const std::vector<SqlStep> steps = t.addColumns(s, table->name);
        // Every column or none.
        exec("SAVEPOINT tsql_statement");
        try {
            for (const SqlStep& one : steps)
                exec(one.sql);
            exec("RELEASE tsql_statement");
        } catch (...) {
            sqlite3_exec(db_.get(), "ROLLBACK TO tsql_statement; RELEASE tsql_statement", nullptr, nullptr,
                         nullptr);
            throw;
        }
        break;
    }
    case Statement::Kind::CreateIndex: {
        const TableInfo* table = catalog_.table(name);
        if (!table)
            throw errors::invalidObject(name, s.line);
        // Every listed column must exist in the table, compared case-insensitively, or the
        // statement fails with 1911. cols gathers the quoted names joined by ", ".
        std::string cols;
        for (const std::string& c : s.columns) {
            const bool known =
                std::any_of(table->columns.begin(), table->columns.end(),
                            [&](const ColumnInfo& info) { return equalsNoCase(info.name, c); });
            if (!known)
                throw Error(1911, "Column name '" + c + "' does not exist in the target table or view.", 16,
                            1, s.line);
            cols += (cols.empty() ? "" : ", ") + q(c);
        }
        // The index is named by the table and index names joined by a dot into one identifier:
        // table t with index ix gives t.ix, so index names need only be unique within their table.
        // An index on a temporary table goes in the temp schema.
        exec(std::string("CREATE ") + (s.unique ? "UNIQUE " : "") + "INDEX " +
             (table->temporary ? "temp." : "") + q(table->name + "." + s.name) + " ON " + q(table->name) +
             " (" + cols + ")");
        break;
    }
    case Statement::Kind::CreateView:
    case Statement::Kind::CreateFunction: {
        // A replacing statement is recognised from its text: either it starts with "alter", or "or
        // alter" appears within its first 20 characters, as in "create or alter view". When
        // replacing, an existing object of that name is removed first; otherwise an existing name
        // fails with objectExists.
        const bool replace = lowerAscii(s.definition).starts_with("alter") ||
                             lowerAscii(s.definition.substr(0, 20)).find("or alter") != std::string::npos;
        if (catalog_.table(name) || catalog_.objectExists(name)) {
            if (!replace)
                throw errors::objectExists(name, s.line);
            catalog_.remove(name);
        }
        if (s.kind == Statement::Kind::CreateView) {
            // Resolve the view's names now, so a wrong view fails when it is created.
            catalog_.store(name, "view", s.definition);
            try {
                const ObjectInfo* object = catalog_.object(name);
                const std::map<std::string, SqlType> noVariables;
                // The check is translated with an empty set of variables.
                Translator check(catalog_, noVariables);
                check.useDefinition(object);
                // A nonzero result is the column position that error 4511 reports.
                if (const int unnamed = Translator::unnamedColumn(*object->view))
                    throw Error(4511,
                                "Create View or Function failed because no column name was specified for "
                                "column " +
                                    std::to_string(unnamed) + ".",
                                16, 1, s.line);
                const TranslatedQuery query = check.select(*object->view);
                // Every pair of output columns is compared case-insensitively, so a view selecting
                // both a and A fails with 4506.
                for (std::size_t i = 0; i < query.columns.size(); ++i)
                    for (std::size_t k = 0; k < i; ++k)
                        if (equalsNoCase(query.columns[i].name, query.columns[k].name))
                            throw Error(
                                4506,
                                "Column names in each view or function must be unique. Column name '" +
                                    query.columns[i].name + "' in view or function '" + name +
                                    "' is specified more than once.",
                                16, 1, s.line);
            } catch (...) {
                catalog_.remove(name);
                throw;
            }
        } else {
            // A function is only stored here; its body is not translated at this point.
            catalog_.store(name, "function", s.definition);
        }
        break;
    }
    case Statement::Kind::Drop: {
        // For DROP, s.name holds the kind of object and name holds the object being dropped.
        if (s.name == "table") {
            const TableInfo* table = catalog_.table(name);
            if (!table) {
                if (s.ifExists)
                    return;
                throw Error(3701,
                            "Cannot drop the table '" + name +
                                "', because it does not exist or you do not have permission.",
                            11, 5, s.line);
            }
            exec("DROP TABLE " + std::string(table->temporary ? "temp." : "") + q(table->name));
        } else if (s.name == "index") {
            // The table comes from the schema part of the target, as in DROP INDEX t.ix, and is
            // rejoined into the t.ix identifier that CREATE INDEX used. With IF EXISTS, SQLite
            // itself skips a missing index.
            const std::string table = s.target->schema;
            std::string sql = "DROP INDEX " + std::string(s.ifExists ? "IF EXISTS " : "") +
                              q((table.empty() ? std::string() : table + ".") + name);
            exec(sql);
        } else if (s.name == "view" || s.name == "function") {
            const ObjectInfo* object = catalog_.object(name);
            // The object must be of the kind named: DROP VIEW on a function, or DROP FUNCTION on a
            // view, counts as not existing.
            const bool matches = object && ((s.name == "view") == (object->view != nullptr));
            if (!matches) {
                if (s.ifExists)
                    return;
                throw Error(3701,
                            "Cannot drop the " + s.name + " '" + name +
                                "', because it does not exist or you do not have permission.",
                            11, 5, s.line);
            }
            catalog_.remove(name);
        } else {
            // Any other kind of object, such as a procedure, is reported as not existing.
            throw Error(3701, "Cannot drop the procedure '" + name + "', because it does not exist.", 11, 5,
                        s.line);
        }
        break;
    }
    case Statement::Kind::Truncate: {
        const TableInfo* table = catalog_.table(name);
        if (!table)
            throw errors::invalidObject(name, s.line);
        // TRUNCATE deletes every row with a plain DELETE.
        exec("DELETE FROM " + q(table->name));
        // The identity starts over at its seed. The tables holding the last numbers exist only
        // once some table needed them: a missing one has nothing to reset.
        const std::string schema = table->temporary ? "temp" : "main";
        for (const std::string& reset :
             {"UPDATE " + schema +
                  ".__tsql_identity SET current = NULL WHERE name = " + quoteLiteral(table->name),
              "DELETE FROM " + schema + ".sqlite_sequence WHERE name = " + quoteLiteral(table->name)})
            sqlite3_exec(db_.get(), reset.c_str(), nullptr, nullptr, nullptr);
        // Returning here keeps schemaChanged from running a second time after the switch.
        schemaChanged();
        return;
    }
    default:
        break;
    }
    schemaChanged();
}

// Explains the statements nested in s first, depth-first, and then s itself. An IF therefore shows
// plans for all of its branches, whether or not they would run. Nothing is executed, and statement
// kinds other than queries and DML add no result set.
void Interpreter::explain(const Statement& s, Context& ctx) {
    for (const auto& inner : s.body)
        explain(*inner, ctx);
    std::vector<std::string> sqls;
    switch (s.kind) {
    case Statement::Kind::Select: {
        Translator t = translator(ctx);
        sqls.push_back(t.select(*s.select).sql);
        break;
    }
    case Statement::Kind::Insert:
    case Statement::Kind::Update:
    case Statement::Kind::Delete: {
        Translator t = translator(ctx);
        const std::vector<SqlStep> steps = s.kind == Statement::Kind::Insert   ? t.insert(s)
                                           : s.kind == Statement::Kind::Update ? t.update(s)
                                                                               : t.remove(s);
        for (const SqlStep& one : steps)
            sqls.push_back(one.sql);
        break;
    }
    default:
        return;
    }
    // Each explained statement gets one result set: a row with each SQL text, followed by one "
    // |--" row per row of EXPLAIN QUERY PLAN.
    ResultSet rs;
    rs.columns.push_back(Column{"StmtText", "nvarchar", 0, 0});
    for (const std::string& sql : sqls) {
        rs.rows.push_back({Value{sql}});
        sqlite3_stmt* raw = nullptr;
        const std::string text = "EXPLAIN QUERY PLAN " + sql;
        // The error is built before the finalize so that sqlite3_errmsg still describes the failed
        // prepare.
        if (sqlite3_prepare_v2(db_.get(), text.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            const Error e =
                errors::fromSqlite(sqlite3_extended_errcode(db_.get()), sqlite3_errmsg(db_.get()), s.line);
            sqlite3_finalize(raw);
            throw e;
        }
        // The guard finalizes the statement even if reading the plan rows throws.
        const StatementPtrSqlite stmt(raw);
        while (sqlite3_step(raw) == SQLITE_ROW) {
            // Column 3 of EXPLAIN QUERY PLAN holds the detail text; a NULL gives an empty detail.
            const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(raw, 3));
            rs.rows.push_back({Value{"  |--" + std::string(detail ? detail : "")}});
        }
    }
    ctx.result->resultSets.push_back(std::move(rs));
}

} // namespace tsql
