// libFuzzer target: any bytes go through the script splitter, the lexer, the parser and the
// translator (against a small in-memory schema with a view and functions). Every input must
// end in a translation or a tsql::Error: no crash, no hang, no unbounded memory.
#include "Catalog.h"
#include "Lexer.h"
#include "Parser.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "Translator.h"

#include "tsql/Engine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

sqlite3* schema() {
    static const tsql::DatabasePtr db = [] {
        sqlite3* raw = nullptr;
        sqlite3_open(":memory:", &raw);
        tsql::DatabasePtr owner(raw);
        static tsql::ScalarFunctionRunner runner =
            [](const std::string&, const std::vector<tsql::SqlValue>&) { return tsql::SqlValue{}; };
        tsql::registerSqlFunctions(raw, &runner);
        sqlite3_exec(raw, R"(
CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name nvarchar(50) COLLATE TSQL, price money, made datetime,
                flag bit, n int);
CREATE TEMP TABLE "#tovrask" (ItemNO bigint, SeletedNo bit, SaleInfo_TotalPrice money,
                              SaleInfo_CancelFlag nvarchar(-1) COLLATE TSQL);
CREATE TABLE __tsql_objects (name TEXT PRIMARY KEY COLLATE NOCASE, kind TEXT NOT NULL, definition TEXT NOT NULL);
INSERT INTO __tsql_objects VALUES ('v', 'view', 'CREATE VIEW v AS SELECT id, name, price FROM t UNION ALL SELECT 1, ''x'', 2');
INSERT INTO __tsql_objects VALUES ('f', 'function',
  'CREATE FUNCTION dbo.f (@a nvarchar(100), @b varchar(30)) RETURNS TABLE AS RETURN (SELECT name, price FROM t
   WHERE made >= CONVERT(datetime, @b, 120) AND CHARINDEX('','' + name + '','', '','' + @a) > 0)');
INSERT INTO __tsql_objects VALUES ('g', 'function',
  'CREATE FUNCTION dbo.g () RETURNS varchar(36) AS BEGIN RETURN (SELECT REPLACE(CONVERT(varchar(36), NEWID()), ''-'', '''')) END');
)",
                     nullptr, nullptr, nullptr);
        return owner;
    }();
    return db.get();
}

void collect(const std::vector<tsql::StatementPtr>& statements, std::map<std::string, tsql::SqlType>& out) {
    for (const auto& s : statements) {
        for (const auto& v : s->variables)
            out[v.name] = v.type;
        collect(s->body, out);
    }
}

void translate(tsql::Translator& t, const tsql::Statement& s) {
    using K = tsql::Statement::Kind;
    switch (s.kind) {
    case K::Select:
        t.select(*s.select);
        break;
    case K::Insert:
        t.insert(s);
        break;
    case K::Update:
        t.update(s);
        break;
    case K::Delete:
        t.remove(s);
        break;
    case K::CreateTable:
        t.createTable(s);
        break;
    case K::If:
    case K::While:
        t.condition(*s.condition);
        break;
    case K::Print:
    case K::Return:
        if (s.condition)
            t.scalar(*s.condition);
        break;
    case K::Throw:
    case K::RaisError:
        for (const auto& arg : s.args)
            t.scalar(*arg);
        break;
    case K::SetVariable:
        t.scalar(*s.assignments.at(0).second);
        break;
    case K::Declare:
        for (const auto& v : s.variables)
            if (v.init)
                t.scalar(*v.init, &v.type);
        break;
    default:
        break;
    }
    t.takeBinds();
    for (const auto& inner : s.body) {
        try {
            translate(t, *inner);
        } catch (const tsql::Error&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    tsql::Catalog catalog(schema());
    for (const tsql::ScriptBatch& batch : tsql::splitScript(script)) {
        try {
            const std::vector<tsql::Token> tokens = tsql::lex(batch.text);
            std::vector<tsql::SqlValue> literals;
            std::vector<tsql::SqlType> literalTypes;
            tsql::readLiterals(tokens, literals, literalTypes);
            const tsql::ParsedBatch parsed = tsql::parseBatch(batch.text, tokens);
            std::map<std::string, tsql::SqlType> variables;
            collect(parsed.statements, variables);
            tsql::Translator translator(catalog, variables);
            translator.setLiteralValues(&literals, &literalTypes);
            for (const auto& s : parsed.statements) {
                try {
                    translate(translator, *s);
                } catch (const tsql::Error&) {
                }
            }
        } catch (const tsql::Error&) {
        }
    }
    return 0;
}
