// Recursive-descent parser of Transact-SQL batches. It also splits the batch into statements,
// which T-SQL does not require to be separated by semicolons: a statement ends where the next
// one's first keyword begins.
#pragma once

#include "Ast.h"
#include "Lexer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tsql {

struct ParsedBatch {
    std::vector<StatementPtr> statements;
    // Literals whose value shaped the tree (type lengths, CONVERT styles, IDENTITY seeds):
    // a batch of the same shape reuses this tree only when these literals are equal too.
    std::map<int, std::string> pinnedLiterals;
    bool cacheable = true; // false when the batch holds a definition kept as text
};

// Parses a whole batch. Throws tsql::Error (102, 137, 191, ...) on the first fault.
// `declared` holds variables visible before the batch (a function's parameters).
ParsedBatch parseBatch(std::string_view text, const std::vector<Token>& tokens,
                       const std::set<std::string>& declared = {});

// Parses a stored CREATE FUNCTION text.
FunctionDef parseFunctionDefinition(std::string_view text, const std::vector<Token>& tokens);

// Whether a word is reserved (never taken as an alias).
bool isReserved(std::string_view word);

// Whether a function name is an aggregate (COUNT, SUM, ...), which takes DISTINCT and *.
bool isAggregateName(std::string_view name);

} // namespace tsql
