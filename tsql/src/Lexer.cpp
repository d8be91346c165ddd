/*
 * Turns a batch into tokens in a single pass over its bytes, keeping the line number and giving
 * each string or number literal the next slot number; token text is a view into the input, so the
 * input must outlive the tokens, and the list always ends with an End token. stringValue then
 * decodes a string token that lex produced. splitScript works separately on a whole script: it
 * tracks quotes and nested block comments across lines and uses goCount to find GO lines.
 */
#include "Lexer.h"

#include <algorithm>
#include <cctype>

#include "Text.h"
#include "tsql/Engine.h"

namespace tsql {

namespace {

// ASCII tests written out: the lexer runs for every batch, and the <cctype> ones consult the locale.
bool letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool identStart(unsigned char c) {
    // Bytes at 0x80 and above count as identifier characters, so every byte of a UTF-8 multibyte
    // sequence stays inside one identifier; digits, '$' and '@' may follow but cannot start one.
    return letter(c) || c == '_' || c == '#' || c >= 0x80;
}
bool identPart(unsigned char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '#' || c == '$' || c == '@' || c >= 0x80;
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::vector<Token> lex(std::string_view s) {
    std::vector<Token> tokens;
    // A rough guess of one token per six bytes, plus a few for short batches and the End token.
    tokens.reserve(s.size() / 6 + 4);
    int line = 1;
    int slots = 0;
    // A UTF-8 byte order mark, as editors on Windows write it, is not part of the text.
    std::size_t i = s.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::size_t n = s.size();
    auto countLines = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (s[k] == '\n')
                ++line;
    };
    while (i < n) {
        const char c = s[i];
        const auto uc = static_cast<unsigned char>(c);
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        // A NUL byte is skipped like a blank.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\0') {
            ++i;
            continue;
        }
        // The scan stops on the '\n' without consuming it, so the newline branch counts the line.
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            // Block comments nest in T-SQL.
            const int startLine = line;
            int depth = 0;
            std::size_t k = i;
            while (k < n) {
                if (s[k] == '/' && k + 1 < n && s[k + 1] == '*') {
                    ++depth;
                    k += 2;
                } else if (s[k] == '*' && k + 1 < n && s[k + 1] == '/') {
                    --depth;
                    k += 2;
                    if (depth == 0)
                        break;
                } else {
                    if (s[k] == '\n')
                        ++line;
                    ++k;
                }
            }
            // Reaching the end of the batch with depth above zero reports the line where the
            // comment began.
            if (depth != 0)
                throw Error(113, "Missing end comment mark '*/'.", 15, 1, startLine);
            i = k;
            continue;
        }
        Token t;
        t.line = line;
        t.offset = i;
        // An N of either case starts a Unicode string only when a quote follows at once; otherwise
        // it falls through to the identifier branch.
        if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            const std::size_t start = i;
            std::size_t k = i + (c == '\'' ? 1 : 2);
            bool closed = false;
            while (k < n) {
                if (s[k] == '\'') {
                    // A doubled quote is an escaped quote and does not close the string; the token
                    // keeps the raw text with its quotes, and stringValue undoes the doubling.
                    if (k + 1 < n && s[k + 1] == '\'') {
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                ++k;
            }
            // Since line has not yet moved past the string, the error carries the line of the
            // opening quote.
            if (!closed)
                throw Error(105,
                            "Unclosed quotation mark after the character string '" +
                                std::string(utf8Prefix(s.substr(start), 40)) + "'.",
                            15, 1, line);
            t.kind = c == '\'' ? TokenKind::String : TokenKind::NString;
            t.text = s.substr(start, k - start);
            t.slot = slots++;
            // Lines are counted after the token is built, so a string that spans lines keeps the
            // line it started on.
            countLines(start, k);
            i = k;
        } else if (c == '[') {
            std::size_t k = i + 1;
            std::string_view name;
            bool closed = false;
            while (k < n) {
                if (s[k] == ']') {
                    if (k + 1 < n && s[k + 1] == ']') {
                        k += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++k;
            }
            if (!closed)
                throw Error(105,
                            "Unclosed quotation mark after the character string '" +
                                std::string(utf8Prefix(s.substr(i), 40)) + "'.",
                            15, 1, line);
            // The name excludes the brackets, and a doubled "]]" stays doubled in the text.
            name = s.substr(i + 1, k - i - 1);
            t.kind = TokenKind::QuotedIdentifier;
            t.text = name;
            countLines(i, k);
            i = k + 1;
        } else if (c == '"') {
            // A double-quoted name ends at the next '"'; no doubled quote is treated as an escape
            // here.
            const std::size_t k = s.find('"', i + 1);
            if (k == std::string_view::npos)
                throw Error(105,
                            "Unclosed quotation mark after the character string '" +
                                std::string(utf8Prefix(s.substr(i), 40)) + "'.",
                            15, 1, line);
            t.kind = TokenKind::QuotedIdentifier;
            t.text = s.substr(i + 1, k - i - 1);
            countLines(i, k);
            i = k + 1;
        } else if (c == '@') {
            std::size_t k = i + 1;
            // A second '@' is taken for @@ names; a lone "@" followed by no identifier character
            // still becomes a Variable token with text "@".
            if (k < n && s[k] == '@')
                ++k;
            while (k < n && identPart(static_cast<unsigned char>(s[k])))
                ++k;
            t.kind = TokenKind::Variable;
            t.text = s.substr(i, k - i);
            i = k;
        } else if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            // Binary literal 0x0A1B.
            std::size_t k = i + 2;
            // OR-ing with 0x20 lowercases ASCII letters, so both "0x0A" and "0x0a" are accepted; a
            // bare "0x" is a Number token with text "0x".
            while (k < n && (digit(s[k]) || ((s[k] | 0x20) >= 'a' && (s[k] | 0x20) <= 'f')))
                ++k;
            t.kind = TokenKind::Number;
            t.text = s.substr(i, k - i);
            t.slot = slots++;
            i = k;
        } else if (digit(c) || (c == '.' && i + 1 < n && digit(s[i + 1]))) {
            std::size_t k = i;
            while (k < n && digit(s[k]))
                ++k;
            if (k < n && s[k] == '.') {
                ++k;
                while (k < n && digit(s[k]))
                    ++k;
            }
            // The exponent is taken only when a digit follows the 'e' and optional sign, so "1e"
            // lexes as the number "1" followed by the identifier "e".
            if (k < n && (s[k] == 'e' || s[k] == 'E')) {
                std::size_t e = k + 1;
                if (e < n && (s[e] == '+' || s[e] == '-'))
                    ++e;
                if (e < n && digit(s[e])) {
                    while (e < n && digit(s[e]))
                        ++e;
                    k = e;
                }
            }
            t.kind = TokenKind::Number;
            t.text = s.substr(i, k - i);
            t.slot = slots++;
            i = k;
        } else if (identStart(uc)) {
            std::size_t k = i + 1;
            while (k < n && identPart(static_cast<unsigned char>(s[k])))
                ++k;
            t.kind = TokenKind::Identifier;
            t.text = s.substr(i, k - i);
            i = k;
        } else {
            // Two-character operators: <> != <= >= !< !> += -= *= /= ::
            std::size_t length = 1;
            if (i + 1 < n) {
                const char d = s[i + 1];
                if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') ||
                    (c == '!' && (d == '=' || d == '<' || d == '>')) ||
                    (d == '=' && (c == '+' || c == '-' || c == '*' || c == '/')) || (c == ':' && d == ':'))
                    length = 2;
            }
            t.kind = TokenKind::Operator;
            t.text = s.substr(i, length);
            i += t.text.size();
        }
        tokens.push_back(t);
    }
    // The End token sits at offset n on the last line counted, so errors at the end of a batch
    // have a position.
    Token end;
    end.kind = TokenKind::End;
    end.line = line;
    end.offset = n;
    tokens.push_back(end);
    return tokens;
}

std::string stringValue(const Token& token) {
    std::string_view raw = token.text;
    // An NString token has two leading characters (N and the quote) and a String token has one;
    // both end in one closing quote.
    raw.remove_prefix(token.kind == TokenKind::NString ? 2 : 1);
    raw.remove_suffix(1);
    if (raw.find('\'') == std::string_view::npos)
        return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        out += raw[i];
        // After a quote is copied, the next character is skipped when it is also a quote, so
        // "'it''s'" gives it's.
        if (raw[i] == '\'' && i + 1 < raw.size() && raw[i + 1] == '\'')
            ++i;
    }
    return out;
}

namespace {

// How many times a GO line runs the batch before it ("GO", "GO 3", with an optional
// "-- comment"); 0 when the line is not a GO line.
int goCount(std::string_view line) {
    line = trimBlanks(line);
    if (line.size() < 2 || !equalsNoCase(line.substr(0, 2), "go"))
        return 0;
    std::string_view rest = line.substr(2);
    // After "go" there must be a blank or '-', so a line such as "GOTO x" is not a GO line; "GO-x"
    // also returns 0, since its rest is not a "--" comment.
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t' && rest[0] != '-')
        return 0;
    rest = trimBlanks(rest);
    int count = 1;
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
        count = 0;
        while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
            // The count is capped at 100000; "GO 0" gives 0 and so is not treated as a GO line.
            count = std::min(count * 10 + (rest[0] - '0'), 100000);
            rest.remove_prefix(1);
        }
        rest = trimBlanks(rest);
    }
    return rest.empty() || rest.starts_with("--") ? count : 0;
}

} // namespace

// Tests every line, including the last one without a newline, for GO while outside strings and
// block comments; the batch text stops at the GO line's start and the next batch begins after its
// newline.
std::vector<ScriptBatch> splitScript(std::string_view script) {
    std::vector<ScriptBatch> batches;
    std::size_t batchStart = 0;
    int batchLine = 1;
    int line = 1;
    std::size_t i = 0;
    // A doubled quote needs no special case: the first quote closes the string and the second
    // opens it again.
    bool inString = false;
    int commentDepth = 0;
    std::size_t lineStart = 0;
    const std::size_t n = script.size();
    while (i <= n) {
        if (i == n || script[i] == '\n') {
            const std::string_view text = script.substr(lineStart, i - lineStart);
            const int count = !inString && commentDepth == 0 ? goCount(text) : 0;
            if (count > 0) {
                // A batch runs from batchStart to the start of the GO line, so the GO line itself
                // is never part of a batch, and a GO on the very first line yields a batch with
                // empty text.
                batches.push_back({script.substr(batchStart, lineStart - batchStart), batchLine, count});
                // When the GO line is the last line of the script, i equals n and batchStart is
                // clamped to n, so no trailing batch follows.
                batchStart = i + 1 > n ? n : i + 1;
                batchLine = line + 1;
            }
            if (i == n)
                break;
            ++line;
            ++i;
            lineStart = i;
            continue;
        }
        const char c = script[i];
        if (inString) {
            if (c == '\'')
                inString = false;
        } else if (commentDepth > 0) {
            if (c == '*' && i + 1 < n && script[i + 1] == '/') {
                --commentDepth;
                ++i;
            } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
                ++commentDepth;
                ++i;
            }
        } else if (c == '\'') {
            inString = true;
        } else if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // A "--" comment runs to the newline without consuming it, so a quote inside it does
            // not open a string and the line-end branch still sees the newline.
            while (i < n && script[i] != '\n')
                ++i;
            continue;
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            ++commentDepth;
            ++i;
        }
        ++i;
    }
    // Whatever follows the last GO becomes a final batch with the default repeat of 1, even if it
    // holds only blanks.
    if (batchStart < n)
        batches.push_back({script.substr(batchStart), batchLine});
    return batches;
}

} // namespace tsql
