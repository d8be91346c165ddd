// INSERT ... VALUES, INSERT ... SELECT and INSERT ... DEFAULT VALUES.
#include "TranslateSupport.h"

namespace tsql {

using namespace translate;

// Translates the statement into a single SqlStep holding an INSERT into the catalog table. When
// the table is unknown, the error shows the name as written, with its schema if one was given.
// takeBinds runs only after every value expression is translated, so it collects the binds of all
// of them.
std::vector<SqlStep> Translator::insert(const Statement& s) {
    const TableInfo* table = catalog_.table(s.target->name);
    if (!table) {
        const std::string written =
            s.target->schema.empty() ? s.target->name : s.target->schema + "." + s.target->name;
        throw errors::invalidObject(written, s.line);
    }
    // With no column list, the targets are all non-identity columns in table order. Otherwise each
    // listed name goes through findColumn. Either way columns[i] and types[i] pair with the i-th
    // value or selected column.
    std::vector<const ColumnInfo*> columns;
    if (s.columns.empty()) {
        for (const ColumnInfo& c : table->columns)
            if (!c.identity)
                columns.push_back(&c);
    } else {
        for (const std::string& name : s.columns)
            columns.push_back(&findColumn(*table, name, s.line));
    }
    std::vector<SqlType> types;
    std::string list;
    for (const ColumnInfo* c : columns) {
        types.push_back(c->type);
        list += (list.empty() ? "" : ", ") + q(c->name);
    }
    std::string sql = "INSERT INTO " + q(table->name);
    if (s.defaultValues) {
        sql += " DEFAULT VALUES";
    } else if (s.select) {
        // Text columns take the selected text whole; tsql_fit then refuses what is too long.
        std::vector<SqlType> open = types;
        // open is a copy of the column types in which every bounded string or varbinary length is
        // set to -1. bounded records whether any length was opened, and so whether the result
        // needs the length-checking wrapper below.
        bool bounded = false;
        for (SqlType& t : open) {
            if ((t.isString() || t.base == BaseType::VarBinary) && t.length > 0) {
                t.length = -1;
                bounded = true;
            }
        }
        // select gets open as its target types, so it checks the item count (120/121) and coerces
        // each item, but without cutting bounded text.
        const TranslatedQuery query = select(*s.select, &open);
        std::string rows = query.sql;
        // The outer SELECT reads each inner column by its output name, or by _c<n> when unnamed,
        // matching the names simpleSelect gives its columns.
        if (bounded) {
            rows = "SELECT ";
            for (std::size_t i = 0; i < types.size(); ++i) {
                const std::string& n = query.columns[i].name;
                const std::string value = q(n.empty() ? "_c" + std::to_string(i + 1) : n);
                // check is true only where the length was opened. For example, a varchar(10)
                // column became -1, which differs from 10, so its value goes through
                // tsql_fit(value, 10, 'table', 'column'). An int column is left as selected.
                const bool check = open[i].length != types[i].length;
                TExpr cell;
                cell.sql = check ? "tsql_fit(" + value + ", " + std::to_string(types[i].length) + ", " +
                                       quoteLiteral(table->name) + ", " + quoteLiteral(columns[i]->name) + ")"
                                 : value;
                rows += (i ? ", " : "") + padded(std::move(cell), types[i]).sql;
            }
            rows += " FROM (" + query.sql + ")";
        }
        sql += " (" + list + ") " + rows;
    } else {
        sql += " (" + list + ") VALUES ";
        Scope scope;
        // Each VALUES row must have exactly one value per target column. With 3 columns, a row of
        // 2 values raises 109 and a row of 4 raises 110.
        for (std::size_t r = 0; r < s.values.size(); ++r) {
            const auto& row = s.values[r];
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
                // A bare DEFAULT reaches here as an unqualified column named default, and it is
                // refused with error 156.
                if (row[i]->kind == Expr::Kind::Column && equalsNoCase(row[i]->name, "default") &&
                    row[i]->qualifier.empty())
                    throw Error(156, "DEFAULT in VALUES is not supported; leave the column out.", 15, 1,
                                s.line);
                // stored converts the value to the column's type and is given the table and column
                // names.
                sql += (i ? ", " : "") +
                       stored(expr(*row[i], scope), types[i], table->name, columns[i]->name).sql;
            }
            sql += ")";
        }
    }
    return {{sql, takeBinds()}};
}

} // namespace tsql
