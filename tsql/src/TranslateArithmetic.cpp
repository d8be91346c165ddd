// Arithmetic operators: the result type by SQL Server's type precedence, and the SQL that
// computes it on the stored forms (scaled integers, doubles, text).
#include "TranslateSupport.h"

namespace tsql {

using namespace translate;

// Picks the case from the operand types. Two NULLs give a NULL int, text with text under +
// concatenates, datetime types work in days, and string, uniqueidentifier or blob types fail with
// 402. Float, real and sql_variant go through float, and all other types are passed to
// exactArithmetic.
Translator::TExpr Translator::arithmetic(const std::string& op, TExpr a, TExpr b, int line) {
    if (a.isNull && b.isNull) {
        TExpr t;
        t.sql = "NULL";
        t.isNull = true;
        t.type = SqlType::of(BaseType::Int);
        return t;
    }
    // A bare NULL counts as text here, so 'a' + NULL concatenates rather than adding.
    const bool aText = a.type.isString() || a.isNull;
    const bool bText = b.type.isString() || b.isNull;
    if (op == "+" && aText && bText) {
        TExpr t;
        // When a is itself a concatenation, its chain is extended rather than nested, so a + b + c
        // becomes (a || b || c).
        t.chain = (a.chainOp == "||" ? a.chain : a.sql) + " || " + b.sql;
        t.chainOp = "||";
        t.sql = "(" + t.chain + ")";
        t.type = dominantType(a.isNull ? b.type : a.type, b.isNull ? a.type : b.type);
        t.type.length = -1;
        return t;
    }
    // A NULL side takes the other side's type, so NULL + 1 is ranked as int with int.
    SqlType target = dominantType(a.isNull ? b.type : a.type, b.isNull ? a.type : b.type);
    if (target.isDateTime()) {
        // datetime and smalldatetime add and subtract as days since 1900-01-01 (with the time as a
        // fraction), also two of them; date and datetime2 take no numbers (206).
        if (op != "+" && op != "-")
            throw Error(8117, "Operand data type " + target.name() + " is invalid for " + op + " operator.",
                        16, 1, line);
        // Either side being date or datetime2 fails with 206, naming the other side's type, or int
        // when that side is NULL.
        for (const TExpr* side : {&a, &b})
            if (side->type.base == BaseType::Date || side->type.base == BaseType::DateTime2) {
                const TExpr& other = side == &a ? b : a;
                throw Error(206,
                            "Operand type clash: " + side->type.name() + " is incompatible with " +
                                (other.isNull ? std::string("int") : other.type.name()),
                            16, 1, line);
            }
        TExpr t;
        // Two datetime operands give the dominant of the two, and otherwise the result keeps the
        // type of the datetime side.
        t.type = SqlType::of(a.type.isDateTime() && b.type.isDateTime()
                                 ? dominantType(a.type, b.type).base
                                 : (a.type.isDateTime() ? a.type : b.type).base);
        const SqlType days = SqlType::of(BaseType::Float);
        TExpr sum;
        sum.type = days;
        // Both sides are turned into float days, combined with the operator, and the sum is
        // converted back to the result type.
        sum.sql = "(" + coerce(a, days).sql + " " + op + " " + coerce(b, days).sql + ")";
        return coerce(sum, t.type);
    }
    if (target.isString() || target.base == BaseType::UniqueIdentifier || target.storage() == Storage::Blob)
        throw Error(402,
                    "The data types " + a.type.name() + " and " + b.type.name() +
                        " are incompatible in the " + op + " operator.",
                    16, 1, line);
    TExpr t;
    // These operands are computed as float, with division and modulo going through tsql_fdiv and
    // tsql_fmod; any other operator fails with 402.
    if (target.storage() == Storage::Real || target.base == BaseType::Variant) {
        target = SqlType::of(BaseType::Float);
        a = coerce(a, target);
        b = coerce(b, target);
        t.type = target;
        if (op == "/")
            t.sql = "tsql_fdiv(" + a.sql + ", " + b.sql + ")";
        else if (op == "%")
            t.sql = "tsql_fmod(" + a.sql + ", " + b.sql + ")";
        else if (op == "+" || op == "-" || op == "*")
            t.sql = "(" + a.sql + " " + op + " " + b.sql + ")";
        else
            throw Error(402, "The data types float and float are incompatible in the " + op + " operator.",
                        16, 1, line);
        return t;
    }
    return exactArithmetic(op, std::move(a), std::move(b), target, line);
}

} // namespace tsql
