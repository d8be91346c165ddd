// SQLite functions for text as SQL Server treats it: LIKE patterns, blank-padded char(n) and
// DATALENGTH's byte counts.
#include "Like.h"
#include "SqlFunctionSupport.h"
#include "Text.h"

#include <string>

namespace tsql::sqlfn {

namespace {

// tsql_like(value, pattern, unicode[, escape]): LIKE as SQL Server matches it; NULL when an
// operand is NULL; error 506 for an escape that is not one character.
void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    LikeOptions options;
    options.unicode = sqlite3_value_int(argv[2]) != 0;
    if (argc > 3) {
        const std::string_view escape = textArg(argv[3]);
        if (utf8Length(escape) != 1)
            return fail(ctx, Error(506,
                                   "The invalid escape character \"" + std::string(escape) +
                                       "\" was specified in a LIKE predicate.",
                                   16, 1));
        options.escape = escape;
    }
    sqlite3_result_int(ctx, likeMatches(textArg(argv[0]), textArg(argv[1]), options) ? 1 : 0);
}

// tsql_pad(text, n): text blank-padded to n characters, as char(n) and nchar(n) hold it. The
// translator cuts or refuses longer text before; longer text is returned as it is.
void padFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
        return sqlite3_result_value(ctx, argv[0]);
    std::string text(textArg(argv[0]));
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    const auto length = static_cast<std::int64_t>(utf8Length(text));
    if (length < n)
        text.append(static_cast<std::size_t>(n - length), ' ');
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// tsql_datalength(value, unicode): bytes of text as SQL Server keeps it (two per UTF-16 unit
// for nchar/nvarchar, one per character otherwise, as in a single-byte code page) or of a blob.
void datalengthFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_BLOB:
        return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    default:
        break;
    }
    const std::string_view text = textArg(argv[0]);
    if (sqlite3_value_int(argv[1]) == 0)
        return sqlite3_result_int64(ctx, static_cast<std::int64_t>(utf8Length(text)));
    std::int64_t units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1; // past the BMP: a surrogate pair
    }
    sqlite3_result_int64(ctx, units * 2);
}

} // namespace

void registerTextFunctions(sqlite3* db) {
    add(db, "tsql_like", 3, likeFn);
    add(db, "tsql_like", 4, likeFn);
    add(db, "tsql_pad", 2, padFn);
    add(db, "tsql_datalength", 2, datalengthFn);
}

} // namespace tsql::sqlfn
