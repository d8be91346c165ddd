// Small text helpers shared by the engine: ASCII case folding, trimming, UTF-8 lengths.
#pragma once

#include <string>
#include <string_view>

namespace tsql {

std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
std::string_view trimBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);

// Compares as SQL Server's default collation does: ASCII letters without regard to case,
// trailing blanks ignored. Returns <0, 0 or >0.
int compareCollated(std::string_view a, std::string_view b);

// Number of characters (code points) of UTF-8 text, and the prefix holding the first n of them.
std::size_t utf8Length(std::string_view text);
std::string_view utf8Prefix(std::string_view text, std::size_t characters);
// Byte offset of the character at 0-based index, or text.size() past the end.
std::size_t utf8Offset(std::string_view text, std::size_t characters);

// 'text' with inner quotes doubled.
std::string quoteLiteral(std::string_view text);
// "name" with inner double quotes doubled, for SQLite identifiers.
std::string quoteIdentifier(std::string_view name);

} // namespace tsql
