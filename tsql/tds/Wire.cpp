// Byte order, bounds checks and UTF-8/UTF-16 conversion for the protocol layer.
#include "Wire.h"

namespace tds {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i], advancing i; invalid sequences give U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

void appendUtf16(Bytes& out, std::string_view utf8) {
    out.reserve(out.size() + utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<std::uint8_t>(cp & 0xFF));
            out.push_back(static_cast<std::uint8_t>(cp >> 8));
        } else {
            const char32_t v = cp - 0x10000;
            const auto high = static_cast<std::uint16_t>(0xD800 + (v >> 10));
            const auto low = static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF));
            out.push_back(static_cast<std::uint8_t>(high & 0xFF));
            out.push_back(static_cast<std::uint8_t>(high >> 8));
            out.push_back(static_cast<std::uint8_t>(low & 0xFF));
            out.push_back(static_cast<std::uint8_t>(low >> 8));
        }
    }
}

std::size_t utf16Units(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();)
        units += nextCodePoint(utf8, i) < 0x10000 ? 1 : 2;
    return units;
}

std::string utf8FromUtf16(std::span<const std::uint8_t> utf16) {
    std::string out;
    out.reserve(utf16.size());
    const std::size_t units = utf16.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const auto unit = static_cast<char32_t>(utf16[2 * i] | (utf16[2 * i + 1] << 8));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const auto low = static_cast<char32_t>(utf16[2 * i + 2] | (utf16[2 * i + 3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (utf16.size() % 2 != 0)
        appendUtf8(out, kReplacement);
    return out;
}

void ByteWriter::u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u16be(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void ByteWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::u32be(std::uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::bVarchar(std::string_view utf8) {
    Bytes text;
    appendUtf16(text, utf8);
    const std::size_t units = std::min<std::size_t>(text.size() / 2, 255);
    u8(static_cast<std::uint8_t>(units));
    out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(units * 2));
}

void ByteWriter::usVarchar(std::string_view utf8) {
    Bytes text;
    appendUtf16(text, utf8);
    const std::size_t units = std::min<std::size_t>(text.size() / 2, 65535);
    u16(static_cast<std::uint16_t>(units));
    out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(units * 2));
}

void ByteWriter::patchU16(std::size_t offset, std::uint16_t v) {
    out_.at(offset) = static_cast<std::uint8_t>(v & 0xFF);
    out_.at(offset + 1) = static_cast<std::uint8_t>(v >> 8);
}

std::span<const std::uint8_t> ByteReader::take(std::size_t count) {
    if (count > remaining())
        throw ProtocolError("message ends " + std::to_string(count - remaining()) +
                            " bytes early at offset " + std::to_string(pos_));
    const auto part = data_.subspan(pos_, count);
    pos_ += count;
    return part;
}

std::uint8_t ByteReader::u8() {
    return take(1)[0];
}

std::uint16_t ByteReader::u16() {
    const auto b = take(2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint16_t ByteReader::u16be() {
    const auto b = take(2);
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t ByteReader::u32() {
    const auto b = take(4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint64_t ByteReader::u64() {
    const std::uint64_t low = u32();
    const std::uint64_t high = u32();
    return low | (high << 32);
}

std::string ByteReader::utf16(std::size_t units) {
    return utf8FromUtf16(take(units * 2));
}

} // namespace tds
