/*
 * Gives the engine its text rules: case folding only on ASCII letters, trimming, collated
 * comparison, UTF-8 character counts and SQL quoting. Folding touches only bytes A–Z and a–z, so
 * the bytes of multi-byte UTF-8 characters pass through unchanged. compareCollated builds on
 * foldAscii and trimTrailingBlanks, and utf8Prefix builds on utf8Offset.
 */
#include "Text.h"

#include <algorithm>

namespace tsql {

namespace {
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = foldAscii(c);
    return out;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // Keeps the span from the first to the last non-blank byte, so "  ab \n" gives "ab" and text
    // made only of blanks gives an empty view.
    return text.substr(first, last - first + 1);
}

std::string_view trimTrailingBlanks(std::string_view text) {
    std::size_t n = text.size();
    // Only spaces count as trailing blanks here, so "ab\t" keeps its tab and does not compare
    // equal to "ab".
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return text.substr(0, n);
}

int compareCollated(std::string_view a, std::string_view b) {
    a = trimTrailingBlanks(a);
    b = trimTrailingBlanks(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes are compared as unsigned, so a byte of 0x80 or above sorts after every ASCII byte;
        // "abc  " against "ABC" gives 0.
        const auto ca = static_cast<unsigned char>(foldAscii(a[i]));
        const auto cb = static_cast<unsigned char>(foldAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "abc" gives
    // -1.
    return a.size() < b.size() ? -1 : 1;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::size_t utf8Offset(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character and every other byte starts one; for
        // "éx" (three bytes), character 1 starts at byte 2.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == characters)
                return i;
            ++seen;
        }
    }
    // Asking past the last character gives the full size, so utf8Prefix then returns the whole
    // text.
    return text.size();
}

std::string_view utf8Prefix(std::string_view text, std::size_t characters) {
    return text.substr(0, utf8Offset(text, characters));
}

std::string quoteLiteral(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

} // namespace tsql
