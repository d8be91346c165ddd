/*
 * Evaluates a LIKE pattern against a value: both are decoded into code points, the pattern is
 * compiled into steps (characters, '_', '%' and bracketed classes, with an optional one-character
 * escape), and a greedy loop with one backtrack point matches them. Case is folded only for ASCII
 * letters. A pattern that cannot compile makes the match false.
 */
#include "Like.h"

#include <cstdint>
#include <vector>

namespace tsql {

namespace {

// Decodes UTF-8 into code points; a malformed byte stands for itself.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes comes from the lead byte alone; continuation bytes are
        // not checked to be of the form 10xxxxxx.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // A sequence that would run past the end is not decoded: its lead byte is kept as a code
        // point on its own, and each remaining byte follows the same way.
        if (extra == 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // continuation bytes; for C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

char32_t fold(char32_t c) {
    return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
}

// One position of a pattern: a character, '_', '%', or a bracketed class.
struct Step {
    enum class Kind { Char, One, Many, Class } kind = Kind::Char;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges; // of a class, folded
};

bool inClass(const Step& s, char32_t c) {
    const char32_t f = fold(c);
    bool found = false;
    for (const auto& [lo, hi] : s.ranges)
        if (f >= lo && f <= hi) {
            found = true;
            break;
        }
    // Comparing with negated turns the result around for a "[^...]" class.
    return found != s.negated;
}

// Reads the pattern into steps; nullopt when it matches nothing (unclosed class, escape at end).
std::optional<std::vector<Step>> compile(const std::vector<char32_t>& p, std::optional<char32_t> escape) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Step s;
        const char32_t c = p[i];
        if (escape && c == *escape) {
            if (i + 1 == p.size())
                return std::nullopt;
            s.ch = fold(p[++i]);
        } else if (c == U'%') {
            // Consecutive '%' signs are merged into one Many step, which adds no matches and
            // avoids extra backtracking.
            if (!steps.empty() && steps.back().kind == Step::Kind::Many)
                continue;
            s.kind = Step::Kind::Many;
        } else if (c == U'_') {
            s.kind = Step::Kind::One;
        } else if (c == U'[') {
            s.kind = Step::Kind::Class;
            std::size_t j = i + 1;
            if (j < p.size() && p[j] == U'^') {
                s.negated = true;
                ++j;
            }
            // A ']' first in the class is one of its characters ('[]]' matches ']').
            bool first = true;
            bool closed = false;
            for (; j < p.size(); ++j) {
                char32_t m = p[j];
                if (m == U']' && !first) {
                    closed = true;
                    break;
                }
                first = false;
                if (escape && m == *escape && j + 1 < p.size())
                    m = p[++j];
                else if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']') {
                    s.ranges.emplace_back(fold(m), fold(p[j + 2]));
                    j += 2;
                    continue;
                }
                s.ranges.emplace_back(fold(m), fold(m));
            }
            if (!closed)
                return std::nullopt;
            // j points at the closing ']', and the loop's ++i then moves past it.
            i = j;
        } else {
            s.ch = fold(c);
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

bool matchesOne(const Step& s, char32_t c) {
    switch (s.kind) {
    case Step::Kind::One:
        return true;
    case Step::Kind::Class:
        return inClass(s, c);
    case Step::Kind::Char:
        return fold(c) == s.ch;
    case Step::Kind::Many:
        break;
    }
    return false;
}

} // namespace

bool likeMatches(std::string_view value, std::string_view pattern, const LikeOptions& options) {
    std::optional<char32_t> escape;
    if (options.escape) {
        const auto e = codePoints(*options.escape);
        // An escape is used only when it is exactly one code point; otherwise it is ignored and
        // the pattern is read with no escape.
        if (e.size() == 1)
            escape = e[0];
    }
    // Trailing spaces are removed from the value only, not from the pattern, unless the unicode
    // option is set.
    if (!options.unicode)
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
    const auto steps = compile(codePoints(pattern), escape);
    if (!steps)
        return false;
    const std::vector<char32_t> v = codePoints(value);
    // Greedy matching with one backtrack point: the last '%' seen and where it resumed.
    std::size_t si = 0, vi = 0;
    std::size_t starStep = SIZE_MAX, starValue = 0;
    while (vi < v.size()) {
        if (si < steps->size() && (*steps)[si].kind == Step::Kind::Many) {
            starStep = si++;
            starValue = vi;
        } else if (si < steps->size() && matchesOne((*steps)[si], v[vi])) {
            ++si;
            ++vi;
        } else if (starStep != SIZE_MAX) {
            si = starStep + 1;
            vi = ++starValue;
        } else {
            return false;
        }
    }
    // Any '%' steps left over match the empty rest, so "abc%" matches "abc" and "%" matches an
    // empty value.
    while (si < steps->size() && (*steps)[si].kind == Step::Kind::Many)
        ++si;
    return si == steps->size();
}

} // namespace tsql
