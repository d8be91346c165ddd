// Transact-SQL data types as the engine tracks them, and how each is stored in SQLite.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tsql {

enum class BaseType {
    Null, // the type of a bare NULL literal: takes the type of whatever it meets
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    SmallMoney,
    Money,
    Decimal,
    Real,
    Float,
    Char,
    VarChar,
    NChar,
    NVarChar,
    Text,
    NText,
    UniqueIdentifier,
    Date,
    SmallDateTime,
    DateTime,
    DateTime2, // kept to the millisecond
    VarBinary,
    Variant,
};

// How a value of a type lies in SQLite.
//  Integer: int64. Scaled: int64 = value * 10^scale (money, decimal). Real: double.
//  Text: UTF-8. DateTime: text "yyyy-mm-dd hh:mm:ss.fff". Date: text "yyyy-mm-dd". Blob: bytes.
enum class Storage { Null, Integer, Scaled, Real, Text, DateTime, Date, Blob, Any };

struct SqlType {
    BaseType base = BaseType::Variant;
    int length = 0; // characters of char types; -1 for max
    int precision = 0;
    int scale = 0; // digits after the point of money and decimal

    Storage storage() const;
    bool isString() const;
    bool isInteger() const; // bit .. bigint
    bool isScaled() const;  // money, smallmoney, decimal
    bool isNumeric() const; // integer, scaled, real, float
    bool isDateTime() const;
    int precedence() const;       // higher wins when two types meet
    std::string name() const;     // base name in lower case, "sql_variant" when unknown
    std::string declText() const; // full name as written in a column definition

    static SqlType of(BaseType base);
    static SqlType decimal(int precision, int scale);
    static SqlType varchar(int length);
    bool operator==(const SqlType&) const = default;
};

// Parses a T-SQL type name with its arguments ("nvarchar", {50}); nullopt for an unknown name.
std::optional<SqlType> typeFromName(std::string_view name, const std::vector<int>& args);

// Parses a declared type text as SQLite reports it ("money", "decimal(10,2)", "INTEGER").
SqlType typeFromDeclaration(std::string_view decl);

// Whether a date-time of type `from` must be rounded to be a `to`: datetime2 to datetime, or
// either to smalldatetime.
bool losesTimePrecision(const SqlType& from, const SqlType& to);

// The type two operands of different types are brought to (SQL Server's precedence).
SqlType dominantType(const SqlType& a, const SqlType& b);

// A value in its SQLite storage form.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<unsigned char>>;

} // namespace tsql
