// CREATE TABLE / INDEX / VIEW / FUNCTION, ALTER TABLE ... ADD and DROP.
#include "ParserImpl.h"

namespace tsql {

StatementPtr Parser::parseCreate() {
    const Token& verb = next();
    const int line = verb.line;
    const std::size_t start = verb.offset;
    const bool alter = equalsNoCase(verb.text, "alter");
    if (acceptWord("or"))
        expectWord("alter");
    if (acceptWord("table"))
        return alter ? parseAlterTable(line) : parseCreateTable(line);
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
            throw Error(156, "Column lists of views are not supported; name the columns in the select list.",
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
FunctionDef Parser::parseFunctionRest() {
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

std::string Parser::definitionText(std::size_t start) const {
    const std::size_t end = peek().kind == TokenKind::End ? text_.size() : peek().offset;
    return std::string(trimBlanks(text_.substr(start, end - start)));
}

// ALTER TABLE t ADD column [, column]...: the one form of ALTER TABLE the engine runs.
StatementPtr Parser::parseAlterTable(int line) {
    auto s = make(Statement::Kind::AlterTable, line);
    s->target = parseNamedTable();
    if (!acceptWord("add"))
        throw Error(156, "ALTER TABLE supports only ADD of columns.", 15, 1, line);
    do {
        if (peekWord("constraint") || peekWord("primary") || peekWord("unique") || peekWord("foreign") ||
            peekWord("check") || peekWord("index"))
            throw Error(156, "ALTER TABLE ADD supports only columns.", 15, 1, line);
        ColumnDef col;
        col.name = expectName();
        col.type = parseType();
        parseColumnOptions(col);
        s->columnDefs.push_back(std::move(col));
    } while (acceptOp(","));
    return s;
}

StatementPtr Parser::parseCreateTable(int line) {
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

void Parser::parseColumnOptions(ColumnDef& col) {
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
        } else if (acceptWord("constraint")) { // NOLINT(bugprone-branch-clone)
            // A constraint's name is passed over, as a collation's is below.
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

void Parser::parseTableConstraint(Statement& s) {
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

StatementPtr Parser::parseDrop() {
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

} // namespace tsql
