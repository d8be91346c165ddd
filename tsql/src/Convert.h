// Conversion of stored values between T-SQL types (CAST, CONVERT and implicit conversion).
#pragma once

#include "Types.h"

#include "tsql/Engine.h"

namespace tsql {

// Converts a value stored as `from` to the storage form of `to`. style is CONVERT's style
// (-1 when none). Throws tsql::Error with SQL Server's number when the value does not convert.
SqlValue convertValue(const SqlValue& value, const SqlType& from, const SqlType& to, int style = -1);

// The value of a literal in storage form: integer and decimal digits, or text.
SqlValue literalNumber(std::string_view digits, SqlType& type);

// Exact decimal text to an integer scaled by 10^scale, rounding half away from zero.
bool parseScaled(std::string_view text, int scale, std::int64_t& out);
std::int64_t rescale(std::int64_t value, int from, int to);
std::int64_t pow10(int n);

// A stored value as the public Value of a result set column of this type.
Value toPublicValue(const SqlValue& value, const SqlType& type);
// Text of a stored value as PRINT and string conversion show it.
std::string valueText(const SqlValue& value, const SqlType& type);

} // namespace tsql
