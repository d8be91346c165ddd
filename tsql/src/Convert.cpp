#include "Convert.h"

#include "DateTime.h"
#include "Errors.h"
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
    const auto dot = digits.find('.');
    if (digits.find_first_of("eE") != std::string_view::npos) {
        type = SqlType::of(BaseType::Float);
        return std::strtod(std::string(digits).c_str(), nullptr);
    }
    if (dot == std::string_view::npos) {
        std::int64_t v = 0;
        if (!parseScaled(digits, 0, v)) {
            type = SqlType::of(BaseType::Float);
            return std::strtod(std::string(digits).c_str(), nullptr);
        }
        type = SqlType::of(v > 2147483647 ? BaseType::BigInt : BaseType::Int);
        return v;
    }
    const int scale = std::min(static_cast<int>(digits.size() - dot - 1), 18);
    type = SqlType::decimal(std::max(static_cast<int>(digits.size()) - 1, scale + 1), scale);
    std::int64_t v = 0;
    if (!parseScaled(digits, scale, v)) {
        type = SqlType::of(BaseType::Float);
        return std::strtod(std::string(digits).c_str(), nullptr);
    }
    return v;
}

namespace {

std::string typeLabel(const SqlType& t) {
    return t.base == BaseType::Null ? "int" : t.name();
}

std::string scaledText(std::int64_t v, int scale, int shownScale) {
    const std::int64_t r = rescale(v, scale, shownScale);
    std::string s =
        std::to_string(r < 0 ? -static_cast<unsigned long long>(r) : static_cast<unsigned long long>(r));
    if (shownScale > 0) {
        if (static_cast<int>(s.size()) <= shownScale)
            s.insert(0, static_cast<std::size_t>(shownScale - static_cast<int>(s.size()) + 1), '0');
        s.insert(s.size() - static_cast<std::size_t>(shownScale), 1, '.');
    }
    if (r < 0)
        s.insert(0, 1, '-');
    return s;
}

std::string floatText(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

std::int64_t checkRange(std::int64_t v, const SqlType& to) {
    std::int64_t lo = std::numeric_limits<std::int64_t>::min();
    std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    switch (to.base) {
    case BaseType::Bit:
        return v != 0 ? 1 : 0;
    case BaseType::TinyInt:
        lo = 0;
        hi = 255;
        break;
    case BaseType::SmallInt:
        lo = -32768;
        hi = 32767;
        break;
    case BaseType::Int:
        lo = -2147483648LL;
        hi = 2147483647LL;
        break;
    default:
        break;
    }
    if (v < lo || v > hi)
        throw errors::overflow(to.name());
    return v;
}

std::int64_t doubleToInt(double d, const SqlType& to) {
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        throw errors::overflow(to.name());
    return static_cast<std::int64_t>(d);
}

std::string fitLength(std::string s, const SqlType& to) {
    if (to.length > 0 && utf8Length(s) > static_cast<std::size_t>(to.length))
        s = std::string(utf8Prefix(s, static_cast<std::size_t>(to.length)));
    return s;
}

SqlValue fromText(const std::string& s, const SqlType& from, const SqlType& to) {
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
        std::int64_t v = 0;
        if (t.empty())
            return std::int64_t{0}; // SQL Server reads a blank string as 0
        if (t.find('.') != std::string_view::npos || !parseScaled(t, 0, v))
            throw errors::conversion(s, typeLabel(from), typeLabel(to));
        return checkRange(v, to);
    }
    case Storage::Scaled: {
        std::int64_t v = 0;
        const bool money = to.base == BaseType::Money || to.base == BaseType::SmallMoney;
        if (money && trimBlanks(s).empty())
            return std::int64_t{0};
        if (!parseScaled(s, to.scale, v)) {
            if (money)
                throw Error(235,
                            "Cannot convert a char value to money. The char value has incorrect syntax.");
            throw errors::numericConversion(typeLabel(from), "numeric");
        }
        return v;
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
    case Storage::Date: {
        const auto p = parseDateTime(s);
        if (!p)
            throw errors::dateConversion();
        return to.storage() == Storage::Date ? formatDate(*p) : formatDateTime(*p);
    }
    case Storage::Blob:
        return std::vector<unsigned char>(s.begin(), s.end());
    }
    return s;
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
            const auto p = parseDateTime(*s);
            if (target == Storage::Text && p) {
                int st = style < 0 ? 0 : style;
                if (source == Storage::Date && style < 0)
                    st = 23;
                if (auto text = formatDateTimeStyle(*p, st))
                    return fitLength(*text, to);
                return fitLength(formatDateTime(*p), to);
            }
            if (target == Storage::Date && p)
                return formatDate(*p);
            if (target == Storage::DateTime && p)
                return formatDateTime(*p);
            if (target == Storage::Real && p)
                return static_cast<double>(toMilliseconds(*p)) / 86400000.0;
        }
        return fromText(*s, from, to);
    }
    if (const auto* blob = std::get_if<std::vector<unsigned char>>(&value)) {
        if (target == Storage::Blob)
            return value;
        if (target == Storage::Text)
            return std::string(blob->begin(), blob->end());
        throw Error(529, "Explicit conversion from data type varbinary to " + to.name() + " is not allowed.");
    }
    // Numbers: int64 holds integers and scaled values, double holds float and real.
    const int fromScale = from.storage() == Storage::Scaled ? from.scale : 0;
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        const std::int64_t v = *i;
        switch (target) {
        case Storage::Integer:
            if (fromScale > 0) {
                const bool money = from.base == BaseType::Money || from.base == BaseType::SmallMoney;
                return checkRange(money ? rescale(v, fromScale, 0) : v / pow10(fromScale), to);
            }
            return checkRange(v, to);
        case Storage::Scaled:
            return rescale(v, fromScale, to.scale);
        case Storage::Real:
            return static_cast<double>(v) / static_cast<double>(pow10(fromScale));
        case Storage::Text: {
            if (fromScale > 0) {
                const bool money = from.base == BaseType::Money || from.base == BaseType::SmallMoney;
                return fitLength(scaledText(v, fromScale, money ? 2 : fromScale), to);
            }
            return fitLength(std::to_string(v), to);
        }
        case Storage::DateTime:
        case Storage::Date: {
            if (fromScale > 0)
                throw Error(529, "Explicit conversion from data type " + from.name() + " to " + to.name() +
                                     " is not allowed.");
            const DateTimeParts p = fromMilliseconds(v * 86400000);
            return target == Storage::Date ? formatDate(p) : formatDateTime(p);
        }
        case Storage::Blob:
            return std::vector<unsigned char>{};
        default:
            return value;
        }
    }
    const double d = std::get<double>(value);
    switch (target) {
    case Storage::Integer:
        return checkRange(doubleToInt(d, to), to);
    case Storage::Scaled: {
        const double scaled = std::round(d * static_cast<double>(pow10(to.scale)));
        return doubleToInt(scaled, to);
    }
    case Storage::Real:
        return d;
    case Storage::Text:
        return fitLength(floatText(d), to);
    case Storage::DateTime:
    case Storage::Date: {
        const DateTimeParts p = fromMilliseconds(static_cast<std::int64_t>(std::llround(d * 86400000.0)));
        return target == Storage::Date ? formatDate(p) : formatDateTime(p);
    }
    default:
        return value;
    }
}

Value toPublicValue(const SqlValue& value, const SqlType& type) {
    if (std::holds_alternative<std::monostate>(value))
        return std::monostate{};
    switch (type.storage()) {
    case Storage::Scaled:
        if (const auto* i = std::get_if<std::int64_t>(&value))
            return Decimal{*i, type.scale};
        if (const auto* d = std::get_if<double>(&value))
            return Decimal{
                static_cast<std::int64_t>(std::llround(*d * static_cast<double>(pow10(type.scale)))),
                type.scale};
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
