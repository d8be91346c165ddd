// Column metadata, row encoding and the conversions between the engine's values and the wire's.
#include "Results.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tds {

namespace {

enum TypeByte : std::uint8_t {
    kIntN = 0x26,
    kDateN = 0x28,
    kBitN = 0x68,
    kDecimalN = 0x6A,
    kFloatN = 0x6D,
    kMoneyN = 0x6E,
    kDateTimeN = 0x6F,
    kBigVarBinary = 0xA5,
    kBigVarChar = 0xA7,
    kNVarChar = 0xE7,
};

constexpr std::uint64_t kPlpNull = ~std::uint64_t{0};
constexpr std::uint16_t kFlagsNullable = 0x0001 | 0x0008; // nullable, updatability unknown

using Int128 = __int128;

std::uint8_t decimalBytes(int precision) {
    if (precision <= 9)
        return 5;
    if (precision <= 19)
        return 9;
    if (precision <= 28)
        return 13;
    return 17;
}

Int128 pow10(int n) {
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// value * 10^scale, rounded half away from zero.
Int128 scaled(const tsql::Value& value, int scale) {
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return Int128(*i) * pow10(scale);
    if (const auto* d = std::get_if<tsql::Decimal>(&value)) {
        if (d->scale <= scale)
            return Int128(d->unscaled) * pow10(scale - d->scale);
        const Int128 divisor = pow10(d->scale - scale);
        Int128 q = Int128(d->unscaled) / divisor;
        const Int128 r = Int128(d->unscaled) % divisor;
        if (r * 2 >= divisor)
            ++q;
        else if (r * 2 <= -divisor)
            --q;
        return q;
    }
    if (const auto* f = std::get_if<double>(&value))
        return static_cast<Int128>(std::llround(*f * static_cast<double>(pow10(scale))));
    if (const auto* s = std::get_if<std::string>(&value)) {
        // Decimal text: sign, digits, point, digits.
        bool negative = false;
        Int128 whole = 0;
        int fraction = -1;
        for (const char c : *s) {
            if (c == '-')
                negative = true;
            else if (c == '.')
                fraction = 0;
            else if (c >= '0' && c <= '9' && fraction < scale) {
                whole = whole * 10 + (c - '0');
                if (fraction >= 0)
                    ++fraction;
            }
        }
        whole *= pow10(scale - std::max(fraction, 0));
        return negative ? -whole : whole;
    }
    return 0;
}

std::int64_t asInteger(const tsql::Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i;
    return static_cast<std::int64_t>(scaled(value, 0));
}

double asDouble(const tsql::Value& value) {
    if (const auto* f = std::get_if<double>(&value))
        return *f;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<tsql::Decimal>(&value))
        return d->toDouble();
    if (const auto* s = std::get_if<std::string>(&value)) {
        double v = 0;
        std::from_chars(s->data(), s->data() + s->size(), v);
        return v;
    }
    return 0;
}

std::string asText(const tsql::Value& value) {
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<tsql::Decimal>(&value))
        return d->toString();
    if (const auto* f = std::get_if<double>(&value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", *f);
        return text;
    }
    if (const auto* b = std::get_if<std::vector<unsigned char>>(&value)) {
        static const char digits[] = "0123456789ABCDEF";
        std::string text = "0x";
        for (const unsigned char c : *b) {
            text.push_back(digits[c >> 4]);
            text.push_back(digits[c & 15]);
        }
        return text;
    }
    return {};
}

// The value's text without a copy when it is text already.
const std::string& textOf(const tsql::Value& value, std::string& scratch) {
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    scratch = asText(value);
    return scratch;
}

void writePlp(ByteWriter& w, std::span<const std::uint8_t> data) {
    w.u64(data.size());
    if (!data.empty()) {
        w.u32(static_cast<std::uint32_t>(data.size()));
        w.raw(data);
    }
    w.u32(0);
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Character or binary data: a PLP stream in (max) columns, else a two-byte length.
void writeVariable(ByteWriter& w, const WireColumn& column, std::span<const std::uint8_t> data) {
    if (column.maxBytes == kMaxLength) {
        writePlp(w, data);
        return;
    }
    if (data.size() > column.maxBytes)
        throw std::length_error("a value of " + std::to_string(data.size()) + " bytes does not fit column '" +
                                column.name + "' of " + std::to_string(column.maxBytes) + " bytes");
    w.u16(static_cast<std::uint16_t>(data.size()));
    w.raw(data);
}

// Text as UTF-16 written straight into the row, its length put in front afterwards.
void writeUtf16(ByteWriter& w, const WireColumn& column, std::string_view text) {
    if (column.maxBytes == kMaxLength) {
        Bytes utf16;
        appendUtf16(utf16, text);
        writePlp(w, utf16);
        return;
    }
    const std::size_t at = w.size();
    w.u16(0);
    appendUtf16(w.bytes(), text);
    const std::size_t bytes = w.size() - at - 2;
    if (bytes > column.maxBytes)
        throw std::length_error("a value of " + std::to_string(bytes) + " bytes does not fit column '" +
                                column.name + "' of " + std::to_string(column.maxBytes) + " bytes");
    w.patchU16(at, static_cast<std::uint16_t>(bytes));
}

void writeValue(ByteWriter& w, const WireColumn& column, const tsql::Value& value, CodePage& codePage) {
    switch (column.type) {
    case WireType::Int: {
        const std::int64_t v = asInteger(value);
        w.u8(column.size);
        for (int i = 0; i < column.size; ++i)
            w.u8(static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
        return;
    }
    case WireType::Bit:
        w.u8(1);
        w.u8(asInteger(value) != 0 ? 1 : 0);
        return;
    case WireType::Money: {
        const auto v = static_cast<std::int64_t>(scaled(value, 4));
        w.u8(column.size);
        if (column.size == 4) {
            w.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
        } else {
            w.u32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
            w.u32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFF));
        }
        return;
    }
    case WireType::Decimal: {
        const Int128 v = scaled(value, column.scale);
        const std::uint8_t bytes = decimalBytes(column.precision);
        w.u8(bytes);
        w.u8(v < 0 ? 0 : 1);
        auto magnitude = static_cast<unsigned __int128>(v < 0 ? -v : v);
        for (int i = 1; i < bytes; ++i) {
            w.u8(static_cast<std::uint8_t>(magnitude & 0xFF));
            magnitude >>= 8;
        }
        return;
    }
    case WireType::Float: {
        const double v = asDouble(value);
        w.u8(column.size);
        if (column.size == 4) {
            const float f = static_cast<float>(v);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            w.u32(bits);
        } else {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, 8);
            w.u64(bits);
        }
        return;
    }
    case WireType::DateTime: {
        std::string scratch;
        const DateTimeParts parts = parseDateTime(textOf(value, scratch)).value_or(DateTimeParts{});
        w.u8(column.size);
        if (column.size == 4) {
            std::uint32_t minutes = (parts.ticks + 9000) / 18000; // nearest minute
            std::int32_t days = parts.days;
            if (minutes >= 1440) {
                minutes -= 1440;
                ++days;
            }
            w.u16(static_cast<std::uint16_t>(days));
            w.u16(static_cast<std::uint16_t>(minutes));
        } else {
            w.u32(static_cast<std::uint32_t>(parts.days));
            w.u32(parts.ticks);
        }
        return;
    }
    case WireType::Date: {
        std::string scratch;
        const DateTimeParts parts = parseDateTime(textOf(value, scratch)).value_or(DateTimeParts{});
        const std::uint32_t days =
            static_cast<std::uint32_t>(parts.days + 693595); // 0001-01-01 .. 1900-01-01
        w.u8(3);
        w.u8(days & 0xFF);
        w.u8((days >> 8) & 0xFF);
        w.u8((days >> 16) & 0xFF);
        return;
    }
    case WireType::VarChar: {
        std::string scratch;
        writeVariable(w, column, bytesOf(codePage.encode(textOf(value, scratch))));
        return;
    }
    case WireType::NVarChar: {
        std::string scratch;
        writeUtf16(w, column, textOf(value, scratch));
        return;
    }
    case WireType::VarBinary:
        if (const auto* b = std::get_if<std::vector<unsigned char>>(&value))
            writeVariable(w, column, *b);
        else
            writeVariable(w, column, bytesOf(asText(value)));
        return;
    }
}

void writeNull(ByteWriter& w, const WireColumn& column) {
    switch (column.type) {
    case WireType::VarChar:
    case WireType::NVarChar:
    case WireType::VarBinary:
        if (column.maxBytes == kMaxLength)
            w.u64(kPlpNull);
        else
            w.u16(0xFFFF);
        return;
    default:
        w.u8(0);
    }
}

// Bytes on the wire of a column of length characters (0 unknown, -1 max).
std::uint16_t byteLength(int length, int bytesPerCharacter) {
    if (length == 0)
        return 8000;
    if (length < 0 || length * bytesPerCharacter > 8000)
        return kMaxLength;
    return static_cast<std::uint16_t>(length * bytesPerCharacter);
}

} // namespace

WireColumn wireColumn(const tsql::Column& column) {
    WireColumn c;
    c.name = column.name;
    const std::string& t = column.type;
    if (t == "int" || t == "bigint" || t == "smallint" || t == "tinyint") {
        c.type = WireType::Int;
        c.size = t == "int" ? 4 : t == "bigint" ? 8 : t == "smallint" ? 2 : 1;
    } else if (t == "bit") {
        c.type = WireType::Bit;
        c.size = 1;
    } else if (t == "money" || t == "smallmoney") {
        c.type = WireType::Money;
        c.size = t == "money" ? 8 : 4;
    } else if (t == "decimal" || t == "numeric") {
        c.type = WireType::Decimal;
        c.precision =
            static_cast<std::uint8_t>(column.precision > 0 && column.precision <= 38 ? column.precision : 38);
        c.scale = static_cast<std::uint8_t>(std::clamp(column.scale, 0, static_cast<int>(c.precision)));
    } else if (t == "float" || t == "real") {
        c.type = WireType::Float;
        c.size = t == "float" ? 8 : 4;
    } else if (t == "datetime" || t == "datetime2" || t == "smalldatetime") {
        c.type = WireType::DateTime;
        c.size = t == "smalldatetime" ? 4 : 8; // datetime2 travels as datetime
    } else if (t == "date") {
        c.type = WireType::Date;
    } else if (t == "varchar" || t == "char" || t == "text") {
        c.type = WireType::VarChar;
        c.maxBytes = byteLength(t == "text" ? -1 : column.length, 1);
    } else if (t == "varbinary" || t == "binary" || t == "image") {
        c.type = WireType::VarBinary;
        c.maxBytes = byteLength(t == "image" ? -1 : column.length, 1);
    } else {
        c.type = WireType::NVarChar;
        const bool known = t == "nvarchar" || t == "nchar" || t == "uniqueidentifier";
        c.maxBytes = byteLength(t == "ntext" ? -1 : known ? column.length : 0, 2);
    }
    return c;
}

void writeColMetadata(ByteWriter& w, const std::vector<WireColumn>& columns) {
    w.u8(static_cast<std::uint8_t>(Token::ColMetadata));
    w.u16(static_cast<std::uint16_t>(columns.size()));
    for (const WireColumn& c : columns) {
        w.u32(0); // user type
        w.u16(kFlagsNullable);
        switch (c.type) {
        case WireType::Int:
            w.u8(kIntN);
            w.u8(c.size);
            break;
        case WireType::Bit:
            w.u8(kBitN);
            w.u8(1);
            break;
        case WireType::Money:
            w.u8(kMoneyN);
            w.u8(c.size);
            break;
        case WireType::Decimal:
            w.u8(kDecimalN);
            w.u8(decimalBytes(c.precision));
            w.u8(c.precision);
            w.u8(c.scale);
            break;
        case WireType::Float:
            w.u8(kFloatN);
            w.u8(c.size);
            break;
        case WireType::DateTime:
            w.u8(kDateTimeN);
            w.u8(c.size);
            break;
        case WireType::Date:
            w.u8(kDateN);
            break;
        case WireType::VarChar:
        case WireType::NVarChar:
            w.u8(c.type == WireType::VarChar ? kBigVarChar : kNVarChar);
            w.u16(c.maxBytes);
            w.raw(kCollation);
            break;
        case WireType::VarBinary:
            w.u8(kBigVarBinary);
            w.u16(c.maxBytes);
            break;
        }
        w.bVarchar(c.name);
    }
}

void writeRow(ByteWriter& w, const std::vector<WireColumn>& columns, const std::vector<tsql::Value>& values,
              CodePage& codePage) {
    const bool hasNull = std::any_of(values.begin(), values.end(), [](const tsql::Value& v) {
        return std::holds_alternative<std::monostate>(v);
    });
    const std::size_t count = std::min(columns.size(), values.size());
    if (hasNull) {
        w.u8(static_cast<std::uint8_t>(Token::NbcRow));
        Bytes bitmap((columns.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (i >= count || std::holds_alternative<std::monostate>(values[i]))
                bitmap[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        w.raw(bitmap);
        for (std::size_t i = 0; i < count; ++i)
            if (!std::holds_alternative<std::monostate>(values[i]))
                writeValue(w, columns[i], values[i], codePage);
        return;
    }
    w.u8(static_cast<std::uint8_t>(Token::Row));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i < count)
            writeValue(w, columns[i], values[i], codePage);
        else
            writeNull(w, columns[i]);
    }
}

std::int32_t daysFrom1900(int year, int month, int day) {
    // Days from civil (proleptic Gregorian), shifted so that 1900-01-01 is day 0.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25567;
}

void civilFrom1900(std::int32_t days, int& year, int& month, int& day) {
    const int z = days - 25567 + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2);
}

std::optional<DateTimeParts> parseDateTime(std::string_view text) {
    // yyyy-mm-dd[ hh:mm:ss[.f...]], read digit by digit: this runs for every date-time sent.
    std::size_t i = 0;
    const auto number = [&](std::size_t maxDigits, int& out) {
        const std::size_t start = i;
        out = 0;
        while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
            out = out * 10 + (text[i++] - '0');
        return i > start;
    };
    const auto expect = [&](char c) {
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    if (!number(4, year) || !expect('-') || !number(2, month) || !expect('-') || !number(2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    if (expect(' ') || expect('T')) {
        if (!number(2, hour) || !expect(':') || !number(2, minute))
            return std::nullopt;
        if (expect(':') && !number(2, second))
            return std::nullopt;
        if (expect('.')) {
            int digits = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                if (digits < 3)
                    millis = millis * 10 + (text[i] - '0');
                ++digits;
                ++i;
            }
            for (; digits < 3; ++digits)
                millis *= 10;
        }
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    DateTimeParts parts;
    parts.days = daysFrom1900(year, month, day);
    const std::int64_t ms = ((hour * 60 + minute) * 60 + second) * 1000LL + millis;
    std::int64_t ticks = (ms * 3 + 5) / 10;
    if (ticks >= 300LL * 86400) {
        ticks -= 300LL * 86400;
        ++parts.days;
    }
    parts.ticks = static_cast<std::uint32_t>(ticks);
    return parts;
}

std::string formatDateTime(std::int32_t days, std::uint32_t ticks) {
    int year = 0, month = 0, day = 0;
    civilFrom1900(days, year, month, day);
    const std::uint64_t ms = (static_cast<std::uint64_t>(ticks) * 10 + 1) / 3;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02u:%02u:%02u.%03u", year, month, day,
                  static_cast<unsigned>(ms / 3600000), static_cast<unsigned>(ms / 60000 % 60),
                  static_cast<unsigned>(ms / 1000 % 60), static_cast<unsigned>(ms % 1000));
    return text;
}

} // namespace tds
