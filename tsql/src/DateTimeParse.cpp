// Reading date-time strings as SQL Server does under us_english: the text is cut into numbers,
// words and separators; a time is found by its colon or its AM/PM, and what stands before it is
// a numeric, alphabetic or unseparated date.
#include "DateTime.h"

#include "Text.h"

#include <array>
#include <vector>

namespace tsql {

namespace {

struct Token {
    enum class Kind { Number, Word, Separator } kind;
    std::string_view text;
    int value = 0; // a number's value
};

// Numbers of at most 9 digits, words of ASCII letters, and the separators / - . : , ; blanks only
// part tokens. nullopt for any other character.
std::optional<std::vector<Token>> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const std::size_t start = i;
        if (c >= '0' && c <= '9') {
            int v = 0;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                if (i - start >= 9)
                    return std::nullopt;
                v = v * 10 + (s[i] - '0');
                ++i;
            }
            out.push_back({Token::Kind::Number, s.substr(start, i - start), v});
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
            while (i < s.size() && (s[i] | 0x20) >= 'a' && (s[i] | 0x20) <= 'z')
                ++i;
            out.push_back({Token::Kind::Word, s.substr(start, i - start)});
        } else if (c == '/' || c == '-' || c == '.' || c == ':' || c == ',') {
            out.push_back({Token::Kind::Separator, s.substr(i, 1)});
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool isWord(const Token& t, std::string_view w) {
    return t.kind == Token::Kind::Word && equalsNoCase(t.text, w);
}
bool isSeparator(const Token& t, char c) {
    return t.kind == Token::Kind::Separator && t.text[0] == c;
}

// 1..12 for a month's English name or its first three letters, 0 otherwise.
int monthOf(const Token& t) {
    if (t.kind != Token::Kind::Word || t.text.size() < 3)
        return 0;
    for (int m = 1; m <= 12; ++m) {
        const std::string_view name = monthName(m);
        if (t.text.size() <= name.size() && (t.text.size() == 3 || t.text.size() == name.size()) &&
            equalsNoCase(t.text, name.substr(0, t.text.size())))
            return m;
    }
    return 0;
}

// Two-digit years: 00..49 are 2000..2049, 50..99 are 1950..1999 (the two-digit year cutoff 2049).
int fullYear(int value, std::size_t digits) {
    return digits <= 2 ? (value < 50 ? 2000 + value : 1900 + value) : value;
}
int fullYear(const Token& t) {
    return fullYear(t.value, t.text.size());
}

// hh[:mm[:ss[.fraction|:milliseconds]]][ ][AM|PM] from tokens[i]; i moves past it.
bool readTime(const std::vector<Token>& t, std::size_t& i, DateTimeParts& p) {
    auto number = [&](int maxDigits, int& out) {
        if (i >= t.size() || t[i].kind != Token::Kind::Number ||
            t[i].text.size() > static_cast<std::size_t>(maxDigits))
            return false;
        out = t[i++].value;
        return true;
    };
    if (!number(2, p.hour))
        return false;
    bool minutes = false;
    if (i < t.size() && isSeparator(t[i], ':')) {
        ++i;
        if (!number(2, p.minute))
            return false;
        minutes = true;
        if (i < t.size() && isSeparator(t[i], ':')) {
            ++i;
            if (!number(2, p.second))
                return false;
            if (i + 1 < t.size() && isSeparator(t[i], '.') && t[i + 1].kind == Token::Kind::Number) {
                // A point: a fraction of the second, rounded to milliseconds.
                const Token& f = t[i + 1];
                if (f.text.size() > 7)
                    return false;
                std::int64_t scaled = 0;
                for (std::size_t k = 0; k < 4; ++k)
                    scaled = scaled * 10 + (k < f.text.size() ? f.text[k] - '0' : 0);
                p.millisecond = static_cast<int>((scaled + 5) / 10);
                p.fractionDigits = static_cast<int>(f.text.size());
                i += 2;
            } else if (i + 1 < t.size() && isSeparator(t[i], ':') && t[i + 1].kind == Token::Kind::Number) {
                // A colon: whole milliseconds.
                if (t[i + 1].text.size() > 3)
                    return false;
                p.millisecond = t[i + 1].value;
                p.fractionDigits = static_cast<int>(t[i + 1].text.size());
                i += 2;
            }
        }
    }
    if (i < t.size() && (isWord(t[i], "am") || isWord(t[i], "pm"))) {
        if (p.hour > 12)
            return false;
        if (isWord(t[i], "pm") && p.hour < 12)
            p.hour += 12;
        else if (isWord(t[i], "am") && p.hour == 12)
            p.hour = 0;
        ++i;
    } else if (!minutes) {
        return false; // a bare number is no time
    }
    return p.hour < 24 && p.minute < 60 && p.second < 60;
}

// The date before the time: tokens [0, end).
bool readDate(const std::vector<Token>& t, std::size_t end, DateOrder order, DateTimeParts& p) {
    if (end == 0)
        return true; // a time alone: 1900-01-01
    std::vector<const Token*> numbers;
    int month = 0;
    char separator = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (t[i].kind == Token::Kind::Number) {
            numbers.push_back(&t[i]);
        } else if (t[i].kind == Token::Kind::Word) {
            if (month || !monthOf(t[i]))
                return false;
            month = monthOf(t[i]);
        } else if (!isSeparator(t[i], ',')) {
            if (separator && separator != t[i].text[0])
                return false;
            separator = t[i].text[0];
            if (separator == ':')
                return false;
        }
    }
    if (month) {
        // Alphabetic: a four-digit number is the year and the other the day; two short numbers
        // are the day, then the year ("15 Apr 96", "Apr 15, 96"); a year alone means the 1st.
        p.month = month;
        if (numbers.size() == 1 && numbers[0]->text.size() == 4) {
            p.year = numbers[0]->value;
            p.day = 1;
            return true;
        }
        if (numbers.size() != 2)
            return false;
        const Token* year = numbers[1];
        const Token* day = numbers[0];
        if (numbers[0]->text.size() == 4)
            std::swap(year, day);
        if (day->text.size() > 2 || (year->text.size() != 4 && year->text.size() > 2))
            return false;
        p.day = day->value;
        p.year = fullYear(*year);
        return true;
    }
    if (numbers.size() == 1 && !separator) {
        // Unseparated: yyyymmdd, yymmdd, or a year alone.
        const Token& n = *numbers[0];
        if (n.text.size() == 8 || n.text.size() == 6) {
            p.year = n.text.size() == 8 ? n.value / 10000 : fullYear(n.value / 10000, 2);
            p.month = n.value / 100 % 100;
            p.day = n.value % 100;
            return true;
        }
        if (n.text.size() == 4) {
            p.year = n.value;
            return true;
        }
        return false;
    }
    if (numbers.size() != 3 || !separator || separator == ',')
        return false;
    const Token& a = *numbers[0];
    const Token& b = *numbers[1];
    const Token& c = *numbers[2];
    if (b.text.size() > 2)
        return false;
    if (a.text.size() == 4 || order == DateOrder::YearMonthDay) {
        if (c.text.size() > 2)
            return false;
        p.year = fullYear(a);
        p.month = b.value;
        p.day = c.value;
        return a.text.size() == 4 || a.text.size() <= 2;
    }
    if (a.text.size() > 2 || (c.text.size() != 4 && c.text.size() > 2))
        return false;
    p.year = fullYear(c);
    p.month = order == DateOrder::DayMonthYear ? b.value : a.value;
    p.day = order == DateOrder::DayMonthYear ? a.value : b.value;
    return true;
}

// The stored form "yyyy-mm-dd hh:mm:ss.fff" (or its date alone), read without the general parser:
// it is what nearly every value the engine reads looks like.
std::optional<DateTimeParts> parseStored(std::string_view s) {
    if (s.size() != 23 && s.size() != 10)
        return std::nullopt;
    static constexpr std::array<int, 23> layout = {1, 1,   1, 1, '-', 1, 1, '-', 1, 1, ' ', 1,
                                                   1, ':', 1, 1, ':', 1, 1, '.', 1, 1, 1};
    int values[7] = {};
    int field = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (layout[i] == 1) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            values[field] = values[field] * 10 + (s[i] - '0');
        } else if (s[i] != layout[i]) {
            return std::nullopt;
        } else {
            ++field;
        }
    }
    DateTimeParts p{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    p.fractionDigits = s.size() == 23 ? 3 : 0;
    if (!validDate(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59)
        return std::nullopt;
    return p;
}

} // namespace

DateOrder dateOrderOfStyle(int style) {
    switch (style % 100) {
    case 3:
    case 4:
    case 5:
        return DateOrder::DayMonthYear;
    case 2:
    case 11:
        return DateOrder::YearMonthDay;
    default:
        return DateOrder::MonthDayYear;
    }
}

std::optional<DateTimeParts> parseDateTime(std::string_view text, DateOrder order, bool* outOfRange) {
    if (auto stored = parseStored(text))
        return stored;
    text = trimBlanks(text);
    const auto tokens = tokenize(text);
    if (!tokens)
        return std::nullopt;
    const std::vector<Token>& t = *tokens;
    DateTimeParts p;
    // The time starts at the first number followed by a colon or by AM/PM.
    std::size_t timeStart = t.size();
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].kind == Token::Kind::Number &&
            (isSeparator(t[i + 1], ':') || isWord(t[i + 1], "am") || isWord(t[i + 1], "pm"))) {
            timeStart = i;
            break;
        }
    std::size_t dateEnd = timeStart;
    // ISO 8601 puts a T between the date and the time ("2024-03-05T14:30:00").
    bool iso = false;
    if (dateEnd > 0 && isWord(t[dateEnd - 1], "t")) {
        iso = true;
        --dateEnd;
    }
    if (!readDate(t, dateEnd, order, p))
        return std::nullopt;
    std::size_t i = timeStart;
    if (i < t.size()) {
        if (!readTime(t, i, p))
            return std::nullopt;
        if (iso && i < t.size() && isWord(t[i], "z"))
            ++i;
    }
    if (i != t.size())
        return std::nullopt;
    if (!validDate(p.year, p.month, p.day)) {
        if (outOfRange)
            *outOfRange = true;
        return std::nullopt;
    }
    if (p.millisecond >= 1000) { // a fraction of .9995 or more rounds into the next second
        const int digits = p.fractionDigits;
        p = fromMilliseconds(toMilliseconds(p));
        p.fractionDigits = digits;
    }
    return p;
}

} // namespace tsql
