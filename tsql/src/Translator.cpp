#include "Translator.h"

#include "Convert.h"
#include "Errors.h"
#include "SystemViews.h"
#include "Text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tsql {

namespace {

constexpr int kMaxExpansionDepth = 32;

std::string q(std::string_view name) {
    return quoteIdentifier(name);
}

bool isIntegerLiteralPosition(const Expr& e) {
    return e.kind == Expr::Kind::Literal && e.op == "position";
}

struct DepthCounter {
    int& depth;
    explicit DepthCounter(int& d, int line) : depth(d) {
        if (++depth > 1024)
            throw errors::nestedTooDeeply(line);
    }
    ~DepthCounter() { --depth; }
};

// Takes the statement's named queries out of sight while a view or function body is translated.
struct HiddenCommonTables {
    std::vector<const CommonTable*>& list;
    std::vector<const CommonTable*> saved;
    explicit HiddenCommonTables(std::vector<const CommonTable*>& l) : list(l), saved(std::exchange(l, {})) {}
    ~HiddenCommonTables() { list = std::move(saved); }
    HiddenCommonTables(const HiddenCommonTables&) = delete;
    HiddenCommonTables& operator=(const HiddenCommonTables&) = delete;
};

} // namespace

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
    const bool styled = style >= 0 &&
                        (fs == Storage::DateTime || fs == Storage::Date || fs == Storage::Real) &&
                        ts == Storage::Text;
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
    if (!styled && fs == ts && (fs != Storage::Scaled || e.type.scale == to.scale)) {
        if (to.base == BaseType::Bit && e.type.base != BaseType::Bit)
            e.sql = "(" + e.sql + " <> 0)";
        e.type = to;
        return e;
    }
    TExpr r;
    r.type = to;
    if (fs == Storage::Integer && ts == Storage::Scaled) {
        r.sql = "(" + e.sql + " * " + std::to_string(pow10(to.scale)) + ")";
    } else if (fs == Storage::Scaled && ts == Storage::Scaled && to.scale > e.type.scale) {
        r.sql = "(" + e.sql + " * " + std::to_string(pow10(to.scale - e.type.scale)) + ")";
    } else if (fs == Storage::Scaled && ts == Storage::Scaled) {
        r.sql = "tsql_rescale(" + e.sql + ", " + std::to_string(e.type.scale) + ", " +
                std::to_string(to.scale) + ")";
    } else if (fs == Storage::Integer && ts == Storage::Real) {
        r.sql = "CAST(" + e.sql + " AS REAL)";
    } else if (fs == Storage::Scaled && ts == Storage::Real) {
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

Translator::TExpr Translator::expr(const Expr& e, Scope& scope) {
    DepthCounter guard(depth_, e.line);
    return exprCore(e, scope);
}

Translator::TExpr Translator::column(const Expr& e, Scope& scope) {
    const std::string name = lowerAscii(e.name);
    const std::string qualifier = lowerAscii(e.qualifier);
    for (Scope* s = &scope; s; s = s->outer) {
        const Source* found = nullptr;
        const OutputColumn* foundColumn = nullptr;
        for (const Source& src : s->sources) {
            if (!qualifier.empty() && src.name != qualifier)
                continue;
            for (const OutputColumn& col : src.columns) {
                if (lowerAscii(col.name) != name)
                    continue;
                if (found && found != &src)
                    throw errors::ambiguousColumn(e.name, e.line);
                found = &src;
                foundColumn = &col;
                break;
            }
        }
        if (found) {
            TExpr t;
            t.sql = q(found->sqlName) + "." + q(foundColumn->name);
            t.type = foundColumn->type;
            return t;
        }
        if (!qualifier.empty()) {
            const bool known = std::any_of(s->sources.begin(), s->sources.end(),
                                           [&](const Source& src) { return src.name == qualifier; });
            if (known)
                throw errors::invalidColumn(e.name, e.line);
        }
    }
    if (!qualifier.empty())
        throw Error(4104,
                    "The multi-part identifier \"" + e.qualifier + "." + e.name + "\" could not be bound.",
                    16, 1, e.line);
    throw errors::invalidColumn(e.name, e.line);
}

Translator::TExpr Translator::arithmetic(const std::string& op, TExpr a, TExpr b, int line) {
    if (a.isNull && b.isNull) {
        TExpr t;
        t.sql = "NULL";
        t.isNull = true;
        t.type = SqlType::of(BaseType::Int);
        return t;
    }
    const bool aText = a.type.isString() || a.isNull;
    const bool bText = b.type.isString() || b.isNull;
    if (op == "+" && aText && bText) {
        TExpr t;
        t.chain = (a.chainOp == "||" ? a.chain : a.sql) + " || " + b.sql;
        t.chainOp = "||";
        t.sql = "(" + t.chain + ")";
        t.type = dominantType(a.isNull ? b.type : a.type, b.isNull ? a.type : b.type);
        t.type.length = -1;
        return t;
    }
    SqlType target = dominantType(a.isNull ? b.type : a.type, b.isNull ? a.type : b.type);
    if (target.isDateTime()) {
        if (op != "+" && op != "-")
            throw Error(8117, "Operand data type datetime is invalid for " + op + " operator.", 16, 1, line);
        TExpr dt = a.type.isDateTime() ? a : b;
        TExpr n = a.type.isDateTime() ? b : a;
        if (n.type.isDateTime())
            throw Error(8117, "Subtracting two datetime values is not supported; use DATEDIFF.", 16, 1, line);
        n = coerce(n, SqlType::of(BaseType::Float));
        TExpr t;
        t.type = SqlType::of(BaseType::DateTime);
        dt = coerce(dt, t.type);
        t.sql = "tsql_dateadd('millisecond', " + std::string(op == "-" ? "-" : "") + "(" + n.sql +
                ") * 86400000, " + dt.sql + ")";
        return t;
    }
    if (target.isString() || target.base == BaseType::UniqueIdentifier || target.storage() == Storage::Blob)
        throw Error(402,
                    "The data types " + a.type.name() + " and " + b.type.name() +
                        " are incompatible in the " + op + " operator.",
                    16, 1, line);
    TExpr t;
    if (target.storage() == Storage::Real || target.base == BaseType::Variant) {
        target = SqlType::of(BaseType::Float);
        a = coerce(a, target);
        b = coerce(b, target);
        t.type = target;
        if (op == "/")
            t.sql = "tsql_fdiv(" + a.sql + ", " + b.sql + ")";
        else if (op == "%")
            t.sql = "tsql_fmod(" + a.sql + ", " + b.sql + ")";
        else if (op == "+" || op == "-" || op == "*")
            t.sql = "(" + a.sql + " " + op + " " + b.sql + ")";
        else
            throw Error(402, "The data types float and float are incompatible in the " + op + " operator.",
                        16, 1, line);
        return t;
    }
    if (target.storage() == Storage::Integer) {
        if (target.precedence() < SqlType::of(BaseType::Int).precedence() && op != "&" && op != "|" &&
            op != "^")
            target = SqlType::of(BaseType::Int);
        a = coerce(a, target);
        b = coerce(b, target);
        t.type = target;
        if (op == "/")
            t.sql = "tsql_idiv(" + a.sql + ", " + b.sql + ")";
        else if (op == "%")
            t.sql = "tsql_imod(" + a.sql + ", " + b.sql + ")";
        else if (op == "^")
            t.sql = "((" + a.sql + " | " + b.sql + ") - (" + a.sql + " & " + b.sql + "))";
        else if (op == "+" || op == "-") {
            t.chain = (a.chainOp == "+-" && a.type == target ? a.chain : a.sql) + " " + op + " " + b.sql;
            t.chainOp = "+-";
            t.sql = "(" + t.chain + ")";
        } else
            t.sql = "(" + a.sql + " " + op + " " + b.sql + ")";
        return t;
    }
    // Exact scaled arithmetic: money and decimal.
    const bool money = target.base == BaseType::Money || target.base == BaseType::SmallMoney;
    auto scaledType = [&](const TExpr& x) {
        const Storage s = x.type.storage();
        if (s == Storage::Scaled || s == Storage::Integer)
            return x.type;
        SqlType c = target;
        return c;
    };
    a = coerce(a, scaledType(a));
    b = coerce(b, scaledType(b));
    const int sa = a.type.storage() == Storage::Scaled ? a.type.scale : 0;
    const int sb = b.type.storage() == Storage::Scaled ? b.type.scale : 0;
    if (op == "+" || op == "-") {
        const int s = std::max(sa, sb);
        SqlType common = money && s <= 4 ? SqlType::of(target.base) : SqlType::decimal(38, s);
        const bool continues = a.chainOp == "+-" && a.type == common;
        a = coerce(a, common);
        b = coerce(b, common);
        t.type = common;
        t.chain = (continues ? a.chain : a.sql) + " " + op + " " + b.sql;
        t.chainOp = "+-";
        t.sql = "(" + t.chain + ")";
        return t;
    }
    if (op == "*") {
        const int raw = sa + sb;
        const int rs = money ? 4 : std::min(raw, 10);
        t.type = money ? SqlType::of(target.base) : SqlType::decimal(38, rs);
        t.sql = "(" + a.sql + " * " + b.sql + ")";
        if (rs != raw)
            t.sql = "tsql_rescale(" + t.sql + ", " + std::to_string(raw) + ", " + std::to_string(rs) + ")";
        return t;
    }
    if (op == "/") {
        const int rs = money ? 4 : std::max(6, sa);
        t.type = money ? SqlType::of(target.base) : SqlType::decimal(38, rs);
        t.sql = "tsql_sdiv(" + a.sql + ", " + std::to_string(sa) + ", " + b.sql + ", " + std::to_string(sb) +
                ", " + std::to_string(rs) + ")";
        return t;
    }
    if (op == "%") {
        const int s = std::max(sa, sb);
        SqlType common = SqlType::decimal(38, s);
        a = coerce(a, common);
        b = coerce(b, common);
        t.type = common;
        t.sql = "tsql_imod(" + a.sql + ", " + b.sql + ")";
        return t;
    }
    throw Error(402,
                "The data types " + a.type.name() + " and " + b.type.name() + " are incompatible in the " +
                    op + " operator.",
                16, 1, line);
}

std::string Translator::comparison(const std::string& op, TExpr a, TExpr b) {
    const bool aText = a.type.isString() || a.type.base == BaseType::UniqueIdentifier;
    const bool bText = b.type.isString() || b.type.base == BaseType::UniqueIdentifier;
    if ((aText || a.isNull) && (bText || b.isNull))
        return "(" + a.sql + " " + op + " " + b.sql + " COLLATE TSQL)";
    SqlType target = dominantType(a.isNull ? b.type : a.type, b.isNull ? a.type : b.type);
    if (target.storage() == Storage::Scaled) {
        const int s = std::max(a.type.storage() == Storage::Scaled ? a.type.scale : 0,
                               b.type.storage() == Storage::Scaled ? b.type.scale : 0);
        target.scale = s;
    }
    if (target.storage() == Storage::Integer) {
        // Integer types compare as they are; only other kinds are converted.
        if (a.type.storage() != Storage::Integer)
            a = coerce(a, target);
        if (b.type.storage() != Storage::Integer)
            b = coerce(b, target);
    } else {
        a = coerce(a, target);
        b = coerce(b, target);
    }
    return "(" + a.sql + " " + op + " " + b.sql + ")";
}

std::string Translator::predicate(const Expr& e, Scope& scope) {
    TExpr t = expr(e, scope);
    if (t.predicate)
        return t.sql;
    // A bare value used as a condition (SQLite accepts it; T-SQL would not parse it).
    throw Error(4145,
                "An expression of non-boolean type specified in a context where a condition is expected.", 15,
                1, e.line);
}

Translator::TExpr Translator::exprCore(const Expr& e, Scope& scope) {
    using K = Expr::Kind;
    TExpr t;
    switch (e.kind) {
    case K::Literal:
        return literal(e);
    case K::Null:
        t.sql = "NULL";
        t.isNull = true;
        t.type = SqlType::of(BaseType::Null);
        return t;
    case K::Variable: {
        const Frame* frame = frames_.back();
        if (auto it = frame->params.find(e.name); it != frame->params.end()) {
            const Argument& arg = it->second;
            frames_.push_back(arg.frame);
            TExpr value = expr(*arg.expr, *arg.scope);
            frames_.pop_back();
            return coerce(value, arg.type);
        }
        BindSource b;
        b.kind = BindSource::Kind::Variable;
        b.variable = e.name;
        if (e.name.starts_with("@@")) {
            if (e.name == "@@rowcount" || e.name == "@@trancount" || e.name == "@@error" ||
                e.name == "@@fetch_status" || e.name == "@@nestlevel")
                b.from = SqlType::of(BaseType::Int);
            else if (e.name == "@@identity")
                b.from = SqlType::decimal(38, 0);
            else if (e.name == "@@version" || e.name == "@@servername" || e.name == "@@language")
                b.from = SqlType::varchar(-1);
            else
                throw Error(195, "'" + e.name + "' is not a recognized global variable.", 15, 10, e.line);
        } else {
            auto it = variables_.find(e.name);
            if (it == variables_.end())
                throw errors::undeclaredVariable(e.name, e.line);
            b.from = it->second;
        }
        b.to = b.from;
        t.type = b.from;
        t.sql = bindSql(std::move(b));
        t.bind = static_cast<int>(binds_.size()) - 1;
        return t;
    }
    case K::Column:
        if (e.op == "datepart")
            throw errors::invalidColumn(e.name, e.line);
        return column(e, scope);
    case K::Unary: {
        TExpr a = expr(*e.args[0], scope);
        if (e.op == "+")
            return a;
        if (a.type.isString())
            a = coerce(a, SqlType::of(BaseType::Int));
        t.type = a.type.base == BaseType::Null ? SqlType::of(BaseType::Int) : a.type;
        if (e.op == "~") {
            t.sql = "(~" + a.sql + ")";
            return t;
        }
        t.sql = "(-" + a.sql + ")";
        return t;
    }
    case K::Binary: {
        TExpr a = expr(*e.args[0], scope);
        TExpr b = expr(*e.args[1], scope);
        return arithmetic(e.op, std::move(a), std::move(b), e.line);
    }
    case K::Compare: {
        TExpr a = expr(*e.args[0], scope);
        TExpr b = expr(*e.args[1], scope);
        t.sql = comparison(e.op == "<>" ? "<>" : e.op, std::move(a), std::move(b));
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::And:
    case K::Or: {
        const std::string op = e.kind == K::And ? " AND " : " OR ";
        TExpr left = expr(*e.args[0], scope);
        if (!left.predicate)
            predicate(*e.args[0], scope); // raises the error for a non-condition
        t.chain = (left.chainOp == op ? left.chain : left.sql) + op + predicate(*e.args[1], scope);
        t.chainOp = op;
        t.sql = "(" + t.chain + ")";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::Not:
        t.sql = "(NOT " + predicate(*e.args[0], scope) + ")";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    case K::IsNull: {
        TExpr a = expr(*e.args[0], scope);
        t.sql = "(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)");
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::Between: {
        TExpr v = expr(*e.args[0], scope);
        TExpr lo = expr(*e.args[1], scope);
        TExpr hi = expr(*e.args[2], scope);
        // x BETWEEN a AND b is x >= a AND x <= b, with the same conversions as each comparison.
        const std::string low = comparison(">=", v, lo);
        const std::string high = comparison("<=", v, hi);
        t.sql = e.negated ? "(NOT (" + low + " AND " + high + "))" : "(" + low + " AND " + high + ")";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::InList: {
        TExpr v = expr(*e.args[0], scope);
        std::vector<TExpr> items;
        SqlType common = v.type;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            items.push_back(expr(*e.args[i], scope));
            common = dominantType(common, items.back().type);
        }
        const bool text = common.isString() || common.base == BaseType::UniqueIdentifier;
        if (!text && !(v.type.storage() == Storage::Integer && common.storage() == Storage::Integer))
            v = coerce(v, common);
        std::string list;
        for (auto& item : items) {
            if (!text)
                item = coerce(item, common);
            list += (list.empty() ? "" : ", ") + item.sql;
        }
        t.sql =
            "(" + v.sql + (text ? " COLLATE TSQL" : "") + (e.negated ? " NOT IN (" : " IN (") + list + "))";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::InSelect: {
        TExpr v = expr(*e.args[0], scope);
        const TranslatedQuery sub = selectChain(*e.select, &scope, nullptr);
        if (sub.columns.size() != 1)
            throw Error(116,
                        "Only one expression can be specified in the select list when the subquery is not "
                        "introduced with EXISTS.",
                        16, 1, e.line);
        const bool text = v.type.isString() && sub.columns[0].type.isString();
        if (!text && v.type.storage() != sub.columns[0].type.storage())
            v = coerce(v, sub.columns[0].type);
        t.sql = "(" + v.sql + (text ? " COLLATE TSQL" : "") + (e.negated ? " NOT IN (" : " IN (") + sub.sql +
                "))";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::Like: {
        TExpr v = coerce(expr(*e.args[0], scope), SqlType::varchar(-1));
        TExpr p = coerce(expr(*e.args[1], scope), SqlType::varchar(-1));
        t.sql = "(" + v.sql + (e.negated ? " NOT LIKE " : " LIKE ") + p.sql;
        if (e.args.size() > 2)
            t.sql += " ESCAPE " + coerce(expr(*e.args[2], scope), SqlType::varchar(1)).sql;
        t.sql += ")";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::Exists: {
        const TranslatedQuery sub = selectChain(*e.select, &scope, nullptr);
        t.sql = "(EXISTS (" + sub.sql + "))";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::Subquery: {
        const TranslatedQuery sub = selectChain(*e.select, &scope, nullptr);
        if (sub.columns.size() != 1)
            throw Error(116,
                        "Only one expression can be specified in the select list when the subquery is not "
                        "introduced with EXISTS.",
                        16, 1, e.line);
        t.sql = "(" + sub.sql + ")";
        t.type = sub.columns[0].type;
        return t;
    }
    case K::Function:
        return function(e, scope);
    case K::Window:
        return window(e, scope);
    case K::Case: {
        std::size_t i = 0;
        std::optional<TExpr> operand;
        if (e.hasOperand)
            operand = expr(*e.args[i++], scope);
        std::vector<std::pair<std::string, TExpr>> branches;
        const std::size_t whenEnd = e.args.size() - (e.hasElse ? 1 : 0);
        SqlType result = SqlType::of(BaseType::Null);
        for (; i + 1 < whenEnd + 1 && i < whenEnd; i += 2) {
            std::string cond;
            if (operand)
                cond = comparison("=", *operand, expr(*e.args[i], scope));
            else
                cond = predicate(*e.args[i], scope);
            TExpr value = expr(*e.args[i + 1], scope);
            result = dominantType(result, value.type);
            branches.emplace_back(cond, std::move(value));
        }
        std::optional<TExpr> otherwise;
        if (e.hasElse) {
            otherwise = expr(*e.args.back(), scope);
            result = dominantType(result, otherwise->type);
        }
        if (result.base == BaseType::Null)
            result = SqlType::of(BaseType::Int);
        if (result.isString())
            result.length = -1;
        t.sql = "CASE";
        for (auto& [cond, value] : branches)
            t.sql += " WHEN " + cond + " THEN " + coerce(value, result).sql;
        if (otherwise)
            t.sql += " ELSE " + coerce(*otherwise, result).sql;
        t.sql += " END";
        t.type = result;
        return t;
    }
    case K::Cast: {
        TExpr v = expr(*e.args[0], scope);
        const int style = e.op == "style" ? e.slot : -1;
        const bool truncate =
            e.castType.isString() && e.castType.length > 0 && v.type.isString() && v.bind < 0;
        t = coerce(v, e.castType, style);
        if (truncate)
            t.sql = "substr(" + t.sql + ", 1, " + std::to_string(e.castType.length) + ")";
        t.type = e.castType;
        return t;
    }
    }
    throw errors::syntax("expression", e.line);
}

std::string Translator::orderBy(const std::vector<OrderItem>& items, Scope& scope) {
    std::string sql;
    for (const OrderItem& item : items) {
        std::string one;
        const Expr& e = *item.expr;
        if (isIntegerLiteralPosition(e)) {
            one = std::to_string(e.slot);
        } else {
            bool done = false;
            if (e.kind == Expr::Kind::Column && e.qualifier.empty() && scope.aliases) {
                for (const OutputColumn& c : *scope.aliases) {
                    if (equalsNoCase(c.name, e.name)) {
                        one = q(c.name) + (c.type.isString() ? " COLLATE TSQL" : "");
                        done = true;
                        break;
                    }
                }
            }
            if (!done) {
                TExpr t = expr(e, scope);
                one = t.sql + (t.type.isString() ? " COLLATE TSQL" : "");
            }
        }
        sql += (sql.empty() ? "ORDER BY " : ", ") + one + (item.descending ? " DESC" : "");
    }
    return sql;
}

std::string Translator::tableName(const TableRef& ref) {
    return ref.schema.empty() || ref.schema == "tempdb" ? ref.name : ref.schema + "." + ref.name;
}

const TableInfo& Translator::requireTable(const TableRef& ref) {
    const TableInfo* info = catalog_.table(ref.name);
    if (!info)
        throw errors::invalidObject(tableName(ref), ref.line);
    return *info;
}

std::string Translator::expandFunctionSource(const TableRef& ref, const ObjectInfo& object, Scope* outer,
                                             std::vector<OutputColumn>& columns) {
    const FunctionDef& def = *object.function;
    if (!def.returnsTable)
        throw errors::invalidObject(tableName(ref), ref.line);
    if (ref.args.size() != def.params.size())
        throw Error(313,
                    "An insufficient number of arguments were supplied for the procedure or function " +
                        tableName(ref) + ".",
                    16, 3, ref.line);
    if (frames_.size() > kMaxExpansionDepth)
        throw Error(217,
                    "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32).",
                    16, 1, ref.line);
    Scope argScope;
    argScope.outer = outer;
    Frame frame;
    frame.object = &object;
    for (std::size_t i = 0; i < def.params.size(); ++i)
        frame.params[def.params[i].name] =
            Argument{ref.args[i].get(), frames_.back(), &argScope, def.params[i].type};
    const HiddenCommonTables hidden(commonTables_); // a definition sees only the database's objects
    frames_.push_back(&frame);
    TranslatedQuery body = selectChain(*def.tableBody, nullptr, nullptr);
    frames_.pop_back();
    columns = std::move(body.columns);
    return body.sql;
}

std::string Translator::tableRef(const TableRef& ref, Scope& scope, Scope* outer) {
    Source src;
    std::string sql;
    switch (ref.kind) {
    case TableRef::Kind::Join: {
        const std::string left = tableRef(*ref.left, scope, outer);
        const std::string right = tableRef(*ref.right, scope, outer);
        std::string join = " JOIN ";
        if (ref.joinType == "left")
            join = " LEFT JOIN ";
        else if (ref.joinType == "right")
            join = " RIGHT JOIN ";
        else if (ref.joinType == "full")
            join = " FULL JOIN ";
        sql = left + join + right;
        if (ref.on)
            sql += " ON " + predicate(*ref.on, scope);
        return sql;
    }
    case TableRef::Kind::Derived: {
        TranslatedQuery sub = selectChain(*ref.derived, outer, nullptr);
        src.columns = std::move(sub.columns);
        src.sqlName = ref.alias;
        sql = "(" + sub.sql + ") AS " + q(ref.alias);
        break;
    }
    case TableRef::Kind::Function: {
        const ObjectInfo* object = catalog_.object(ref.name);
        if (!object || !object->function)
            throw errors::invalidObject(tableName(ref), ref.line);
        src.sqlName = ref.alias.empty() ? object->name : ref.alias;
        sql = "(" + expandFunctionSource(ref, *object, outer, src.columns) + ") AS " + q(src.sqlName);
        break;
    }
    case TableRef::Kind::Named: {
        src.sqlName = ref.alias.empty() ? ref.name : ref.alias;
        if (const auto view = systemView(ref.schema, ref.name, catalog_.objectsTableExists())) {
            for (const auto& [name, type] : view->columns)
                src.columns.push_back({name, type});
            sql = "(" + view->sql + ") AS " + q(src.sqlName);
            break;
        }
        if (const CommonTable* cte = ref.schema.empty() ? commonTable(ref.name) : nullptr) {
            if (std::find(expanding_.begin(), expanding_.end(), cte) != expanding_.end())
                throw Error(156,
                            "Recursive common table expressions are not supported ('" + cte->name + "').", 15,
                            1, ref.line);
            expanding_.push_back(cte);
            TranslatedQuery body = selectChain(*cte->select, nullptr, nullptr);
            expanding_.pop_back();
            if (!cte->columns.empty()) {
                if (cte->columns.size() != body.columns.size())
                    throw Error(8158,
                                "'" + cte->name +
                                    "' has more or fewer columns than were specified in the column list.",
                                16, 1, ref.line);
                std::string renamed = "SELECT ";
                for (std::size_t i = 0; i < body.columns.size(); ++i) {
                    const std::string inner =
                        body.columns[i].name.empty() ? "_c" + std::to_string(i + 1) : body.columns[i].name;
                    renamed += (i ? ", " : "") + q(inner) + " AS " + q(cte->columns[i]);
                    body.columns[i].name = cte->columns[i];
                }
                body.sql = renamed + " FROM (" + body.sql + ")";
            }
            src.columns = std::move(body.columns);
            sql = "(" + body.sql + ") AS " + q(src.sqlName);
            break;
        }
        if (const TableInfo* info = catalog_.table(ref.name)) {
            for (const ColumnInfo& c : info->columns)
                src.columns.push_back({c.name, c.type});
            src.table = true;
            src.tableName = info->name;
            sql = q(info->name) + " AS " + q(src.sqlName);
            break;
        }
        const ObjectInfo* object = ref.name.starts_with("#") ? nullptr : catalog_.object(ref.name);
        if (!object || !object->view)
            throw errors::invalidObject(tableName(ref), ref.line);
        if (frames_.size() > kMaxExpansionDepth)
            throw Error(
                217,
                "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32).", 16,
                1, ref.line);
        Frame frame;
        frame.object = object;
        const HiddenCommonTables hidden(commonTables_); // a definition sees only the database's objects
        frames_.push_back(&frame);
        TranslatedQuery body = selectChain(*object->view, nullptr, nullptr);
        frames_.pop_back();
        src.columns = std::move(body.columns);
        sql = "(" + body.sql + ") AS " + q(src.sqlName);
        break;
    }
    }
    src.name = lowerAscii(src.sqlName);
    for (const Source& existing : scope.sources)
        if (existing.name == src.name)
            throw Error(
                1013,
                "The objects \"" + src.sqlName +
                    "\" in the FROM clause have the same exposed names. Use correlation names to distinguish "
                    "them.",
                16, 1, ref.line);
    scope.sources.push_back(std::move(src));
    return sql;
}

TranslatedQuery Translator::simpleSelect(const Select& s, Scope* outer,
                                         const std::vector<SqlType>* targetTypes, bool withOrder) {
    Scope scope;
    scope.outer = outer;
    std::string from;
    for (const auto& ref : s.from)
        from += (from.empty() ? "" : ", ") + tableRef(*ref, scope, outer);

    std::vector<TExpr> values;
    TranslatedQuery out;
    for (const SelectItem& item : s.items) {
        if (item.star) {
            bool any = false;
            for (const Source& src : scope.sources) {
                if (!item.starQualifier.empty() && src.name != lowerAscii(item.starQualifier))
                    continue;
                any = true;
                for (const OutputColumn& c : src.columns) {
                    TExpr t;
                    t.sql = q(src.sqlName) + "." + q(c.name);
                    t.type = c.type;
                    values.push_back(std::move(t));
                    out.columns.push_back(c);
                }
            }
            if (!any) {
                if (item.starQualifier.empty())
                    throw Error(263, "Must specify table to select from.", 16, 1, s.line);
                throw Error(107,
                            "The column prefix '" + item.starQualifier +
                                "' does not match with a table name or alias name used in the query.",
                            15, 1, s.line);
            }
            continue;
        }
        TExpr t = expr(*item.expr, scope);
        if (t.isNull)
            t.type = SqlType::of(BaseType::Int);
        out.columns.push_back({item.alias.empty() ? item.text : item.alias, t.type});
        values.push_back(std::move(t));
    }
    if (targetTypes) {
        if (targetTypes->size() != values.size())
            throw Error(
                values.size() < targetTypes->size() ? 120 : 121,
                values.size() < targetTypes->size()
                    ? "The select list for the INSERT statement contains fewer items than the insert list. "
                      "The number of SELECT values must match the number of INSERT columns."
                    : "The select list for the INSERT statement contains more items than the insert list. "
                      "The number of SELECT values must match the number of INSERT columns.",
                15, 1, s.line);
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = coerce(values[i], (*targetTypes)[i]);
            out.columns[i].type = (*targetTypes)[i];
        }
    }
    std::string sql = s.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& name = out.columns[i].name;
        sql +=
            (i ? ", " : "") + values[i].sql + " AS " + q(name.empty() ? "_c" + std::to_string(i + 1) : name);
    }
    if (!from.empty())
        sql += " FROM " + from;
    if (s.where)
        sql += " WHERE " + predicate(*s.where, scope);
    if (!s.groupBy.empty()) {
        std::string group;
        for (const auto& g : s.groupBy) {
            TExpr t = expr(*g, scope);
            group += (group.empty() ? "" : ", ") + t.sql + (t.type.isString() ? " COLLATE TSQL" : "");
        }
        sql += " GROUP BY " + group;
    }
    if (s.having)
        sql += " HAVING " + predicate(*s.having, scope);
    if (withOrder && !s.orderBy.empty()) {
        scope.aliases = &out.columns;
        sql += " " + orderBy(s.orderBy, scope);
    }
    if (s.top) {
        if (s.topPercent)
            throw Error(156, "TOP ... PERCENT is not supported.", 15, 1, s.line);
        sql += " LIMIT " + coerce(expr(*s.top, scope), SqlType::of(BaseType::BigInt)).sql;
    }
    out.sql = std::move(sql);
    return out;
}

const CommonTable* Translator::commonTable(const std::string& name) const {
    for (auto it = commonTables_.rbegin(); it != commonTables_.rend(); ++it)
        if (equalsNoCase((*it)->name, name))
            return *it;
    return nullptr;
}

TranslatedQuery Translator::selectChain(const Select& s, Scope* outer,
                                        const std::vector<SqlType>* targetTypes) {
    DepthCounter guard(depth_, s.line);
    struct CommonTablesInScope {
        std::vector<const CommonTable*>& list;
        std::size_t added = 0;
        ~CommonTablesInScope() { list.resize(list.size() - added); }
    } inScope{commonTables_};
    for (const CommonTable& cte : s.with) {
        commonTables_.push_back(&cte);
        ++inScope.added;
    }
    if (!s.next)
        return simpleSelect(s, outer, targetTypes, true);
    std::vector<TranslatedQuery> parts;
    std::vector<std::string> operators;
    for (const Select* part = &s; part; part = part->next.get()) {
        TranslatedQuery one = simpleSelect(*part, outer, nullptr, false);
        if (!parts.empty() && one.columns.size() != parts.front().columns.size())
            throw Error(
                205,
                "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number "
                "of expressions in their target lists.",
                16, 1, part->line);
        if (part->top || !part->orderBy.empty())
            one.sql = "SELECT * FROM (" + one.sql + ")";
        parts.push_back(std::move(one));
        if (part->next)
            operators.push_back(upperAscii(part->setOperator));
    }
    std::vector<SqlType> types;
    for (std::size_t c = 0; c < parts.front().columns.size(); ++c) {
        SqlType t = SqlType::of(BaseType::Null);
        for (const auto& p : parts)
            t = dominantType(t, p.columns[c].type);
        if (t.base == BaseType::Null)
            t = SqlType::of(BaseType::Int);
        types.push_back(targetTypes ? (*targetTypes)[std::min(c, targetTypes->size() - 1)] : t);
    }
    if (targetTypes && targetTypes->size() != types.size())
        throw Error(121, "The select list for the INSERT statement does not match the insert list.", 15, 1,
                    s.line);
    TranslatedQuery out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TranslatedQuery& p = parts[i];
        bool same = true;
        for (std::size_t c = 0; c < types.size(); ++c) {
            const SqlType& have = p.columns[c].type;
            if (have.storage() != types[c].storage() ||
                (have.storage() == Storage::Scaled && have.scale != types[c].scale))
                same = false;
        }
        if (!same) {
            std::string wrap = "SELECT ";
            for (std::size_t c = 0; c < types.size(); ++c) {
                const std::string name =
                    p.columns[c].name.empty() ? "_c" + std::to_string(c + 1) : p.columns[c].name;
                TExpr col;
                col.sql = q(name);
                col.type = p.columns[c].type;
                wrap += (c ? ", " : "") + coerce(col, types[c]).sql + " AS " + q(name);
            }
            p.sql = wrap + " FROM (" + p.sql + ")";
        }
        out.sql += (i ? " " + operators[i - 1] + " " : "") + p.sql;
    }
    out.columns = parts.front().columns;
    for (std::size_t c = 0; c < types.size(); ++c)
        out.columns[c].type = types[c];
    if (!s.orderBy.empty()) {
        std::string order;
        for (const OrderItem& item : s.orderBy) {
            const Expr& e = *item.expr;
            std::string one;
            if (isIntegerLiteralPosition(e)) {
                one = std::to_string(e.slot);
            } else if (e.kind == Expr::Kind::Column) {
                for (const OutputColumn& c : out.columns)
                    if (equalsNoCase(c.name, e.name))
                        one = q(c.name) + (c.type.isString() ? " COLLATE TSQL" : "");
            }
            if (one.empty())
                throw Error(
                    104,
                    "ORDER BY items must appear in the select list if the statement contains a UNION, "
                    "INTERSECT or EXCEPT operator.",
                    16, 1, s.line);
            order += (order.empty() ? " ORDER BY " : ", ") + one + (item.descending ? " DESC" : "");
        }
        out.sql += order;
    }
    return out;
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
    if (targetType)
        t = coerce(t, *targetType);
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
