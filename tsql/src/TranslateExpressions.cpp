// Expressions: columns resolved through the scopes, comparisons, predicates, CASE, CAST,
// subqueries and the rest of the expression kinds.
#include "TranslateSupport.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tsql {

using namespace translate;

Translator::TExpr Translator::expr(const Expr& e, Scope& scope) {
    DepthCounter guard(depth_, e.line);
    return exprCore(e, scope);
}

Translator::TExpr Translator::column(const Expr& e, Scope& scope) {
    const std::string name = lowerAscii(e.name);
    const std::string qualifier = lowerAscii(e.qualifier);
    for (Scope* s = &scope; s; s = s->outer) {
        const Source* found = nullptr;
        std::size_t foundColumn = 0;
        for (const Source& src : s->sources) {
            if (!qualifier.empty() && src.name != qualifier)
                continue;
            for (std::size_t i = 0; i < src.columns.size(); ++i) {
                if (lowerAscii(src.columns[i].name) != name)
                    continue;
                if (found && found != &src)
                    throw errors::ambiguousColumn(e.name, e.line);
                found = &src;
                foundColumn = i;
                break;
            }
        }
        if (found) {
            TExpr t;
            t.sql = q(found->sqlName) + "." + q(found->columnSql(foundColumn));
            t.type = found->columns[foundColumn].type;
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
        // Exact numbers that may pass 64 bits at the common scale compare by value, not by
        // SQLite's order of storage classes.
        auto wide = [&](const SqlType& t) {
            if (!t.isScaled() && !t.isInteger())
                return false;
            const Digits d = digitsOf(t);
            if (t.base != BaseType::Decimal && d.scale == target.scale)
                return false; // kept as it is: a 64-bit integer
            return d.precision - d.scale + target.scale > 18;
        };
        const bool exact = target.storage() == Storage::Scaled && (wide(a.type) || wide(b.type));
        a = coerce(a, target);
        b = coerce(b, target);
        if (exact)
            return exactComparison(op, a, b);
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
        return negate(std::move(a));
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
        // Matched by tsql_like: SQLite's LIKE knows neither classes nor SQL Server's blank rule.
        const TExpr rawValue = expr(*e.args[0], scope);
        const TExpr rawPattern = expr(*e.args[1], scope);
        auto unicode = [](const SqlType& type) {
            return type.base == BaseType::NChar || type.base == BaseType::NVarChar ||
                   type.base == BaseType::NText;
        };
        const bool wide = unicode(rawValue.type) || unicode(rawPattern.type);
        const TExpr v = coerce(rawValue, SqlType::varchar(-1));
        const TExpr p = coerce(rawPattern, SqlType::varchar(-1));
        t.sql = "(" + std::string(e.negated ? "NOT " : "") + "tsql_like(" + v.sql + ", " + p.sql + ", " +
                (wide ? "1" : "0");
        if (e.args.size() > 2)
            t.sql += ", " + coerce(expr(*e.args[2], scope), SqlType::varchar(-1)).sql;
        t.sql += "))";
        t.predicate = true;
        t.type = SqlType::of(BaseType::Bit);
        return t;
    }
    case K::Exists: {
        const Select* saved = std::exchange(existsQuery_, e.select.get());
        struct Restore {
            const Select*& slot;
            const Select* value;
            ~Restore() { slot = value; }
        } restore{existsQuery_, saved};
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
        const SqlType from = v.type;
        t = checked(coerce(v, e.castType, style), from);
        t.bind = -1; // the value is converted now; what uses it converts the result, not the source
        if (truncate)
            t.sql = "substr(" + t.sql + ", 1, " + std::to_string(e.castType.length) + ")";
        t = padded(std::move(t), e.castType);
        t.type = e.castType;
        return t;
    }
    }
    throw errors::syntax("expression", e.line);
}

} // namespace tsql
