// Translates statements of the syntax tree into SQLite SQL, inferring the T-SQL type of every
// expression so that values are converted where types meet and result columns keep their types.
// Literals and variables become numbered parameters; a BindSource says where each one's value
// comes from at execution and which type it is converted to before binding.
#pragma once

#include "Ast.h"
#include "Catalog.h"
#include "Types.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsql {

struct BindSource {
    enum class Kind { Slot, Variable, Constant };
    Kind kind = Kind::Slot;
    int slot = -1;
    std::string variable;
    SqlValue constant;
    SqlType from;
    SqlType to;
    int style = -1;
};

struct OutputColumn {
    std::string name;
    SqlType type;
};

struct TranslatedQuery {
    std::string sql;
    std::vector<OutputColumn> columns;
};

// One SQLite statement with its parameters.
struct SqlStep {
    std::string sql;
    std::vector<BindSource> binds;
};

class Translator {
public:
    Translator(Catalog& catalog, const std::map<std::string, SqlType>& variables);

    // A SELECT statement (result set, assignment or INTO target handled by the caller).
    // targetTypes, when given, converts each output column to that type (INSERT ... SELECT, assignments).
    TranslatedQuery select(const Select& select, const std::vector<SqlType>* targetTypes = nullptr);
    // A scalar expression evaluated on its own: "SELECT <expr>".
    TranslatedQuery scalar(const Expr& expr, const SqlType* targetType = nullptr);
    // A condition evaluated on its own: "SELECT CASE WHEN <cond> THEN 1 ELSE 0 END".
    TranslatedQuery condition(const Expr& expr);

    // INSERT, UPDATE and DELETE: the SQLite statements to run in order; the row count of the
    // statement is the changes of the last one. Called by the interpreter once per statement
    // shape; throws tsql::Error (207, 208, 515 ...) for what SQL Server refuses when compiling.
    std::vector<SqlStep> insert(const Statement& s); // TranslateInsert.cpp
    std::vector<SqlStep> update(const Statement& s); // TranslateUpdateDelete.cpp
    std::vector<SqlStep> remove(const Statement& s);
    // CREATE TABLE text for a statement, or for the columns of SELECT ... INTO.
    std::vector<SqlStep> createTable(const Statement& s);
    // ALTER TABLE ... ADD: one step per column; existing rows take the column's default.
    std::vector<SqlStep> addColumns(const Statement& s, const std::string& table);
    static std::string createTableSql(const std::string& name, const std::vector<OutputColumn>& columns);

    // Translates a function body or view: its literals come from the definition's text.
    void useDefinition(const ObjectInfo* object) { root_->object = object; }

    // Literal values of the batch, needed where SQLite takes no parameters (column defaults).
    void setLiteralValues(const std::vector<SqlValue>* values, const std::vector<SqlType>* types) {
        literalValues_ = values;
        literalTypes_ = types;
    }

    // Parameters of the translation made last; taken by the caller after each translation.
    std::vector<BindSource> takeBinds();

    // The 1-based number of the first column of s's select list that has no name (neither an
    // alias, a column nor a star), or 0: views, derived tables and SELECT INTO need names.
    static int unnamedColumn(const Select& s);

    // Type codes handed to the conversion functions registered on the connection.
    static int typeCode(const SqlType& t);
    static SqlType typeFromCode(int code, int length);

    struct Digits {
        int precision;
        int scale;
    };
    // Precision and scale of an exact type as SQL Server counts them (int is decimal(10,0)).
    static Digits digitsOf(const SqlType& t);
    // Whether every value of from fits to (numbers; other kinds always do).
    static bool rangeWithin(const SqlType& from, const SqlType& to);
    // A decimal whose values may pass 64 bits (kept as 16 bytes, compared by tsql_cmp).
    static bool mayBeWide(const SqlType& t);

    // Evaluation of function definitions: literal values come from the definition text.
    struct Frame;

private:
    struct Source {
        std::string name; // lower case: alias, or the table's name
        std::string sqlName;
        std::vector<OutputColumn> columns;
        bool table = false; // a base table (has a rowid)
        std::string tableName;
        // The columns' names in SQL when they differ from `columns` (a source moved into a
        // derived table of a long join); empty otherwise.
        std::vector<std::string> sqlColumns;
        std::string columnSql(std::size_t i) const;
    };
    struct Scope {
        std::vector<Source> sources;
        Scope* outer = nullptr;
        const std::vector<OutputColumn>* aliases = nullptr; // ORDER BY may name output columns
    };
    struct TExpr {
        std::string sql;
        SqlType type;
        int bind = -1;       // the expression is exactly this parameter
        bool isNull = false; // a bare NULL
        bool predicate = false;
        // "a + b" without the outer parentheses of sql, with the operator joining it: a chain of
        // the same operators continues on it, so SQLite's parser does not meet deep nesting.
        std::string chain;
        std::string chainOp;
    };
    struct Argument {
        const Expr* expr;
        const Frame* frame;
        Scope* scope;
        SqlType type;
    };

public:
    struct Frame {
        const ObjectInfo* object = nullptr; // literals of a definition; nullptr: the batch's own
        std::map<std::string, Argument> params;
    };

private:
    // An expression in a scope: its SQL and T-SQL type (TranslateExpressions.cpp). Bounded in
    // depth (191); names resolve through scope and its outer scopes.
    TExpr expr(const Expr& e, Scope& scope);
    TExpr exprCore(const Expr& e, Scope& scope);
    // A function call: a built-in one through the table of builtins(), else a scalar function
    // of the database (called through tsql_udf).
    TExpr function(const Expr& e, Scope& scope);
    // A call of a built-in function being translated, with its arguments' checks.
    struct Call {
        Translator& tr;
        const Expr& e;
        Scope& scope;
        TExpr arg(std::size_t i) const;                  // the i-th argument, translated
        void argc(std::size_t lo, std::size_t hi) const; // error 174 unless lo <= count <= hi
        std::string datePart(std::size_t i) const;       // the i-th argument as a datepart name, quoted
    };
    using Builtin = TExpr (*)(const Call&);
    using Builtins = std::unordered_map<std::string, Builtin>;
    // The built-in functions by lower-case name, filled once by each family.
    static const Builtins& builtins();
    static void addAggregateFunctions(Builtins& table);
    static void addStringFunctions(Builtins& table);
    static void addDateFunctions(Builtins& table);
    // The datepart argument of a date function checked for it (155, 9810 on a date) and given by
    // its full name, quoted; the date argument at i, text and numbers taken as datetime2 or
    // datetime (TranslateDateFunctions.cpp).
    static std::string datePartArgument(const Call& c, const char* function, bool counting,
                                        const SqlType& dateType);
    static TExpr dateArgument(const Call& c, std::size_t i, const SqlType& textAs);
    static void addMathFunctions(Builtins& table);
    static void addSystemFunctions(Builtins& table);
    // ROW_NUMBER, RANK, DENSE_RANK and aggregates with OVER (TranslateAggregates.cpp).
    TExpr window(const Expr& e, Scope& scope);
    // A column name: 207 when no source has it, 209 when two do.
    TExpr column(const Expr& e, Scope& scope);
    // + - * / % & | ^ on two operands, typed by SQL Server's precedence (TranslateArithmetic.cpp).
    TExpr arithmetic(const std::string& op, TExpr a, TExpr b, int line);
    // Exact arithmetic (integers, money, decimal) with SQL Server's result types; overflow raises.
    TExpr exactArithmetic(const std::string& op, TExpr a, TExpr b, SqlType target, int line);
    TExpr negate(const TExpr& a);
    // SUM or AVG of an exact number, totalled in 128 bits and checked against the result type.
    TExpr exactTotal(const std::string& name, const TExpr& a, const std::string& distinct);
    // e (already of its target type) checked against that type's range when a value of from may
    // not fit it: CAST, assignments.
    TExpr checked(TExpr e, const SqlType& from);
    // A value written into a column: converted, then checked against the column's range and
    // length (8115, 220, 2628) instead of wrapped or cut.
    TExpr stored(TExpr e, const SqlType& column, const std::string& table, const std::string& name);
    // Text of char(n) / nchar(n) blank-padded to n characters; other types as they are.
    static TExpr padded(TExpr e, const SqlType& type);
    static std::string exactComparison(const std::string& op, const TExpr& a, const TExpr& b);
    // a op b, both converted to their dominant type first; text compares under the TSQL collation.
    std::string comparison(const std::string& op, TExpr a, TExpr b);
    // A condition as SQL that is true, false or NULL.
    std::string predicate(const Expr& e, Scope& scope);
    // e converted to type `to` (tsql_cast when the stored forms differ); style as CONVERT's.
    TExpr coerce(TExpr e, const SqlType& to, int style = -1);
    // A new numbered parameter for source: "?N".
    std::string bindSql(BindSource source);
    // A literal of the batch as a parameter, typed by its kind and text.
    TExpr literal(const Expr& e);

    // Error 8120 / 8121 / 8127 when an aggregate query uses a column outside its aggregates and
    // GROUP BY (TranslateGrouping.cpp); s's sources are in scope; withOrder: s's ORDER BY is its own.
    void checkGrouping(const Select& s, const Scope& scope, bool withOrder) const;
    static std::string groupingShape(const Expr& e, const Scope& scope);
    static const Expr* ungroupedColumn(const Expr& e, const Scope& scope, const std::set<std::string>& keys);
    // The type two branches of a set operator give their column (TranslateSelect.cpp).
    static SqlType setOperationType(const SqlType& a, const SqlType& b);
    // One SELECT without set operators (TranslateSelect.cpp); withOrder adds its ORDER BY and
    // is false for a branch of a set operator.
    TranslatedQuery simpleSelect(const Select& s, Scope* outer, const std::vector<SqlType>* targetTypes,
                                 bool withOrder);
    // A SELECT with UNION / EXCEPT / INTERSECT, the branches' columns typed alike.
    TranslatedQuery selectChain(const Select& s, Scope* outer, const std::vector<SqlType>* targetTypes);
    // A FROM entry (TranslateSources.cpp): adds its sources to scope, returns its SQL.
    std::string tableRef(const TableRef& ref, Scope& scope, Scope* outer);
    std::string orderBy(const std::vector<OrderItem>& items, Scope& scope);
    // Moves the sources of scope from index first on into one derived table of sql when they
    // are many, so that SQLite's limit of 64 tables in a join is not reached (TranslateSources.cpp).
    std::string nestLongJoin(std::string sql, Scope& scope, std::size_t first);
    // An inline table-valued function call as a derived table with its arguments bound.
    std::string expandFunctionSource(const TableRef& ref, const ObjectInfo& object, Scope* outer,
                                     std::vector<OutputColumn>& columns);
    // A base table by name; 208 when there is none.
    const TableInfo& requireTable(const TableRef& ref);
    static std::string tableName(const TableRef& ref);

    Catalog& catalog_;
    const std::map<std::string, SqlType>& variables_;
    std::vector<BindSource> binds_;
    // Named queries of the statements being translated, innermost last.
    std::vector<const CommonTable*> commonTables_;
    std::vector<const CommonTable*> expanding_;
    const CommonTable* commonTable(const std::string& name) const;
    std::unique_ptr<Frame> root_;
    std::vector<const Frame*> frames_;
    const std::vector<SqlValue>* literalValues_ = nullptr;
    const std::vector<SqlType>* literalTypes_ = nullptr;
    std::string defaultSql(const Expr& e, const SqlType& type);
    struct FlatSource {
        const TableRef* ref;
        const Expr* on;
    };
    // The table an UPDATE or DELETE changes: the statement's target, or with a FROM list the
    // entry whose exposed name (alias, or name without one) is the target's name, else the one
    // entry of that table under an alias (8154 when several are); 208 if none.
    const TableRef& changedTable(const Statement& s);
    // The scope entry of a changed table, known in the statement as `exposed`.
    static Source targetSource(const TableInfo& table, const std::string& exposed);
    static void flatten(const TableRef& ref, std::vector<FlatSource>& out, int line);
    int depth_ = 0;
    int nestedJoins_ = 0; // derived tables made by nestLongJoin, for their names
    // The query of the EXISTS being translated: its select list is not evaluated, so a star
    // there is no use of the columns (EXISTS (SELECT * … GROUP BY …) is valid).
    const Select* existsQuery_ = nullptr;
};

} // namespace tsql
