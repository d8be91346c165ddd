#include "SqlFunctions.h"

#include "Convert.h"
#include "DateTime.h"
#include "Errors.h"
#include "Numeric.h"
#include "SqlFunctionSupport.h"
#include "Sqlite.h"
#include "Text.h"
#include "Translator.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

namespace tsql {

using namespace sqlfn;

namespace {

int collate(void*, int n1, const void* s1, int n2, const void* s2) {
    return compareCollated(std::string_view(static_cast<const char*>(s1), static_cast<std::size_t>(n1)),
                           std::string_view(static_cast<const char*>(s2), static_cast<std::size_t>(n2)));
}

SqlValue fromSqlite(sqlite3_value* v) {
    return readValue(v);
}

void castFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        SqlType from = Translator::typeFromCode(sqlite3_value_int(argv[1]), -1);
        const SqlType to = Translator::typeFromCode(sqlite3_value_int(argv[2]), sqlite3_value_int(argv[3]));
        const int style = sqlite3_value_int(argv[4]);
        SqlValue value = fromSqlite(argv[0]);
        if (from.base == BaseType::Variant || from.base == BaseType::Null) {
            if (std::holds_alternative<std::int64_t>(value))
                from = SqlType::of(BaseType::BigInt);
            else if (std::holds_alternative<double>(value))
                from = SqlType::of(BaseType::Float);
            else
                from = SqlType::varchar(-1);
        } else if (from.isScaled() && std::holds_alternative<double>(value)) {
            // Exact arithmetic that SQLite could not hold in 64 bits.
            throw errors::overflow(from.base == BaseType::Decimal ? std::string("numeric") : from.name());
        }
        resultValue(ctx, convertValue(value, from, to, style));
    });
}

// tsql_rescale(value, from, to): an exact number of scale from at scale to, rounded.
void rescaleFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        const auto v = exactValue(argv[0]);
        const auto r =
            v ? rescaleWide(*v, sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2])) : std::nullopt;
        if (!r)
            throw errors::overflow("numeric");
        resultExact(ctx, *r);
    });
}

void idivFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::int64_t b = sqlite3_value_int64(argv[1]);
    if (b == 0)
        return fail(ctx, errors::divideByZero());
    const std::int64_t a = sqlite3_value_int64(argv[0]);
    if (a == INT64_MIN && b == -1)
        return fail(ctx, errors::overflow("bigint"));
    sqlite3_result_int64(ctx, a / b);
}

void imodFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::int64_t b = sqlite3_value_int64(argv[1]);
    if (b == 0)
        return fail(ctx, errors::divideByZero());
    if (b == -1)
        return sqlite3_result_int64(ctx, 0);
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) % b);
}

void fdivFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double b = sqlite3_value_double(argv[1]);
    if (b == 0.0)
        return fail(ctx, errors::divideByZero());
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / b);
}

void fmodFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double b = sqlite3_value_double(argv[1]);
    if (b == 0.0)
        return fail(ctx, errors::divideByZero());
    sqlite3_result_double(ctx, std::fmod(sqlite3_value_double(argv[0]), b));
}

// CHARINDEX(find, text[, start]) with the default collation's case rule.
void charindexFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string_view find = textArg(argv[0]);
    const std::string_view text = textArg(argv[1]);
    std::size_t from = 0;
    if (argc > 2) {
        const std::int64_t start = sqlite3_value_int64(argv[2]);
        if (start > 1)
            from = utf8Offset(text, static_cast<std::size_t>(start - 1));
    }
    if (find.empty())
        return sqlite3_result_int(ctx, 0);
    for (std::size_t i = from; i + find.size() <= text.size(); ++i) {
        std::size_t k = 0;
        for (; k < find.size(); ++k) {
            char a = text[i + k], b = find[k];
            if (a >= 'A' && a <= 'Z')
                a = static_cast<char>(a + 32);
            if (b >= 'A' && b <= 'Z')
                b = static_cast<char>(b + 32);
            if (a != b)
                break;
        }
        if (k == find.size())
            return sqlite3_result_int64(ctx, static_cast<std::int64_t>(utf8Length(text.substr(0, i)) + 1));
    }
    sqlite3_result_int(ctx, 0);
}

void substringFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string_view text = textArg(argv[0]);
    const std::int64_t start = sqlite3_value_int64(argv[1]);
    const std::int64_t length = sqlite3_value_int64(argv[2]);
    if (length < 0)
        return fail(ctx, Error(537, "Invalid length parameter passed to the LEFT or SUBSTRING function."));
    // Characters start..start+length-1, 1-based; positions before 1 take up part of the length.
    const std::int64_t first = std::max<std::int64_t>(start, 1);
    const std::int64_t last = start + length; // exclusive
    if (last <= first)
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    const std::size_t b = utf8Offset(text, static_cast<std::size_t>(first - 1));
    const std::size_t e =
        utf8Offset(text, static_cast<std::size_t>(std::min<std::int64_t>(last - 1, 1LL << 40)));
    const std::string_view part = text.substr(b, e - b);
    sqlite3_result_text(ctx, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
}

void leftFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return fail(ctx, Error(537, "Invalid length parameter passed to the left function."));
    const std::string_view part = utf8Prefix(textArg(argv[0]), static_cast<std::size_t>(n));
    sqlite3_result_text(ctx, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
}

void rightFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return fail(ctx, Error(536, "Invalid length parameter passed to the right function."));
    const std::string_view text = textArg(argv[0]);
    const std::size_t len = utf8Length(text);
    const std::size_t skip = static_cast<std::size_t>(n) >= len ? 0 : len - static_cast<std::size_t>(n);
    const std::string_view part = text.substr(utf8Offset(text, skip));
    sqlite3_result_text(ctx, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
}

void replaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string_view text = textArg(argv[0]);
    const std::string_view find = textArg(argv[1]);
    const std::string_view with = textArg(argv[2]);
    if (find.empty())
        return sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    const std::string lowerText = lowerAscii(text);
    const std::string lowerFind = lowerAscii(find);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = lowerText.find(lowerFind, i);
        if (at == std::string::npos)
            break;
        out.append(text.substr(i, at - i));
        out.append(with);
        i = at + find.size();
    }
    out.append(text.substr(std::min(i, text.size())));
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void replicateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string_view text = textArg(argv[0]);
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    if (static_cast<std::uint64_t>(n) * text.size() > 8000 * 4)
        return fail(ctx, Error(8152, "String or binary data would be truncated."));
    std::string out;
    for (std::int64_t i = 0; i < n; ++i)
        out.append(text);
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void reverseFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string_view text = textArg(argv[0]);
    std::string out;
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        out.append(text.substr(start, end - start));
        end = start;
    }
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void newidFn(sqlite3_context* ctx, int, sqlite3_value**) {
    unsigned char b[16];
    sqlite3_randomness(16, b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    sqlite3_result_text(ctx, out, 36, SQLITE_TRANSIENT);
}

// OBJECT_ID('name'), OBJECT_ID('dbo.name'), OBJECT_ID('tempdb..#name'): an id when the object exists.
void objectIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::string name(textArg(argv[0]));
    // The last dotted part, brackets removed.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name = name.substr(dot + 1);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const bool temp = isTemporaryName(name);
    const char* sql =
        temp ? "SELECT rowid FROM sqlite_temp_master WHERE type IN ('table', 'view') AND name = ?1 "
               "COLLATE NOCASE"
             : "SELECT rowid FROM sqlite_master WHERE type IN ('table', 'view', 'index') AND name = ?1 "
               "COLLATE NOCASE AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    StatementPtrSqlite stmt(raw);
    sqlite3_bind_text(raw, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(raw, 0);
        return sqlite3_result_int64(ctx, temp ? -1000 - id : 1000 + id);
    }
    if (temp)
        return sqlite3_result_null(ctx);
    sqlite3_stmt* rawObject = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT rowid FROM __tsql_objects WHERE name = ?1 AND EXISTS (SELECT 1 FROM sqlite_master "
            "WHERE name = '__tsql_objects')",
            -1, &rawObject, nullptr) != SQLITE_OK)
        return sqlite3_result_null(ctx);
    StatementPtrSqlite objectStmt(rawObject);
    sqlite3_bind_text(rawObject, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(rawObject) == SQLITE_ROW)
        return sqlite3_result_int64(ctx, 500000000 + sqlite3_column_int64(rawObject, 0));
    sqlite3_result_null(ctx);
}

void isnumericFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_int(ctx, 0);
    std::int64_t v = 0;
    const std::string t(trimBlanks(textArg(argv[0])));
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    sqlite3_result_int(ctx, !t.empty() && (parseScaled(t, 4, v) || end == t.c_str() + t.size()) ? 1 : 0);
}

// ISDATE: 1 for text that converts to datetime (not blank, 1753 to 9999, milliseconds at most).
void isdateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_int(ctx, 0);
    const std::string_view text = textArg(argv[0]);
    const auto p = trimBlanks(text).empty() ? std::nullopt : parseDateTime(text);
    sqlite3_result_int(ctx, p && p->year >= 1753 && p->fractionDigits <= 3 ? 1 : 0);
}

// tsql_round(value, typeCode, digits, mode): mode 0 rounds, non-zero truncates, -1 floor, -2 ceiling.
void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const SqlType type = Translator::typeFromCode(sqlite3_value_int(argv[1]), 0);
        const int digits = sqlite3_value_int(argv[2]);
        const int mode = sqlite3_value_int(argv[3]);
        if (type.storage() == Storage::Real) {
            const double v = sqlite3_value_double(argv[0]);
            const double f = std::pow(10.0, digits);
            double r = mode == -1   ? std::floor(v)
                       : mode == -2 ? std::ceil(v)
                       : mode != 0  ? std::trunc(v * f) / f
                                    : std::round(v * f) / f;
            return sqlite3_result_double(ctx, r);
        }
        const int scale = type.storage() == Storage::Scaled ? type.scale : 0;
        const auto value = exactValue(argv[0]);
        if (!value)
            throw errors::overflow(type.name());
        const Int128 v = *value;
        const int drop = mode < 0 ? scale : scale - digits;
        if (drop <= 0)
            return resultExact(ctx, v);
        if (drop > kMaxPrecision)
            return sqlite3_result_int64(ctx, 0);
        const Int128 f = pow10Wide(drop);
        const Int128 q = v / f, r = v % f;
        Int128 k = q; // truncated toward zero
        if (mode == -1)
            k = r < 0 ? q - 1 : q;
        else if (mode == -2)
            k = r > 0 ? q + 1 : q;
        else if (mode == 0)
            k = *rescaleWide(v, drop, 0);
        const auto result = multiplyWide(k, f, 0);
        if (!result || !fitsType(*result, type))
            throw errors::overflow(type.base == BaseType::Decimal ? std::string("numeric") : type.name());
        resultExact(ctx, *result);
    });
}

void mathFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string_view name = textArg(argv[0]);
    const double a = sqlite3_value_double(argv[1]);
    double r = 0;
    if (name == "power")
        r = std::pow(a, sqlite3_value_double(argv[2]));
    else if (name == "sqrt")
        r = std::sqrt(a);
    else if (name == "exp")
        r = std::exp(a);
    else if (name == "log")
        r = std::log(a);
    else
        r = std::log10(a);
    if (!std::isfinite(r))
        return fail(ctx, Error(3623, "An invalid floating point operation occurred."));
    sqlite3_result_double(ctx, r);
}

void udfFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* runner = static_cast<ScalarFunctionRunner*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] {
        const std::string name(textArg(argv[0]));
        std::vector<SqlValue> args;
        for (int i = 1; i < argc; ++i)
            args.push_back(readValue(argv[i]));
        resultValue(ctx, (*runner)(name, args));
    });
}

} // namespace

SqlValue readValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return std::string(textArg(v));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        return std::vector<unsigned char>(p, p + sqlite3_value_bytes(v));
    }
    default:
        return std::monostate{};
    }
}

void resultValue(sqlite3_context* ctx, const SqlValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        sqlite3_result_int64(ctx, *i);
    else if (const auto* d = std::get_if<double>(&v))
        sqlite3_result_double(ctx, *d);
    else if (const auto* s = std::get_if<std::string>(&v))
        sqlite3_result_text(ctx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else if (const auto* b = std::get_if<std::vector<unsigned char>>(&v))
        sqlite3_result_blob(ctx, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_null(ctx);
}

void registerCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, "TSQL", SQLITE_UTF8, nullptr, collate, nullptr);
}

void registerSqlFunctions(sqlite3* db, ScalarFunctionRunner* runner) {
    registerCollation(db);
    registerNumericFunctions(db);
    add(db, "tsql_cast", 5, castFn);
    add(db, "tsql_rescale", 3, rescaleFn);
    add(db, "tsql_idiv", 2, idivFn);
    add(db, "tsql_imod", 2, imodFn);
    add(db, "tsql_fdiv", 2, fdivFn);
    add(db, "tsql_fmod", 2, fmodFn);
    add(db, "tsql_charindex", 2, charindexFn);
    add(db, "tsql_charindex", 3, charindexFn);
    add(db, "tsql_substring", 3, substringFn);
    add(db, "tsql_left", 2, leftFn);
    add(db, "tsql_right", 2, rightFn);
    add(db, "tsql_replace", 3, replaceFn);
    add(db, "tsql_replicate", 2, replicateFn);
    add(db, "tsql_reverse", 1, reverseFn);
    registerDateFunctions(db);
    registerTextFunctions(db);
    add(db, "tsql_newid", 0, newidFn, false);
    add(db, "tsql_object_id", 1, objectIdFn, false);
    add(db, "tsql_isnumeric", 1, isnumericFn);
    add(db, "tsql_isdate", 1, isdateFn);
    add(db, "tsql_round", 4, roundFn);
    add(db, "tsql_math", 2, mathFn);
    add(db, "tsql_math", 3, mathFn);
    add(db, "tsql_udf", -1, udfFn, false, runner);
}

} // namespace tsql
