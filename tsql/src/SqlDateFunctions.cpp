// SQLite functions for the date built-ins: DATEADD, DATEDIFF, DATEPART (and YEAR, MONTH, DAY),
// DATENAME, GETDATE, GETUTCDATE.
#include "Convert.h"
#include "DateTime.h"
#include "SqlFunctionSupport.h"
#include "Text.h"
#include "Translator.h"

#include <chrono>
#include <cmath>

namespace tsql::sqlfn {

namespace {

// The datepart argument: the translator has checked it and gives its full name.
std::string partName(std::string_view p, const char* function) {
    const std::string_view full = datePartName(p);
    if (full.empty())
        throw Error(155, "'" + std::string(p) + "' is not a recognized " + function + " option.", 15, 1);
    return std::string(full);
}

// The date-time types by the translator's type code argument.
BaseType baseOf(sqlite3_value* code) {
    return Translator::typeFromCode(sqlite3_value_int(code), 0).base;
}

DateTimeParts dateArg(sqlite3_value* v) {
    // A number counts days from 1900-01-01; datetime holds 1753-01-01 to 9999-12-31 (8115 past it).
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
        const bool integer = sqlite3_value_type(v) == SQLITE_INTEGER;
        const SqlValue days = integer ? SqlValue(sqlite3_value_int64(v)) : SqlValue(sqlite3_value_double(v));
        const SqlType from = SqlType::of(integer ? BaseType::BigInt : BaseType::Float);
        return *parseDateTime(
            std::get<std::string>(convertValue(days, from, SqlType::of(BaseType::DateTime))));
    }
    const auto p = parseDateTime(textArg(v));
    if (!p)
        throw errors::dateConversion();
    return *p;
}

// tsql_dateadd(part, number, date, type): date moved by number parts, at the precision of the
// result's date-time type (datetime rounds to 1/300 s); 517 past the type's range.
void dateaddFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(3, argv))
            return sqlite3_result_null(ctx);
        const std::string part = partName(textArg(argv[0]), "dateadd");
        const std::int64_t n = sqlite3_value_int64(argv[1]);
        const DateTimeParts d = dateArg(argv[2]);
        const BaseType type = argc > 3                        ? baseOf(argv[3])
                              : textArg(argv[2]).size() == 10 ? BaseType::Date
                                                              : BaseType::DateTime2;
        DateTimeParts r;
        const Error overflow(517, "Adding a value to a '" + SqlType::of(type).name() +
                                      "' column caused an overflow.");
        // A count past 10,000 years leaves the range; it must not wrap on the way there.
        constexpr std::int64_t kMonths = 120000, kMilliseconds = 10000LL * 366 * 86400000;
        const bool byMonth = part == "year" || part == "quarter" || part == "month";
        if (byMonth && (n > kMonths || n < -kMonths))
            throw overflow;
        if (part == "year")
            r = addMonths(d, n * 12);
        else if (part == "quarter")
            r = addMonths(d, n * 3);
        else if (part == "month")
            r = addMonths(d, n);
        else {
            std::int64_t ms = 0;
            if (part == "microsecond" || part == "nanosecond") {
                const double unit = part == "microsecond" ? 1e-3 : 1e-6;
                ms = std::llround(static_cast<double>(n) * unit);
            } else {
                std::int64_t unit = 1;
                if (part == "day" || part == "dayofyear" || part == "weekday")
                    unit = 86400000;
                else if (part == "week")
                    unit = 7 * 86400000LL;
                else if (part == "hour")
                    unit = 3600000;
                else if (part == "minute")
                    unit = 60000;
                else if (part == "second")
                    unit = 1000;
                else if (part != "millisecond")
                    throw Error(155, "'" + part + "' is not a recognized dateadd option.", 15, 1);
                if (__builtin_mul_overflow(n, unit, &ms))
                    throw overflow;
            }
            if (__builtin_add_overflow(ms, toMilliseconds(d), &ms) || ms > kMilliseconds ||
                ms < -kMilliseconds)
                throw overflow;
            r = fromMilliseconds(ms);
        }
        if (!validDate(r.year, r.month, r.day))
            throw overflow;
        std::string text;
        if (type == BaseType::Date) {
            text = formatDate(r);
        } else if (type == BaseType::SmallDateTime) {
            r = roundToSmallDateTime(r);
            if (r.year < 1900 || toMilliseconds(r) >= 65536LL * 86400000)
                throw overflow;
            text = formatDateTime(r);
        } else if (type == BaseType::DateTime) {
            r = roundToDateTime(r);
            if (r.year < 1753 || r.year > 9999)
                throw overflow;
            text = formatDateTime(r);
        } else {
            text = formatDateTime(r);
        }
        sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    });
}

// tsql_datediff(part, start, end): the part boundaries crossed from start to end (weeks begin on
// Sunday); 535 when the count does not fit an int.
void datediffFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const std::string part = partName(textArg(argv[0]), "datediff");
        const DateTimeParts a = dateArg(argv[1]);
        const DateTimeParts b = dateArg(argv[2]);
        std::int64_t r = 0;
        const std::int64_t ma = toMilliseconds(a), mb = toMilliseconds(b);
        if (part == "year")
            r = b.year - a.year;
        else if (part == "quarter")
            r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
        else if (part == "month")
            r = (b.year * 12 + b.month) - (a.year * 12 + a.month);
        else if (part == "day" || part == "dayofyear" || part == "weekday")
            r = floorDiv(mb, 86400000) - floorDiv(ma, 86400000);
        else if (part == "week")
            r = floorDiv(floorDiv(mb, 86400000) + 1, 7) - floorDiv(floorDiv(ma, 86400000) + 1, 7);
        else if (part == "hour")
            r = floorDiv(mb, 3600000) - floorDiv(ma, 3600000);
        else if (part == "minute")
            r = floorDiv(mb, 60000) - floorDiv(ma, 60000);
        else if (part == "second")
            r = floorDiv(mb, 1000) - floorDiv(ma, 1000);
        else if (part == "millisecond")
            r = mb - ma;
        else if (part == "microsecond")
            r = (mb - ma) * 1000;
        else if (part == "nanosecond")
            r = (mb - ma) * 1000000;
        else
            throw Error(155, "'" + part + "' is not a recognized datediff option.", 15, 1);
        if (r > 2147483647 || r < -2147483648LL)
            throw Error(
                535, "The datediff function resulted in an overflow. The number of dateparts separating two "
                     "date/time instances is too large. Try to use datediff with a less precise datepart.");
        sqlite3_result_int64(ctx, r);
    });
}

// The value of one datepart of d (us_english, weeks starting on Sunday).
std::int64_t datePart(const std::string& part, const DateTimeParts& d) {
    if (part == "year")
        return d.year;
    if (part == "quarter")
        return (d.month - 1) / 3 + 1;
    if (part == "month")
        return d.month;
    if (part == "dayofyear")
        return dayOfYear(d);
    if (part == "day")
        return d.day;
    if (part == "week")
        return weekOfYear(d);
    if (part == "iso_week")
        return isoWeekOfYear(d);
    if (part == "weekday")
        return weekdayOf(d);
    if (part == "hour")
        return d.hour;
    if (part == "minute")
        return d.minute;
    if (part == "second")
        return d.second;
    if (part == "millisecond")
        return d.millisecond;
    if (part == "microsecond")
        return d.millisecond * 1000LL;
    if (part == "nanosecond")
        return d.millisecond * 1000000LL;
    return 0; // tzoffset: the engine's date-times carry no offset
}

// tsql_datepart(part, date): the datepart as an int.
void datepartFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, datePart(partName(textArg(argv[0]), "datepart"), dateArg(argv[1])));
    });
}

// tsql_datename(part, date): the datepart as text; months and weekdays by their English names.
void datenameFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const std::string part = partName(textArg(argv[0]), "datename");
        const DateTimeParts d = dateArg(argv[1]);
        std::string text;
        if (part == "month")
            text = monthName(d.month);
        else if (part == "weekday")
            text = weekdayName(weekdayOf(d));
        else if (part == "tzoffset")
            text = "+00:00";
        else
            text = std::to_string(datePart(part, d));
        sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    });
}

// tsql_getdate([rounded]): the local time; rounded to datetime's 1/300 s for GETDATE().
void getdateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const DateTimeParts now = currentLocalDateTime();
    const bool rounded = argc > 0 && sqlite3_value_int(argv[0]) != 0;
    const std::string text = formatDateTime(rounded ? roundToDateTime(now) : now);
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// tsql_getutcdate([rounded]): as tsql_getdate, in UTC.
void getutcdateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::int64_t epoch1970 = toMilliseconds(DateTimeParts{1970, 1, 1});
    const DateTimeParts utc = fromMilliseconds(epoch1970 + ms);
    const bool rounded = argc > 0 && sqlite3_value_int(argv[0]) != 0;
    const std::string text = formatDateTime(rounded ? roundToDateTime(utc) : utc);
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerDateFunctions(sqlite3* db) {
    add(db, "tsql_dateadd", 3, dateaddFn);
    add(db, "tsql_dateadd", 4, dateaddFn);
    add(db, "tsql_datediff", 3, datediffFn);
    add(db, "tsql_datepart", 2, datepartFn);
    add(db, "tsql_datename", 2, datenameFn);
    add(db, "tsql_getdate", 0, getdateFn, false);
    add(db, "tsql_getdate", 1, getdateFn, false);
    add(db, "tsql_getutcdate", 0, getutcdateFn, false);
    add(db, "tsql_getutcdate", 1, getutcdateFn, false);
}

} // namespace tsql::sqlfn
