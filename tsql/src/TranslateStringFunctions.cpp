// Built-in string functions: LEN, DATALENGTH, trimming and case, SUBSTRING, LEFT, RIGHT,
// CHARINDEX, REPLACE, REPLICATE, SPACE, STR.
#include "TranslateSupport.h"

namespace tsql {

using namespace translate;

namespace {

// Bytes of a value of a fixed-size type as SQL Server stores it; 0 for the variable-size ones.
int fixedDataLength(const SqlType& type) {
    switch (type.base) {
    case BaseType::Bit:
    case BaseType::TinyInt:
        return 1;
    case BaseType::SmallInt:
        return 2;
    case BaseType::Int:
    case BaseType::SmallMoney:
    case BaseType::Real:
    case BaseType::SmallDateTime:
        return 4;
    case BaseType::BigInt:
    case BaseType::Money:
    case BaseType::Float:
    case BaseType::DateTime:
    case BaseType::DateTime2: // datetime2(7)
        return 8;
    case BaseType::Date:
        return 3;
    case BaseType::UniqueIdentifier:
        return 16;
    case BaseType::Decimal:
        // Decimal storage grows with precision: 1 to 9 digits take 5 bytes, 10 to 19 take 9, 20 to
        // 28 take 13, more take 17; decimal(12,2) gives 9.
        return type.precision <= 9 ? 5 : type.precision <= 19 ? 9 : type.precision <= 28 ? 13 : 17;
    default:
        return 0;
    }
}

} // namespace

void Translator::addStringFunctions(Builtins& table) {
    // LEN: characters without the trailing blanks.
    table["len"] = [](const Call& c) {
        TExpr t;
        c.argc(1, 1);
        // Non-text arguments are converted to text first; SQLite's rtrim with ' ' strips only
        // trailing spaces, so 'ab  ' counts 2 and '  ab' counts 4.
        const TExpr a = c.tr.coerce(c.arg(0), SqlType::varchar(-1));
        t.sql = "length(rtrim(" + a.sql + ", ' '))";
        t.type = SqlType::of(BaseType::Int);
        return t;
    };

    // DATALENGTH: the bytes SQL Server keeps for the value (4 for an int, 8 for money, two per
    // character of nvarchar, …); NULL for NULL.
    table["datalength"] = [](const Call& c) {
        TExpr t;
        c.argc(1, 1);
        TExpr a = c.arg(0);
        t.type = SqlType::of(BaseType::Int);
        // A NULL literal gives NULL directly without further translation.
        if (a.isNull) {
            t.sql = "NULL";
            return t;
        }
        const int fixed = fixedDataLength(a.type);
        if (fixed > 0) {
            // The CASE keeps NULL for a NULL value of a fixed-size type and gives the size
            // otherwise, e.g. 8 for any non-null bigint.
            t.sql = "(CASE WHEN " + a.sql + " IS NULL THEN NULL ELSE " + std::to_string(fixed) + " END)";
            return t;
        }
        // nchar, nvarchar and ntext pass flag 1 to tsql_datalength and others 0; anything neither
        // text nor varbinary is converted to varchar(-1) first.
        const bool unicode = a.type.base == BaseType::NChar || a.type.base == BaseType::NVarChar ||
                             a.type.base == BaseType::NText;
        if (!a.type.isString() && a.type.base != BaseType::VarBinary)
            a = c.tr.coerce(a, SqlType::varchar(-1));
        t.sql = "tsql_datalength(" + a.sql + ", " + (unicode ? "1" : "0") + ")";
        return t;
    };

    // The five functions share one lambda and tell themselves apart by the call's name.
    for (const char* name : {"ltrim", "rtrim", "upper", "lower", "reverse"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            c.argc(1, 1);
            TExpr a = c.arg(0);
            // The result keeps a string argument's type; any other argument becomes varchar(-1).
            const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
            a = c.tr.coerce(a, type);
            // reverse is the only name mapped to a tsql_ function; the other four go to SQLite's
            // functions of the same name.
            t.sql = (n == "reverse" ? std::string("tsql_reverse") : n) + "(" + a.sql + ")";
            t.type = type;
            return t;
        };

    table["substring"] = [](const Call& c) {
        TExpr t;
        c.argc(3, 3);
        TExpr a = c.arg(0);
        const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
        // Start and length are converted to int; the result keeps the string type of the first
        // argument.
        t.sql = "tsql_substring(" + c.tr.coerce(a, type).sql + ", " +
                c.tr.coerce(c.arg(1), SqlType::of(BaseType::Int)).sql + ", " +
                c.tr.coerce(c.arg(2), SqlType::of(BaseType::Int)).sql + ")";
        t.type = type;
        return t;
    };

    for (const char* name : {"left", "right"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            c.argc(2, 2);
            TExpr a = c.arg(0);
            const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
            // left and right map to tsql_left and tsql_right, with the count converted to int.
            t.sql = "tsql_" + n + "(" + c.tr.coerce(a, type).sql + ", " +
                    c.tr.coerce(c.arg(1), SqlType::of(BaseType::Int)).sql + ")";
            t.type = type;
            return t;
        };

    table["charindex"] = [](const Call& c) {
        TExpr t;
        c.argc(2, 3);
        const SqlType text = SqlType::varchar(-1);
        // Both texts are passed as varchar(-1); the optional third argument is the start position
        // as int.
        t.sql = "tsql_charindex(" + c.tr.coerce(c.arg(0), text).sql + ", " + c.tr.coerce(c.arg(1), text).sql;
        if (c.e.args.size() == 3)
            t.sql += ", " + c.tr.coerce(c.arg(2), SqlType::of(BaseType::Int)).sql;
        t.sql += ")";
        t.type = SqlType::of(BaseType::Int);
        return t;
    };

    table["replace"] = [](const Call& c) {
        TExpr t;
        c.argc(3, 3);
        TExpr a = c.arg(0);
        const SqlType type = a.type.isString() ? a.type : SqlType::varchar(-1);
        const SqlType text = SqlType::varchar(-1);
        t.sql = "tsql_replace(" + c.tr.coerce(a, type).sql + ", " + c.tr.coerce(c.arg(1), text).sql + ", " +
                c.tr.coerce(c.arg(2), text).sql + ")";
        t.type = type;
        // Length -1 is set because replacing can make the result longer than the input.
        t.type.length = -1;
        return t;
    };

    for (const char* name : {"replicate", "space"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            // SPACE takes one argument and is REPLICATE of a single blank; REPLICATE takes the
            // text and then the count.
            c.argc(n == "space" ? 1 : 2, n == "space" ? 1 : 2);
            const std::string text =
                n == "space" ? std::string("' '") : c.tr.coerce(c.arg(0), SqlType::varchar(-1)).sql;
            t.sql = "tsql_replicate(" + text + ", " +
                    c.tr.coerce(c.arg(n == "space" ? 0 : 1), SqlType::of(BaseType::Int)).sql + ")";
            t.type = SqlType::varchar(-1);
            return t;
        };

    table["str"] = [](const Call& c) {
        TExpr t;
        c.argc(1, 3);
        // STR accepts one to three arguments; the value is converted to float and passed to
        // tsql_cast with the type codes of float and varchar(-1).
        t.sql = "tsql_cast(" + c.tr.coerce(c.arg(0), SqlType::of(BaseType::Float)).sql + ", " +
                std::to_string(typeCode(SqlType::of(BaseType::Float))) + ", " +
                std::to_string(typeCode(SqlType::varchar(-1))) + ", -1, -1)";
        t.type = SqlType::varchar(-1);
        return t;
    };
}

} // namespace tsql
