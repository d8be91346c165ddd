// Exact arithmetic (integers, money, decimal): the result type by SQL Server's precedence and its
// precision and scale rules for decimal, and SQL that raises the overflow error instead of
// wrapping. Integer and narrow (at most 18 digits) sums stay native SQLite chains with one range
// check at their end; products, quotients and wide decimals go through the tsql_* functions,
// which compute in 128 bits.
#include "Errors.h"
#include "Numeric.h"
#include "Text.h"
#include "Translator.h"

#include <algorithm>

namespace tsql {

namespace {

// An exact number fits a 64-bit integer whatever its value when it has at most this many digits.
constexpr int kNarrowDigits = 18;

std::string typeArgs(const SqlType& t) {
    return std::to_string(Translator::typeCode(t)) + ", " +
           std::to_string(t.base == BaseType::Decimal ? t.precision : 0);
}

// decimal(p, s) when p passes 38: the integral digits keep their places and the scale gives way,
// down to 6 places for products and quotients (SQL Server's rules).
SqlType capped(int precision, int scale, bool product) {
    if (precision <= kMaxPrecision)
        return SqlType::decimal(precision, scale);
    // A sum's precision counts one digit for the carry beyond its operands' integral digits.
    const int integral = precision - scale - (product ? 0 : 1);
    if (product)
        scale = integral < 32 ? std::min(scale, kMaxPrecision - integral) : std::min(scale, 6);
    else
        scale = std::min(scale, std::max(0, kMaxPrecision - integral));
    return SqlType::decimal(kMaxPrecision, scale);
}

} // namespace

Translator::Digits Translator::digitsOf(const SqlType& t) {
    switch (t.base) {
    case BaseType::Decimal:
        return {t.precision, t.scale};
    case BaseType::Money:
        return {19, 4};
    case BaseType::SmallMoney:
        return {10, 4};
    case BaseType::BigInt:
        return {19, 0};
    case BaseType::SmallInt:
        return {5, 0};
    case BaseType::TinyInt:
        return {3, 0};
    case BaseType::Bit:
        return {1, 0};
    default:
        return {10, 0};
    }
}

bool Translator::rangeWithin(const SqlType& from, const SqlType& to) {
    if (!to.isInteger() && !to.isScaled())
        return true;
    if (from.base == BaseType::Null)
        return true;
    if (!from.isInteger() && !from.isScaled())
        return false;
    if (to.base == BaseType::Bit)
        return true;
    if (to.isInteger())
        return from.isInteger() && from.precedence() <= to.precedence();
    const Digits f = digitsOf(from);
    const Digits t = digitsOf(to);
    if (to.base == BaseType::Decimal)
        return f.precision - f.scale <= t.precision - t.scale;
    // money and smallmoney hold whole numbers of 15 and 6 digits.
    return f.precision - f.scale <= (to.base == BaseType::Money ? 15 : 6) || (from.base == to.base) ||
           (from.base == BaseType::SmallMoney);
}

Translator::TExpr Translator::checked(TExpr e, const SqlType& from) {
    if (e.isNull || e.bind >= 0 || rangeWithin(from, e.type))
        return e;
    e.sql = "tsql_chk(" + e.sql + ", " + typeArgs(e.type) + ")";
    e.chain.clear();
    e.chainOp.clear();
    return e;
}

Translator::TExpr Translator::exactArithmetic(const std::string& op, TExpr a, TExpr b, SqlType target,
                                              int line) {
    TExpr t;
    if (target.storage() == Storage::Integer) {
        // Below int, SQL Server's operators work in int.
        if (target.precedence() < SqlType::of(BaseType::Int).precedence() && op != "&" && op != "|" &&
            op != "^")
            target = SqlType::of(BaseType::Int);
        a = coerce(a, target);
        b = coerce(b, target);
        t.type = target;
        if (op == "/") {
            t.sql = "tsql_div(" + a.sql + ", " + b.sql + ", 0, " + typeArgs(target) + ")";
        } else if (op == "%") {
            t.sql = "tsql_imod(" + a.sql + ", " + b.sql + ")";
        } else if (op == "^") {
            t.sql = "((" + a.sql + " | " + b.sql + ") - (" + a.sql + " & " + b.sql + "))";
        } else if (op == "&" || op == "|") {
            t.sql = "(" + a.sql + " " + op + " " + b.sql + ")";
        } else if (op == "+" || op == "-") {
            // One flat chain, checked once at its end (a 64-bit total of int operands cannot
            // wrap; a bigint total that does turns into a float, which the check rejects).
            t.chain = (a.chainOp == "+-" && a.type == target ? a.chain : a.sql) + " " + op + " " + b.sql;
            t.chainOp = "+-";
            t.sql = "tsql_chk(" + t.chain + ", " + typeArgs(target) + ")";
        } else if (op == "*") {
            t.sql = "tsql_chk((" + a.sql + " * " + b.sql + "), " + typeArgs(target) + ")";
        } else {
            throw Error(402,
                        "The data types " + a.type.name() + " and " + b.type.name() +
                            " are incompatible in the " + op + " operator.",
                        16, 1, line);
        }
        return t;
    }
    // money, smallmoney and decimal: every operand as an exact number of its own scale.
    const bool money = target.base == BaseType::Money || target.base == BaseType::SmallMoney;
    auto exactType = [&](const TExpr& x) {
        return x.type.isScaled() || x.type.isInteger() ? x.type : target;
    };
    a = coerce(a, exactType(a));
    b = coerce(b, exactType(b));
    const Digits da = digitsOf(a.type), db = digitsOf(b.type);
    const int sa = da.scale, sb = db.scale;
    if (op == "+" || op == "-" || op == "%") {
        const int scale = std::max(sa, sb);
        const int integral = std::max(da.precision - sa, db.precision - sb);
        SqlType common = money ? target : capped(scale + integral + 1, scale, false);
        if (op == "%" && !money)
            common = SqlType::decimal(std::min(da.precision - sa, db.precision - sb) + scale, scale);
        // Both operands at the result's scale; SQLite adds them when no value can pass 64 bits.
        SqlType operand = common;
        operand.precision = kMaxPrecision;
        a = coerce(a, operand);
        b = coerce(b, operand);
        t.type = common;
        if (op == "%") {
            t.sql = "tsql_imod(" + a.sql + ", " + b.sql + ")";
            return t;
        }
        // A flat native chain while every operand fits 64 bits at this scale, checked at its end
        // unless the result type itself keeps it within 64 bits.
        const bool continues =
            a.chainOp == "+-" && a.type.base == common.base && a.type.scale == common.scale;
        const bool narrowA = continues || da.precision - sa + common.scale <= kNarrowDigits;
        const bool narrowB = db.precision - sb + common.scale <= kNarrowDigits;
        if (money || (narrowA && narrowB)) {
            t.chain = (continues ? a.chain : a.sql) + " " + op + " " + b.sql;
            t.chainOp = "+-";
            t.sql = !money && common.precision <= kNarrowDigits
                        ? "(" + t.chain + ")"
                        : "tsql_chk(" + t.chain + ", " + typeArgs(common) + ")";
            return t;
        }
        t.sql = std::string(op == "+" ? "tsql_add(" : "tsql_sub(") + a.sql + ", " + b.sql + ", " +
                typeArgs(common) + ")";
        return t;
    }
    if (op == "*") {
        t.type = money ? target : capped(da.precision + db.precision + 1, sa + sb, true);
        const int drop = sa + sb - t.type.scale;
        if (!money && drop == 0 && t.type.precision <= kNarrowDigits)
            t.sql = "(" + a.sql + " * " + b.sql + ")";
        else
            t.sql = "tsql_mul(" + a.sql + ", " + b.sql + ", " + std::to_string(drop) + ", " +
                    typeArgs(t.type) + ")";
        return t;
    }
    if (op == "/") {
        if (money) {
            t.type = target;
        } else {
            const int scale = std::max(6, sa + db.precision + 1);
            t.type = capped(da.precision - sa + sb + scale, scale, true);
        }
        const int shift = t.type.scale - sa + sb;
        t.sql =
            "tsql_div(" + a.sql + ", " + b.sql + ", " + std::to_string(shift) + ", " + typeArgs(t.type) + ")";
        return t;
    }
    throw Error(402,
                "The data types " + a.type.name() + " and " + b.type.name() + " are incompatible in the " +
                    op + " operator.",
                16, 1, line);
}

Translator::TExpr Translator::negate(const TExpr& a) {
    TExpr t;
    t.type = a.type.base == BaseType::Null ? SqlType::of(BaseType::Int) : a.type;
    const bool literal =
        a.bind >= 0 && binds_[static_cast<std::size_t>(a.bind)].kind != BindSource::Kind::Variable;
    if ((!literal || mayBeWide(t.type)) && (t.type.isInteger() || t.type.isScaled()) &&
        t.type.base != BaseType::Bit) {
        // -(-2147483648) does not fit an int; a wide decimal is no SQLite number.
        t.sql = "tsql_neg(" + a.sql + ", " + typeArgs(t.type) + ")";
        return t;
    }
    t.sql = "(-" + a.sql + ")";
    return t;
}

std::string Translator::exactComparison(const std::string& op, const TExpr& a, const TExpr& b) {
    return "(tsql_cmp(" + a.sql + ", " + b.sql + ") " + op + " 0)";
}

Translator::TExpr Translator::stored(TExpr e, const SqlType& column, const std::string& table,
                                     const std::string& name) {
    const SqlType from = e.type;
    if ((column.isString() || column.base == BaseType::VarBinary) && column.length > 0 && !e.isNull) {
        // Converted to text of any length first, so that nothing is cut before the check.
        SqlType open = column;
        open.length = -1;
        TExpr r = coerce(std::move(e), open);
        r.type = column;
        const bool fits = (from.isString() || from.base == BaseType::VarBinary) && from.length > 0 &&
                          from.length <= column.length;
        if (!fits)
            r.sql = "tsql_fit(" + r.sql + ", " + std::to_string(column.length) + ", " + quoteLiteral(table) +
                    ", " + quoteLiteral(name) + ")";
        return padded(std::move(r), column);
    }
    return checked(coerce(std::move(e), column), from);
}

Translator::TExpr Translator::padded(TExpr e, const SqlType& type) {
    if ((type.base == BaseType::Char || type.base == BaseType::NChar) && type.length > 0 && !e.isNull)
        e.sql = "tsql_pad(" + e.sql + ", " + std::to_string(type.length) + ")";
    return e;
}

bool Translator::mayBeWide(const SqlType& t) {
    return t.base == BaseType::Decimal && t.precision > kNarrowDigits;
}

} // namespace tsql
