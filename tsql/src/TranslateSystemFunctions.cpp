// Built-in null and system functions: ISNULL, COALESCE, NULLIF, NEWID, the ERROR_ functions,
// XACT_STATE, OBJECT_ID, SCOPE_IDENTITY, ISNUMERIC, ISDATE.
#include "TranslateSupport.h"

namespace tsql {

using namespace translate;

void Translator::addSystemFunctions(Builtins& table) {
    table["isnull"] = [](const Call& c) {
        TExpr t;
        c.argc(2, 2);
        TExpr a = c.arg(0);
        TExpr b = c.arg(1);
        // The result type is the first argument's unless it is a NULL literal, then the second's;
        // both are coerced to it so coalesce returns a single type.
        const SqlType type = a.isNull ? b.type : a.type;
        t.sql = "coalesce(" + c.tr.coerce(a, type).sql + ", " + c.tr.coerce(b, type).sql + ")";
        t.type = type;
        return t;
    };

    table["coalesce"] = [](const Call& c) {
        TExpr t;
        // Fewer than two arguments throws error 174 at the call's line.
        if (c.e.args.size() < 2)
            throw Error(174, "The coalesce function requires 2 or more arguments.", 15, 1, c.e.line);
        std::vector<TExpr> args;
        // Starting from the Null type, dominantType folds in each argument's type; a string result
        // gets length -1 so no argument's value is cut.
        SqlType type = SqlType::of(BaseType::Null);
        for (std::size_t i = 0; i < c.e.args.size(); ++i) {
            args.push_back(c.arg(i));
            type = dominantType(type, args.back().type);
        }
        if (type.isString())
            type.length = -1;
        t.sql = "coalesce(";
        for (std::size_t i = 0; i < args.size(); ++i)
            t.sql += (i ? ", " : "") + c.tr.coerce(args[i], type).sql;
        t.sql += ")";
        t.type = type;
        return t;
    };

    table["nullif"] = [](const Call& c) {
        TExpr t;
        c.argc(2, 2);
        TExpr a = c.arg(0);
        TExpr b = c.arg(1);
        // The equality is built by the translator's comparison, as an = in a query would be; the
        // result has the first argument's type.
        t.sql = "CASE WHEN " + c.tr.comparison("=", a, b) + " THEN NULL ELSE " + a.sql + " END";
        t.type = a.type;
        return t;
    };

    table["newid"] = [](const Call& c) {
        TExpr t;
        c.argc(0, 0);
        t.sql = "tsql_newid()";
        t.type = SqlType::of(BaseType::UniqueIdentifier);
        return t;
    };

    for (const char* name : {"error_number", "error_message", "error_severity", "error_state", "error_line",
                             "error_procedure", "xact_state"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            c.argc(0, 0);
            BindSource b;
            b.kind = BindSource::Kind::Variable;
            b.variable = "@@" + n;
            b.from = n == "error_message" || n == "error_procedure" ? SqlType::varchar(-1)
                                                                    : SqlType::of(BaseType::Int);
            b.to = b.from;
            t.type = b.from;
            t.sql = c.tr.bindSql(std::move(b));
            return t;
        };

    table["object_id"] = [](const Call& c) {
        TExpr t;
        c.argc(1, 2);
        // The name is translated as varchar(-1) and passed to tsql_object_id; the result is int.
        t.sql = "tsql_object_id(" + c.tr.coerce(c.arg(0), SqlType::varchar(-1)).sql + ")";
        t.type = SqlType::of(BaseType::Int);
        return t;
    };

    // The identity value of the session's last insert (as @@IDENTITY), NULL before any.
    for (const char* name : {"scope_identity", "ident_current"})
        table[name] = [](const Call& c) {
            // Both names read @@identity through a bind as decimal(38,0).
            BindSource b;
            b.kind = BindSource::Kind::Variable;
            b.variable = "@@identity";
            b.from = SqlType::decimal(38, 0);
            b.to = b.from;
            TExpr t;
            t.type = b.from;
            t.sql = c.tr.bindSql(std::move(b));
            return t;
        };

    for (const char* name : {"isnumeric", "isdate"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            c.argc(1, 1);
            // isnumeric and isdate map to tsql_isnumeric and tsql_isdate on the argument as
            // varchar(-1) and give an int.
            t.sql = "tsql_" + n + "(" + c.tr.coerce(c.arg(0), SqlType::varchar(-1)).sql + ")";
            t.type = SqlType::of(BaseType::Int);
            return t;
        };
}

} // namespace tsql
