// The parser's state and token helpers, shared by the files that parse each statement family
// (ParseDml.cpp, ParseDdl.cpp, ParseSelect.cpp, ...). Only those files include it.
#pragma once

#include "Ast.h"
#include "Convert.h"
#include "Errors.h"
#include "Lexer.h"
#include "Parser.h"
#include "Text.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tsql {

// Nesting and chains of operators both count: the trees built here are walked and freed
// recursively, so their depth stays bounded whatever the input.
inline constexpr int kMaxParseDepth = 256;

// One batch or definition being parsed: a cursor over its tokens. Each parse function reads
// the construct it is named after starting at the cursor, leaves the cursor after it, and
// throws tsql::Error (102 and the like) when the tokens do not form it.
class Parser {
public:
    Parser(std::string_view text, const std::vector<Token>& tokens, const std::set<std::string>& declared)
        : text_(text), tokens_(tokens), declared_(declared) {}

    // The whole batch, statement by statement; empty statements (lone semicolons) are skipped.
    ParsedBatch parseBatch();
    // CREATE [OR ALTER] | ALTER FUNCTION ...: a stored definition, which must be all the text.
    FunctionDef parseFunction();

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
            if (++p.depth_ > kMaxParseDepth)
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
            if (++p.depth_ > kMaxParseDepth)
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

    // ---- names and types (Parser.cpp) ----
    // [server.][db.][schema.]name; returns the name, sets schema to the part before it.
    std::string parseObjectName(std::string& schema);
    // A type name with its length or precision, e.g. decimal(10, 2); the numbers are pinned.
    SqlType parseType();
    // WITH option, ... after a statement (not WITH followed by a parenthesis).
    void skipWithOptions();
    // Skips a parenthesised group, nested ones included.
    void skipParenthesised();
    // (name, name, ...)
    std::vector<std::string> parseNameList();
    // A table named as the target of a statement.
    TableRefPtr parseNamedTable();

    // ---- statements (Parser.cpp) ----
    // Whether the cursor is at the end of a statement: a semicolon, the end, or the first
    // keyword of the next statement.
    bool statementEnds() const;
    StatementPtr make(Statement::Kind k, int line) { return std::make_unique<Statement>(k, line); }
    // One statement, through the table of statement parsers.
    StatementPtr parseStatement();

public:
    // Statement parsers, dispatched on the first keyword by parseStatement's table. Each starts
    // on that keyword.
    StatementPtr parseSelectStatement(); // ParseSelect.cpp
    StatementPtr parseWith();
    StatementPtr parseInsert(); // ParseDml.cpp
    StatementPtr parseUpdate();
    StatementPtr parseDelete();
    StatementPtr parseTruncate();
    StatementPtr parseDeclare(); // ParseSession.cpp
    StatementPtr parseSet();
    StatementPtr parseUse();
    StatementPtr parseExec();
    StatementPtr parseCreate(); // ParseDdl.cpp
    StatementPtr parseDrop();
    StatementPtr parseIf(); // ParseControlFlow.cpp
    StatementPtr parseWhile();
    StatementPtr parseBegin();
    StatementPtr parseBreak();
    StatementPtr parseContinue();
    StatementPtr parseReturn();
    StatementPtr parseThrow();
    StatementPtr parseRaisError();
    StatementPtr parsePrint();
    StatementPtr parseCommit();
    StatementPtr parseRollback();

private:
    // ---- control flow (ParseControlFlow.cpp) ----
    StatementPtr parseTransactionEnd(Statement::Kind kind);
    // Statements up to END TRY or END CATCH, as a block.
    StatementPtr parseBlockUntil(std::string_view which);

    // ---- data changes (ParseDml.cpp) ----
    // TOP (expr) or TOP n
    ExprPtr parseTop();

    // ---- definitions (ParseDdl.cpp) ----
    // Parses "FUNCTION name (params) RETURNS ... AS ..." with the parameters declared as variables.
    FunctionDef parseFunctionRest();
    // The batch's text from start to the cursor: a definition kept in the catalogue.
    std::string definitionText(std::size_t start) const;
    StatementPtr parseCreateTable(int line);
    StatementPtr parseAlterTable(int line);
    void parseColumnOptions(ColumnDef& col);
    void parseTableConstraint(Statement& s);

    // ---- queries (ParseSelect.cpp) ----
    // A query with its set operators and ORDER BY.
    std::unique_ptr<Select> parseSelect();
    std::vector<OrderItem> parseOrderList();
    // One SELECT ... FROM ... WHERE ... GROUP BY ... HAVING, without set operators.
    std::unique_ptr<Select> parseSimpleSelect();
    SelectItem parseSelectItem();
    std::vector<TableRefPtr> parseFromList();
    TableRefPtr parseJoinedTable();
    void parseTableAlias(TableRef& t);
    TableRefPtr parseTableSource();

    // ---- expressions (ParseExpressions.cpp), by falling precedence ----
    ExprPtr makeExpr(Expr::Kind k, int line) { return std::make_unique<Expr>(k, line); }
    ExprPtr parseExpr();
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    // Comparisons, IS NULL, BETWEEN, IN, LIKE, EXISTS.
    ExprPtr parsePredicate();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    // Throws 137 when a variable is used without being declared in the batch.
    void checkDeclared(const Token& v);
    ExprPtr parsePrimary();
    ExprPtr parseCase();
    // The type of CAST or CONVERT: a character or binary type written without a length has 30
    // there (1 in declarations).
    SqlType parseCastType();
};

} // namespace tsql
