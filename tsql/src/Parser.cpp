#include "Parser.h"

#include "Convert.h"
#include "Errors.h"
#include "Text.h"

#include <algorithm>
#include <unordered_set>

namespace tsql {

namespace {

// Nesting and chains of operators both count: the trees built here are walked and freed
// recursively, so their depth stays bounded whatever the input.
constexpr int kMaxDepth = 256;

const std::unordered_set<std::string>& reservedWords() {
    static const std::unordered_set<std::string> words = {
        "add",         "all",        "alter",     "and",    "any",      "as",
        "asc",         "begin",      "between",   "break",  "by",       "case",
        "check",       "close",      "coalesce",  "column", "commit",   "constraint",
        "continue",    "convert",    "create",    "cross",  "current",  "current_timestamp",
        "declare",     "default",    "delete",    "desc",   "distinct", "drop",
        "else",        "end",        "except",    "exec",   "execute",  "exists",
        "fetch",       "for",        "foreign",   "from",   "full",     "function",
        "goto",        "group",      "having",    "if",     "in",       "index",
        "inner",       "insert",     "intersect", "into",   "is",       "join",
        "key",         "left",       "like",      "not",    "null",     "nullif",
        "of",          "on",         "option",    "or",     "order",    "outer",
        "over",        "percent",    "primary",   "print",  "proc",     "procedure",
        "raiserror",   "references", "return",    "right",  "rollback", "select",
        "set",         "table",      "then",      "to",     "top",      "tran",
        "transaction", "truncate",   "union",     "unique", "update",   "use",
        "values",      "view",       "when",      "where",  "while",    "with",
        "go",          "cast",       "apply",     "pivot",  "unpivot",
    };
    return words;
}

bool isAggregate(std::string_view name) {
    return name == "count" || name == "sum" || name == "avg" || name == "min" || name == "max" ||
           name == "count_big" || name == "stdev" || name == "var";
}

class Parser {
public:
    Parser(std::string_view text, const std::vector<Token>& tokens, const std::set<std::string>& declared)
        : text_(text), tokens_(tokens), declared_(declared) {}

    ParsedBatch parseBatch() {
        ParsedBatch batch;
        while (!atEnd()) {
            if (acceptOp(";"))
                continue;
            batch.statements.push_back(parseStatement());
        }
        batch.pinnedLiterals = std::move(pins_);
        batch.cacheable = cacheable_;
        return batch;
    }

    FunctionDef parseFunction() {
        if (!acceptWord("create") && !acceptWord("alter"))
            fail();
        if (acceptWord("or"))
            expectWord("alter");
        FunctionDef def = parseFunctionRest();
        acceptOp(";");
        if (!atEnd())
            fail();
        return def;
    }

private:
    std::string_view text_;
    const std::vector<Token>& tokens_;
    std::set<std::string> declared_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::map<int, std::string> pins_;
    bool cacheable_ = true;

    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth)
                throw errors::nestedTooDeeply(p.peek().line);
        }
        ~DepthGuard() { --p.depth_; }
    };
    // Each further operand of a chain (a + b + c, x AND y AND z, joins, unions) nests the tree one
    // level deeper.
    struct ChainGuard {
        Parser& p;
        int links = 0;
        explicit ChainGuard(Parser& parser) : p(parser) {}
        void link() {
            ++links;
            if (++p.depth_ > kMaxDepth)
                throw errors::nestedTooDeeply(p.peek().line);
        }
        ~ChainGuard() { p.depth_ -= links; }
    };

    // ---- token helpers ----
    const Token& peek(std::size_t ahead = 0) const {
        const std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    const Token& next() {
        const Token& t = peek();
        if (pos_ < tokens_.size() - 1)
            ++pos_;
        return t;
    }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    static bool isWord(const Token& t, std::string_view word) {
        return t.kind == TokenKind::Identifier && equalsNoCase(t.text, word);
    }
    bool peekWord(std::string_view word) const { return isWord(peek(), word); }
    bool peekWordAt(std::size_t ahead, std::string_view word) const { return isWord(peek(ahead), word); }
    bool acceptWord(std::string_view word) {
        if (peekWord(word)) {
            next();
            return true;
        }
        return false;
    }
    void expectWord(std::string_view word) {
        if (!acceptWord(word))
            fail();
    }
    bool peekOp(std::string_view op, std::size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Operator && peek(ahead).text == op;
    }
    bool acceptOp(std::string_view op) {
        if (peekOp(op)) {
            next();
            return true;
        }
        return false;
    }
    void expectOp(std::string_view op) {
        if (!acceptOp(op))
            fail();
    }
    [[noreturn]] void fail() const {
        if (atEnd())
            throw errors::syntaxAtEnd(peek().line);
        throw errors::syntax(peek().text, peek().line);
    }
    bool isNameToken(const Token& t) const {
        return t.kind == TokenKind::QuotedIdentifier ||
               (t.kind == TokenKind::Identifier && !isReserved(t.text));
    }
    std::string expectName() {
        const Token& t = peek();
        if (t.kind != TokenKind::Identifier && t.kind != TokenKind::QuotedIdentifier)
            fail();
        next();
        return std::string(t.text);
    }
    std::int64_t pinIntegerAt(const Token& t) {
        pins_[t.slot] = std::string(t.text);
        std::int64_t v = 0;
        if (!parseScaled(t.text, 0, v))
            throw errors::syntax(t.text, t.line);
        return v;
    }
    std::int64_t pinInteger() {
        bool negative = acceptOp("-");
        const Token& t = next();
        if (t.kind != TokenKind::Number)
            throw errors::syntax(t.text, t.line);
        pins_[t.slot] = std::string(t.text);
        std::int64_t v = 0;
        if (!parseScaled(t.text, 0, v))
            throw errors::syntax(t.text, t.line);
        return negative ? -v : v;
    }

    // ---- names ----
    // [server.][db.][schema.]name; returns the name, sets schema to the part before it.
    std::string parseObjectName(std::string& schema) {
        std::vector<std::string> parts;
        parts.push_back(expectName());
        while (peekOp(".")) {
            next();
            if (peekOp(".")) {
                parts.emplace_back();
                continue;
            }
            parts.push_back(expectName());
        }
        std::string name = parts.back();
        parts.pop_back();
        schema.clear();
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (!it->empty()) {
                schema = *it;
                break;
            }
        if (parts.size() >= 2 && equalsNoCase(parts.front(), "tempdb"))
            schema = "tempdb";
        return name;
    }

    SqlType parseType() {
        const Token& t = next();
        if (t.kind != TokenKind::Identifier && t.kind != TokenKind::QuotedIdentifier)
            throw errors::syntax(t.text, t.line);
        std::string name(t.text);
        if (equalsNoCase(name, "double"))
            acceptWord("precision");
        if ((equalsNoCase(name, "char") || equalsNoCase(name, "character")) && acceptWord("varying"))
            name = "varchar";
        std::vector<int> args;
        if (acceptOp("(")) {
            do {
                if (acceptWord("max"))
                    args.push_back(-1);
                else
                    args.push_back(static_cast<int>(std::clamp<std::int64_t>(pinInteger(), 0, 1 << 30)));
            } while (acceptOp(","));
            expectOp(")");
        }
        auto type = typeFromName(name, args);
        if (!type)
            throw Error(2715, "Column, parameter, or variable: cannot find data type " + name + ".", 16, 6,
                        t.line);
        return *type;
    }

    void skipWithOptions() {
        if (peekWord("with") && !peekOp("(", 1)) {
            next();
            do
                expectName();
            while (acceptOp(","));
        }
    }

    // Skips a parenthesised group, nested ones included.
    void skipParenthesised() {
        expectOp("(");
        int level = 1;
        while (level > 0) {
            if (atEnd())
                fail();
            const Token& t = next();
            if (t.kind == TokenKind::Operator && t.text == "(")
                ++level;
            else if (t.kind == TokenKind::Operator && t.text == ")")
                --level;
        }
    }

    // ---- statements ----
    bool statementEnds() const {
        if (atEnd() || peekOp(";"))
            return true;
        const Token& t = peek();
        if (t.kind != TokenKind::Identifier)
            return false;
        static const char* const starts[] = {"select",   "insert", "update",   "delete", "declare",  "set",
                                             "if",       "else",   "begin",    "end",    "while",    "break",
                                             "continue", "return", "print",    "commit", "rollback", "create",
                                             "alter",    "drop",   "truncate", "exec",   "execute",  "use",
                                             "with",     "throw",  "raiserror"};
        for (const char* s : starts)
            if (equalsNoCase(t.text, s))
                return true;
        return false;
    }

    StatementPtr make(Statement::Kind k, int line) { return std::make_unique<Statement>(k, line); }

    StatementPtr parseStatement() {
        DepthGuard guard(*this);
        const Token& first = peek();
        const int line = first.line;
        if (peekOp("(") && peekWordAt(1, "select")) {
            auto s = make(Statement::Kind::Select, line);
            s->select = parseSelect();
            return s;
        }
        if (first.kind != TokenKind::Identifier)
            fail();
        const std::string word = lowerAscii(first.text);
        if (word == "select") {
            auto s = make(Statement::Kind::Select, line);
            s->select = parseSelect();
            return s;
        }
        if (word == "with" && !peekOp("(", 1)) {
            next();
            std::vector<CommonTable> ctes;
            do {
                CommonTable cte;
                cte.name = expectName();
                if (peekOp("("))
                    cte.columns = parseNameList();
                expectWord("as");
                expectOp("(");
                cte.select = parseSelect();
                expectOp(")");
                ctes.push_back(std::move(cte));
            } while (acceptOp(","));
            if (!peekWord("select") && !(peekOp("(") && peekWordAt(1, "select"))) {
                if (peekWord("insert") || peekWord("update") || peekWord("delete"))
                    throw Error(156, "WITH is supported before SELECT only.", 15, 1, line);
                fail();
            }
            auto s = make(Statement::Kind::Select, line);
            s->select = parseSelect();
            s->select->with = std::move(ctes);
            return s;
        }
        if (word == "insert")
            return parseInsert();
        if (word == "update")
            return parseUpdate();
        if (word == "delete")
            return parseDelete();
        if (word == "declare")
            return parseDeclare();
        if (word == "set")
            return parseSet();
        if (word == "if") {
            next();
            auto s = make(Statement::Kind::If, line);
            s->condition = parseExpr();
            s->body.push_back(parseStatement());
            acceptOp(";");
            if (acceptWord("else"))
                s->body.push_back(parseStatement());
            return s;
        }
        if (word == "while") {
            next();
            auto s = make(Statement::Kind::While, line);
            s->condition = parseExpr();
            s->body.push_back(parseStatement());
            return s;
        }
        if (word == "begin") {
            next();
            if (acceptWord("tran") || acceptWord("transaction")) {
                auto s = make(Statement::Kind::BeginTran, line);
                if (isNameToken(peek()) && !statementEnds())
                    next();
                return s;
            }
            if (acceptWord("try")) {
                auto s = make(Statement::Kind::TryCatch, line);
                s->body.push_back(parseBlockUntil("try"));
                expectWord("begin");
                expectWord("catch");
                s->body.push_back(parseBlockUntil("catch"));
                return s;
            }
            if (peekWord("catch") || peekWord("distributed"))
                fail();
            auto s = make(Statement::Kind::Block, line);
            while (!peekWord("end")) {
                if (atEnd())
                    fail();
                if (acceptOp(";"))
                    continue;
                s->body.push_back(parseStatement());
            }
            next();
            return s;
        }
        if (word == "break" || word == "continue") {
            next();
            return make(word == "break" ? Statement::Kind::Break : Statement::Kind::Continue, line);
        }
        if (word == "return") {
            next();
            auto s = make(Statement::Kind::Return, line);
            if (!statementEnds())
                s->condition = parseExpr();
            return s;
        }
        if (word == "throw") {
            next();
            auto s = make(Statement::Kind::Throw, line);
            if (!statementEnds()) {
                for (int i = 0; i < 3; ++i) {
                    if (i)
                        expectOp(",");
                    s->args.push_back(parseExpr());
                }
            }
            return s;
        }
        if (word == "raiserror") {
            next();
            auto s = make(Statement::Kind::RaisError, line);
            expectOp("(");
            do
                s->args.push_back(parseExpr());
            while (acceptOp(","));
            expectOp(")");
            if (s->args.size() < 3)
                fail();
            if (acceptWord("with"))
                do
                    expectName();
                while (acceptOp(","));
            return s;
        }
        if (word == "print") {
            next();
            auto s = make(Statement::Kind::Print, line);
            s->condition = parseExpr();
            return s;
        }
        if (word == "commit" || word == "rollback") {
            next();
            auto s = make(word == "commit" ? Statement::Kind::Commit : Statement::Kind::Rollback, line);
            if (acceptWord("tran") || acceptWord("transaction") || acceptWord("work")) {
                if (isNameToken(peek()) && !statementEnds())
                    next();
            }
            return s;
        }
        if (word == "create" || word == "alter")
            return parseCreate();
        if (word == "drop")
            return parseDrop();
        if (word == "truncate") {
            next();
            expectWord("table");
            auto s = make(Statement::Kind::Truncate, line);
            s->target = parseNamedTable();
            return s;
        }
        if (word == "use") {
            next();
            expectName();
            return make(Statement::Kind::Empty, line);
        }
        if (word == "exec" || word == "execute") {
            next();
            std::string schema;
            const std::string name = isNameToken(peek()) ? parseObjectName(schema) : std::string("?");
            throw Error(2812, "Could not find stored procedure '" + name + "'.", 16, 62, line);
        }
        fail();
    }

    // Statements up to END TRY or END CATCH, as a block.
    StatementPtr parseBlockUntil(std::string_view which) {
        auto block = make(Statement::Kind::Block, peek().line);
        while (!(peekWord("end") && peekWordAt(1, which))) {
            if (atEnd())
                fail();
            if (acceptOp(";"))
                continue;
            block->body.push_back(parseStatement());
        }
        pos_ += 2;
        return block;
    }

    StatementPtr parseInsert() {
        const int line = next().line;
        auto s = make(Statement::Kind::Insert, line);
        acceptWord("into");
        s->target = parseNamedTable();
        if (peekOp("(") && !peekWordAt(1, "select")) {
            next();
            do
                s->columns.push_back(expectName());
            while (acceptOp(","));
            expectOp(")");
        }
        if (acceptWord("values")) {
            do {
                expectOp("(");
                std::vector<ExprPtr> row;
                do
                    row.push_back(parseExpr());
                while (acceptOp(","));
                expectOp(")");
                s->values.push_back(std::move(row));
            } while (acceptOp(","));
        } else if (acceptWord("default")) {
            expectWord("values");
            s->defaultValues = true;
        } else if (peekWord("select") || (peekOp("(") && peekWordAt(1, "select"))) {
            s->select = parseSelect();
        } else {
            fail();
        }
        return s;
    }

    ExprPtr parseTop() {
        if (!acceptWord("top"))
            return nullptr;
        if (acceptOp("(")) {
            auto e = parseExpr();
            expectOp(")");
            return e;
        }
        return parsePrimary();
    }

    StatementPtr parseUpdate() {
        const int line = next().line;
        auto s = make(Statement::Kind::Update, line);
        s->top = parseTop();
        s->target = parseNamedTable();
        expectWord("set");
        do {
            std::string name;
            if (peek().kind == TokenKind::Variable)
                throw Error(156, "Assigning variables in UPDATE is not supported.", 15, 1, peek().line);
            name = expectName();
            while (acceptOp("."))
                name = expectName();
            std::string op = "=";
            if (peekOp("+=") || peekOp("-=") || peekOp("*=") || peekOp("/="))
                op = std::string(next().text);
            else
                expectOp("=");
            ExprPtr value = parseExpr();
            if (op != "=") {
                auto bin = std::make_unique<Expr>(Expr::Kind::Binary, line);
                bin->op = op.substr(0, 1);
                auto col = std::make_unique<Expr>(Expr::Kind::Column, line);
                col->name = name;
                bin->args.push_back(std::move(col));
                bin->args.push_back(std::move(value));
                value = std::move(bin);
            }
            s->assignments.emplace_back(name, std::move(value));
        } while (acceptOp(","));
        if (acceptWord("from"))
            s->from = parseFromList();
        if (acceptWord("where"))
            s->where = parseExpr();
        return s;
    }

    StatementPtr parseDelete() {
        const int line = next().line;
        auto s = make(Statement::Kind::Delete, line);
        s->top = parseTop();
        acceptWord("from");
        s->target = parseNamedTable();
        if (acceptWord("from"))
            s->from = parseFromList();
        if (acceptWord("where"))
            s->where = parseExpr();
        return s;
    }

    StatementPtr parseDeclare() {
        const int line = next().line;
        auto s = make(Statement::Kind::Declare, line);
        do {
            const Token& v = next();
            if (v.kind != TokenKind::Variable || v.text.starts_with("@@"))
                throw errors::syntax(v.text, v.line);
            acceptWord("as");
            if (peekWord("table") || peekWord("cursor"))
                throw Error(156, "Table variables and cursors are not supported.", 15, 1, v.line);
            Statement::Variable var;
            var.name = lowerAscii(v.text);
            var.type = parseType();
            if (acceptOp("="))
                var.init = parseExpr();
            if (declared_.count(var.name))
                throw errors::redeclaredVariable(v.text, v.line);
            declared_.insert(var.name);
            s->variables.push_back(std::move(var));
        } while (acceptOp(","));
        return s;
    }

    StatementPtr parseSet() {
        const int line = next().line;
        if (peek().kind == TokenKind::Variable) {
            const Token& v = next();
            checkDeclared(v);
            auto s = make(Statement::Kind::SetVariable, line);
            std::string op = "=";
            if (peekOp("+=") || peekOp("-=") || peekOp("*=") || peekOp("/="))
                op = std::string(next().text);
            else
                expectOp("=");
            ExprPtr value = parseExpr();
            if (op != "=") {
                auto bin = std::make_unique<Expr>(Expr::Kind::Binary, line);
                bin->op = op.substr(0, 1);
                auto var = std::make_unique<Expr>(Expr::Kind::Variable, line);
                var->name = lowerAscii(v.text);
                bin->args.push_back(std::move(var));
                bin->args.push_back(std::move(value));
                value = std::move(bin);
            }
            s->assignments.emplace_back(lowerAscii(v.text), std::move(value));
            return s;
        }
        auto s = make(Statement::Kind::SetOption, line);
        s->name = lowerAscii(expectName());
        // SET TRANSACTION ISOLATION LEVEL ..., SET IDENTITY_INSERT t ON, SET NOCOUNT ON, SET DATEFORMAT ymd
        while (!atEnd() && !peekOp(";")) {
            const Token& t = peek();
            if (isWord(t, "on") || isWord(t, "off")) {
                s->optionValue = lowerAscii(next().text);
                break;
            }
            if (t.kind == TokenKind::Identifier && statementEnds())
                break;
            if (t.kind != TokenKind::Identifier && t.kind != TokenKind::QuotedIdentifier &&
                t.kind != TokenKind::Number && !(t.kind == TokenKind::Operator && t.text == "."))
                fail();
            s->optionValue = lowerAscii(next().text);
        }
        return s;
    }

    StatementPtr parseCreate() {
        const Token& verb = next();
        const int line = verb.line;
        const std::size_t start = verb.offset;
        const bool alter = equalsNoCase(verb.text, "alter");
        if (acceptWord("or"))
            expectWord("alter");
        if (acceptWord("table")) {
            if (alter)
                throw Error(156, "ALTER TABLE is not supported.", 15, 1, line);
            return parseCreateTable(line);
        }
        if (peekWord("unique") || peekWord("index") || peekWord("clustered") || peekWord("nonclustered")) {
            auto s = make(Statement::Kind::CreateIndex, line);
            s->unique = acceptWord("unique");
            acceptWord("clustered") || acceptWord("nonclustered");
            expectWord("index");
            s->name = expectName();
            expectWord("on");
            s->target = parseNamedTable();
            expectOp("(");
            do {
                s->columns.push_back(expectName());
                acceptWord("asc") || acceptWord("desc");
            } while (acceptOp(","));
            expectOp(")");
            if (acceptWord("include"))
                skipParenthesised();
            if (peekWord("where"))
                throw Error(156, "Filtered indexes are not supported.", 15, 1, line);
            if (acceptWord("with"))
                skipParenthesised();
            if (acceptWord("on"))
                expectName();
            return s;
        }
        if (acceptWord("view")) {
            auto s = make(Statement::Kind::CreateView, line);
            std::string schema;
            s->name = parseObjectName(schema);
            if (peekOp("("))
                throw Error(156,
                            "Column lists of views are not supported; name the columns in the select list.",
                            15, 1, line);
            skipWithOptions();
            expectWord("as");
            s->select = parseSelect();
            s->definition = definitionText(start);
            cacheable_ = false;
            return s;
        }
        if (peekWord("function")) {
            auto s = make(Statement::Kind::CreateFunction, line);
            const std::set<std::string> outer = std::move(declared_);
            declared_.clear();
            const FunctionDef def = parseFunctionRest();
            declared_ = outer;
            s->name = def.name;
            s->definition = definitionText(start);
            cacheable_ = false;
            return s;
        }
        if (peekWord("proc") || peekWord("procedure") || peekWord("trigger") || peekWord("schema") ||
            peekWord("type") || peekWord("sequence") || peekWord("database"))
            throw Error(156, "CREATE " + upperAscii(peek().text) + " is not supported.", 15, 1, line);
        fail();
    }

    // Parses "FUNCTION name (params) RETURNS ... AS ..." with the parameters declared as variables.
    FunctionDef parseFunctionRest() {
        expectWord("function");
        FunctionDef def;
        std::string schema;
        def.name = parseObjectName(schema);
        expectOp("(");
        if (!acceptOp(")")) {
            do {
                const Token& v = next();
                if (v.kind != TokenKind::Variable)
                    throw errors::syntax(v.text, v.line);
                acceptWord("as");
                FunctionDef::Param p;
                p.name = lowerAscii(v.text);
                p.type = parseType();
                if (acceptOp("="))
                    parseExpr(); // parameter defaults are accepted and not used
                declared_.insert(p.name);
                def.params.push_back(std::move(p));
            } while (acceptOp(","));
            expectOp(")");
        }
        expectWord("returns");
        if (acceptWord("table")) {
            def.returnsTable = true;
            skipWithOptions();
            expectWord("as");
            expectWord("return");
            if (peekOp("(") && peekWordAt(1, "select")) {
                next();
                def.tableBody = parseSelect();
                expectOp(")");
            } else {
                def.tableBody = parseSelect();
            }
        } else {
            def.returnType = parseType();
            skipWithOptions();
            expectWord("as");
            if (!peekWord("begin"))
                fail();
            auto block = parseStatement();
            def.scalarBody = std::move(block->body);
        }
        return def;
    }

    std::string definitionText(std::size_t start) const {
        const std::size_t end = peek().kind == TokenKind::End ? text_.size() : peek().offset;
        return std::string(trimBlanks(text_.substr(start, end - start)));
    }

    StatementPtr parseCreateTable(int line) {
        auto s = make(Statement::Kind::CreateTable, line);
        s->target = parseNamedTable();
        expectOp("(");
        do {
            if (peekOp(")"))
                break;
            if (peekWord("constraint") || peekWord("primary") || peekWord("unique") || peekWord("foreign") ||
                peekWord("check") || peekWord("index")) {
                parseTableConstraint(*s);
                continue;
            }
            ColumnDef col;
            col.name = expectName();
            col.type = parseType();
            parseColumnOptions(col);
            s->columnDefs.push_back(std::move(col));
        } while (acceptOp(","));
        expectOp(")");
        if (acceptWord("on"))
            expectName();
        if (acceptWord("textimage_on"))
            expectName();
        return s;
    }

    void parseColumnOptions(ColumnDef& col) {
        for (;;) {
            if (acceptWord("identity")) {
                col.identity = true;
                if (acceptOp("(")) {
                    col.identitySeed = pinInteger();
                    expectOp(",");
                    col.identityStep = pinInteger();
                    expectOp(")");
                }
            } else if (acceptWord("not")) {
                expectWord("null");
                col.nullable = false;
            } else if (acceptWord("null")) {
                col.nullable = true;
            } else if (acceptWord("constraint")) {
                expectName();
            } else if (acceptWord("primary")) {
                expectWord("key");
                acceptWord("clustered") || acceptWord("nonclustered");
                col.primaryKey = true;
                col.nullable = false;
            } else if (acceptWord("unique")) {
                acceptWord("clustered") || acceptWord("nonclustered");
                col.unique = true;
            } else if (acceptWord("default")) {
                col.defaultValue = parseUnary();
            } else if (peekWord("check")) {
                next();
                skipParenthesised();
            } else if (acceptWord("references")) {
                std::string schema;
                parseObjectName(schema);
                if (peekOp("("))
                    skipParenthesised();
            } else if (acceptWord("collate")) {
                expectName();
            } else {
                return;
            }
        }
    }

    void parseTableConstraint(Statement& s) {
        if (acceptWord("constraint"))
            expectName();
        if (acceptWord("primary")) {
            expectWord("key");
            acceptWord("clustered") || acceptWord("nonclustered");
            s.primaryKey = parseNameList();
        } else if (acceptWord("unique")) {
            acceptWord("clustered") || acceptWord("nonclustered");
            s.uniqueKeys.push_back(parseNameList());
        } else if (acceptWord("foreign")) {
            expectWord("key");
            parseNameList();
            expectWord("references");
            std::string schema;
            parseObjectName(schema);
            if (peekOp("("))
                parseNameList();
            while (acceptWord("on")) {
                next();
                if (!acceptWord("action"))
                    acceptWord("null") || acceptWord("default");
            }
        } else if (acceptWord("check")) {
            skipParenthesised();
        } else {
            fail();
        }
        if (acceptWord("with"))
            skipParenthesised();
        if (acceptWord("on"))
            expectName();
    }

    std::vector<std::string> parseNameList() {
        std::vector<std::string> names;
        expectOp("(");
        do {
            names.push_back(expectName());
            acceptWord("asc") || acceptWord("desc");
        } while (acceptOp(","));
        expectOp(")");
        return names;
    }

    StatementPtr parseDrop() {
        const int line = next().line;
        auto s = make(Statement::Kind::Drop, line);
        const Token& kind = next();
        s->name = lowerAscii(kind.text);
        if (s->name == "proc")
            s->name = "procedure";
        if (s->name != "table" && s->name != "view" && s->name != "function" && s->name != "index" &&
            s->name != "procedure")
            throw errors::syntax(kind.text, kind.line);
        if (acceptWord("if")) {
            expectWord("exists");
            s->ifExists = true;
        }
        s->target = parseNamedTable();
        if (s->name == "index" && acceptWord("on")) {
            // DROP INDEX ix ON table: kept as table.ix, the form DROP INDEX table.ix gives too.
            s->target->schema = parseNamedTable()->name;
        }
        if (peekOp(","))
            throw Error(156, "Drop one object per statement.", 15, 1, line);
        return s;
    }

    TableRefPtr parseNamedTable() {
        auto t = std::make_unique<TableRef>();
        t->line = peek().line;
        t->kind = TableRef::Kind::Named;
        t->name = parseObjectName(t->schema);
        return t;
    }

    // ---- SELECT ----
    std::unique_ptr<Select> parseSelect() {
        DepthGuard guard(*this);
        std::unique_ptr<Select> first;
        if (peekOp("(")) {
            next();
            first = parseSelect();
            expectOp(")");
        } else {
            first = parseSimpleSelect();
        }
        Select* last = first.get();
        ChainGuard chain(*this);
        for (;;) {
            std::string op;
            if (acceptWord("union"))
                op = acceptWord("all") ? "union all" : "union";
            else if (acceptWord("except"))
                op = "except";
            else if (acceptWord("intersect"))
                op = "intersect";
            else
                break;
            chain.link();
            last->setOperator = op;
            if (peekOp("(")) {
                next();
                last->next = parseSelect();
                expectOp(")");
            } else {
                last->next = parseSimpleSelect();
            }
            while (last->next)
                last = last->next.get();
        }
        if (acceptWord("order")) {
            expectWord("by");
            first->orderBy = parseOrderList();
        }
        if (acceptWord("option"))
            skipParenthesised();
        return first;
    }

    std::vector<OrderItem> parseOrderList() {
        std::vector<OrderItem> items;
        do {
            OrderItem item;
            const Token& first = peek();
            item.expr = parseExpr();
            if (item.expr->kind == Expr::Kind::Literal && first.kind == TokenKind::Number &&
                first.text.find_first_of(".eE") == std::string_view::npos) {
                // ORDER BY 2: a position in the select list, not a value.
                item.expr->op = "position";
                item.expr->slot = static_cast<int>(std::min<std::int64_t>(pinIntegerAt(first), 4096));
            }
            if (acceptWord("desc"))
                item.descending = true;
            else
                acceptWord("asc");
            items.push_back(std::move(item));
        } while (acceptOp(","));
        return items;
    }

    std::unique_ptr<Select> parseSimpleSelect() {
        auto sel = std::make_unique<Select>();
        sel->line = peek().line;
        expectWord("select");
        if (acceptWord("distinct"))
            sel->distinct = true;
        else
            acceptWord("all");
        if (peekWord("top")) {
            sel->top = parseTop();
            if (acceptWord("percent"))
                sel->topPercent = true;
            if (acceptWord("with"))
                expectWord("ties");
        }
        do
            sel->items.push_back(parseSelectItem());
        while (acceptOp(","));
        if (acceptWord("into")) {
            std::string schema;
            sel->into = parseObjectName(schema);
        }
        if (acceptWord("from"))
            sel->from = parseFromList();
        if (acceptWord("where"))
            sel->where = parseExpr();
        if (acceptWord("group")) {
            expectWord("by");
            do
                sel->groupBy.push_back(parseExpr());
            while (acceptOp(","));
        }
        if (acceptWord("having"))
            sel->having = parseExpr();
        return sel;
    }

    SelectItem parseSelectItem() {
        SelectItem item;
        const Token& t = peek();
        if (peekOp("*")) {
            next();
            item.star = true;
            return item;
        }
        if ((t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier) && peekOp(".", 1) &&
            peekOp("*", 2)) {
            item.star = true;
            item.starQualifier = std::string(t.text);
            pos_ += 3;
            return item;
        }
        if (t.kind == TokenKind::Variable && peekOp("=", 1) && !t.text.starts_with("@@")) {
            checkDeclared(t);
            item.assignVariable = lowerAscii(t.text);
            pos_ += 2;
            item.expr = parseExpr();
            return item;
        }
        if (isNameToken(t) && peekOp("=", 1)) {
            item.alias = std::string(t.text);
            pos_ += 2;
            item.expr = parseExpr();
            return item;
        }
        if (t.kind == TokenKind::String && peekOp("=", 1)) {
            item.alias = stringValue(t);
            pos_ += 2;
            item.expr = parseExpr();
            return item;
        }
        item.expr = parseExpr();
        if (acceptWord("as")) {
            const Token& a = next();
            if (a.kind == TokenKind::String || a.kind == TokenKind::NString)
                item.alias = stringValue(a);
            else if (a.kind == TokenKind::Identifier || a.kind == TokenKind::QuotedIdentifier)
                item.alias = std::string(a.text);
            else
                throw errors::syntax(a.text, a.line);
        } else if (isNameToken(peek())) {
            item.alias = std::string(next().text);
        } else if (peek().kind == TokenKind::String) {
            item.alias = stringValue(next());
        }
        if (item.alias.empty() && item.expr->kind == Expr::Kind::Column)
            item.text = item.expr->name;
        return item;
    }

    std::vector<TableRefPtr> parseFromList() {
        std::vector<TableRefPtr> list;
        do
            list.push_back(parseJoinedTable());
        while (acceptOp(","));
        return list;
    }

    TableRefPtr parseJoinedTable() {
        DepthGuard guard(*this);
        TableRefPtr left = parseTableSource();
        ChainGuard chain(*this);
        for (;;) {
            std::string type;
            const int line = peek().line;
            if (acceptWord("join")) {
                type = "inner";
            } else if (acceptWord("inner")) {
                expectWord("join");
                type = "inner";
            } else if (peekWord("left") || peekWord("right") || peekWord("full")) {
                type = lowerAscii(next().text);
                acceptWord("outer");
                expectWord("join");
            } else if (peekWord("cross") && peekWordAt(1, "join")) {
                pos_ += 2;
                type = "cross";
            } else if ((peekWord("cross") || peekWord("outer")) && peekWordAt(1, "apply")) {
                throw Error(156, "APPLY is not supported.", 15, 1, line);
            } else {
                break;
            }
            chain.link();
            auto join = std::make_unique<TableRef>();
            join->kind = TableRef::Kind::Join;
            join->line = line;
            join->joinType = type;
            join->left = std::move(left);
            join->right = parseTableSource();
            if (type != "cross") {
                expectWord("on");
                join->on = parseExpr();
            }
            left = std::move(join);
        }
        return left;
    }

    void parseTableAlias(TableRef& t) {
        if (acceptWord("as")) {
            t.alias = expectName();
        } else if (isNameToken(peek())) {
            t.alias = std::string(next().text);
        }
        // Table hints: WITH (NOLOCK) or (NOLOCK)
        if (peekWord("with") && peekOp("(", 1)) {
            next();
            skipParenthesised();
        } else if (peekOp("(") && (peekWordAt(1, "nolock") || peekWordAt(1, "readuncommitted"))) {
            skipParenthesised();
        }
    }

    TableRefPtr parseTableSource() {
        DepthGuard guard(*this);
        auto t = std::make_unique<TableRef>();
        t->line = peek().line;
        if (peekOp("(")) {
            if (peekWordAt(1, "select") || peekOp("(", 1)) {
                next();
                t->kind = TableRef::Kind::Derived;
                t->derived = parseSelect();
                expectOp(")");
                parseTableAlias(*t);
                if (t->alias.empty())
                    throw Error(102, "Incorrect syntax near ')'. A derived table needs an alias.", 15, 1,
                                t->line);
                return t;
            }
            next();
            auto inner = parseJoinedTable();
            expectOp(")");
            return inner;
        }
        t->kind = TableRef::Kind::Named;
        t->name = parseObjectName(t->schema);
        if (peekOp("(") && !peekWordAt(1, "nolock") && !peekWordAt(1, "readuncommitted")) {
            t->kind = TableRef::Kind::Function;
            next();
            if (!acceptOp(")")) {
                do
                    t->args.push_back(parseExpr());
                while (acceptOp(","));
                expectOp(")");
            }
        }
        parseTableAlias(*t);
        return t;
    }

    // ---- expressions ----
    ExprPtr makeExpr(Expr::Kind k, int line) { return std::make_unique<Expr>(k, line); }

    ExprPtr parseExpr() {
        DepthGuard guard(*this);
        return parseOr();
    }

    ExprPtr parseOr() {
        ExprPtr left = parseAnd();
        ChainGuard chain(*this);
        while (peekWord("or")) {
            chain.link();
            const int line = next().line;
            auto e = makeExpr(Expr::Kind::Or, line);
            e->args.push_back(std::move(left));
            e->args.push_back(parseAnd());
            left = std::move(e);
        }
        return left;
    }

    ExprPtr parseAnd() {
        ExprPtr left = parseNot();
        ChainGuard chain(*this);
        while (peekWord("and")) {
            chain.link();
            const int line = next().line;
            auto e = makeExpr(Expr::Kind::And, line);
            e->args.push_back(std::move(left));
            e->args.push_back(parseNot());
            left = std::move(e);
        }
        return left;
    }

    ExprPtr parseNot() {
        if (peekWord("not")) {
            DepthGuard guard(*this);
            const int line = next().line;
            auto e = makeExpr(Expr::Kind::Not, line);
            e->args.push_back(parseNot());
            return e;
        }
        return parsePredicate();
    }

    ExprPtr parsePredicate() {
        if (peekWord("exists")) {
            const int line = next().line;
            expectOp("(");
            auto e = makeExpr(Expr::Kind::Exists, line);
            e->select = parseSelect();
            expectOp(")");
            return e;
        }
        ExprPtr left = parseAdditive();
        const int line = peek().line;
        static const char* const comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
        for (const char* op : comparisons) {
            if (peekOp(op)) {
                next();
                auto e = makeExpr(Expr::Kind::Compare, line);
                std::string o = op;
                if (o == "!=")
                    o = "<>";
                else if (o == "!<")
                    o = ">=";
                else if (o == "!>")
                    o = "<=";
                e->op = o;
                e->args.push_back(std::move(left));
                if (peekWord("all") || peekWord("any") || peekWord("some"))
                    throw Error(156, "ALL/ANY/SOME comparisons are not supported.", 15, 1, line);
                e->args.push_back(parseAdditive());
                return e;
            }
        }
        if (acceptWord("is")) {
            auto e = makeExpr(Expr::Kind::IsNull, line);
            e->negated = acceptWord("not");
            expectWord("null");
            e->args.push_back(std::move(left));
            return e;
        }
        bool negated = false;
        if (peekWord("not") && (peekWordAt(1, "between") || peekWordAt(1, "in") || peekWordAt(1, "like"))) {
            next();
            negated = true;
        }
        if (acceptWord("between")) {
            auto e = makeExpr(Expr::Kind::Between, line);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseAdditive());
            expectWord("and");
            e->args.push_back(parseAdditive());
            return e;
        }
        if (acceptWord("in")) {
            expectOp("(");
            if (peekWord("select")) {
                auto e = makeExpr(Expr::Kind::InSelect, line);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->select = parseSelect();
                expectOp(")");
                return e;
            }
            auto e = makeExpr(Expr::Kind::InList, line);
            e->negated = negated;
            e->args.push_back(std::move(left));
            do
                e->args.push_back(parseExpr());
            while (acceptOp(","));
            expectOp(")");
            return e;
        }
        if (acceptWord("like")) {
            auto e = makeExpr(Expr::Kind::Like, line);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseAdditive());
            if (acceptWord("escape"))
                e->args.push_back(parseAdditive());
            return e;
        }
        if (negated)
            fail();
        return left;
    }

    ExprPtr parseAdditive() {
        ExprPtr left = parseMultiplicative();
        ChainGuard chain(*this);
        for (;;) {
            const Token& t = peek();
            if (t.kind != TokenKind::Operator ||
                (t.text != "+" && t.text != "-" && t.text != "&" && t.text != "|" && t.text != "^"))
                return left;
            next();
            chain.link();
            auto e = makeExpr(Expr::Kind::Binary, t.line);
            e->op = std::string(t.text);
            e->args.push_back(std::move(left));
            e->args.push_back(parseMultiplicative());
            left = std::move(e);
        }
    }

    ExprPtr parseMultiplicative() {
        ExprPtr left = parseUnary();
        ChainGuard chain(*this);
        for (;;) {
            const Token& t = peek();
            if (t.kind != TokenKind::Operator || (t.text != "*" && t.text != "/" && t.text != "%"))
                return left;
            next();
            chain.link();
            auto e = makeExpr(Expr::Kind::Binary, t.line);
            e->op = std::string(t.text);
            e->args.push_back(std::move(left));
            e->args.push_back(parseUnary());
            left = std::move(e);
        }
    }

    ExprPtr parseUnary() {
        const Token& t = peek();
        if (t.kind == TokenKind::Operator && (t.text == "-" || t.text == "+" || t.text == "~")) {
            DepthGuard guard(*this);
            next();
            auto e = makeExpr(Expr::Kind::Unary, t.line);
            e->op = std::string(t.text);
            e->args.push_back(parseUnary());
            return e;
        }
        return parsePrimary();
    }

    void checkDeclared(const Token& v) {
        if (v.text.starts_with("@@"))
            return;
        if (!declared_.count(lowerAscii(v.text)))
            throw errors::undeclaredVariable(v.text, v.line);
    }

    ExprPtr parsePrimary() {
        DepthGuard guard(*this);
        const Token& t = peek();
        switch (t.kind) {
        case TokenKind::Number: {
            next();
            auto e = makeExpr(Expr::Kind::Literal, t.line);
            e->slot = t.slot;
            literalNumber(t.text, e->literalType);
            return e;
        }
        case TokenKind::String:
        case TokenKind::NString: {
            next();
            auto e = makeExpr(Expr::Kind::Literal, t.line);
            e->slot = t.slot;
            e->literalType =
                SqlType::of(t.kind == TokenKind::String ? BaseType::VarChar : BaseType::NVarChar);
            e->literalType.length = -1;
            return e;
        }
        case TokenKind::Variable: {
            next();
            checkDeclared(t);
            auto e = makeExpr(Expr::Kind::Variable, t.line);
            e->name = lowerAscii(t.text);
            return e;
        }
        case TokenKind::Operator:
            if (t.text == "(") {
                next();
                if (peekWord("select")) {
                    auto e = makeExpr(Expr::Kind::Subquery, t.line);
                    e->select = parseSelect();
                    expectOp(")");
                    return e;
                }
                auto e = parseExpr();
                expectOp(")");
                return e;
            }
            fail();
        case TokenKind::End:
            fail();
        case TokenKind::Identifier:
        case TokenKind::QuotedIdentifier:
            break;
        }
        const std::string word = t.kind == TokenKind::Identifier ? lowerAscii(t.text) : std::string();
        if (word == "null") {
            next();
            return makeExpr(Expr::Kind::Null, t.line);
        }
        if (word == "case")
            return parseCase();
        if (word == "cast" && peekOp("(", 1)) {
            pos_ += 2;
            auto e = makeExpr(Expr::Kind::Cast, t.line);
            e->args.push_back(parseExpr());
            expectWord("as");
            e->castType = parseType();
            expectOp(")");
            return e;
        }
        if (word == "convert" && peekOp("(", 1)) {
            pos_ += 2;
            auto e = makeExpr(Expr::Kind::Cast, t.line);
            e->castType = parseType();
            expectOp(",");
            e->args.push_back(parseExpr());
            if (acceptOp(",")) {
                e->slot = static_cast<int>(pinInteger());
                e->op = "style";
            }
            expectOp(")");
            return e;
        }
        if (word == "current_timestamp") {
            next();
            auto e = makeExpr(Expr::Kind::Function, t.line);
            e->name = "getdate";
            return e;
        }
        if (t.kind == TokenKind::Identifier && isReserved(word) && word != "left" && word != "right" &&
            word != "coalesce" && word != "nullif")
            fail();
        // Dotted name: column reference or function call.
        std::vector<std::string> parts;
        parts.push_back(std::string(next().text));
        while (peekOp(".") &&
               (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::QuotedIdentifier)) {
            next();
            parts.push_back(std::string(next().text));
        }
        if (peekOp("(")) {
            next();
            auto e = makeExpr(Expr::Kind::Function, t.line);
            e->name = lowerAscii(parts.back());
            if (parts.size() > 1)
                e->qualifier = parts[parts.size() - 2];
            if (isAggregate(e->name) && acceptOp("*")) {
                e->star = true;
            } else if (!peekOp(")")) {
                if (acceptWord("distinct"))
                    e->distinct = true;
                else
                    acceptWord("all");
                if (parts.size() == 1 && (e->name == "dateadd" || e->name == "datediff" ||
                                          e->name == "datepart" || e->name == "datename")) {
                    // The first argument is a date part keyword.
                    const Token& part = next();
                    auto p = makeExpr(Expr::Kind::Column, part.line);
                    p->name = lowerAscii(part.kind == TokenKind::String ? stringValue(part)
                                                                        : std::string(part.text));
                    p->op = "datepart";
                    e->args.push_back(std::move(p));
                    if (!acceptOp(","))
                        fail();
                }
                do
                    e->args.push_back(parseExpr());
                while (acceptOp(","));
            }
            expectOp(")");
            if (acceptWord("over")) {
                auto w = makeExpr(Expr::Kind::Window, t.line);
                w->name = e->name;
                w->args = std::move(e->args);
                w->star = e->star;
                expectOp("(");
                if (acceptWord("partition")) {
                    expectWord("by");
                    do
                        w->partition.push_back(parseExpr());
                    while (acceptOp(","));
                }
                if (acceptWord("order")) {
                    expectWord("by");
                    w->order = parseOrderList();
                }
                expectOp(")");
                return w;
            }
            return e;
        }
        auto e = makeExpr(Expr::Kind::Column, t.line);
        e->name = parts.back();
        if (parts.size() > 1)
            e->qualifier = parts[parts.size() - 2];
        return e;
    }

    ExprPtr parseCase() {
        const int line = next().line;
        auto e = makeExpr(Expr::Kind::Case, line);
        if (!peekWord("when")) {
            e->hasOperand = true;
            e->args.push_back(parseExpr());
        }
        if (!peekWord("when"))
            fail();
        while (acceptWord("when")) {
            e->args.push_back(parseExpr());
            expectWord("then");
            e->args.push_back(parseExpr());
        }
        if (acceptWord("else")) {
            e->hasElse = true;
            e->args.push_back(parseExpr());
        }
        expectWord("end");
        return e;
    }
};

} // namespace

bool isReserved(std::string_view word) {
    return reservedWords().count(lowerAscii(word)) > 0;
}

ParsedBatch parseBatch(std::string_view text, const std::vector<Token>& tokens,
                       const std::set<std::string>& declared) {
    Parser parser(text, tokens, declared);
    return parser.parseBatch();
}

FunctionDef parseFunctionDefinition(std::string_view text, const std::vector<Token>& tokens) {
    Parser parser(text, tokens, {});
    return parser.parseFunction();
}

} // namespace tsql
