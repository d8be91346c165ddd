// The translator's entry points, parameters and conversions between types.
#include "TranslateSupport.h"

#include <algorithm>
#include <utility>

namespace tsql {

using namespace translate;

Translator::Translator(Catalog& catalog, const std::map<std::string, SqlType>& variables)
    : catalog_(catalog), variables_(variables) {
    root_ = std::make_unique<Frame>();
    frames_.push_back(root_.get());
}

std::vector<BindSource> Translator::takeBinds() {
    return std::exchange(binds_, {});
}

int Translator::typeCode(const SqlType& t) {
    return static_cast<int>(t.base) * 100 + t.scale;
}

SqlType Translator::typeFromCode(int code, int length) {
    SqlType t =
        SqlType::of(static_cast<BaseType>(std::clamp(code / 100, 0, static_cast<int>(BaseType::Variant))));
    t.scale = code % 100;
    if (t.base == BaseType::Decimal)
        t.precision = 38;
    if (t.isString() || t.base == BaseType::VarBinary)
        t.length = length;
    return t;
}

std::string Translator::bindSql(BindSource source) {
    binds_.push_back(std::move(source));
    return "?" + std::to_string(binds_.size());
}

Translator::TExpr Translator::literal(const Expr& e) {
    const Frame* frame = frames_.back();
    BindSource b;
    b.from = e.literalType;
    b.to = e.literalType;
    if (frame->object) {
        if (e.slot < 0 || e.slot >= static_cast<int>(frame->object->literals.size()))
            throw errors::syntax("literal", e.line);
        b.kind = BindSource::Kind::Constant;
        b.constant = frame->object->literals[static_cast<std::size_t>(e.slot)];
    } else {
        b.kind = BindSource::Kind::Slot;
        b.slot = e.slot;
    }
    TExpr t;
    t.type = e.literalType;
    t.sql = bindSql(std::move(b));
    t.bind = static_cast<int>(binds_.size()) - 1;
    return t;
}

Translator::TExpr Translator::coerce(TExpr e, const SqlType& to, int style) {
    if (to.base == BaseType::Variant || to.base == BaseType::Null)
        return e;
    if (e.isNull) {
        e.type = to;
        return e;
    }
    const Storage fs = e.type.storage();
    const Storage ts = to.storage();
    // A style formats a date-time or float as text, or gives the date order of text read as a date.
    const bool styled =
        style >= 0 &&
        (((fs == Storage::DateTime || fs == Storage::Date || fs == Storage::Real) && ts == Storage::Text) ||
         (fs == Storage::Text && (ts == Storage::DateTime || ts == Storage::Date)));
    BindSource* pending = e.bind >= 0 ? &binds_[static_cast<std::size_t>(e.bind)] : nullptr;
    if (pending && pending->to.storage() != pending->from.storage() && pending->to.storage() != ts)
        pending = nullptr; // already converted to another kind: convert again in SQL
    if (pending && pending->style >= 0)
        pending = nullptr;
    if (pending) {
        BindSource& b = *pending;
        b.to = to;
        if (styled)
            b.style = style;
        e.type = to;
        return e;
    }
    if (!styled && fs == ts && (fs != Storage::Scaled || e.type.scale == to.scale) &&
        !losesTimePrecision(e.type, to)) {
        if (to.base == BaseType::Bit && e.type.base != BaseType::Bit)
            e.sql = "(" + e.sql + " <> 0)";
        e.type = to;
        return e;
    }
    TExpr r;
    r.type = to;
    const int fromScale = fs == Storage::Scaled ? e.type.scale : 0;
    // Places added by SQLite's multiplication only while no value can pass 64 bits.
    const bool nativeScale = digitsOf(e.type).precision + (to.scale - fromScale) <= 18;
    if (fs == Storage::Integer && ts == Storage::Scaled && to.scale == 0) {
        r.sql = e.sql; // the same integer
    } else if ((fs == Storage::Integer || fs == Storage::Scaled) && ts == Storage::Scaled &&
               to.scale > fromScale && nativeScale) {
        r.sql = "(" + e.sql + " * " + std::to_string(pow10(to.scale - fromScale)) + ")";
    } else if ((fs == Storage::Integer || fs == Storage::Scaled) && ts == Storage::Scaled) {
        r.sql = "tsql_rescale(" + e.sql + ", " + std::to_string(fromScale) + ", " + std::to_string(to.scale) +
                ")";
    } else if (fs == Storage::Integer && ts == Storage::Real) {
        r.sql = "CAST(" + e.sql + " AS REAL)";
    } else if (fs == Storage::Scaled && ts == Storage::Real && !mayBeWide(e.type)) {
        r.sql = "(" + e.sql + " / " + std::to_string(pow10(e.type.scale)) + ".0)";
    } else if (fs == Storage::Date && ts == Storage::DateTime) {
        r.sql = "(" + e.sql + " || ' 00:00:00.000')";
    } else if (fs == Storage::DateTime && ts == Storage::Date) {
        r.sql = "substr(" + e.sql + ", 1, 10)";
    } else {
        r.sql = "tsql_cast(" + e.sql + ", " + std::to_string(typeCode(e.type)) + ", " +
                std::to_string(typeCode(to)) + ", " + std::to_string(to.length) + ", " +
                std::to_string(styled ? style : -1) + ")";
    }
    return r;
}

TranslatedQuery Translator::select(const Select& select, const std::vector<SqlType>* targetTypes) {
    return selectChain(select, nullptr, targetTypes);
}

TranslatedQuery Translator::scalar(const Expr& e, const SqlType* targetType) {
    Scope scope;
    TExpr t = expr(e, scope);
    if (t.predicate)
        throw Error(4145,
                    "An expression of non-boolean type specified in a context where a condition is expected.",
                    15, 1, e.line);
    if (targetType) {
        const SqlType from = t.type;
        t = checked(coerce(t, *targetType), from);
    }
    TranslatedQuery out;
    out.sql = "SELECT " + t.sql;
    out.columns.push_back({"", t.isNull ? SqlType::of(BaseType::Int) : t.type});
    return out;
}

TranslatedQuery Translator::condition(const Expr& e) {
    Scope scope;
    TranslatedQuery out;
    out.sql = "SELECT CASE WHEN " + predicate(e, scope) + " THEN 1 ELSE 0 END";
    out.columns.push_back({"", SqlType::of(BaseType::Int)});
    return out;
}

} // namespace tsql
