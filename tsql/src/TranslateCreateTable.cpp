// CREATE TABLE, also for SELECT ... INTO, and the column defaults it writes into the SQLite
// table's definition.
#include "TranslateSupport.h"

#include <cstdio>

namespace tsql {

using namespace translate;

namespace {

// Writes a value as SQLite literal text: no value gives NULL, integers give decimal digits,
// doubles give 17 significant digits and strings are quoted; any other alternative gives NULL.
std::string sqlLiteral(const SqlValue& v) {
    if (std::holds_alternative<std::monostate>(v))
        return "NULL";
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        char buf[40];
        // Seventeen significant digits are enough to read any double back exactly; 0.1 is written
        // as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (const auto* s = std::get_if<std::string>(&v))
        return quoteLiteral(*s);
    return "NULL";
}

std::string columnSql(const std::string& name, const SqlType& type) {
    // String and uniqueidentifier columns carry COLLATE TSQL, so comparisons on the stored column
    // use that collation.
    return q(name) + " " + type.declText() +
           (type.isString() || type.base == BaseType::UniqueIdentifier ? " COLLATE TSQL" : "");
}

} // namespace

// Builds the CREATE TABLE for SELECT INTO, with only column names and types and no keys or
// defaults. A temporary name makes it a TEMP table, and a column without a name fails with 1038.
std::string Translator::createTableSql(const std::string& name, const std::vector<OutputColumn>& columns) {
    std::string sql =
        std::string("CREATE ") + (isTemporaryName(name) ? "TEMP " : "") + "TABLE " + q(name) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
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

// Turns a DEFAULT expression into SQLite text. Leading signs are removed, and a literal is read
// from its slot, converted to the column type and written as a constant. Only the date functions
// and NEWID without arguments become parenthesised expressions; anything else fails with 156.
std::string Translator::defaultSql(const Expr& e, const SqlType& type) {
    const Expr* x = &e;
    bool negative = false;
    while (x->kind == Expr::Kind::Unary && (x->op == "-" || x->op == "+")) {
        // Each minus flips the sign and each plus leaves it, so - -5 gives 5 and -+5 gives -5.
        negative = negative != (x->op == "-");
        x = x->args[0].get();
    }
    if (x->kind == Expr::Kind::Null)
        return "NULL";
    if (x->kind == Expr::Kind::Literal && literalValues_ && x->slot >= 0 &&
        x->slot < static_cast<int>(literalValues_->size())) {
        SqlValue v = (*literalValues_)[static_cast<std::size_t>(x->slot)];
        const SqlType from = (*literalTypes_)[static_cast<std::size_t>(x->slot)];
        // Only integers and doubles are negated; a text literal keeps its value.
        if (negative) {
            if (auto* i = std::get_if<std::int64_t>(&v))
                *i = -*i;
            else if (auto* d = std::get_if<double>(&v))
                *d = -*d;
        }
        return sqlLiteral(convertValue(v, from, type));
    }
    if (x->kind == Expr::Kind::Function && x->args.empty()) {
        if (x->name == "getdate" || x->name == "sysdatetime")
            return "(strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))";
        if (x->name == "getutcdate" || x->name == "sysutcdatetime")
            return "(strftime('%Y-%m-%d %H:%M:%f', 'now'))";
        // Builds text of the form xxxxxxxx-xxxx-4xxx-Yxxx-xxxxxxxxxxxx, with uppercase hex from
        // random bytes and Y one of 8, 9, A or B.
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

// Makes one ALTER TABLE ADD COLUMN step per added column. IDENTITY, PRIMARY KEY and UNIQUE columns
// are refused, and a NOT NULL column without a default fails with 4901.
std::vector<SqlStep> Translator::addColumns(const Statement& s, const std::string& table) {
    std::vector<SqlStep> steps;
    for (const ColumnDef& c : s.columnDefs) {
        if (c.identity || c.primaryKey || c.unique)
            throw Error(156, "ALTER TABLE ADD supports no IDENTITY, PRIMARY KEY or UNIQUE column.", 15, 1,
                        s.line);
        if (!c.nullable && !c.defaultValue)
            throw Error(
                4901,
                "ALTER TABLE only allows columns to be added that can contain nulls, or have a DEFAULT "
                "definition specified, or the column being added is an identity or timestamp column, "
                "or alternatively if none of the previous conditions are satisfied the table must be "
                "empty to allow addition of this column. Column '" +
                    c.name + "' cannot be added to non-empty table '" + table +
                    "' because it does not satisfy these conditions.",
                16, 1, s.line);
        std::string sql = "ALTER TABLE " + q(table) + " ADD COLUMN " + columnSql(c.name, c.type);
        if (!c.nullable)
            sql += " NOT NULL";
        if (c.defaultValue)
            sql += " DEFAULT " + defaultSql(*c.defaultValue, c.type);
        steps.push_back({sql, {}});
    }
    return steps;
}

namespace {

// IDENTITY(1,1) on an integer column: numbered by SQLite's AUTOINCREMENT rowid when it is the key.
bool isRowidIdentity(const ColumnDef& c) {
    // Only IDENTITY(1,1) on an integer type qualifies; any other seed or step is numbered by
    // triggers instead.
    return c.identity && c.type.isInteger() && c.identitySeed == 1 && c.identityStep == 1;
}

} // namespace

// Checks the definition, then builds the table statement and any steps for IDENTITY numbering and
// range checks. The table step is pushed first so that the triggers that follow can name the
// table.
std::vector<SqlStep> Translator::createTable(const Statement& s) {
    const std::string& name = s.target->name;
    // A table-level key counts as one key, and each column marked PRIMARY KEY adds one; more than
    // one in total fails with 8110.
    int primaryKeys = s.primaryKey.empty() ? 0 : 1;
    for (std::size_t i = 0; i < s.columnDefs.size(); ++i) {
        primaryKeys += s.columnDefs[i].primaryKey ? 1 : 0;
        // Each name is compared with every earlier name without regard to case, so Id and ID clash
        // with 2705.
        for (std::size_t k = 0; k < i; ++k)
            if (equalsNoCase(s.columnDefs[i].name, s.columnDefs[k].name))
                throw Error(2705,
                            "Column names in each table must be unique. Column name '" +
                                s.columnDefs[i].name + "' in table '" + name +
                                "' is specified more than once.",
                            16, 1, s.line);
    }
    if (primaryKeys > 1)
        throw Error(8110, "Cannot add multiple PRIMARY KEY constraints to table '" + name + "'.", 16, 0,
                    s.line);
    const bool temp = isTemporaryName(name);
    std::string sql = std::string("CREATE ") + (temp ? "TEMP " : "") + "TABLE " + q(name) + " (";
    std::vector<SqlStep> steps;
    std::string triggerColumn;
    std::int64_t seed = 1, step = 1;
    const ColumnDef* identity = nullptr;
    for (std::size_t i = 0; i < s.columnDefs.size(); ++i) {
        const ColumnDef& c = s.columnDefs[i];
        if (c.identity)
            identity = &c;
        // True when the table-level key is made of this column alone.
        const bool tablePk = s.primaryKey.size() == 1 && equalsNoCase(s.primaryKey[0], c.name);
        std::string col;
        // An INTEGER PRIMARY KEY column becomes SQLite's rowid, so the key and the numbering are
        // one column.
        if (isRowidIdentity(c) && (c.primaryKey || tablePk)) {
            // SQLite's AUTOINCREMENT numbers as IDENTITY(1,1) does: never a number used before.
            col = q(c.name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
        } else {
            col = columnSql(c.name, c.type);
            if (c.identity) {
                // NOT NULL is left off an identity column because the AFTER INSERT trigger fills
                // it, so the row must first be stored with NULL there.
                col += " identity";
                triggerColumn = c.name;
                seed = c.identitySeed;
                step = c.identityStep;
            }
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
    // When the table-level key is the rowid identity column, that column already declares PRIMARY
    // KEY, so no table-level clause is added.
    const bool rowidKey = s.primaryKey.size() == 1 && [&] {
        for (const ColumnDef& c : s.columnDefs)
            if (equalsNoCase(c.name, s.primaryKey[0]))
                return isRowidIdentity(c);
        return false;
    }();
    if (!s.primaryKey.empty() && !rowidKey)
        sql += ", PRIMARY KEY (" + keyList(s.primaryKey) + ")";
    for (const auto& u : s.uniqueKeys)
        sql += ", UNIQUE (" + keyList(u) + ")";
    sql += ")";
    steps.push_back({sql, {}});
    // The next IDENTITY value past its type's range fails the insert, as SQL Server's does.
    std::string raise, range;
    // The range check applies only to identity types narrower than bigint with at most 18 digits;
    // for decimal(5,0), hi is 10^5 - 1 = 99999 and lo is -99999.
    if (identity && (identity->type.isInteger() || identity->type.isScaled()) &&
        digitsOf(identity->type).precision <= 18 && identity->type.base != BaseType::BigInt) {
        const SqlType& t = identity->type;
        const std::int64_t hi = t.base == BaseType::TinyInt    ? 255
                                : t.base == BaseType::SmallInt ? 32767
                                : t.base == BaseType::Int
                                    ? 2147483647
                                    : pow10(digitsOf(t).precision - digitsOf(t).scale) - 1;
        const std::int64_t lo = t.base == BaseType::TinyInt ? 0 : t.base == BaseType::Int ? -hi - 1 : -hi;
        const std::string type = t.base == BaseType::Decimal ? std::string("numeric") : t.name();
        // The 8115 error is encoded into the ABORT message so that the failure can be carried out
        // of SQLite as that error.
        raise = "SELECT RAISE(ABORT, " +
                quoteLiteral(errors::encode(Error(
                    8115, "Arithmetic overflow error converting IDENTITY to data type " + type + "."))) +
                ");";
        range = " NOT BETWEEN " + std::to_string(lo) + " AND " + std::to_string(hi);
    }
    const std::string triggerStart = std::string("CREATE ") + (temp ? "TEMP " : "") + "TRIGGER ";
    if (!triggerColumn.empty()) {
        // IDENTITY with its own seed or step, or outside the key: the table's last number is kept
        // in __tsql_identity (NULL: none yet), so a deleted number is never given again and
        // TRUNCATE TABLE starts over at the seed. A trigger numbers each row inserted without a
        // value (a number past the column's type fails the insert); a row inserted with a value
        // beyond the last number moves it there.
        const std::string schema = temp ? "temp" : "main";
        // The table name keys its row in __tsql_identity, whose name column is NOCASE, so names
        // differing only in case share one row.
        const std::string key = quoteLiteral(name);
        const std::string column = q(triggerColumn);
        const std::string current = "(SELECT current FROM __tsql_identity WHERE name = " + key + ")";
        const std::string check = raise.empty()
                                      ? std::string()
                                      : raise.substr(0, raise.size() - 1) + " WHERE " + current + range + ";";
        steps.push_back({"CREATE TABLE IF NOT EXISTS " + schema +
                             ".__tsql_identity (name TEXT PRIMARY KEY COLLATE NOCASE, current INTEGER)",
                         {}});
        // INSERT OR REPLACE resets the last number to NULL, so a table created again under the
        // same name starts again at its seed.
        steps.push_back({"INSERT OR REPLACE INTO " + schema + ".__tsql_identity (name, current) VALUES (" +
                             key + ", NULL)",
                         {}});
        // coalesce gives the seed while no number exists yet and adds the step after that; seed
        // 100 with step 10 numbers rows 100, 110, 120. The new value is stored first, then
        // checked, then copied into the row by its rowid.
        steps.push_back({triggerStart + q(name + "__identity") + " AFTER INSERT ON " + q(name) +
                             " FOR EACH ROW WHEN NEW." + column +
                             " IS NULL BEGIN UPDATE __tsql_identity SET current = coalesce(current + " +
                             std::to_string(step) + ", " + std::to_string(seed) + ") WHERE name = " + key +
                             "; " + check + " UPDATE " + q(name) + " SET " + column + " = " + current +
                             " WHERE rowid = NEW.rowid; END",
                         {}});
        // A given value moves the last number only forward in the step's direction; with step 1
        // and last number 5, inserting 3 leaves 5 and inserting 9 sets 9.
        steps.push_back({triggerStart + q(name + "__identity_given") + " AFTER INSERT ON " + q(name) +
                             " FOR EACH ROW WHEN NEW." + column +
                             " IS NOT NULL BEGIN UPDATE __tsql_identity SET current = NEW." + column +
                             " WHERE name = " + key + " AND (current IS NULL OR NEW." + column +
                             (step < 0 ? " < " : " > ") + "current); END",
                         {}});
    } else if (!raise.empty()) {
        // Numbered by SQLite as the row id: the next value past the type's range fails the insert.
        steps.push_back({triggerStart + q(name + "__identity_range") + " AFTER INSERT ON " + q(name) +
                             " FOR EACH ROW WHEN NEW." + q(identity->name) + range + " BEGIN " + raise +
                             " END",
                         {}});
    }
    // Steps run in order: the table, then the identity table, its reset row and the two triggers,
    // or else only the range trigger.
    return steps;
}

} // namespace tsql
