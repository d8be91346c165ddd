// The grouping rule SQL Server applies to aggregate queries: outside aggregate functions the
// select list, HAVING and ORDER BY may use only what GROUP BY names (8120, 8121, 8127). SQLite
// would take any row's value instead; refusing it here keeps queries written on the engine valid
// on SQL Server.
#include "Parser.h"
#include "TranslateSupport.h"

#include <set>

namespace tsql {

using namespace translate;

bool translate::containsAggregate(const Expr& e) {
    if (e.kind == Expr::Kind::Function && isAggregateName(e.name))
        return true;
    if (e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists)
        return false; // a subquery's aggregates are its own
    for (const auto& a : e.args)
        if (a && containsAggregate(*a))
            return true;
    return false;
}

// A text that is equal for two expressions that GROUP BY treats as the same: columns by the
// source they resolve to, literals by their kind (their values are not known when a translation
// is made for every batch of one shape, so two literals of a kind match).
std::string Translator::groupingShape(const Expr& e, const Scope& scope) {
    using K = Expr::Kind;
    switch (e.kind) {
    case K::Column: {
        if (e.op == "datepart")
            return "P:" + lowerAscii(e.name);
        const std::string name = lowerAscii(e.name), qualifier = lowerAscii(e.qualifier);
        for (const Source& src : scope.sources) {
            if (!qualifier.empty() && src.name != qualifier)
                continue;
            for (const OutputColumn& col : src.columns)
                if (lowerAscii(col.name) == name)
                    return "C:" + src.name + "." + name;
        }
        return "O:" + qualifier + "." + name; // an outer reference: constant for this query
    }
    case K::Literal:
        return "L:" + e.literalType.name() + e.op;
    case K::Null:
        return "N";
    case K::Variable:
        return "V:" + e.name;
    case K::Subquery:
    case K::Exists:
    case K::InSelect:
        return "S:" + std::to_string(reinterpret_cast<std::uintptr_t>(&e)); // never equal to another
    default:
        break;
    }
    std::string out = std::to_string(static_cast<int>(e.kind)) + ":" + lowerAscii(e.name) + ":" + e.op + ":" +
                      (e.negated ? "n" : "") + (e.distinct ? "d" : "") + (e.star ? "*" : "") +
                      (e.kind == K::Cast ? e.castType.declText() : "") + "(";
    for (const auto& a : e.args)
        out += (a ? groupingShape(*a, scope) : "-") + ",";
    return out + ")";
}

// The first column of e used outside an aggregate and outside what GROUP BY names, or nullptr.
const Expr* Translator::ungroupedColumn(const Expr& e, const Scope& scope,
                                        const std::set<std::string>& keys) {
    using K = Expr::Kind;
    if (keys.contains(groupingShape(e, scope)))
        return nullptr;
    switch (e.kind) {
    case K::Function:
        if (isAggregateName(e.name))
            return nullptr;
        break;
    case K::Column:
        return groupingShape(e, scope).starts_with("C:") ? &e : nullptr;
    case K::Subquery:
    case K::Exists:
        return nullptr;
    case K::Window:
        for (const auto& p : e.partition)
            if (const Expr* bad = ungroupedColumn(*p, scope, keys))
                return bad;
        for (const OrderItem& o : e.order)
            if (const Expr* bad = ungroupedColumn(*o.expr, scope, keys))
                return bad;
        break;
    default:
        break;
    }
    for (const auto& a : e.args)
        if (a)
            if (const Expr* bad = ungroupedColumn(*a, scope, keys))
                return bad;
    return nullptr;
}

namespace {

// Error 130 when an aggregate's argument holds an aggregate or a subquery.
void checkAggregateArguments(const Expr& e, bool inAggregate) {
    using K = Expr::Kind;
    const bool aggregate = e.kind == K::Function && isAggregateName(e.name);
    if (inAggregate && (aggregate || e.kind == K::Subquery || e.kind == K::Exists || e.kind == K::InSelect))
        throw Error(
            130,
            "Cannot perform an aggregate function on an expression containing an aggregate or a subquery.",
            16, 1, e.line);
    if (e.kind == K::Subquery || e.kind == K::Exists)
        return;
    for (const auto& a : e.args)
        if (a)
            checkAggregateArguments(*a, inAggregate || aggregate);
}

} // namespace

void Translator::checkGrouping(const Select& s, const Scope& scope, bool withOrder) const {
    for (const SelectItem& item : s.items)
        if (item.expr)
            checkAggregateArguments(*item.expr, false);
    if (s.having)
        checkAggregateArguments(*s.having, false);
    // SQL Server also allows an aggregate of outer columns only in a subquery's WHERE; SQLite
    // cannot compute it, so every aggregate there is refused.
    if (s.where && containsAggregate(*s.where))
        throw Error(
            147,
            "An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a "
            "HAVING clause or a select list, and the column being aggregated is an outer reference.",
            15, 1, s.where->line);
    for (const auto& g : s.groupBy) {
        if (containsAggregate(*g) || g->kind == Expr::Kind::Subquery)
            throw Error(
                144,
                "Cannot use an aggregate or a subquery in an expression used for the group by list of a "
                "GROUP BY clause.",
                15, 1, g->line);
        if (groupingShape(*g, scope).find("C:") == std::string::npos)
            throw Error(164,
                        "Each GROUP BY expression must contain at least one column that is not an outer "
                        "reference.",
                        15, 1, g->line);
    }
    bool aggregated = !s.groupBy.empty() || s.having;
    for (const SelectItem& item : s.items)
        aggregated = aggregated || (item.expr && containsAggregate(*item.expr));
    if (withOrder)
        for (const OrderItem& item : s.orderBy)
            aggregated = aggregated || containsAggregate(*item.expr);
    if (!aggregated)
        return;
    std::set<std::string> keys;
    for (const auto& g : s.groupBy) {
        if (isIntegerLiteralPosition(*g) && g->slot >= 1 &&
            static_cast<std::size_t>(g->slot) <= s.items.size() &&
            s.items[static_cast<std::size_t>(g->slot) - 1].expr)
            keys.insert(groupingShape(*s.items[static_cast<std::size_t>(g->slot) - 1].expr, scope));
        else
            keys.insert(groupingShape(*g, scope));
    }
    auto columnName = [&](const Expr& c) {
        const std::string qualifier = lowerAscii(c.qualifier);
        for (const Source& src : scope.sources)
            if (qualifier.empty() || src.name == qualifier)
                for (const OutputColumn& col : src.columns)
                    if (equalsNoCase(col.name, c.name))
                        return src.name + "." + col.name;
        return c.name;
    };
    auto refuse = [&](int number, const std::string& name, const std::string& clause, int line) {
        const std::string quoted = number == 8127 ? "\"" + name + "\"" : "'" + name + "'";
        throw Error(
            number,
            "Column " + quoted + " is invalid in the " + clause +
                " because it is not contained in either an aggregate function or the GROUP BY clause.",
            16, 1, line);
    };
    for (const SelectItem& item : s.items) {
        if (item.star) {
            if (&s == existsQuery_)
                continue;
            for (const Source& src : scope.sources) {
                if (!item.starQualifier.empty() && src.name != lowerAscii(item.starQualifier))
                    continue;
                for (const OutputColumn& col : src.columns)
                    if (!keys.contains("C:" + src.name + "." + lowerAscii(col.name)))
                        refuse(8120, src.name + "." + col.name, "select list", s.line);
            }
            continue;
        }
        if (const Expr* bad = ungroupedColumn(*item.expr, scope, keys))
            refuse(8120, columnName(*bad), "select list", bad->line);
    }
    if (s.having)
        if (const Expr* bad = ungroupedColumn(*s.having, scope, keys))
            refuse(8121, columnName(*bad), "HAVING clause", bad->line);
    for (const OrderItem& item : s.orderBy) {
        const Expr& e = *item.expr;
        if (!withOrder)
            break; // the ORDER BY of a UNION orders its output columns
        if (isIntegerLiteralPosition(e))
            continue;
        if (e.kind == Expr::Kind::Column && e.qualifier.empty()) {
            bool alias = false;
            for (const SelectItem& si : s.items)
                alias = alias || equalsNoCase(si.alias, e.name);
            if (alias)
                continue;
        }
        if (const Expr* bad = ungroupedColumn(e, scope, keys))
            refuse(8127, columnName(*bad), "ORDER BY clause", bad->line);
    }
}

} // namespace tsql
