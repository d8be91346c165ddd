// Text forms of result sets and errors as the shell prints them.
#pragma once

#include "tsql/Engine.h"

#include <ostream>
#include <string>

namespace tsql::shell {

// A value as sqlcmd shows it: money and decimals with all their places, NULL as "NULL".
std::string valueText(const Value& value);
// Column headers, a dashed rule and the rows, each column as wide as its widest text.
void printResultSet(std::ostream& out, const ResultSet& rs);
void printError(std::ostream& out, const Error& e);

} // namespace tsql::shell
