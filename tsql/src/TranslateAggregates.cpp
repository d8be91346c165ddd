// Aggregate functions (COUNT, SUM, AVG, MIN, MAX) and their result types, and window functions
// (ROW_NUMBER, RANK, DENSE_RANK and the aggregates with OVER).
#include "TranslateSupport.h"

namespace tsql {

using namespace translate;

void Translator::addAggregateFunctions(Builtins& table) {
    for (const char* name : {"count", "count_big"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            t.type = SqlType::of(n == "count" ? BaseType::Int : BaseType::BigInt);
            if (c.e.star) {
                t.sql = "count(*)";
            } else {
                c.argc(1, 1);
                t.sql = std::string("count(") + (c.e.distinct ? "DISTINCT " : "") + c.arg(0).sql + ")";
            }
            return t;
        };

    for (const char* name : {"sum", "avg", "min", "max"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            c.argc(1, 1);
            TExpr a = c.arg(0);
            const std::string distinct = c.e.distinct ? "DISTINCT " : "";
            if ((n == "sum" || n == "avg") && (a.type.isString() || a.type.isDateTime()))
                throw Error(8117,
                            "Operand data type " + a.type.name() + " is invalid for " + n + " operator.", 16,
                            1, c.e.line);
            if ((n == "sum" || n == "avg") && (a.type.isInteger() || a.type.isScaled()))
                return c.tr.exactTotal(n, a, distinct);
            t.type = a.type.base == BaseType::Null ? SqlType::of(BaseType::Int) : a.type;
            if (n == "sum" && t.type.storage() == Storage::Integer && t.type.base != BaseType::BigInt)
                t.type = SqlType::of(BaseType::Int);
            if (n == "sum" && t.type.base == BaseType::Decimal)
                t.type = SqlType::decimal(38, t.type.scale);
            if (n == "avg" && t.type.storage() == Storage::Integer) {
                t.type = SqlType::of(t.type.base == BaseType::BigInt ? BaseType::BigInt : BaseType::Int);
                t.sql = "CAST(avg(" + distinct + a.sql + ") AS INTEGER)";
            } else if (n == "avg" && t.type.storage() == Storage::Scaled) {
                t.sql = "CAST(round(avg(" + distinct + a.sql + ")) AS INTEGER)";
            } else if ((n == "min" || n == "max") && a.type.isString()) {
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once a call, not a loop turn
                t.sql = n + "(" + distinct + a.sql + " COLLATE TSQL)";
            } else {
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once a call, not a loop turn
                t.sql = n + "(" + distinct + a.sql + ")";
            }
            return t;
        };
}

// SUM and AVG of exact numbers, totalled in 128 bits: SUM of int is int (8115 past its range), of
// bigint bigint, of money money, of decimal(p, s) decimal(38, s); AVG keeps the type, with at least
// 6 places for decimal.
Translator::TExpr Translator::exactTotal(const std::string& name, const TExpr& a,
                                         const std::string& distinct) {
    TExpr t;
    SqlType type = a.type;
    if (type.isInteger())
        type = SqlType::of(type.base == BaseType::BigInt ? BaseType::BigInt : BaseType::Int);
    else if (type.base == BaseType::SmallMoney)
        type = SqlType::of(BaseType::Money);
    else if (type.base == BaseType::Decimal)
        type = SqlType::decimal(38, name == "avg" ? std::max(type.scale, 6) : type.scale);
    t.type = type;
    const int shift = type.isScaled() ? type.scale - a.type.scale : 0;
    const std::string args = std::to_string(typeCode(type)) + ", " +
                             std::to_string(type.base == BaseType::Decimal ? type.precision : 0);
    if (!distinct.empty()) {
        // SQLite's DISTINCT takes one-argument aggregates only: its own total, checked.
        t.sql = "tsql_chk(" + name + "(" + distinct + a.sql + "), " + args + ")";
        if (name == "avg")
            t.sql = "tsql_chk(CAST(" + std::string(type.isInteger() ? "" : "round(") + "avg(" + distinct +
                    a.sql + ")" + (type.isInteger() ? "" : " * " + std::to_string(pow10(shift)) + ")") +
                    " AS INTEGER), " + args + ")";
        return t;
    }
    t.sql = name == "sum" ? "tsql_sum(" + a.sql + ", " + args + ")"
                          : "tsql_avg(" + a.sql + ", " + args + ", " + std::to_string(shift) + ")";
    return t;
}

// An aggregate or ranking function with OVER (...).
Translator::TExpr Translator::window(const Expr& e, Scope& scope) {
    TExpr t;
    if (e.name == "row_number" || e.name == "rank" || e.name == "dense_rank") {
        t.type = SqlType::of(BaseType::BigInt);
        t.sql = e.name + "()";
    } else if (e.name == "count" || e.name == "sum" || e.name == "min" || e.name == "max" ||
               e.name == "avg") {
        // Aggregate over a window: same translation as the plain aggregate with OVER appended.
        TExpr inner;
        if (e.star) {
            inner.sql = "count(*)";
            inner.type = SqlType::of(BaseType::Int);
        } else {
            if (e.args.size() != 1)
                throw errors::syntax(e.name, e.line);
            TExpr a = expr(*e.args[0], scope);
            inner.type = e.name == "count" ? SqlType::of(BaseType::Int) : a.type;
            inner.sql = e.name + "(" + a.sql + ")";
            if ((e.name == "sum" || e.name == "avg") && (a.type.isInteger() || a.type.isScaled()))
                inner = exactTotal(e.name, a, "");
        }
        t = inner;
    } else {
        throw Error(4108, "The function '" + e.name + "' is not supported with OVER.", 16, 1, e.line);
    }
    std::string over;
    for (const auto& p : e.partition)
        over += (over.empty() ? "PARTITION BY " : ", ") + expr(*p, scope).sql;
    if (!e.order.empty())
        over += (over.empty() ? "" : " ") + orderBy(e.order, scope);
    t.sql += " OVER (" + over + ")";
    return t;
}

} // namespace tsql
