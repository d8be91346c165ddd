// Transact-SQL lexer: identifiers ([bracketed], "quoted"), @variables, #temp names,
// 'strings' and N'strings' with doubled quotes, numbers, operators, -- and /* */ comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsql {

enum class TokenKind {
    Identifier,       // name, #temp or keyword; text as written
    QuotedIdentifier, // [name] or "name"; text is the name without delimiters
    Variable,         // @name or @@name
    String,           // 'text'; text is the raw token including quotes
    NString,          // N'text'
    Number,           // 12, 12.5, .5, 1e3
    Operator,         // punctuation and operators: ( ) , . ; = <> != <= >= + - * / % etc.
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    int line = 1;
    std::size_t offset = 0; // byte offset in the batch
    int slot = -1;          // index among the batch's literals (strings and numbers)
};

// Splits a batch into tokens. Throws tsql::Error (105/102) on an unclosed quote or comment.
std::vector<Token> lex(std::string_view batch);

// The value of a string literal token: quotes removed, doubled quotes undone.
std::string stringValue(const Token& token);

// Splits a script into batches at lines holding only GO (any case, optional blanks and
// "-- comment"; "GO n" gives the batch n times); quotes and block comments spanning lines
// are respected. Each batch keeps
// the number of its first line in the script.
struct ScriptBatch {
    std::string_view text;
    int firstLine = 1;
    int repeat = 1; // GO n
};
std::vector<ScriptBatch> splitScript(std::string_view script);

} // namespace tsql
