// Translation of function calls: aggregates, window functions, the built-in scalar
// functions and calls of the database's own scalar functions.
#include "Convert.h"
#include "Errors.h"
#include "Text.h"
#include "Translator.h"

namespace tsql {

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

Translator::TExpr Translator::function(const Expr& e, Scope& scope) {
    const std::string& n = e.name;
    TExpr t;
    auto arg = [&](std::size_t i) { return expr(*e.args.at(i), scope); };
    auto argc = [&](std::size_t lo, std::size_t hi) {
        if (e.args.size() < lo || e.args.size() > hi)
            throw Error(174, "The " + n + " function requires " + std::to_string(lo) + " argument(s).", 15, 1,
                        e.line);
    };
    auto datePart = [&](std::size_t i) {
        const Expr& p = *e.args.at(i);
        if (p.kind != Expr::Kind::Column || p.op != "datepart")
            throw errors::syntax(n, e.line);
        return quoteLiteral(p.name);
    };
    const bool builtin = e.qualifier.empty() || equalsNoCase(e.qualifier, "sys");
    if (builtin) {
        if (n == "count" || n == "count_big") {
            t.type = SqlType::of(n == "count" ? BaseType::Int : BaseType::BigInt);
            if (e.star) {
                t.sql = "count(*)";
            } else {
                argc(1, 1);
                t.sql = std::string("count(") + (e.distinct ? "DISTINCT " : "") + arg(0).sql + ")";
            }
            return t;
        }
        if (n == "sum" || n == "avg" || n == "min" || n == "max") {
            argc(1, 1);
            TExpr a = arg(0);
            const std::string distinct = e.distinct ? "DISTINCT " : "";
            if ((n == "sum" || n == "avg") && (a.type.isString() || a.type.isDateTime()))
                throw Error(8117,
                            "Operand data type " + a.type.name() + " is invalid for " + n + " operator.", 16,
                            1, e.line);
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
                t.sql = n + "(" + distinct + a.sql + " COLLATE TSQL)";
            } else {
                t.sql = n + "(" + distinct + a.sql + ")";
            }
            return t;
        }
        if (n == "isnull") {
            argc(2, 2);
            TExpr a = arg(0);
            TExpr b = arg(1);
            const SqlType type = a.isNull ? b.type : a.type;
            t.sql = "coalesce(" + coerce(a, type).sql + ", " + coerce(b, type).sql + ")";
            t.type = type;
            return t;
        }
        if (n == "coalesce") {
            if (e.args.size() < 2)
                throw Error(174, "The coalesce function requires 2 or more arguments.", 15, 1, e.line);
            std::vector<TExpr> args;
            SqlType type = SqlType::of(BaseType::Null);
            for (std::size_t i = 0; i < e.args.size(); ++i) {
                args.push_back(arg(i));
                type = dominantType(type, args.back().type);
            }
            if (type.isString())
                type.length = -1;
            t.sql = "coalesce(";
            for (std::size_t i = 0; i < args.size(); ++i)
                t.sql += (i ? ", " : "") + coerce(args[i], type).sql;
            t.sql += ")";
            t.type = type;
            return t;
        }
        if (n == "nullif") {
            argc(2, 2);
            TExpr a = arg(0);
            TExpr b = arg(1);
            t.sql = "CASE WHEN " + comparison("=", a, b) + " THEN NULL ELSE " + a.sql + " END";
            t.type = a.type;
            return t;
        }
        if (n == "getdate" || n == "sysdatetime" || n == "getutcdate" || n == "sysutcdatetime") {
            argc(0, 0);
            t.sql = (n == "getutcdate" || n == "sysutcdatetime") ? "tsql_getutcdate()" : "tsql_getdate()";
            t.type = SqlType::of(BaseType::DateTime);
            return t;
        }
        if (n == "newid") {
            argc(0, 0);
            t.sql = "tsql_newid()";
            t.type = SqlType::of(BaseType::UniqueIdentifier);
            return t;
        }
        if (n == "len" || n == "datalength") {
            argc(1, 1);
            TExpr a = coerce(arg(0), SqlType::varchar(-1));
            t.sql = n == "len" ? "length(rtrim(" + a.sql + "))" : "length(CAST(" + a.sql + " AS BLOB))";
            t.type = SqlType::of(BaseType::Int);
            return t;
        }
        if (n == "ltrim" || n == "rtrim" || n == "upper" || n == "lower" || n == "reverse") {
            argc(1, 1);
            TExpr a = arg(0);
            const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
            a = coerce(a, type);
            t.sql = (n == "reverse" ? std::string("tsql_reverse") : n) + "(" + a.sql + ")";
            t.type = type;
            return t;
        }
        if (n == "substring") {
            argc(3, 3);
            TExpr a = arg(0);
            const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
            t.sql = "tsql_substring(" + coerce(a, type).sql + ", " +
                    coerce(arg(1), SqlType::of(BaseType::Int)).sql + ", " +
                    coerce(arg(2), SqlType::of(BaseType::Int)).sql + ")";
            t.type = type;
            return t;
        }
        if (n == "left" || n == "right") {
            argc(2, 2);
            TExpr a = arg(0);
            const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
            t.sql = "tsql_" + n + "(" + coerce(a, type).sql + ", " +
                    coerce(arg(1), SqlType::of(BaseType::Int)).sql + ")";
            t.type = type;
            return t;
        }
        if (n == "charindex") {
            argc(2, 3);
            const SqlType text = SqlType::varchar(-1);
            t.sql = "tsql_charindex(" + coerce(arg(0), text).sql + ", " + coerce(arg(1), text).sql;
            if (e.args.size() == 3)
                t.sql += ", " + coerce(arg(2), SqlType::of(BaseType::Int)).sql;
            t.sql += ")";
            t.type = SqlType::of(BaseType::Int);
            return t;
        }
        if (n == "replace") {
            argc(3, 3);
            TExpr a = arg(0);
            const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
            const SqlType text = SqlType::varchar(-1);
            t.sql = "tsql_replace(" + coerce(a, type).sql + ", " + coerce(arg(1), text).sql + ", " +
                    coerce(arg(2), text).sql + ")";
            t.type = type;
            t.type.length = -1;
            return t;
        }
        if (n == "replicate" || n == "space") {
            argc(n == "space" ? 1 : 2, n == "space" ? 1 : 2);
            const std::string text =
                n == "space" ? std::string("' '") : coerce(arg(0), SqlType::varchar(-1)).sql;
            t.sql = "tsql_replicate(" + text + ", " +
                    coerce(arg(n == "space" ? 0 : 1), SqlType::of(BaseType::Int)).sql + ")";
            t.type = SqlType::varchar(-1);
            return t;
        }
        if (n == "dateadd") {
            argc(3, 3);
            TExpr d = arg(2);
            const SqlType type = d.type.base == BaseType::Date ? d.type : SqlType::of(BaseType::DateTime);
            t.sql = "tsql_dateadd(" + datePart(0) + ", " + coerce(arg(1), SqlType::of(BaseType::BigInt)).sql +
                    ", " + coerce(d, type).sql + ")";
            t.type = type;
            return t;
        }
        if (n == "datediff") {
            argc(3, 3);
            const SqlType dt = SqlType::of(BaseType::DateTime);
            t.sql = "tsql_datediff(" + datePart(0) + ", " + coerce(arg(1), dt).sql + ", " +
                    coerce(arg(2), dt).sql + ")";
            t.type = SqlType::of(BaseType::Int);
            return t;
        }
        if (n == "datepart" || n == "year" || n == "month" || n == "day") {
            const std::string part = n == "datepart" ? datePart(0) : quoteLiteral(n);
            argc(n == "datepart" ? 2 : 1, n == "datepart" ? 2 : 1);
            t.sql = "tsql_datepart(" + part + ", " +
                    coerce(arg(n == "datepart" ? 1 : 0), SqlType::of(BaseType::DateTime)).sql + ")";
            t.type = SqlType::of(BaseType::Int);
            return t;
        }
        if (n == "abs" || n == "sign") {
            argc(1, 1);
            TExpr a = arg(0);
            if (!a.type.isNumeric())
                a = coerce(a, SqlType::of(BaseType::Float));
            t.sql = n + "(" + a.sql + ")";
            t.type = a.type;
            if (n == "sign" && a.type.storage() == Storage::Scaled)
                t.sql = "(sign(" + a.sql + ") * " + std::to_string(pow10(a.type.scale)) + ")";
            return t;
        }
        if (n == "round" || n == "floor" || n == "ceiling") {
            argc(n == "round" ? 2 : 1, n == "round" ? 3 : 1);
            TExpr a = arg(0);
            if (!a.type.isNumeric())
                a = coerce(a, SqlType::of(BaseType::Float));
            const std::string digits = n == "round" ? coerce(arg(1), SqlType::of(BaseType::Int)).sql : "0";
            const std::string mode =
                n == "round"
                    ? (e.args.size() == 3 ? coerce(arg(2), SqlType::of(BaseType::Int)).sql : std::string("0"))
                    : (n == "floor" ? "-1" : "-2");
            t.sql = "tsql_round(" + a.sql + ", " + std::to_string(typeCode(a.type)) + ", " + digits + ", " +
                    mode + ")";
            t.type = a.type;
            return t;
        }
        if (n == "power" || n == "sqrt" || n == "exp" || n == "log" || n == "log10") {
            argc(n == "power" ? 2 : 1, n == "power" ? 2 : 1);
            const SqlType f = SqlType::of(BaseType::Float);
            t.sql = "tsql_math('" + n + "', " + coerce(arg(0), f).sql +
                    (n == "power" ? ", " + coerce(arg(1), f).sql : "") + ")";
            t.type = f;
            return t;
        }
        if (n == "error_number" || n == "error_message" || n == "error_severity" || n == "error_state" ||
            n == "error_line" || n == "error_procedure" || n == "xact_state") {
            argc(0, 0);
            BindSource b;
            b.kind = BindSource::Kind::Variable;
            b.variable = "@@" + n;
            b.from = n == "error_message" || n == "error_procedure" ? SqlType::varchar(-1)
                                                                    : SqlType::of(BaseType::Int);
            b.to = b.from;
            t.type = b.from;
            t.sql = bindSql(std::move(b));
            return t;
        }
        if (n == "object_id") {
            argc(1, 2);
            t.sql = "tsql_object_id(" + coerce(arg(0), SqlType::varchar(-1)).sql + ")";
            t.type = SqlType::of(BaseType::Int);
            return t;
        }
        if (n == "scope_identity" || n == "ident_current") {
            t.sql = "last_insert_rowid()";
            t.type = SqlType::decimal(38, 0);
            return t;
        }
        if (n == "isnumeric" || n == "isdate") {
            argc(1, 1);
            t.sql = "tsql_" + n + "(" + coerce(arg(0), SqlType::varchar(-1)).sql + ")";
            t.type = SqlType::of(BaseType::Int);
            return t;
        }
        if (n == "str") {
            argc(1, 3);
            t.sql = "tsql_cast(" + coerce(arg(0), SqlType::of(BaseType::Float)).sql + ", " +
                    std::to_string(typeCode(SqlType::of(BaseType::Float))) + ", " +
                    std::to_string(typeCode(SqlType::varchar(-1))) + ", -1, -1)";
            t.type = SqlType::varchar(-1);
            return t;
        }
    }
    // A scalar function of the database.
    const ObjectInfo* object = catalog_.object(n);
    if (!object || !object->function) {
        if (!e.qualifier.empty())
            throw Error(4121,
                        "Cannot find either column \"" + e.qualifier +
                            "\" or the user-defined function or aggregate \"" + e.qualifier + "." + n +
                            "\", or the name is ambiguous.",
                        16, 1, e.line);
        throw errors::unknownFunction(n, e.line);
    }
    const FunctionDef& def = *object->function;
    if (def.returnsTable)
        throw Error(4121,
                    "Cannot find either column \"dbo\" or the user-defined function or aggregate \"dbo." + n +
                        "\", or the name is ambiguous.",
                    16, 1, e.line);
    if (e.args.size() != def.params.size())
        throw Error(
            313, "An insufficient number of arguments were supplied for the procedure or function " + n + ".",
            16, 3, e.line);
    t.sql = "tsql_udf(" + quoteLiteral(object->name);
    for (std::size_t i = 0; i < e.args.size(); ++i)
        t.sql += ", " + coerce(arg(i), def.params[i].type).sql;
    t.sql += ")";
    t.type = def.returnType;
    return t;
}

} // namespace tsql
