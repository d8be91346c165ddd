// LIKE as SQL Server matches it: '%', '_', '[a-f]' / '[abc]' / '[^0-9]' classes and an ESCAPE
// character, letters compared as the default collation compares them (ASCII without case).
#pragma once

#include <optional>
#include <string_view>

namespace tsql {

struct LikeOptions {
    // The escape character (one code point, UTF-8), when the predicate names one.
    std::optional<std::string_view> escape;
    // Unicode LIKE (an nchar/nvarchar operand): trailing blanks of the value count. Otherwise
    // they are ignored, as SQL Server's non-Unicode LIKE ignores them.
    bool unicode = false;
};

// Whether value matches pattern. A pattern that cannot match anything as SQL Server reads it
// (an unclosed '[', an escape character at its end) gives false.
bool likeMatches(std::string_view value, std::string_view pattern, const LikeOptions& options);

} // namespace tsql
