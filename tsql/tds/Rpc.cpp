// Parsing of RPC requests and their typed parameter values.
#include "Rpc.h"

#include "Results.h"

#include <cstdio>
#include <cstring>

namespace tds {

namespace {

constexpr std::uint64_t kPlpNull = ~std::uint64_t{0};

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string hexLiteral(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (const std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

std::string quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

std::int64_t signedLittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    const std::size_t bits = bytes.size() * 8;
    if (bits < 64 && bits > 0 && (v >> (bits - 1)) != 0)
        v |= ~std::uint64_t{0} << bits;
    return static_cast<std::int64_t>(v);
}

std::string decimalText(unsigned __int128 magnitude, bool negative, int scale) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (scale > 0) {
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<std::size_t>(scale + 1) - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
    }
    return negative ? "-" + digits : digits;
}

std::string dateText(std::span<const std::uint8_t> three) {
    const std::int32_t days = three[0] | (three[1] << 8) | (three[2] << 16);
    int y = 0, m = 0, d = 0;
    civilFrom1900(days - 693595, y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// A time of day in units of 10^-scale seconds, as hh:mm:ss.fffffff.
std::string timeText(std::span<const std::uint8_t> bytes, int scale) {
    std::uint64_t units = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        units |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    for (int s = scale; s < 7; ++s)
        units *= 10;
    const std::uint64_t seconds = units / 10000000;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60),
                  static_cast<unsigned>(units % 10000000 / 10000));
    return text;
}

struct TypeInfo {
    std::uint8_t type = 0;
    std::uint32_t maxLength = 0;
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    bool plp = false;
};

enum class LengthKind { Fixed, Byte, UShort, Long, Plp };

LengthKind lengthKind(const TypeInfo& info, std::size_t& fixedSize) {
    switch (info.type) {
    case 0x1F:
        fixedSize = 0;
        return LengthKind::Fixed;
    case 0x30:
    case 0x32:
        fixedSize = 1;
        return LengthKind::Fixed;
    case 0x34:
        fixedSize = 2;
        return LengthKind::Fixed;
    case 0x38:
    case 0x3A:
    case 0x3B:
    case 0x7A:
        fixedSize = 4;
        return LengthKind::Fixed;
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x7F:
        fixedSize = 8;
        return LengthKind::Fixed;
    case 0xA5:
    case 0xA7:
    case 0xAD:
    case 0xAF:
    case 0xE7:
    case 0xEF:
        return info.plp ? LengthKind::Plp : LengthKind::UShort;
    case 0x22:
    case 0x23:
    case 0x63:
        return LengthKind::Long;
    default:
        return LengthKind::Byte;
    }
}

TypeInfo readTypeInfo(ByteReader& r) {
    TypeInfo info;
    info.type = r.u8();
    switch (info.type) {
    case 0x1F:
    case 0x30:
    case 0x32:
    case 0x34:
    case 0x38:
    case 0x3A:
    case 0x3B:
    case 0x7A:
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x7F:
    case 0x28: // date
        break;
    case 0x29:
    case 0x2A:
    case 0x2B: // time, datetime2, datetimeoffset
        info.scale = r.u8();
        if (info.scale > 7)
            throw ProtocolError("time scale " + std::to_string(info.scale) + " above 7");
        break;
    case 0x24:
    case 0x26:
    case 0x68:
    case 0x6D:
    case 0x6E:
    case 0x6F:
    case 0x2F:
    case 0x27:
    case 0x2D:
    case 0x25:
        info.maxLength = r.u8();
        if (info.type == 0x2F || info.type == 0x27)
            r.skip(5); // collation
        break;
    case 0x37:
    case 0x3F:
    case 0x6A:
    case 0x6C: // decimal, numeric
        info.maxLength = r.u8();
        info.precision = r.u8();
        info.scale = r.u8();
        if (info.scale > 38 || info.maxLength > 17)
            throw ProtocolError("decimal of " + std::to_string(info.maxLength) + " bytes, scale " +
                                std::to_string(info.scale));
        break;
    case 0xA5:
    case 0xA7:
    case 0xAD:
    case 0xAF:
    case 0xE7:
    case 0xEF:
        info.maxLength = r.u16();
        info.plp = info.maxLength == 0xFFFF;
        if (info.type == 0xA7 || info.type == 0xAF || info.type == 0xE7 || info.type == 0xEF)
            r.skip(5); // collation
        break;
    case 0x22:
    case 0x23:
    case 0x63: // image, text, ntext
        info.maxLength = r.u32();
        if (info.type != 0x22)
            r.skip(5);
        break;
    default:
        throw ProtocolError("parameter of unsupported type 0x" + hexLiteral({&info.type, 1}).substr(2));
    }
    return info;
}

// The value's bytes; nullopt for NULL.
std::optional<Bytes> readValueBytes(ByteReader& r, const TypeInfo& info) {
    std::size_t fixed = 0;
    switch (lengthKind(info, fixed)) {
    case LengthKind::Fixed: {
        if (info.type == 0x1F)
            return std::nullopt;
        const auto b = r.take(fixed);
        return Bytes(b.begin(), b.end());
    }
    case LengthKind::Byte: {
        const std::uint8_t length = r.u8();
        if (length == 0 && info.type != 0x27 && info.type != 0x2F && info.type != 0x25 && info.type != 0x2D)
            return std::nullopt;
        const auto b = r.take(length);
        return Bytes(b.begin(), b.end());
    }
    case LengthKind::UShort: {
        const std::uint16_t length = r.u16();
        if (length == 0xFFFF)
            return std::nullopt;
        const auto b = r.take(length);
        return Bytes(b.begin(), b.end());
    }
    case LengthKind::Long: {
        const std::uint32_t length = r.u32();
        if (length == 0xFFFFFFFF)
            return std::nullopt;
        const auto b = r.take(length);
        return Bytes(b.begin(), b.end());
    }
    case LengthKind::Plp: {
        const std::uint64_t total = r.u64();
        if (total == kPlpNull)
            return std::nullopt;
        Bytes data;
        for (;;) {
            const std::uint32_t chunk = r.u32();
            if (chunk == 0)
                break;
            const auto b = r.take(chunk);
            data.insert(data.end(), b.begin(), b.end());
        }
        return data;
    }
    }
    return std::nullopt;
}

std::string sizedType(const char* name, std::uint32_t maxLength, std::uint32_t unit) {
    if (maxLength == 0xFFFF)
        return std::string(name) + "(max)";
    return std::string(name) + "(" + std::to_string(std::max<std::uint32_t>(1, maxLength / unit)) + ")";
}

// Fills the parameter's literal, type and plain value from its wire form.
void describe(RpcParam& p, const TypeInfo& info, const std::optional<Bytes>& value, CodePage& codePage) {
    const std::uint8_t t = info.type;
    const auto intType = [](std::size_t size) {
        return size == 1 ? "tinyint" : size == 2 ? "smallint" : size == 4 ? "int" : "bigint";
    };
    switch (t) {
    case 0x30:
    case 0x34:
    case 0x38:
    case 0x7F:
    case 0x26:
        p.type = intType(t == 0x26 ? info.maxLength : t == 0x30 ? 1 : t == 0x34 ? 2 : t == 0x38 ? 4 : 8);
        break;
    case 0x32:
    case 0x68:
        p.type = "bit";
        break;
    case 0x3B:
    case 0x3E:
    case 0x6D:
        p.type = (t == 0x3B || info.maxLength == 4) ? "real" : "float";
        break;
    case 0x3C:
    case 0x7A:
    case 0x6E:
        p.type = (t == 0x7A || info.maxLength == 4) ? "smallmoney" : "money";
        break;
    case 0x3A:
    case 0x3D:
    case 0x6F:
        p.type = (t == 0x3A || info.maxLength == 4) ? "smalldatetime" : "datetime";
        break;
    case 0x28:
        p.type = "date";
        break;
    case 0x29:
        p.type = "time";
        break;
    case 0x2A:
    case 0x2B:
        p.type = "datetime2";
        break;
    case 0x37:
    case 0x3F:
    case 0x6A:
    case 0x6C:
        p.type = "decimal(" + std::to_string(std::max<int>(1, info.precision)) + "," +
                 std::to_string(info.scale) + ")";
        break;
    case 0x24:
        p.type = "uniqueidentifier";
        break;
    case 0xE7:
    case 0xEF:
    case 0x63:
        p.type = sizedType("nvarchar", t == 0x63 ? 0xFFFF : info.maxLength, 2);
        break;
    case 0xA7:
    case 0xAF:
    case 0x23:
    case 0x2F:
    case 0x27:
        p.type = sizedType("varchar", t == 0x23 ? 0xFFFF : info.maxLength, 1);
        break;
    default:
        p.type = sizedType("varbinary", t == 0x22 ? 0xFFFF : info.maxLength, 1);
        break;
    }
    if (!value) {
        p.literal = "NULL";
        return;
    }
    const Bytes& v = *value;
    switch (t) {
    case 0x30:
    case 0x34:
    case 0x38:
    case 0x7F:
    case 0x26: {
        if (v.size() != 1 && v.size() != 2 && v.size() != 4 && v.size() != 8)
            throw ProtocolError("integer of " + std::to_string(v.size()) + " bytes");
        const std::int64_t n = t == 0x30 || (t == 0x26 && v.size() == 1) ? v.at(0) : signedLittleEndian(v);
        p.integer = n;
        p.literal = std::to_string(n);
        return;
    }
    case 0x32:
    case 0x68:
        if (v.size() != 1)
            throw ProtocolError("bit of " + std::to_string(v.size()) + " bytes");
        p.integer = v.at(0) != 0;
        p.literal = v.at(0) != 0 ? "1" : "0";
        return;
    case 0x3B:
    case 0x3E:
    case 0x6D: {
        char text[40];
        if (v.size() == 4) {
            float f = 0;
            std::memcpy(&f, v.data(), 4);
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
        } else if (v.size() == 8) {
            double d = 0;
            std::memcpy(&d, v.data(), 8);
            std::snprintf(text, sizeof text, "%.17g", d);
        } else {
            throw ProtocolError("float of " + std::to_string(v.size()) + " bytes");
        }
        p.literal =
            std::string(text).find_first_of("eE.") == std::string::npos ? std::string(text) + ".0" : text;
        if (p.literal.find_first_of("eE") != std::string::npos)
            p.literal = "CAST('" + std::string(text) + "' AS float)";
        return;
    }
    case 0x3C:
    case 0x7A:
    case 0x6E: {
        std::int64_t units = 0;
        if (v.size() == 4) {
            units = signedLittleEndian(v);
        } else if (v.size() == 8) {
            const auto high =
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(signedLittleEndian({v.data(), 4})));
            const auto low =
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(signedLittleEndian({v.data() + 4, 4})));
            units = static_cast<std::int64_t>((high << 32) | low);
        } else {
            throw ProtocolError("money of " + std::to_string(v.size()) + " bytes");
        }
        const bool negative = units < 0;
        const auto magnitude =
            static_cast<unsigned __int128>(negative ? -static_cast<__int128>(units) : units);
        p.literal = decimalText(magnitude, negative, 4);
        return;
    }
    case 0x3A:
    case 0x3D:
    case 0x6F: {
        std::string text;
        if (v.size() == 4) {
            const std::int32_t days = v[0] | (v[1] << 8);
            const std::uint32_t minutes = static_cast<std::uint32_t>(v[2] | (v[3] << 8));
            text = formatDateTime(days, minutes * 18000);
        } else if (v.size() == 8) {
            text = formatDateTime(static_cast<std::int32_t>(signedLittleEndian({v.data(), 4})),
                                  static_cast<std::uint32_t>(signedLittleEndian({v.data() + 4, 4})));
        } else {
            throw ProtocolError("datetime of " + std::to_string(v.size()) + " bytes");
        }
        p.literal = quoted(text);
        return;
    }
    case 0x28:
        if (v.size() != 3)
            throw ProtocolError("date of " + std::to_string(v.size()) + " bytes");
        p.literal = quoted(dateText(v));
        return;
    case 0x29:
        if (v.size() < 3 || v.size() > 5)
            throw ProtocolError("time of " + std::to_string(v.size()) + " bytes");
        p.literal = quoted(timeText(v, info.scale));
        return;
    case 0x2A:
    case 0x2B: {
        const std::size_t timeBytes = info.scale <= 2 ? 3 : info.scale <= 4 ? 4 : 5;
        if (v.size() < timeBytes + 3 || v.size() > timeBytes + 5)
            throw ProtocolError("datetime2 of " + std::to_string(v.size()) + " bytes");
        p.literal =
            quoted(dateText({v.data() + timeBytes, 3}) + " " + timeText({v.data(), timeBytes}, info.scale));
        return;
    }
    case 0x37:
    case 0x3F:
    case 0x6A:
    case 0x6C: {
        if (v.empty() || v.size() > 17)
            throw ProtocolError("decimal of " + std::to_string(v.size()) + " bytes");
        unsigned __int128 magnitude = 0;
        for (std::size_t i = v.size() - 1; i >= 1; --i)
            magnitude = (magnitude << 8) | v[i];
        p.literal = decimalText(magnitude, v[0] == 0, info.scale);
        return;
    }
    case 0x24: {
        if (v.size() != 16)
            throw ProtocolError("uniqueidentifier of " + std::to_string(v.size()) + " bytes");
        char text[40];
        std::snprintf(
            text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", v[3],
            v[2], v[1], v[0], v[5], v[4], v[7], v[6], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]);
        p.literal = quoted(text);
        return;
    }
    case 0xE7:
    case 0xEF:
    case 0x63:
        p.text = utf8FromUtf16(v);
        p.literal = unicodeLiteral(*p.text);
        return;
    case 0xA7:
    case 0xAF:
    case 0x23:
    case 0x2F:
    case 0x27:
        p.text = codePage.decode(v);
        p.literal = quoted(*p.text);
        return;
    default:
        p.literal = hexLiteral(v);
        return;
    }
}

} // namespace

std::string unicodeLiteral(std::string_view text) {
    return "N" + quoted(text);
}

std::span<const std::uint8_t> skipAllHeaders(std::span<const std::uint8_t> payload) {
    ByteReader r(payload);
    const std::uint32_t total = r.u32();
    if (total < 4 || total > payload.size())
        throw ProtocolError("ALL_HEADERS of " + std::to_string(total) + " bytes in a message of " +
                            std::to_string(payload.size()));
    return payload.subspan(total);
}

std::vector<RpcCall> parseRpc(std::span<const std::uint8_t> payload, CodePage& codePage) {
    ByteReader r(skipAllHeaders(payload));
    std::vector<RpcCall> calls;
    while (!r.atEnd()) {
        if (calls.size() >= 256)
            throw ProtocolError("more than 256 calls in one RPC message");
        RpcCall call;
        const std::uint16_t nameLength = r.u16();
        if (nameLength == 0xFFFF)
            call.procId = static_cast<ProcId>(r.u16());
        else
            call.procedure = lower(r.utf16(nameLength));
        r.skip(2); // option flags
        while (!r.atEnd()) {
            const std::uint8_t next = r.u8();
            if (next == 0x80 || next == 0xFF || next == 0xFE)
                break; // the next call follows
            if (call.params.size() >= 2100)
                throw ProtocolError("more than 2100 parameters in one call");
            RpcParam param;
            param.name = r.utf16(next);
            param.output = (r.u8() & 0x01) != 0;
            const TypeInfo info = readTypeInfo(r);
            describe(param, info, readValueBytes(r, info), codePage);
            call.params.push_back(std::move(param));
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::pair<std::string, std::string>> splitParamDefinitions(std::string_view definitions) {
    std::vector<std::pair<std::string, std::string>> result;
    std::size_t start = 0;
    int depth = 0;
    const auto addPart = [&](std::string_view part) {
        const auto first = part.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return;
        part.remove_prefix(first);
        const auto nameEnd = part.find_first_of(" \t\r\n");
        std::string name(part.substr(0, nameEnd));
        std::string type(nameEnd == std::string_view::npos ? "" : part.substr(nameEnd + 1));
        // Drop a trailing OUTPUT or OUT.
        while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
            type.pop_back();
        for (const char* mark : {"output", "out"}) {
            const std::size_t n = std::strlen(mark);
            if (type.size() > n && lower(type.substr(type.size() - n)) == mark &&
                std::isspace(static_cast<unsigned char>(type[type.size() - n - 1]))) {
                type.resize(type.size() - n);
                while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
                    type.pop_back();
                break;
            }
        }
        result.emplace_back(std::move(name), std::move(type));
    };
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const char c = definitions[i];
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0) {
            addPart(definitions.substr(start, i - start));
            start = i + 1;
        }
    }
    addPart(definitions.substr(start));
    return result;
}

} // namespace tds
