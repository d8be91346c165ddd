// Date-time values as the engine stores them: text "yyyy-mm-dd hh:mm:ss.fff", which orders
// correctly as text, so range conditions compare and use indexes directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsql {

struct DateTimeParts {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Reads the forms SQL Server accepts for literals: "yyyy-mm-dd[ hh:mm[:ss[.fff]]]", "yyyy/mm/dd ...",
// "yyyymmdd[ hh:mm...]", "yyyy-mm-ddThh:mm:ss", "hh:mm[:ss]" (on 1900-01-01).
std::optional<DateTimeParts> parseDateTime(std::string_view text);

std::string formatDateTime(const DateTimeParts& p); // "yyyy-mm-dd hh:mm:ss.fff"
std::string formatDate(const DateTimeParts& p);     // "yyyy-mm-dd"
// CONVERT(varchar, datetime, style) for the common styles; nullopt for a style not supported.
std::optional<std::string> formatDateTimeStyle(const DateTimeParts& p, int style);

// Milliseconds since 1900-01-01 00:00:00 and back (proleptic Gregorian, no time zone).
std::int64_t toMilliseconds(const DateTimeParts& p);
DateTimeParts fromMilliseconds(std::int64_t ms);
DateTimeParts addMonths(const DateTimeParts& p, std::int64_t months);

DateTimeParts currentLocalDateTime();
bool validDate(int year, int month, int day);

} // namespace tsql
