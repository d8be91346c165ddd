#include "Convert.h"

#include "DateTime.h"
#include "Errors.h"
#include "Numeric.h"
#include "Text.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tsql {

std::int64_t pow10(int n) {
    std::int64_t r = 1;
    for (int i = 0; i < n && i < 18; ++i)
        r *= 10;
    return r;
}

std::int64_t rescale(std::int64_t value, int from, int to) {
    if (to == from)
        return value;
    if (to > from) {
        const std::int64_t f = pow10(to - from);
        if (value > std::numeric_limits<std::int64_t>::max() / f ||
            value < std::numeric_limits<std::int64_t>::min() / f)
            throw errors::overflow("numeric");
        return value * f;
    }
    const std::int64_t f = pow10(from - to);
    const std::int64_t q = value / f;
    const std::int64_t r = value % f;
    if (r * 2 >= f)
        return q + 1;
    if (r * 2 <= -f)
        return q - 1;
    return q;
}

bool parseScaled(std::string_view text, int scale, std::int64_t& out) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text[0] == '$')
        text.remove_prefix(1);
    unsigned long long whole = 0;
    int digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        if (whole > 92233720368547ULL * 100000ULL)
            return false;
        whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
    }
    std::int64_t fraction = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            if (fracDigits < scale) {
                fraction = fraction * 10 + (text[i] - '0');
                ++fracDigits;
            } else if (fracDigits == scale) {
                roundUp = text[i] >= '5';
                ++fracDigits;
            }
        }
    }
    if (i != text.size() || digits == 0)
        return false;
    while (fracDigits < scale) {
        fraction *= 10;
        ++fracDigits;
    }
    const std::int64_t f = pow10(scale);
    if (whole > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max() / f))
        return false;
    // The scaled whole part, the fraction and the rounding may still pass the 64-bit range.
    std::int64_t v = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(whole), f, &v) ||
        __builtin_add_overflow(v, fraction + (roundUp ? 1 : 0), &v))
        return false;
    out = negative ? -v : v;
    return true;
}

SqlValue literalNumber(std::string_view digits, SqlType& type) {
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        type = SqlType::of(BaseType::VarBinary);
        type.length = -1;
        std::vector<unsigned char> bytes;
        auto nibble = [](char c) {
            return static_cast<unsigned char>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        };
        std::string_view hex = digits.substr(2);
        if (hex.size() % 2)
            bytes.push_back(nibble(hex[0])), hex.remove_prefix(1);
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<unsigned char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
        return bytes;
    }
    if (digits.find_first_of("eE") != std::string_view::npos) {
        type = SqlType::of(BaseType::Float);
        return std::strtod(std::string(digits).c_str(), nullptr);
    }
    // An integer within int is int; any other exact number of up to 38 digits is
    // decimal(p, s) with its own digits and places (2147483648 is decimal(10,0), 0.25 is
    // decimal(2,2)); past 38 digits it is float.
    const auto dot = digits.find('.');
    const int places = dot == std::string_view::npos ? 0 : static_cast<int>(digits.size() - dot - 1);
    Int128 v = 0;
    int whole = 0;
    if (places > kMaxPrecision || !parseWide(digits, places, v, &whole)) {
        type = SqlType::of(BaseType::Float);
        return std::strtod(std::string(digits).c_str(), nullptr);
    }
    if (dot == std::string_view::npos && v <= 2147483647) {
        type = SqlType::of(BaseType::Int);
        return static_cast<std::int64_t>(v);
    }
    type = SqlType::decimal(std::max(whole + places, 1), places);
    if (type.precision < whole + places || type.precision < places) {
        type = SqlType::of(BaseType::Float);
        return std::strtod(std::string(digits).c_str(), nullptr);
    }
    return storeWide(v);
}

namespace {

std::string typeLabel(const SqlType& t) {
    return t.base == BaseType::Null ? "int" : t.name();
}

// The type's name as SQL Server's conversion messages give it.
std::string messageName(const SqlType& t) {
    return t.base == BaseType::Decimal ? std::string("numeric") : typeLabel(t);
}

std::string floatText(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// An exact number that does not fit an integer type: 220 for tinyint and smallint reached from
// another integer type (with the value), otherwise 8115.
[[noreturn]] void integerOverflow(Int128 v, const SqlType& from, const SqlType& to) {
    if ((to.base == BaseType::TinyInt || to.base == BaseType::SmallInt) && from.isInteger())
        throw Error(220, "Arithmetic overflow error for data type " + to.name() +
                             ", value = " + wideText(v, 0) + ".");
    throw errors::overflow(to.name());
}

[[noreturn]] void scaledOverflow(const SqlType& from, const SqlType& to) {
    throw Error(8115, "Arithmetic overflow error converting " +
                          (from.isInteger() && to.base != BaseType::Decimal ? std::string("expression")
                                                                            : messageName(from)) +
                          " to data type " + messageName(to) + ".");
}

std::int64_t checkRange(Int128 v, const SqlType& from, const SqlType& to) {
    if (to.base == BaseType::Bit)
        return v != 0 ? 1 : 0;
    if (!fitsType(v, to))
        integerOverflow(v, from, to);
    return static_cast<std::int64_t>(v);
}

// A float as the unscaled value of an exact type; 232 (integers) or 8115 when it does not fit.
Int128 floatToExact(double d, const SqlType& to) {
    const int scale = to.isScaled() ? to.scale : 0;
    const double scaled = to.isScaled() ? std::round(d * std::pow(10.0, scale)) : std::trunc(d);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e38) {
        if (to.isInteger()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.6f", d);
            throw Error(232, "Arithmetic overflow error for type " + to.name() + ", value = " + buf + ".");
        }
        scaledOverflow(SqlType::of(BaseType::Float), to);
    }
    const auto v = static_cast<Int128>(scaled);
    if (to.base != BaseType::Bit && !fitsType(v, to)) {
        if (to.isInteger()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.6f", d);
            throw Error(232, "Arithmetic overflow error for type " + to.name() + ", value = " + buf + ".");
        }
        scaledOverflow(SqlType::of(BaseType::Float), to);
    }
    return v;
}

std::string fitLength(std::string s, const SqlType& to) {
    if (to.length <= 0)
        return s;
    const std::size_t length = utf8Length(s);
    const auto wanted = static_cast<std::size_t>(to.length);
    if (length > wanted)
        s = std::string(utf8Prefix(s, wanted));
    else if (to.base == BaseType::Char || to.base == BaseType::NChar)
        s.append(wanted - length, ' '); // char(n) and nchar(n) hold n characters, blank-padded
    return s;
}

// Whether text is a plain decimal number: sign, digits, one point, digits.
bool isDecimalText(std::string_view t) {
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
        t.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Byte length of the currency symbol that text starts with (UTF-8), 0 when none: the symbols
// money and smallmoney accept before their digits ($, ¢, £, ¤, ¥, €, the other currency signs of
// U+20A0..U+20B1, ৲, ৳, ฿, ៛, ﷼ and the full-width and small forms).
std::size_t currencySymbolLength(std::string_view t) {
    if (t.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(t[0]);
    if (b0 == '$')
        return 1;
    char32_t cp = 0;
    std::size_t n = 0;
    if (b0 >= 0xC0 && b0 < 0xE0 && t.size() >= 2) {
        cp = static_cast<char32_t>((b0 & 0x1F) << 6 | (static_cast<unsigned char>(t[1]) & 0x3F));
        n = 2;
    } else if (b0 >= 0xE0 && b0 < 0xF0 && t.size() >= 3) {
        cp = static_cast<char32_t>((b0 & 0x0F) << 12 | (static_cast<unsigned char>(t[1]) & 0x3F) << 6 |
                                   (static_cast<unsigned char>(t[2]) & 0x3F));
        n = 3;
    } else {
        return 0;
    }
    const bool symbol = (cp >= 0xA2 && cp <= 0xA5) || cp == 0x9F2 || cp == 0x9F3 || cp == 0xE3F ||
                        cp == 0x17DB || (cp >= 0x20A0 && cp <= 0x20B1) || cp == 0xFDFC || cp == 0xFE69 ||
                        cp == 0xFF04 || cp == 0xFFE0 || cp == 0xFFE1 || cp == 0xFFE5 || cp == 0xFFE6;
    return symbol ? n : 0;
}

// Money text as a plain decimal: one currency symbol before or after the sign and the commas
// grouping the whole part ("$1,234.56", "-¥4.91") dropped, as SQL Server reads money.
std::string plainMoneyText(std::string_view t) {
    std::string out;
    auto skipSymbol = [&] { t.remove_prefix(currencySymbolLength(t)); };
    const std::size_t symbol = currencySymbolLength(t);
    t.remove_prefix(symbol);
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        out += t[0];
        t.remove_prefix(1);
        if (symbol == 0)
            skipSymbol();
    }
    const std::size_t point = t.find('.');
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] != ',' || i > point)
            out += t[i];
        else if (i == 0)
            return std::string(t); // no digit before the first comma: not a number
    return out;
}

// Days from 1900-01-01 that datetime holds (1753-01-01 to 9999-12-31), and smalldatetime
// (1900-01-01 to 2079-06-06).
constexpr std::int64_t kFirstDay = -53690;
constexpr std::int64_t kLastDay = 2958463;
constexpr std::int64_t kLastSmallDay = 65535;

// A date-time in the stored form of `to`, at its precision: datetime rounds to 1/300 s,
// smalldatetime to the minute. nullopt when the rounded value lies outside the type's range.
std::optional<std::string> storeDateTime(const DateTimeParts& p, const SqlType& to) {
    switch (to.base) {
    case BaseType::Date:
        return formatDate(p);
    case BaseType::DateTime: {
        const DateTimeParts r = roundToDateTime(p);
        if (r.year < 1753)
            return std::nullopt;
        return formatDateTime(r);
    }
    case BaseType::SmallDateTime: {
        const DateTimeParts r = roundToSmallDateTime(p);
        const std::int64_t day = toMilliseconds(r) / 86400000;
        if (r.year < 1900 || day > kLastSmallDay)
            return std::nullopt;
        return formatDateTime(r);
    }
    default:
        return formatDateTime(p);
    }
}

// Text read as a date-time (in a CONVERT style's date order when there is one): 241 for text that
// is no date (or more than three digits of a second for datetime), 242 for a date outside the type.
SqlValue dateFromText(const std::string& s, const SqlType& from, const SqlType& to, int style) {
    bool outOfRange = false;
    const auto p = parseDateTime(s, dateOrderOfStyle(style < 0 ? 0 : style), &outOfRange);
    const Error range(242, "The conversion of a " + (from.isString() ? from.name() : std::string("varchar")) +
                               " data type to a " + to.name() +
                               " data type resulted in an out-of-range value.");
    if (!p) {
        if (outOfRange)
            throw range;
        throw errors::dateConversion();
    }
    if (p->fractionDigits > 3 && (to.base == BaseType::DateTime || to.base == BaseType::SmallDateTime))
        throw errors::dateConversion();
    auto stored = storeDateTime(*p, to);
    if (!stored)
        throw range;
    return *stored;
}

// Days since 1900-01-01 (with the time as a fraction) as a date-time of type `to`; 8115 outside
// its range. date takes no numbers (529).
SqlValue dateFromDays(double days, const SqlType& from, const SqlType& to) {
    if (to.base == BaseType::Date || to.base == BaseType::DateTime2)
        throw Error(529, "Explicit conversion from data type " + from.name() + " to " + to.name() +
                             " is not allowed.");
    if (!std::isfinite(days) || days < static_cast<double>(kFirstDay) ||
        days >= static_cast<double>(kLastDay + 1))
        throw errors::overflow(to.name());
    auto stored = storeDateTime(fromMilliseconds(std::llround(days * 86400000.0)), to);
    if (!stored)
        throw errors::overflow(to.name());
    return *stored;
}

SqlValue fromText(const std::string& s, const SqlType& from, const SqlType& to, int style) {
    switch (to.storage()) {
    case Storage::Null:
    case Storage::Any:
    case Storage::Text:
        return fitLength(s, to);
    case Storage::Integer: {
        const std::string_view t = trimBlanks(s);
        if (to.base == BaseType::Bit) {
            if (equalsNoCase(t, "true"))
                return std::int64_t{1};
            if (equalsNoCase(t, "false"))
                return std::int64_t{0};
        }
        if (t.empty())
            return std::int64_t{0}; // SQL Server reads a blank string as 0
        Int128 v = 0;
        if (t.find('.') != std::string_view::npos || !isDecimalText(t))
            throw errors::conversion(s, typeLabel(from), typeLabel(to));
        if (!parseWide(t, 0, v) || (to.base != BaseType::Bit && !fitsType(v, to)))
            throw Error(248, "The conversion of the " + typeLabel(from) + " value '" + s + "' overflowed " +
                                 (to.base == BaseType::Int ? "an " : "a ") + to.name() + " column.");
        return v != 0 && to.base == BaseType::Bit ? std::int64_t{1} : static_cast<std::int64_t>(v);
    }
    case Storage::Scaled: {
        const bool money = to.base == BaseType::Money || to.base == BaseType::SmallMoney;
        std::string_view t = trimBlanks(s);
        if (money && t.empty())
            return std::int64_t{0};
        std::string plain;
        if (money) {
            plain = plainMoneyText(t);
            t = plain;
        }
        if (!isDecimalText(t)) {
            if (money)
                throw Error(235,
                            "Cannot convert a char value to money. The char value has incorrect syntax.");
            throw errors::numericConversion(typeLabel(from), "numeric");
        }
        Int128 v = 0;
        if (!parseWide(t, to.scale, v) || !fitsType(v, to))
            scaledOverflow(from, to);
        return storeWide(v);
    }
    case Storage::Real: {
        const std::string t(trimBlanks(s));
        char* end = nullptr;
        const double d = std::strtod(t.c_str(), &end);
        if (t.empty() || end != t.c_str() + t.size())
            throw errors::numericConversion(typeLabel(from), "float");
        return d;
    }
    case Storage::DateTime:
    case Storage::Date:
        return dateFromText(s, from, to, style);
    case Storage::Blob:
        return std::vector<unsigned char>(s.begin(), s.end());
    }
    return s;
}

// An exact number (integer, money or decimal, unscaled) to any type.
SqlValue fromExact(Int128 v, const SqlType& from, const SqlType& to) {
    const int fromScale = from.isScaled() ? from.scale : 0;
    const bool money = from.base == BaseType::Money || from.base == BaseType::SmallMoney;
    switch (to.storage()) {
    case Storage::Integer: {
        // money rounds to whole units, decimal drops its places.
        Int128 whole = v;
        if (fromScale > 0)
            whole = money ? *rescaleWide(v, fromScale, 0) : v / pow10Wide(fromScale);
        return checkRange(whole, from, to);
    }
    case Storage::Scaled: {
        const auto r = rescaleWide(v, fromScale, to.scale);
        if (!r || !fitsType(*r, to))
            scaledOverflow(from, to);
        return storeWide(*r);
    }
    case Storage::Real:
        return static_cast<double>(v) / std::pow(10.0, fromScale);
    case Storage::Text:
        // money shows two places, as CONVERT's default style does.
        if (money)
            return fitLength(wideText(*rescaleWide(v, fromScale, 2), 2), to);
        return fitLength(wideText(v, fromScale), to);
    case Storage::DateTime:
    case Storage::Date:
        if (v < kFirstDay * pow10Wide(fromScale) || v > (kLastDay + 1) * pow10Wide(fromScale))
            throw errors::overflow(to.name());
        return dateFromDays(static_cast<double>(v) / std::pow(10.0, fromScale), from, to);
    case Storage::Blob:
        return std::vector<unsigned char>{};
    default:
        return storeWide(v);
    }
}

// A date-time value to another type: text in a CONVERT style (0 by default, 23 for date), another
// date-time at its precision, or a number of days since 1900-01-01 (date takes no numbers).
SqlValue fromDateTime(const DateTimeParts& p, const SqlType& from, const SqlType& to, int style) {
    switch (to.storage()) {
    case Storage::Text: {
        const int st = style >= 0                         ? style
                       : from.base == BaseType::Date      ? 23
                       : from.base == BaseType::DateTime2 ? 121
                                                          : 0;
        auto text = formatDateTimeStyle(p, st);
        if (!text)
            throw Error(281, std::to_string(st) + " is not a valid style number when converting from " +
                                 from.name() + " to a character string.");
        return fitLength(*text, to);
    }
    case Storage::DateTime:
    case Storage::Date: {
        auto stored = storeDateTime(p, to);
        if (!stored)
            throw Error(242, "The conversion of a " + from.name() + " data type to a " + to.name() +
                                 " data type resulted in an out-of-range value.");
        return *stored;
    }
    case Storage::Integer:
    case Storage::Scaled:
    case Storage::Real: {
        if (from.base == BaseType::Date || from.base == BaseType::DateTime2)
            throw Error(529, "Explicit conversion from data type " + from.name() + " to " + to.name() +
                                 " is not allowed.");
        const double days = static_cast<double>(toMilliseconds(p)) / 86400000.0;
        if (to.storage() == Storage::Real)
            return days;
        // Whole types take the nearest day (noon rounds up).
        const double value = to.isInteger() && to.base != BaseType::Bit ? std::floor(days + 0.5) : days;
        return convertValue(value, SqlType::of(BaseType::Float), to);
    }
    case Storage::Blob:
        return std::vector<unsigned char>{};
    default:
        return formatDateTime(p);
    }
}

} // namespace

SqlValue convertValue(const SqlValue& value, const SqlType& from, const SqlType& to, int style) {
    if (std::holds_alternative<std::monostate>(value))
        return value;
    const Storage target = to.storage();
    if (target == Storage::Any || target == Storage::Null)
        return value;
    if (const auto* s = std::get_if<std::string>(&value)) {
        const Storage source = from.storage();
        if (source == Storage::DateTime || source == Storage::Date) {
            if (const auto p = parseDateTime(*s))
                return fromDateTime(*p, from, to, style);
        }
        return fromText(*s, from, to, style);
    }
    if (const auto* blob = std::get_if<std::vector<unsigned char>>(&value)) {
        if (from.isScaled() && blob->size() == static_cast<std::size_t>(kWideBytes))
            return fromExact(wideFromBytes(blob->data()), from, to);
        if (target == Storage::Blob)
            return value;
        if (target == Storage::Text)
            return std::string(blob->begin(), blob->end());
        throw Error(529, "Explicit conversion from data type varbinary to " + to.name() + " is not allowed.");
    }
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return fromExact(*i, from, to);
    const double d = std::get<double>(value);
    switch (target) {
    case Storage::Integer:
        if (to.base == BaseType::Bit)
            return std::int64_t{d != 0.0 ? 1 : 0};
        return static_cast<std::int64_t>(floatToExact(d, to));
    case Storage::Scaled:
        return storeWide(floatToExact(d, to));
    case Storage::Real:
        return d;
    case Storage::Text:
        return fitLength(floatText(d), to);
    case Storage::DateTime:
    case Storage::Date:
        return dateFromDays(d, from, to);
    default:
        return value;
    }
}

Value toPublicValue(const SqlValue& value, const SqlType& type) {
    if (std::holds_alternative<std::monostate>(value))
        return std::monostate{};
    switch (type.storage()) {
    case Storage::Scaled:
        if (const auto v = loadWide(value))
            return Decimal{*v, type.scale};
        if (const auto* d = std::get_if<double>(&value))
            return Decimal{floatToExact(*d, type), type.scale};
        break;
    case Storage::Integer:
        if (const auto* d = std::get_if<double>(&value))
            return static_cast<std::int64_t>(*d);
        break;
    case Storage::Real:
        if (const auto* i = std::get_if<std::int64_t>(&value))
            return static_cast<double>(*i);
        break;
    default:
        break;
    }
    return std::visit([](const auto& v) -> Value { return v; }, value);
}

std::string valueText(const SqlValue& value, const SqlType& type) {
    if (std::holds_alternative<std::monostate>(value))
        return {};
    if (type.storage() == Storage::DateTime || type.storage() == Storage::Date) {
        if (const auto* s = std::get_if<std::string>(&value)) {
            if (const auto p = parseDateTime(*s))
                return type.storage() == Storage::Date ? formatDate(*p) : *formatDateTimeStyle(*p, 0);
            return *s;
        }
    }
    const SqlValue text = convertValue(value, type, SqlType::varchar(-1));
    if (const auto* s = std::get_if<std::string>(&text))
        return *s;
    return {};
}

} // namespace tsql
