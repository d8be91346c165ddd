// Translation of data-changing and table-defining statements.
#include "Convert.h"
#include "Errors.h"
#include "Text.h"
#include "Translator.h"

namespace tsql {

namespace {

std::string q(std::string_view name) {
    return quoteIdentifier(name);
}

// Looks up a column case-insensitively and returns the catalog's entry, so callers emit the
// catalog's spelling rather than the one written in the statement; no match throws the
// invalid-column error for the given line.
const ColumnInfo& findColumn(const TableInfo& table, const std::string& name, int line) {
    for (const ColumnInfo& c : table.columns)
        if (equalsNoCase(c.name, name))
            return c;
    throw errors::invalidColumn(name, line);
}

// Renders a constant as SQLite literal text for a DEFAULT clause; the monostate alternative, and
// any alternative not handled here, become NULL.
std::string sqlLiteral(const SqlValue& v) {
    if (std::holds_alternative<std::monostate>(v))
        return "NULL";
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        char buf[40];
        // Seventeen significant digits let the text read back as the same double, e.g. 0.1 prints
        // as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (const auto* s = std::get_if<std::string>(&v))
        return quoteLiteral(*s);
    return "NULL";
}

// Declares a column as its quoted name plus the type's declared text; string and uniqueidentifier
// columns also get COLLATE TSQL so comparisons on them use that collation.
std::string columnSql(const std::string& name, const SqlType& type) {
    return q(name) + " " + type.declText() +
           (type.isString() || type.base == BaseType::UniqueIdentifier ? " COLLATE TSQL" : "");
}

} // namespace

// Turns a tree of joins into a left-to-right list of sources, each carrying the ON condition of
// the join that added it, so UPDATE and DELETE can list the sources with commas and move the
// conditions into WHERE.
void Translator::flatten(const TableRef& ref, std::vector<FlatSource>& out, int line) {
    if (ref.kind == TableRef::Kind::Join) {
        // Moving ON into WHERE keeps the meaning only for inner and cross joins; an outer join
        // would lose its unmatched rows, so it is refused.
        if (ref.joinType != "inner" && ref.joinType != "cross")
            throw Error(156, "Only inner joins are supported in the FROM clause of UPDATE and DELETE.", 15, 1,
                        line);
        flatten(*ref.left, out, line);
        // The condition goes on the first entry the right side adds. Example: A JOIN (B JOIN C ON
        // y) ON x gives A, then B with x, then C with y.
        const std::size_t rightIndex = out.size();
        flatten(*ref.right, out, line);
        if (ref.on)
            out[rightIndex].on = ref.on.get();
        return;
    }
    out.push_back({&ref, nullptr});
}

// Builds the DEFAULT text for a column: a constant, NULL, or one of the supported date and id
// functions; anything else throws error 156 at the expression's line.
std::string Translator::defaultSql(const Expr& e, const SqlType& type) {
    const Expr* x = &e;
    bool negative = false;
    // Unary signs are peeled off and counted by parity: - -5 leaves negative false, -+5 leaves it
    // true.
    while (x->kind == Expr::Kind::Unary && (x->op == "-" || x->op == "+")) {
        negative = negative != (x->op == "-");
        x = x->args[0].get();
    }
    if (x->kind == Expr::Kind::Null)
        return "NULL";
    // A literal's value and type come from the two tables at its slot; a slot outside
    // literalValues_, or no table at all, falls through to the error.
    if (x->kind == Expr::Kind::Literal && literalValues_ && x->slot >= 0 &&
        x->slot < static_cast<int>(literalValues_->size())) {
        SqlValue v = (*literalValues_)[static_cast<std::size_t>(x->slot)];
        const SqlType from = (*literalTypes_)[static_cast<std::size_t>(x->slot)];
        if (negative) {
            if (auto* i = std::get_if<std::int64_t>(&v))
                *i = -*i;
            else if (auto* d = std::get_if<double>(&v))
                *d = -*d;
        }
        // The value is converted from the literal's own type to the column type before rendering,
        // so the default already has the column's form.
        return sqlLiteral(convertValue(v, from, type));
    }
    if (x->kind == Expr::Kind::Function && x->args.empty()) {
        // Function defaults are wrapped in parentheses because SQLite takes a non-literal default
        // only in that form; GETDATE and SYSDATETIME use local time, the UTC names do not.
        if (x->name == "getdate" || x->name == "sysdatetime")
            return "(strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))";
        if (x->name == "getutcdate" || x->name == "sysutcdatetime")
            return "(strftime('%Y-%m-%d %H:%M:%f', 'now'))";
        // NEWID builds uppercase hex text from fresh random bytes in groups of 8, 4, 4, 4 and 12
        // characters, the third group starting with 4 and the fourth with one of 8, 9, A or B.
        if (x->name == "newid")
            return "(upper(substr(hex(randomblob(16)), 1, 8) || '-' || substr(hex(randomblob(16)), 1, 4) || "
                   "'-4' || "
                   "substr(hex(randomblob(16)), 1, 3) || '-' || substr('89AB', 1 + (abs(random()) % 4), 1) "
                   "|| "
                   "substr(hex(randomblob(16)), 1, 3) || '-' || substr(hex(randomblob(16)), 1, 12)))";
    }
    throw Error(156, "Only constants, GETDATE() and NEWID() are supported as column defaults.", 15, 1,
                e.line);
}

// Writes the CREATE TABLE for a query's output columns; a name starting with # becomes a TEMP
// table, and columns get only name, type and collation, no constraints.
std::string Translator::createTableSql(const std::string& name, const std::vector<OutputColumn>& columns) {
    std::string sql =
        std::string("CREATE ") + (name.starts_with("#") ? "TEMP " : "") + "TABLE " + q(name) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // An output column with an empty name cannot become a table column, so error 1038 is
        // thrown.
        if (columns[i].name.empty())
            throw Error(
                1038,
                "An object or column name is missing or empty. For SELECT INTO statements, verify each "
                "column has a name.",
                15, 1, 1);
        sql += (i ? ", " : "") + columnSql(columns[i].name, columns[i].type);
    }
    return sql + ")";
}

// Translates CREATE TABLE into the table statement and, when an IDENTITY column needs its own
// numbering, a second statement creating a trigger; the steps run in order and carry no binds.
std::vector<SqlStep> Translator::createTable(const Statement& s) {
    const std::string& name = s.target->name;
    const bool temp = name.starts_with("#");
    std::string sql = std::string("CREATE ") + (temp ? "TEMP " : "") + "TABLE " + q(name) + " (";
    std::vector<SqlStep> steps;
    std::string triggerColumn;
    std::int64_t seed = 1, step = 1;
    for (std::size_t i = 0; i < s.columnDefs.size(); ++i) {
        const ColumnDef& c = s.columnDefs[i];
        // A single-column table-level PRIMARY KEY counts the same as one written on the column, so
        // an identity key declared either way can use the rowid.
        const bool tablePk = s.primaryKey.size() == 1 && equalsNoCase(s.primaryKey[0], c.name);
        std::string col;
        // An integer IDENTITY that is the key becomes SQLite's INTEGER PRIMARY KEY AUTOINCREMENT,
        // which SQLite numbers itself from 1 by 1; any other seed or step also hands the column to
        // the trigger.
        if (c.identity && (c.primaryKey || tablePk) && c.type.isInteger()) {
            col = q(c.name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
            if (c.identitySeed != 1 || c.identityStep != 1) {
                triggerColumn = c.name;
                seed = c.identitySeed;
                step = c.identityStep;
            }
        } else {
            col = columnSql(c.name, c.type);
            // Any other IDENTITY column keeps an identity word in its declaration and is numbered
            // by the trigger.
            if (c.identity) {
                col += " identity";
                triggerColumn = c.name;
                seed = c.identitySeed;
                step = c.identityStep;
            }
            // An identity column stays nullable because rows arrive with NULL there and the
            // trigger fills the value in afterwards.
            if (!c.nullable && !c.identity)
                col += " NOT NULL";
            if (c.primaryKey)
                col += " PRIMARY KEY";
            if (c.unique)
                col += " UNIQUE";
            if (c.defaultValue)
                col += " DEFAULT " + defaultSql(*c.defaultValue, c.type);
        }
        sql += (i ? ", " : "") + col;
    }
    auto keyList = [&](const std::vector<std::string>& cols) {
        std::string list;
        for (const auto& c : cols)
            list += (list.empty() ? "" : ", ") + q(c);
        return list;
    };
    // True when the table-level key is that single integer identity column, which already carries
    // PRIMARY KEY inline; repeating it as a table constraint would declare a second primary key.
    const bool rowidKey = s.primaryKey.size() == 1 && [&] {
        for (const ColumnDef& c : s.columnDefs)
            if (equalsNoCase(c.name, s.primaryKey[0]))
                return c.identity && c.type.isInteger();
        return false;
    }();
    if (!s.primaryKey.empty() && !rowidKey)
        sql += ", PRIMARY KEY (" + keyList(s.primaryKey) + ")";
    // Each UNIQUE group becomes its own table constraint with its column names quoted.
    for (const auto& u : s.uniqueKeys)
        sql += ", UNIQUE (" + keyList(u) + ")";
    sql += ")";
    steps.push_back({sql, {}});
    // The trigger starts from seed minus step so the first row gets the seed: seed 100, step 10 on
    // an empty table gives coalesce(NULL, 90) + 10 = 100, then 110 while 100 is the maximum.
    if (!triggerColumn.empty()) {
        // IDENTITY with its own seed or outside the key: numbered by a trigger after each insert.
        steps.push_back({std::string("CREATE ") + (temp ? "TEMP " : "") + "TRIGGER " +
                             q(name + "__identity") + " AFTER INSERT ON " + q(name) +
                             " FOR EACH ROW WHEN NEW." + q(triggerColumn) + " IS NULL BEGIN UPDATE " +
                             q(name) + " SET " + q(triggerColumn) + " = (SELECT coalesce(max(" +
                             q(triggerColumn) + "), " + std::to_string(seed - step) + ") + " +
                             std::to_string(step) + " FROM " + q(name) + ") WHERE rowid = NEW.rowid; END",
                         {}});
    }
    return steps;
}

// Translates INSERT into one statement with its binds; when the target is not in the catalog the
// invalid-object error names it as written, with its schema if one was given.
std::vector<SqlStep> Translator::insert(const Statement& s) {
    const TableInfo* table = catalog_.table(s.target->name);
    if (!table) {
        const std::string written =
            s.target->schema.empty() ? s.target->name : s.target->schema + "." + s.target->name;
        throw errors::invalidObject(written, s.line);
    }
    std::vector<const ColumnInfo*> columns;
    // Without a column list every non-identity column is filled in table order, leaving identity
    // columns to their numbering.
    if (s.columns.empty()) {
        for (const ColumnInfo& c : table->columns)
            if (!c.identity)
                columns.push_back(&c);
    } else {
        for (const std::string& name : s.columns)
            columns.push_back(&findColumn(*table, name, s.line));
    }
    // The target types go to each value's coercion and to the SELECT translation, so values arrive
    // in their column's type.
    std::vector<SqlType> types;
    std::string list;
    for (const ColumnInfo* c : columns) {
        types.push_back(c->type);
        list += (list.empty() ? "" : ", ") + q(c->name);
    }
    std::string sql = "INSERT INTO " + q(table->name);
    // DEFAULT VALUES needs no column list and ignores the one built above.
    if (s.defaultValues) {
        sql += " DEFAULT VALUES";
    } else if (s.select) {
        const TranslatedQuery query = select(*s.select, &types);
        sql += " (" + list + ") " + query.sql;
    } else {
        sql += " (" + list + ") VALUES ";
        // The empty scope means VALUES expressions see no table columns.
        Scope scope;
        for (std::size_t r = 0; r < s.values.size(); ++r) {
            const auto& row = s.values[r];
            // A row with fewer values than columns gives error 109 and one with more gives 110;
            // e.g. three columns and a two-value row throws 109.
            if (row.size() != columns.size())
                throw Error(
                    row.size() < columns.size() ? 109 : 110,
                    row.size() < columns.size()
                        ? "There are more columns in the INSERT statement than values specified in the "
                          "VALUES clause. The number of values in the VALUES clause must match the number of "
                          "columns specified in the INSERT statement."
                        : "There are fewer columns in the INSERT statement than values specified in the "
                          "VALUES clause. The number of values in the VALUES clause must match the number of "
                          "columns specified in the INSERT statement.",
                    15, 1, s.line);
            sql += r ? ", (" : "(";
            for (std::size_t i = 0; i < row.size(); ++i) {
                // A bare DEFAULT keyword appears as an unqualified column named default and is
                // rejected.
                if (row[i]->kind == Expr::Kind::Column && equalsNoCase(row[i]->name, "default") &&
                    row[i]->qualifier.empty())
                    throw Error(156, "DEFAULT in VALUES is not supported; leave the column out.", 15, 1,
                                s.line);
                sql += (i ? ", " : "") + coerce(expr(*row[i], scope), types[i]).sql;
            }
            sql += ")";
        }
    }
    // takeBinds hands over the parameters gathered while the expressions were translated.
    return {{sql, takeBinds()}};
}

// Translates UPDATE; without FROM the target alone is in scope, with FROM the joins are flattened
// and the target is picked out of them.
std::vector<SqlStep> Translator::update(const Statement& s) {
    if (s.top)
        throw Error(156, "UPDATE TOP is not supported.", 15, 1, s.line);
    Scope scope;
    std::string sql;
    std::string where;
    const TableInfo* table = nullptr;
    std::string targetAlias;
    if (s.from.empty()) {
        table = catalog_.table(s.target->name);
        if (!table)
            throw errors::invalidObject(tableName(*s.target), s.line);
        Source src;
        src.sqlName = table->name;
        src.name = lowerAscii(s.target->name);
        for (const ColumnInfo& c : table->columns)
            src.columns.push_back({c.name, c.type});
        scope.sources.push_back(std::move(src));
        sql = "UPDATE " + q(table->name) + " SET ";
    } else {
        std::vector<FlatSource> flat;
        for (const auto& ref : s.from)
            flatten(*ref, flat, s.line);
        const FlatSource* target = nullptr;
        // The target is the first named source whose exposed name, its alias if any or else its
        // table name, equals the UPDATE target ignoring case; UPDATE t ... FROM tbl AS t picks
        // tbl.
        for (const FlatSource& f : flat) {
            if (f.ref->kind != TableRef::Kind::Named)
                continue;
            const std::string exposed = f.ref->alias.empty() ? f.ref->name : f.ref->alias;
            if (equalsNoCase(exposed, s.target->name)) {
                target = &f;
                break;
            }
        }
        if (!target)
            throw errors::invalidObject(tableName(*s.target), s.line);
        // The catalog is searched with the source's real table name, not its alias.
        table = catalog_.table(target->ref->name);
        if (!table)
            throw errors::invalidObject(tableName(*target->ref), s.line);
        std::string from;
        std::vector<const Expr*> conditions;
        for (const FlatSource& f : flat) {
            // The target goes into the scope only, since UPDATE already names it; the other
            // sources form the FROM list, and every ON condition, the target's included, is
            // gathered for WHERE.
            if (&f == target) {
                Source src;
                src.sqlName = f.ref->alias.empty() ? f.ref->name : f.ref->alias;
                src.name = lowerAscii(src.sqlName);
                for (const ColumnInfo& c : table->columns)
                    src.columns.push_back({c.name, c.type});
                scope.sources.push_back(std::move(src));
                targetAlias = scope.sources.back().sqlName;
            } else {
                from += (from.empty() ? "" : ", ") + tableRef(*f.ref, scope, nullptr);
            }
            if (f.on)
                conditions.push_back(f.on);
        }
        // The alias lets SET, FROM and WHERE refer to the target by the name the statement gave
        // it.
        sql = "UPDATE " + q(table->name) + " AS " + q(targetAlias) + " SET ";
        for (const Expr* c : conditions)
            where += (where.empty() ? "" : " AND ") + predicate(*c, scope);
        // SET values are translated after the sources are known; FROM goes after SET.
        std::string sets;
        for (std::size_t i = 0; i < s.assignments.size(); ++i) {
            // SET columns are looked up in the target table only and each value is coerced to its
            // column's type.
            const ColumnInfo& col = findColumn(*table, s.assignments[i].first, s.line);
            sets += (i ? ", " : "") + q(col.name) + " = " +
                    coerce(expr(*s.assignments[i].second, scope), col.type).sql;
        }
        std::string tail = from.empty() ? "" : " FROM " + from;
        if (s.where)
            where += (where.empty() ? "" : " AND ") + predicate(*s.where, scope);
        // Parameters were numbered in the order conditions, sets, where; SQLite reads them by number.
        return {{sql + sets + tail + (where.empty() ? "" : " WHERE " + where), takeBinds()}};
    }
    // Without FROM, SET and then WHERE are translated in text order.
    for (std::size_t i = 0; i < s.assignments.size(); ++i) {
        const ColumnInfo& col = findColumn(*table, s.assignments[i].first, s.line);
        sql += (i ? ", " : "") + q(col.name) + " = " +
               coerce(expr(*s.assignments[i].second, scope), col.type).sql;
    }
    if (s.where)
        sql += " WHERE " + predicate(*s.where, scope);
    return {{sql, takeBinds()}};
}

// Translates DELETE; without FROM it is a plain DELETE FROM on the catalog table.
std::vector<SqlStep> Translator::remove(const Statement& s) {
    if (s.top)
        throw Error(156, "DELETE TOP is not supported.", 15, 1, s.line);
    Scope scope;
    if (s.from.empty()) {
        const TableInfo* table = catalog_.table(s.target->name);
        if (!table)
            throw errors::invalidObject(tableName(*s.target), s.line);
        Source src;
        src.sqlName = table->name;
        src.name = lowerAscii(s.target->name);
        for (const ColumnInfo& c : table->columns)
            src.columns.push_back({c.name, c.type});
        scope.sources.push_back(std::move(src));
        std::string sql = "DELETE FROM " + q(table->name);
        if (s.where)
            sql += " WHERE " + predicate(*s.where, scope);
        return {{sql, takeBinds()}};
    }
    // With FROM, all sources become the FROM list of a subquery, and the target is looked for
    // among the sources now in the scope: the last one whose name equals the lowercased target
    // name and that has a table.
    std::string from;
    for (const auto& ref : s.from)
        from += (from.empty() ? "" : ", ") + tableRef(*ref, scope, nullptr);
    const Source* target = nullptr;
    for (const Source& src : scope.sources)
        if (src.name == lowerAscii(s.target->name) && src.table)
            target = &src;
    if (!target)
        throw errors::invalidObject(tableName(*s.target), s.line);
    // SQLite's DELETE has no FROM clause, so rows are chosen by rowid: the subquery selects the
    // target's rowid through its name there, and the WHERE condition goes inside the subquery.
    std::string sql = "DELETE FROM " + q(target->tableName) + " WHERE rowid IN (SELECT " +
                      q(target->sqlName) + ".rowid FROM " + from;
    if (s.where)
        sql += " WHERE " + predicate(*s.where, scope);
    sql += ")";
    return {{sql, takeBinds()}};
}

} // namespace tsql
