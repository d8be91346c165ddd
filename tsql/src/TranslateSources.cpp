// FROM sources: tables, views, common table expressions, derived tables, inline table-valued
// function calls and joins.
#include "TranslateSupport.h"

#include <algorithm>

namespace tsql {

using namespace translate;

// Gives the name used in error messages, leaving out a schema that is empty or tempdb.
std::string Translator::tableName(const TableRef& ref) {
    return ref.schema.empty() || ref.schema == "tempdb" ? ref.name : ref.schema + "." + ref.name;
}

const TableInfo& Translator::requireTable(const TableRef& ref) {
    const TableInfo* info = catalog_.table(ref.name);
    if (!info)
        throw errors::invalidObject(tableName(ref), ref.line);
    return *info;
}

// Expands an inline table-valued function call into its translated body. The object must return a
// table, the argument count must equal the parameter count (313), and the nesting depth must stay
// within the limit (217). Each parameter is bound to its argument expression, the calling frame
// frames_.back(), an argument scope chained to the caller's outer scope, and the parameter's type.
// The body's columns are returned through columns.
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
    // hidden keeps the caller's common tables out of view while the body is translated. The frame
    // is pushed so the body's parameter references resolve to the call's arguments.
    const HiddenCommonTables hidden(commonTables_); // a definition sees only the database's objects
    frames_.push_back(&frame);
    TranslatedQuery body = selectChain(*def.tableBody, nullptr, nullptr);
    frames_.pop_back();
    columns = std::move(body.columns);
    return body.sql;
}

// After nestLongJoin, sqlColumns holds the renamed c<n> names. Otherwise the declared column names
// are used.
std::string Translator::Source::columnSql(std::size_t i) const {
    return i < sqlColumns.size() ? sqlColumns[i] : columns[i].name;
}

// Counts the distinct sqlNames from first onward, and below 60 returns sql unchanged. Otherwise
// the join becomes one derived table, __join<n>, where nestedJoins_ keeps n distinct for each
// nesting. Every column of every source from first onward is renamed c1, c2, and so on in order,
// and each of those sources is pointed at the new name with table set to false.
std::string Translator::nestLongJoin(std::string sql, Scope& scope, std::size_t first) {
    // SQLite joins at most 64 tables; every source from first on that is not yet nested counts.
    constexpr std::size_t kNestAt = 60;
    std::vector<std::string> tables;
    for (std::size_t i = first; i < scope.sources.size(); ++i)
        if (std::find(tables.begin(), tables.end(), scope.sources[i].sqlName) == tables.end())
            tables.push_back(scope.sources[i].sqlName);
    if (tables.size() < kNestAt)
        return sql;
    // LIMIT keeps SQLite from flattening the derived table back into the join.
    const std::string name = "__join" + std::to_string(++nestedJoins_);
    std::string list;
    int n = 0;
    for (std::size_t i = first; i < scope.sources.size(); ++i) {
        Source& src = scope.sources[i];
        std::vector<std::string> renamed;
        for (std::size_t c = 0; c < src.columns.size(); ++c) {
            renamed.push_back("c" + std::to_string(++n));
            list += (list.empty() ? "" : ", ") + q(src.sqlName) + "." + q(src.columnSql(c)) + " AS " +
                    q(renamed.back());
        }
        src.sqlName = name;
        src.sqlColumns = std::move(renamed);
        src.table = false;
    }
    // A join with no columns still selects 1 so that the SELECT is well formed.
    return "(SELECT " + (list.empty() ? std::string("1") : list) + " FROM " + sql + " LIMIT -1) AS " +
           q(name);
}

std::string Translator::tableRef(const TableRef& ref, Scope& scope, Scope* outer) {
    Source src;
    std::string sql;
    switch (ref.kind) {
    // first limits the left side's nesting count to sources added by this join. ON is translated
    // after both sides are in scope, so it can name columns of either. Any join type other than
    // left, right or full becomes a plain JOIN.
    case TableRef::Kind::Join: {
        const std::size_t first = scope.sources.size();
        const std::string left = nestLongJoin(tableRef(*ref.left, scope, outer), scope, first);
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
    // A derived table must name every column (8155, naming its alias). It is translated against
    // outer, not against this FROM's scope.
    case TableRef::Kind::Derived: {
        if (const int unnamed = unnamedColumn(*ref.derived))
            throw Error(8155,
                        "No column name was specified for column " + std::to_string(unnamed) + " of '" +
                            ref.alias + "'.",
                        16, 1, ref.line);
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
        // Without an alias, the function's result is exposed under the object's name.
        src.sqlName = ref.alias.empty() ? object->name : ref.alias;
        sql = "(" + expandFunctionSource(ref, *object, outer, src.columns) + ") AS " + q(src.sqlName);
        break;
    }
    case TableRef::Kind::Named: {
        src.sqlName = ref.alias.empty() ? ref.name : ref.alias;
        // System views are checked first, then common tables, then catalog tables, then views.
        if (const auto view = systemView(ref.schema, ref.name, catalog_.objectsTableExists())) {
            for (const auto& [name, type] : view->columns)
                src.columns.push_back({name, type});
            sql = "(" + view->sql + ") AS " + q(src.sqlName);
            break;
        }
        // Only an unqualified name can refer to a common table. A reference inside its own
        // expansion raises 156. Each reference translates the body again and inlines it as a
        // derived table.
        if (const CommonTable* cte = ref.schema.empty() ? commonTable(ref.name) : nullptr) {
            if (std::find(expanding_.begin(), expanding_.end(), cte) != expanding_.end())
                throw Error(156,
                            "Recursive common table expressions are not supported ('" + cte->name + "').", 15,
                            1, ref.line);
            // Without a column list, every select-list column must have a name (8155). With a
            // list, the counts must match (8158), and an outer SELECT renames each inner column,
            // or its _c<n>, to the listed name.
            if (const int unnamed = cte->columns.empty() ? unnamedColumn(*cte->select) : 0)
                throw Error(8155,
                            "No column name was specified for column " + std::to_string(unnamed) + " of '" +
                                cte->name + "'.",
                            16, 1, ref.line);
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
        // A catalog table is referenced directly and marked as a table, keeping its catalog name.
        if (const TableInfo* info = catalog_.table(ref.name)) {
            for (const ColumnInfo& c : info->columns)
                src.columns.push_back({c.name, c.type});
            src.table = true;
            src.tableName = info->name;
            sql = q(info->name) + " AS " + q(src.sqlName);
            break;
        }
        // Temporary names skip the object lookup, so a missing temporary table reports an invalid
        // object. A view is expanded like a function body, with common tables hidden and a frame
        // without parameters.
        const ObjectInfo* object = isTemporaryName(ref.name) ? nullptr : catalog_.object(ref.name);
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
    // Exposed names are compared in lowercase within this FROM. For example, FROM t JOIN t without
    // aliases raises 1013.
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

} // namespace tsql
