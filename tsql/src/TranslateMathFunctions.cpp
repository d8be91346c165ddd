// Built-in mathematical functions: ABS, SIGN, ROUND, FLOOR, CEILING, POWER, SQRT, EXP, LOG.
#include "TranslateSupport.h"

namespace tsql {

using namespace translate;

// Registers one lambda per group of names in the Builtins table. Each lambda is shared by every
// name in its group and branches on the called name c.e.name.
void Translator::addMathFunctions(Builtins& table) {
    for (const char* name : {"abs", "sign"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            c.argc(1, 1);
            TExpr a = c.arg(0);
            // A non-numeric argument is coerced to float. The result keeps the argument's type.
            if (!a.type.isNumeric())
                a = c.tr.coerce(a, SqlType::of(BaseType::Float));
            t.sql = n + "(" + a.sql + ")";
            t.type = a.type;
            // Exact types other than bit go through helpers instead of SQLite's abs and sign. ABS
            // passes the type code and, for decimal only, the precision (0 otherwise). SIGN
            // compares with 0 through tsql_cmp and rescales the result from scale 0 to the
            // argument's scale. For example, a decimal(5,2) argument has its result rescaled to
            // scale 2.
            if ((a.type.isInteger() || a.type.isScaled()) && a.type.base != BaseType::Bit) {
                // Exact numbers, also past 64 bits: ABS(-2147483648) does not fit an int.
                const std::string args =
                    std::to_string(typeCode(a.type)) + ", " +
                    std::to_string(a.type.base == BaseType::Decimal ? a.type.precision : 0);
                const int scale = a.type.isScaled() ? a.type.scale : 0;
                t.sql = n == "abs"
                            ? "tsql_abs(" + a.sql + ", " + args + ")"
                            : "tsql_rescale(tsql_cmp(" + a.sql + ", 0), 0, " + std::to_string(scale) + ")";
            }
            return t;
        };

    for (const char* name : {"round", "floor", "ceiling"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            // ROUND takes 2 or 3 arguments; FLOOR and CEILING take exactly 1.
            c.argc(n == "round" ? 2 : 1, n == "round" ? 3 : 1);
            TExpr a = c.arg(0);
            if (!a.type.isNumeric())
                a = c.tr.coerce(a, SqlType::of(BaseType::Float));
            const std::string digits =
                n == "round" ? c.tr.coerce(c.arg(1), SqlType::of(BaseType::Int)).sql : "0";
            // All three functions become a single tsql_round call, distinguished by mode. ROUND
            // passes its third argument, or 0 when there is none. FLOOR passes -1 and CEILING
            // passes -2, each with 0 digits.
            const std::string mode =
                n == "round" ? (c.e.args.size() == 3 ? c.tr.coerce(c.arg(2), SqlType::of(BaseType::Int)).sql
                                                     : std::string("0"))
                             : (n == "floor" ? "-1" : "-2");
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once a call, not a loop turn
            t.sql = "tsql_round(" + a.sql + ", " + std::to_string(typeCode(a.type)) + ", " + digits + ", " +
                    mode + ")";
            t.type = a.type;
            return t;
        };

    for (const char* name : {"power", "sqrt", "exp", "log", "log10"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            // POWER takes two arguments and the others take one. Every argument is coerced to
            // float, the function name is passed as text to tsql_math, and the result is always
            // float.
            c.argc(n == "power" ? 2 : 1, n == "power" ? 2 : 1);
            const SqlType f = SqlType::of(BaseType::Float);
            t.sql = "tsql_math('" + n + "', " + c.tr.coerce(c.arg(0), f).sql +
                    (n == "power" ? ", " + c.tr.coerce(c.arg(1), f).sql : "") + ")";
            t.type = f;
            return t;
        };
}

} // namespace tsql
