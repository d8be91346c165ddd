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
    int fractionDigits = 0; // digits of the second's fraction as written (datetime takes 3 at most)
};

// How a numeric date "a/b/c" orders its parts: month first under us_english (SET DATEFORMAT
// mdy), or as a CONVERT style writes it (103: dd/mm/yyyy).
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };
DateOrder dateOrderOfStyle(int style);

// Reads the forms SQL Server accepts for date-time strings under us_english:
//  numeric "3/5/2024", "03-05-24", "05.03.2024" (in `order`), "2024-03-05", "2024/03/05",
//  "20240305", "240305"; alphabetic "Mar 5 2024", "March 5, 2024", "5 March 2024",
//  "2024 March 5", "05 Mar 24", "April 2024"; ISO "2024-03-05T14:30:00.123[Z]";
//  each followed or replaced by a time "14:30", "14:30:20.9" (tenths), "14:30:20:999"
//  (milliseconds), "2:30PM", "4 am". '' is 1900-01-01; a time alone is on 1900-01-01.
// Two-digit years below 50 are 20yy. nullopt for text that is no date, or a date that does not
// exist (*outOfRange is then set: SQL Server reports 242 for it, not 241).
std::optional<DateTimeParts> parseDateTime(std::string_view text, DateOrder order = DateOrder::MonthDayYear,
                                           bool* outOfRange = nullptr);

std::string formatDateTime(const DateTimeParts& p); // "yyyy-mm-dd hh:mm:ss.fff"
std::string formatDate(const DateTimeParts& p);     // "yyyy-mm-dd"
// CONVERT(varchar, datetime, style) for SQL Server's date styles; nullopt for a style it has not.
std::optional<std::string> formatDateTimeStyle(const DateTimeParts& p, int style);

// datetime keeps 1/300 s: milliseconds round to .000, .003 or .007 and carry (59.999 s is the
// next minute). smalldatetime keeps minutes: 29.998 s rounds down, 29.999 s up (it is 30.000 s
// as a datetime first).
DateTimeParts roundToDateTime(const DateTimeParts& p);
DateTimeParts roundToSmallDateTime(const DateTimeParts& p);

// Milliseconds since 1900-01-01 00:00:00 and back (proleptic Gregorian, no time zone).
std::int64_t toMilliseconds(const DateTimeParts& p);
DateTimeParts fromMilliseconds(std::int64_t ms);
DateTimeParts addMonths(const DateTimeParts& p, std::int64_t months);

// Calendar facts for DATEPART and DATENAME (us_english, SET DATEFIRST 7: weeks start on Sunday).
int dayOfYear(const DateTimeParts& p);
int weekdayOf(const DateTimeParts& p);     // Sunday 1 .. Saturday 7
int weekOfYear(const DateTimeParts& p);    // week 1 holds January 1st
int isoWeekOfYear(const DateTimeParts& p); // ISO 8601: week 1 holds the year's first Thursday
const char* monthName(int month);          // "January"
// The full name of a datepart given by it or one of its abbreviations ("dy": "dayofyear",
// "isowk": "iso_week"); empty for a name that is no datepart.
std::string_view datePartName(std::string_view part);
const char* weekdayName(int weekday); // 1: "Sunday"

DateTimeParts currentLocalDateTime();
bool validDate(int year, int month, int day);

} // namespace tsql
