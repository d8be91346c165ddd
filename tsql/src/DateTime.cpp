/*
 * Converts between calendar dates and day counts, formats DateTimeParts as the stored text and as
 * CONVERT's numbered styles, and derives calendar facts for DATEPART and DATENAME. Day-based work
 * goes through daysFromCivil and civilFromDays, which count days from 1970-01-01. toMilliseconds
 * and fromMilliseconds shift that count by kEpoch1900, so values count from 1900-01-01. The
 * rounding functions work on that millisecond count, and smalldatetime rounding relies on datetime
 * rounding running first. Week and weekday numbers and addMonths use the same day counts.
 */
#include "DateTime.h"

#include "Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace tsql {

namespace {

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1..12 since it indexes the table directly. February gets 29 in leap years:
    // 2024 gives 29, while 1900 gives 28 because it is divisible by 100 but not by 400.
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts the year from March so the leap day falls at its end; January and February 2024 are
    // counted in year 2023.
    y -= m <= 2;
    // Floor division, so negative years still fall into the right 400-year era of 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: (153*mp+2)/5 adds up the 31/30-day month pattern, e.g. April
    // (mp 1) starts at (153+2)/5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 makes 1970-01-01 day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    // Floor division again, so day counts before the era start land in the earlier era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days of the 4-, 100- and 400-year cycles before dividing by 365.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year because the computed year started in
    // March.
    y = static_cast<int>(yy + (m <= 2));
}

// Negative, because 1900 is before 1970. It is computed once, at static initialisation, and every
// millisecond count is relative to it.
const std::int64_t kEpoch1900 = daysFromCivil(1900, 1, 1);

} // namespace

// Accepts only years 1..9999 and days that exist in that month, so 2023-02-29 is rejected.
bool validDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

namespace {

// Writes value as exactly `width` decimal digits.
void digits(char* out, int value, int width) {
    // Fills from the right, so a value with more digits than width loses its high digits. Callers
    // clamp first to prevent that.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

// Formatted by hand: this runs for every datetime value bound to a statement.
std::string formatDateTime(const DateTimeParts& p) {
    // Pre-filled with the separators and has no terminating zero. The length is given explicitly
    // when the string is built.
    char buf[23] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', ' ', '0',
                    '0', ':', '0', '0', ':', '0', '0', '.', '0', '0', '0'};
    // Each clamp keeps the field within its width, so a year of 12000 prints as 9999 and never
    // truncates into garbage.
    digits(buf, std::clamp(p.year, 0, 9999), 4);
    digits(buf + 5, std::clamp(p.month, 0, 99), 2);
    digits(buf + 8, std::clamp(p.day, 0, 99), 2);
    digits(buf + 11, std::clamp(p.hour, 0, 99), 2);
    digits(buf + 14, std::clamp(p.minute, 0, 99), 2);
    digits(buf + 17, std::clamp(p.second, 0, 99), 2);
    digits(buf + 20, std::clamp(p.millisecond, 0, 999), 3);
    return std::string(buf, sizeof buf);
}

std::string formatDate(const DateTimeParts& p) {
    // The first ten characters of the full form are the date.
    return formatDateTime(p).substr(0, 10);
}

namespace {

const char* const kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// The styles of CONVERT(varchar, datetime, style): below 100 with a two-digit year, from 100 with
// four (0, 100: "Mar  5 2024  2:30PM"; 101: "03/05/2024"; 103: "05/03/2024"; 120: ISO).
std::optional<std::string> formatDateTimeStyle(const DateTimeParts& p, int style) {
    char buf[64];
    // The clamp keeps the table index in range for any month value.
    const char* const mon = kMonthAbbreviations[std::clamp(p.month, 1, 12) - 1];
    // Midnight and noon show as 12, so hour 0 gives "12AM" and hour 13 gives "1PM".
    const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    const char* const ampm = p.hour < 12 ? "AM" : "PM";
    const bool century = style >= 100;
    // Styles below 100 print year % 100 padded to two digits: 2005 prints "05".
    const int year = century ? p.year : p.year % 100;
    const int yearWidth = century ? 4 : 2;
    switch (style) {
    case 0:
    case 100:
        // Styles 0 and 100 always print four-digit years. %2d pads day and hour with a blank,
        // giving "Mar  5 2024  2:30PM".
        std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", mon, p.day, p.year, h12, p.minute, ampm);
        break;
    case 1:
    case 101:
        std::snprintf(buf, sizeof buf, "%02d/%02d/%0*d", p.month, p.day, yearWidth, year);
        break;
    case 2:
    case 102:
        std::snprintf(buf, sizeof buf, "%0*d.%02d.%02d", yearWidth, year, p.month, p.day);
        break;
    case 3:
    case 103:
        std::snprintf(buf, sizeof buf, "%02d/%02d/%0*d", p.day, p.month, yearWidth, year);
        break;
    case 4:
    case 104:
        std::snprintf(buf, sizeof buf, "%02d.%02d.%0*d", p.day, p.month, yearWidth, year);
        break;
    case 5:
    case 105:
        std::snprintf(buf, sizeof buf, "%02d-%02d-%0*d", p.day, p.month, yearWidth, year);
        break;
    case 6:
    case 106:
        std::snprintf(buf, sizeof buf, "%02d %s %0*d", p.day, mon, yearWidth, year);
        break;
    case 7:
    case 107:
        std::snprintf(buf, sizeof buf, "%s %02d, %0*d", mon, p.day, yearWidth, year);
        break;
    case 8:
    case 24:
    case 108:
        // Styles 8, 24 and 108 print the time alone, on a 24-hour clock.
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
        break;
    case 9:
    case 109:
        std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d:%02d:%03d%s", mon, p.day, p.year, h12, p.minute,
                      p.second, p.millisecond, ampm);
        break;
    case 10:
    case 110:
        std::snprintf(buf, sizeof buf, "%02d-%02d-%0*d", p.month, p.day, yearWidth, year);
        break;
    case 11:
    case 111:
        std::snprintf(buf, sizeof buf, "%0*d/%02d/%02d", yearWidth, year, p.month, p.day);
        break;
    case 12:
    case 112:
        std::snprintf(buf, sizeof buf, "%0*d%02d%02d", yearWidth, year, p.month, p.day);
        break;
    case 13:
    case 113:
        std::snprintf(buf, sizeof buf, "%02d %s %04d %02d:%02d:%02d:%03d", p.day, mon, p.year, p.hour,
                      p.minute, p.second, p.millisecond);
        break;
    case 14:
    case 114:
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", p.hour, p.minute, p.second, p.millisecond);
        break;
    case 20:
    case 120:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
        break;
    case 21:
    case 25:
    case 121:
        // These styles are the stored form itself.
        return formatDateTime(p);
    case 22:
        // Always uses a two-digit year with a 12-hour clock, e.g. "03/05/24  2:30:00 PM".
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %2d:%02d:%02d %s", p.month, p.day, p.year % 100, h12,
                      p.minute, p.second, ampm);
        break;
    case 23:
        return formatDate(p);
    case 126:
    case 127:
        // Milliseconds of 0 are left out.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
        // Writes over the terminator after the 19 characters of date and time, so 45 ms becomes
        // ".045".
        if (p.millisecond)
            std::snprintf(buf + 19, sizeof buf - 19, ".%03d", p.millisecond);
        // The buffer's 64 bytes leave room for the added "Z".
        if (style == 127)
            std::strcat(buf, "Z");
        break;
    default:
        // Callers learn from nullopt that the style is unknown.
        return std::nullopt;
    }
    return std::string(buf);
}

DateTimeParts roundToDateTime(const DateTimeParts& p) {
    const std::int64_t ms = toMilliseconds(p);
    // Floor division: a negative count splits into an earlier day and a nonnegative time of day.
    std::int64_t day = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --day;
    }
    // Rounds to the nearest 1/300 s. For rest 2, ticks = 1, which maps back to 3 ms; rest 5 gives
    // 2 ticks, or 7 ms. For 23:59:59.999, ticks * 10 / 3 reaches 86400000, and fromMilliseconds
    // carries it into the next day.
    const std::int64_t ticks = (rest * 3 + 5) / 10; // 1/300 s, half up
    DateTimeParts r = fromMilliseconds(day * 86400000 + (ticks * 10 + 1) / 3);
    // fromMilliseconds resets fractionDigits, so it is copied back.
    r.fractionDigits = p.fractionDigits;
    return r;
}

DateTimeParts roundToSmallDateTime(const DateTimeParts& p) {
    const DateTimeParts d = roundToDateTime(p);
    const std::int64_t ms = toMilliseconds(d);
    // Rounds half up to whole minutes. The result's fractionDigits stays at its default of 0.
    const std::int64_t minutes = ms / 60000 + (ms % 60000 >= 30000 ? 1 : 0);
    return fromMilliseconds(minutes * 60000);
}

int dayOfYear(const DateTimeParts& p) {
    // Difference of day counts plus one: January 1st is 1, and 2024-03-01 is 61.
    return static_cast<int>(
               daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
               daysFromCivil(p.year, 1, 1)) +
           1;
}

int weekdayOf(const DateTimeParts& p) {
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    const std::int64_t days =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day));
    // The double modulo keeps days before 1970 in range: day -1 gives 4, a Wednesday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

int weekOfYear(const DateTimeParts& p) {
    const int jan1 = weekdayOf(DateTimeParts{p.year, 1, 1});
    // Days of week 1 before January 1st shift the count. In 2024, January 1st is a Monday (2):
    // January 6th is in week 1, and Sunday January 7th starts week 2.
    return (dayOfYear(p) - 1 + jan1 - 1) / 7 + 1;
}

int isoWeekOfYear(const DateTimeParts& p) {
    // The week's Thursday decides its year; weeks run Monday to Sunday.
    const int mondayBased = (weekdayOf(p) + 5) % 7; // Monday 0 .. Sunday 6
    const std::int64_t days =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day));
    int y = 0, m = 0, d = 0;
    // Moving back to Monday and forward 3 days finds the week's Thursday. For 2021-01-01, a
    // Friday, that is 2020-12-31, giving week (366-1)/7+1 = 53.
    civilFromDays(days - mondayBased + 3, y, m, d);
    const DateTimeParts thursday{y, m, d};
    return (dayOfYear(thursday) - 1) / 7 + 1;
}

const char* monthName(int month) {
    static const char* const names[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
    // Clamped, so any month value yields a name.
    return names[std::clamp(month, 1, 12) - 1];
}

std::string_view datePartName(std::string_view part) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"year", "year"},       {"yy", "year"},
        {"yyyy", "year"},       {"quarter", "quarter"},
        {"qq", "quarter"},      {"q", "quarter"},
        {"month", "month"},     {"mm", "month"},
        {"m", "month"},         {"dayofyear", "dayofyear"},
        {"dy", "dayofyear"},    {"y", "dayofyear"},
        {"day", "day"},         {"dd", "day"},
        {"d", "day"},           {"week", "week"},
        {"wk", "week"},         {"ww", "week"},
        {"weekday", "weekday"}, {"dw", "weekday"},
        {"w", "weekday"},       {"hour", "hour"},
        {"hh", "hour"},         {"minute", "minute"},
        {"mi", "minute"},       {"n", "minute"},
        {"second", "second"},   {"ss", "second"},
        {"s", "second"},        {"millisecond", "millisecond"},
        {"ms", "millisecond"},  {"microsecond", "microsecond"},
        {"mcs", "microsecond"}, {"nanosecond", "nanosecond"},
        {"ns", "nanosecond"},   {"tzoffset", "tzoffset"},
        {"tz", "tzoffset"},     {"iso_week", "iso_week"},
        {"isowk", "iso_week"},  {"isoww", "iso_week"},
    };
    // A case-insensitive linear search, in table order.
    for (const auto& [name, full] : names)
        if (equalsNoCase(part, name))
            return full;
    // An empty view marks a name that is no datepart.
    return {};
}

const char* weekdayName(int weekday) {
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    // Clamped, so any weekday value yields a name.
    return names[std::clamp(weekday, 1, 7) - 1];
}

std::int64_t toMilliseconds(const DateTimeParts& p) {
    const std::int64_t days =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) - kEpoch1900;
    // The day count is 64-bit, so the whole product is computed without int overflow.
    return ((days * 24 + p.hour) * 60 + p.minute) * 60000 + p.second * 1000 + p.millisecond;
}

DateTimeParts fromMilliseconds(std::int64_t ms) {
    std::int64_t days = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    DateTimeParts p;
    // Adding kEpoch1900 turns the 1900-based day count back into the 1970-based one civilFromDays
    // expects.
    civilFromDays(days + kEpoch1900, p.year, p.month, p.day);
    p.hour = static_cast<int>(rest / 3600000);
    p.minute = static_cast<int>(rest / 60000 % 60);
    p.second = static_cast<int>(rest / 1000 % 60);
    p.millisecond = static_cast<int>(rest % 1000);
    return p;
}

DateTimeParts addMonths(const DateTimeParts& p, std::int64_t months) {
    DateTimeParts r = p;
    // Months counted from year 0. For 2024-01-31 plus 1, this gives February 2024, and the day
    // becomes min(31, 29) = 29.
    const std::int64_t total = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    r.year = static_cast<int>(total / 12);
    r.month = static_cast<int>(total % 12) + 1;
    // Outside years 1..9999 the day is copied unchanged.
    if (r.year >= 1 && r.year <= 9999)
        r.day = std::min(p.day, daysInMonth(r.year, r.month));
    return r;
}

DateTimeParts currentLocalDateTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // Converts to the process's local time zone.
    localtime_r(&t, &tm);
    DateTimeParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    // Milliseconds come from the same `now` as the seconds, so the two agree.
    p.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return p;
}

} // namespace tsql
