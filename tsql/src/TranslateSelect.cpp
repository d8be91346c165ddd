// Queries: select lists, WHERE, GROUP BY, HAVING, ORDER BY and set operators.
#include "TranslateSupport.h"

#include <algorithm>

namespace tsql {

using namespace translate;

namespace {

// An ORDER BY position as SQL; error 108 unless it numbers one of the select list's columns.
std::string orderPosition(const Expr& e, std::size_t columns) {
    // A position is valid from 1 to the number of output columns. With 3 columns, ORDER BY 4
    // raises 108. A valid position is emitted unchanged as SQLite's own ordinal.
    if (e.slot < 1 || static_cast<std::size_t>(e.slot) > columns)
        throw Error(108,
                    "The ORDER BY position number " + std::to_string(e.slot) +
                        " is out of range of the number of items in the select list.",
                    15, 1, e.line);
    return std::to_string(e.slot);
}

} // namespace

// Each item is one of three forms: a position; an unqualified name that matches an output column
// case-insensitively, which emits that column's quoted name; or any other expression, which is
// translated in scope. String keys get COLLATE TSQL. With scope.aliases unset the column count is
// 0, so every position raises 108.
std::string Translator::orderBy(const std::vector<OrderItem>& items, Scope& scope) {
    std::string sql;
    for (const OrderItem& item : items) {
        std::string one;
        const Expr& e = *item.expr;
        if (isIntegerLiteralPosition(e)) {
            one = orderPosition(e, scope.aliases ? scope.aliases->size() : 0);
        } else {
            bool done = false;
            if (e.kind == Expr::Kind::Column && e.qualifier.empty() && scope.aliases) {
                for (const OutputColumn& c : *scope.aliases) {
                    if (equalsNoCase(c.name, e.name)) {
                        one = q(c.name) + (c.type.isString() ? " COLLATE TSQL" : "");
                        done = true;
                        break;
                    }
                }
            }
            if (!done) {
                TExpr t = expr(e, scope);
                one = t.sql + (t.type.isString() ? " COLLATE TSQL" : "");
            }
        }
        sql += (sql.empty() ? "ORDER BY " : ", ") + one + (item.descending ? " DESC" : "");
    }
    return sql;
}

// The type of a column of UNION / EXCEPT / INTERSECT: the type of higher precedence, the longer
// of two texts, and for exact numbers meeting a decimal the digits of both sides (int with
// decimal(5,2) is decimal(12,2)), as SQL Server types the result.
SqlType Translator::setOperationType(const SqlType& a, const SqlType& b) {
    // A NULL side, or two sides of the same base type, are decided by dominantType alone.
    if (a.base == BaseType::Null || b.base == BaseType::Null || a.base == b.base)
        return dominantType(a, b);
    SqlType t = dominantType(a, b);
    // Two strings take the longer length, and -1 (max) on either side wins. An nvarchar or nchar
    // result longer than 4000 becomes -1.
    if (a.isString() && b.isString()) {
        const int la = a.length, lb = b.length;
        t.length = (la < 0 || lb < 0) ? -1 : std::max(la, lb);
        if (t.length > 4000 && (t.base == BaseType::NVarChar || t.base == BaseType::NChar))
            t.length = -1;
    } else if (t.base == BaseType::Decimal && (a.isScaled() || a.isInteger()) &&
               (b.isScaled() || b.isInteger())) {
        // For exact numbers the scale is the larger scale and the integer digits are the larger
        // count of integer digits, capped at 38 in total. int with decimal(5,2) gives whole
        // max(10,3)=10 and scale 2, so decimal(12,2). Whole 30 with scale 10 would exceed 38, so
        // the result is decimal(38,8).
        const Digits da = digitsOf(a), db = digitsOf(b);
        const int scale = std::max(da.scale, db.scale);
        const int whole = std::max(da.precision - da.scale, db.precision - db.scale);
        t = SqlType::decimal(std::min(whole + scale, 38),
                             whole + scale > 38 ? std::max(0, 38 - whole) : scale);
    }
    return t;
}

// Returns the 1-based position of the first item that is not a star, has no alias and is not a
// bare column, or 0 when every column has a name. The callers raise 8155 with this number.
int Translator::unnamedColumn(const Select& s) {
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const SelectItem& item = s.items[i];
        if (!item.star && item.alias.empty() && item.expr && item.expr->kind != Expr::Kind::Column)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Builds the FROM clause first, because tableRef fills scope.sources. Before a comma adds the next
// source, nestLongJoin may nest the FROM clause built so far.
TranslatedQuery Translator::simpleSelect(const Select& s, Scope* outer,
                                         const std::vector<SqlType>* targetTypes, bool withOrder) {
    Scope scope;
    scope.outer = outer;
    std::string from;
    for (const auto& ref : s.from) {
        if (!from.empty())
            from = nestLongJoin(std::move(from), scope, 0) + ", ";
        from += tableRef(*ref, scope, outer);
    }

    std::vector<TExpr> values;
    TranslatedQuery out;
    for (const SelectItem& item : s.items) {
        // A star expands every matching source's columns in source order, reading them through
        // sqlName and columnSql so that columns of nested joins resolve. The qualifier is compared
        // in lowercase with the source's name.
        if (item.star) {
            bool any = false;
            for (const Source& src : scope.sources) {
                if (!item.starQualifier.empty() && src.name != lowerAscii(item.starQualifier))
                    continue;
                any = true;
                for (std::size_t i = 0; i < src.columns.size(); ++i) {
                    TExpr t;
                    t.sql = q(src.sqlName) + "." + q(src.columnSql(i));
                    t.type = src.columns[i].type;
                    values.push_back(std::move(t));
                    out.columns.push_back(src.columns[i]);
                }
            }
            // A star that matches no source raises 263 when unqualified, for example with no FROM,
            // and 107 when its prefix names no source.
            if (!any) {
                if (item.starQualifier.empty())
                    throw Error(263, "Must specify table to select from.", 16, 1, s.line);
                throw Error(107,
                            "The column prefix '" + item.starQualifier +
                                "' does not match with a table name or alias name used in the query.",
                            15, 1, s.line);
            }
            continue;
        }
        TExpr t = expr(*item.expr, scope);
        // A bare NULL is int, except in a branch of UNION / EXCEPT / INTERSECT (withOrder false),
        // where the other branches give it their type.
        if (t.isNull && withOrder)
            t.type = SqlType::of(BaseType::Int);
        // The output column is named by the alias, or else by the item's text.
        out.columns.push_back({item.alias.empty() ? item.text : item.alias, t.type});
        values.push_back(std::move(t));
    }
    // checkGrouping runs after every item is translated, when scope.sources is complete.
    checkGrouping(s, scope, withOrder);
    // For INSERT ... SELECT, the item count must equal the target count (fewer raises 120, more
    // raises 121). Each value is coerced to its target type and passed to checked with its
    // original type, and the output columns take the target types.
    if (targetTypes) {
        if (targetTypes->size() != values.size())
            throw Error(
                values.size() < targetTypes->size() ? 120 : 121,
                values.size() < targetTypes->size()
                    ? "The select list for the INSERT statement contains fewer items than the insert list. "
                      "The number of SELECT values must match the number of INSERT columns."
                    : "The select list for the INSERT statement contains more items than the insert list. "
                      "The number of SELECT values must match the number of INSERT columns.",
                15, 1, s.line);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const SqlType sourceType = values[i].type;
            values[i] = checked(coerce(values[i], (*targetTypes)[i]), sourceType);
            out.columns[i].type = (*targetTypes)[i];
        }
    }
    // Every value gets an AS name, and unnamed ones get _c<n> with n counted from 1. INSERT and
    // the set-operator wrappers rely on these names.
    std::string sql = s.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& name = out.columns[i].name;
        sql +=
            (i ? ", " : "") + values[i].sql + " AS " + q(name.empty() ? "_c" + std::to_string(i + 1) : name);
    }
    std::string body;
    if (!from.empty())
        body += " FROM " + from;
    if (s.where)
        body += " WHERE " + predicate(*s.where, scope);
    if (!s.groupBy.empty()) {
        std::string group;
        for (const auto& g : s.groupBy) {
            TExpr t = expr(*g, scope);
            group += (group.empty() ? "" : ", ") + t.sql + (t.type.isString() ? " COLLATE TSQL" : "");
        }
        body += " GROUP BY " + group;
    }
    if (s.having)
        body += " HAVING " + predicate(*s.having, scope);
    const bool aggregateList = std::any_of(s.items.begin(), s.items.end(), [](const SelectItem& item) {
        return item.expr && containsAggregate(*item.expr);
    });
    // The outer query computes the select list over the one row of the inner count(*) query, which
    // carries the FROM, WHERE and HAVING.
    if (s.having && s.groupBy.empty() && !aggregateList) {
        // HAVING without GROUP BY makes the whole table one group. The select list holds no
        // column then (checkGrouping), so it is computed over the group, which SQLite makes of a
        // count when the list has no aggregate of its own.
        sql += " FROM (SELECT count(*) AS __tsql_group" + body + ")";
    } else {
        sql += body;
    }
    // Aliases become visible only here, so ORDER BY can name output columns. Branches of a set
    // operator (withOrder false) leave ORDER BY to selectChain.
    if (withOrder && !s.orderBy.empty()) {
        scope.aliases = &out.columns;
        sql += " " + orderBy(s.orderBy, scope);
    }
    // TOP becomes LIMIT after ORDER BY, with its value coerced to bigint. TOP ... PERCENT is
    // refused.
    if (s.top) {
        if (s.topPercent)
            throw Error(156, "TOP ... PERCENT is not supported.", 15, 1, s.line);
        sql += " LIMIT " + coerce(expr(*s.top, scope), SqlType::of(BaseType::BigInt)).sql;
    }
    out.sql = std::move(sql);
    return out;
}

// Searches from the most recently pushed entry, so an inner WITH shadows an outer one with the
// same case-insensitive name.
const CommonTable* Translator::commonTable(const std::string& name) const {
    for (auto it = commonTables_.rbegin(); it != commonTables_.rend(); ++it)
        if (equalsNoCase((*it)->name, name))
            return *it;
    return nullptr;
}

TranslatedQuery Translator::selectChain(const Select& s, Scope* outer,
                                        const std::vector<SqlType>* targetTypes) {
    DepthCounter guard(depth_, s.line);
    // The destructor removes exactly the common tables this call pushed, even when an error leaves
    // the call, so commonTables_ stays balanced for the caller.
    struct CommonTablesInScope {
        std::vector<const CommonTable*>& list;
        std::size_t added = 0;
        ~CommonTablesInScope() { list.resize(list.size() - added); }
    } inScope{commonTables_};
    for (const CommonTable& cte : s.with) {
        commonTables_.push_back(&cte);
        ++inScope.added;
    }
    // A query without a set operator keeps its own ORDER BY and takes the target types directly.
    if (!s.next)
        return simpleSelect(s, outer, targetTypes, true);
    std::vector<TranslatedQuery> parts;
    std::vector<std::string> operators;
    for (const Select* part = &s; part; part = part->next.get()) {
        // Each branch is translated without target types and without ORDER BY, so mismatches in
        // column count are caught here as 205.
        TranslatedQuery one = simpleSelect(*part, outer, nullptr, false);
        if (!parts.empty() && one.columns.size() != parts.front().columns.size())
            throw Error(
                205,
                "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number "
                "of expressions in their target lists.",
                16, 1, part->line);
        // A branch with TOP or ORDER BY is wrapped in a subquery, so its LIMIT stays within that
        // branch.
        if (part->top || !part->orderBy.empty())
            one.sql = "SELECT * FROM (" + one.sql + ")";
        parts.push_back(std::move(one));
        if (part->next)
            operators.push_back(upperAscii(part->setOperator));
    }
    // Each column's type is folded over every branch, starting from Null, and a column that is
    // NULL in all branches becomes int. With target types the target type is used instead.
    // std::min keeps the index in range when the counts differ, and the check that follows raises
    // 121.
    std::vector<SqlType> types;
    for (std::size_t c = 0; c < parts.front().columns.size(); ++c) {
        SqlType t = SqlType::of(BaseType::Null);
        for (const auto& p : parts)
            t = setOperationType(t, p.columns[c].type);
        if (t.base == BaseType::Null)
            t = SqlType::of(BaseType::Int);
        types.push_back(targetTypes ? (*targetTypes)[std::min(c, targetTypes->size() - 1)] : t);
    }
    if (targetTypes && targetTypes->size() != types.size())
        throw Error(121, "The select list for the INSERT statement does not match the insert list.", 15, 1,
                    s.line);
    TranslatedQuery out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TranslatedQuery& p = parts[i];
        // A branch is rewrapped only when a column's storage class, or its scale for scaled
        // storage, differs from the combined type. The wrapper reads each column by its output
        // name and coerces it.
        bool same = true;
        for (std::size_t c = 0; c < types.size(); ++c) {
            const SqlType& have = p.columns[c].type;
            if (have.storage() != types[c].storage() ||
                (have.storage() == Storage::Scaled && have.scale != types[c].scale))
                same = false;
        }
        if (!same) {
            std::string wrap = "SELECT ";
            for (std::size_t c = 0; c < types.size(); ++c) {
                const std::string name =
                    p.columns[c].name.empty() ? "_c" + std::to_string(c + 1) : p.columns[c].name;
                TExpr col;
                col.sql = q(name);
                col.type = p.columns[c].type;
                wrap += (c ? ", " : "") + coerce(col, types[c]).sql + " AS " + q(name);
            }
            p.sql = wrap + " FROM (" + p.sql + ")";
        }
        // operators[i - 1] is the operator written after branch i - 1, so the branches are joined
        // in source order.
        out.sql += (i ? " " + operators[i - 1] + " " : "") + p.sql;
    }
    // Names come from the first branch and types from the combined types.
    out.columns = parts.front().columns;
    for (std::size_t c = 0; c < types.size(); ++c)
        out.columns[c].type = types[c];
    // The ORDER BY of the whole chain accepts only positions and names of output columns; anything
    // else raises 104.
    if (!s.orderBy.empty()) {
        std::string order;
        for (const OrderItem& item : s.orderBy) {
            const Expr& e = *item.expr;
            std::string one;
            if (isIntegerLiteralPosition(e)) {
                one = orderPosition(e, out.columns.size());
            } else if (e.kind == Expr::Kind::Column) {
                for (const OutputColumn& c : out.columns)
                    if (equalsNoCase(c.name, e.name))
                        one = q(c.name) + (c.type.isString() ? " COLLATE TSQL" : "");
            }
            if (one.empty())
                throw Error(
                    104,
                    "ORDER BY items must appear in the select list if the statement contains a UNION, "
                    "INTERSECT or EXCEPT operator.",
                    16, 1, s.line);
            order += (order.empty() ? " ORDER BY " : ", ") + one + (item.descending ? " DESC" : "");
        }
        out.sql += order;
    }
    return out;
}

} // namespace tsql
