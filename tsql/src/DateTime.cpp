#include "DateTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace tsql {

namespace {

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const std::int64_t kEpoch1900 = daysFromCivil(1900, 1, 1);

struct Reader {
    std::string_view s;
    std::size_t i = 0;
    bool atEnd() const { return i >= s.size(); }
    bool digits(int count, int& out) {
        if (i + static_cast<std::size_t>(count) > s.size())
            return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const char c = s[i + static_cast<std::size_t>(k)];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        i += static_cast<std::size_t>(count);
        out = v;
        return true;
    }
    bool number(int maxDigits, int& out) {
        int n = 0;
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < maxDigits) {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        out = v;
        return n > 0;
    }
    bool accept(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
};

bool readTime(Reader& r, DateTimeParts& p) {
    if (!r.number(2, p.hour) || !r.accept(':') || !r.number(2, p.minute))
        return false;
    if (r.accept(':')) {
        if (!r.number(2, p.second))
            return false;
        if (r.accept('.') || r.accept(':')) {
            int frac = 0;
            const std::size_t start = r.i;
            if (!r.number(9, frac))
                return false;
            std::size_t n = r.i - start;
            while (n < 3) {
                frac *= 10;
                ++n;
            }
            while (n > 3) {
                frac /= 10;
                --n;
            }
            p.millisecond = frac;
        }
    }
    r.blanks();
    if (r.i + 2 <= r.s.size()) {
        const char a = static_cast<char>(r.s[r.i] | 0x20);
        if ((a == 'a' || a == 'p') && (r.s[r.i + 1] | 0x20) == 'm') {
            r.i += 2;
            if (p.hour > 12)
                return false;
            if (a == 'p' && p.hour < 12)
                p.hour += 12;
            if (a == 'a' && p.hour == 12)
                p.hour = 0;
        }
    }
    return p.hour < 24 && p.minute < 60 && p.second < 60;
}

} // namespace

bool validDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<DateTimeParts> parseDateTime(std::string_view text) {
    Reader r{text};
    r.blanks();
    DateTimeParts p;
    const std::size_t start = r.i;
    int first = 0;
    if (!r.number(8, first))
        return std::nullopt;
    const std::size_t firstLen = r.i - start;
    if (firstLen == 8) { // yyyymmdd
        p.year = first / 10000;
        p.month = first / 100 % 100;
        p.day = first % 100;
    } else if (firstLen == 4 && (r.accept('-') || r.accept('/') || r.accept('.'))) {
        const char sep = text[r.i - 1];
        p.year = first;
        if (!r.number(2, p.month) || !r.accept(sep) || !r.number(2, p.day))
            return std::nullopt;
    } else if (firstLen <= 2 && r.accept(':')) { // time only
        r.i = start;
        if (!readTime(r, p))
            return std::nullopt;
        r.blanks();
        return r.atEnd() ? std::optional(p) : std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!validDate(p.year, p.month, p.day))
        return std::nullopt;
    if (r.accept('T')) {
        if (!readTime(r, p))
            return std::nullopt;
    } else {
        r.blanks();
        if (!r.atEnd() && !readTime(r, p))
            return std::nullopt;
    }
    r.blanks();
    if (!r.atEnd())
        return std::nullopt;
    return p;
}

namespace {

// Writes value as exactly `width` decimal digits.
void digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

// Formatted by hand: this runs for every datetime value bound to a statement.
std::string formatDateTime(const DateTimeParts& p) {
    char buf[23] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', ' ', '0',
                    '0', ':', '0', '0', ':', '0', '0', '.', '0', '0', '0'};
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
    return formatDateTime(p).substr(0, 10);
}

std::optional<std::string> formatDateTimeStyle(const DateTimeParts& p, int style) {
    char buf[64];
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    switch (style) {
    case 0:
    case 100: {
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", months[p.month - 1], p.day, p.year, h12,
                      p.minute, p.hour < 12 ? "AM" : "PM");
        break;
    }
    case 20:
    case 120:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
        break;
    case 21:
    case 121:
        return formatDateTime(p);
    case 23:
        return formatDate(p);
    case 102:
        std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", p.year, p.month, p.day);
        break;
    case 111:
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day);
        break;
    case 112:
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
        break;
    case 8:
    case 108:
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
        break;
    case 126:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second, p.millisecond);
        break;
    default:
        return std::nullopt;
    }
    return std::string(buf);
}

std::int64_t toMilliseconds(const DateTimeParts& p) {
    const std::int64_t days =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) - kEpoch1900;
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
    civilFromDays(days + kEpoch1900, p.year, p.month, p.day);
    p.hour = static_cast<int>(rest / 3600000);
    p.minute = static_cast<int>(rest / 60000 % 60);
    p.second = static_cast<int>(rest / 1000 % 60);
    p.millisecond = static_cast<int>(rest % 1000);
    return p;
}

DateTimeParts addMonths(const DateTimeParts& p, std::int64_t months) {
    DateTimeParts r = p;
    const std::int64_t total = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    r.year = static_cast<int>(total / 12);
    r.month = static_cast<int>(total % 12) + 1;
    if (r.year >= 1 && r.year <= 9999)
        r.day = std::min(p.day, daysInMonth(r.year, r.month));
    return r;
}

DateTimeParts currentLocalDateTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTimeParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    p.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return p;
}

} // namespace tsql
