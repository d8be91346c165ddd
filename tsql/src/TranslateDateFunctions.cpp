// Built-in date functions: GETDATE and friends, DATEADD, DATEDIFF, DATEPART, DATENAME, YEAR, MONTH,
// DAY. The datepart argument is checked here (155 for a name the function does not take) and
// passed on by its full name.
#include "DateTime.h"
#include "TranslateSupport.h"

#include <algorithm>
#include <array>

namespace tsql {

using namespace translate;

namespace {

// The dateparts DATEADD and DATEDIFF count in; DATEPART and DATENAME take them all.
constexpr std::array<std::string_view, 13> kCountingParts = {
    "year", "quarter", "month",  "dayofyear",   "day",         "week",      "weekday",
    "hour", "minute",  "second", "millisecond", "microsecond", "nanosecond"};

bool timePart(std::string_view part) {
    return part == "hour" || part == "minute" || part == "second" || part == "millisecond" ||
           part == "microsecond" || part == "nanosecond";
}

} // namespace

std::string Translator::datePartArgument(const Call& c, const char* function, bool counting,
                                         const SqlType& dateType) {
    c.datePart(0); // a datepart keyword, not an expression
    const std::string given = c.e.args[0]->name;
    const std::string_view full = datePartName(given);
    if (full.empty() ||
        (counting && std::find(kCountingParts.begin(), kCountingParts.end(), full) == kCountingParts.end()))
        throw Error(155, "'" + given + "' is not a recognized " + function + " option.", 15, 1, c.e.line);
    // A date has no time of day: SQL Server refuses the part on a date column or variable.
    if (dateType.base == BaseType::Date && (timePart(full) || full == "tzoffset"))
        throw Error(9810,
                    "The datepart " + std::string(full) + " is not supported by date function " + function +
                        " for data type date.",
                    16, 1, c.e.line);
    return quoteLiteral(std::string(full));
}

Translator::TExpr Translator::dateArgument(const Call& c, std::size_t i, const SqlType& textAs) {
    TExpr d = c.arg(i);
    if (d.isNull || d.type.isNumeric())
        return c.tr.coerce(d, SqlType::of(BaseType::DateTime));
    if (!d.type.isDateTime())
        return c.tr.coerce(d, textAs);
    return d;
}

void Translator::addDateFunctions(Builtins& table) {
    // GETDATE(), GETUTCDATE() and CURRENT_TIMESTAMP (read as GETDATE()) are datetime,
    // SYSDATETIME() and SYSUTCDATETIME() datetime2.
    for (const char* name : {"getdate", "sysdatetime", "getutcdate", "sysutcdatetime"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            TExpr t;
            c.argc(0, 0);
            const bool utc = n == "getutcdate" || n == "sysutcdatetime";
            const bool precise = n.starts_with("sys");
            t.sql = std::string(utc ? "tsql_getutcdate(" : "tsql_getdate(") + (precise ? "0" : "1") + ")";
            t.type = SqlType::of(precise ? BaseType::DateTime2 : BaseType::DateTime);
            return t;
        };

    // DATEADD keeps its date's type; text is taken as datetime.
    table["dateadd"] = [](const Call& c) {
        TExpr t;
        c.argc(3, 3);
        TExpr d = dateArgument(c, 2, SqlType::of(BaseType::DateTime));
        const std::string part = datePartArgument(c, "dateadd", true, d.type);
        t.type = SqlType::of(d.type.base);
        t.sql = "tsql_dateadd(" + part + ", " + c.tr.coerce(c.arg(1), SqlType::of(BaseType::BigInt)).sql +
                ", " + d.sql + ", " + std::to_string(typeCode(t.type)) + ")";
        return t;
    };

    table["datediff"] = [](const Call& c) {
        TExpr t;
        c.argc(3, 3);
        const SqlType precise = SqlType::of(BaseType::DateTime2);
        const TExpr from = dateArgument(c, 1, precise);
        const TExpr to = dateArgument(c, 2, precise);
        const std::string part = datePartArgument(c, "datediff", true, from.type);
        t.sql = "tsql_datediff(" + part + ", " + from.sql + ", " + to.sql + ")";
        t.type = SqlType::of(BaseType::Int);
        return t;
    };

    for (const char* name : {"datepart", "datename", "year", "month", "day"})
        table[name] = [](const Call& c) {
            const std::string& n = c.e.name;
            const bool named = n == "datepart" || n == "datename";
            c.argc(named ? 2 : 1, named ? 2 : 1);
            TExpr t;
            // Text is read as datetime2: DATEPART(ms, '10:00:00.999') is 999.
            TExpr d = dateArgument(c, named ? 1 : 0, SqlType::of(BaseType::DateTime2));
            const std::string part = named ? datePartArgument(c, n.c_str(), false, d.type) : quoteLiteral(n);
            if (n == "datename") {
                t.sql = "tsql_datename(" + part + ", " + d.sql + ")";
                t.type = SqlType::of(BaseType::NVarChar);
                t.type.length = 30;
            } else {
                t.sql = "tsql_datepart(" + part + ", " + d.sql + ")";
                t.type = SqlType::of(BaseType::Int);
            }
            return t;
        };
}

} // namespace tsql
