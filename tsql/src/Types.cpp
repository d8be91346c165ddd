#include "Types.h"

#include "Text.h"

#include <algorithm>

namespace tsql {

Storage SqlType::storage() const {
    switch (base) {
    case BaseType::Null:
        return Storage::Null;
    case BaseType::Bit:
    case BaseType::TinyInt:
    case BaseType::SmallInt:
    case BaseType::Int:
    case BaseType::BigInt:
        return Storage::Integer;
    case BaseType::SmallMoney:
    case BaseType::Money:
    case BaseType::Decimal:
        return Storage::Scaled;
    case BaseType::Real:
    case BaseType::Float:
        return Storage::Real;
    case BaseType::Char:
    case BaseType::VarChar:
    case BaseType::NChar:
    case BaseType::NVarChar:
    case BaseType::Text:
    case BaseType::NText:
    case BaseType::UniqueIdentifier:
        return Storage::Text;
    case BaseType::Date:
        return Storage::Date;
    case BaseType::SmallDateTime:
    case BaseType::DateTime:
    case BaseType::DateTime2:
        return Storage::DateTime;
    case BaseType::VarBinary:
        return Storage::Blob;
    case BaseType::Variant:
        return Storage::Any;
    }
    return Storage::Any;
}

bool SqlType::isString() const {
    switch (base) {
    case BaseType::Char:
    case BaseType::VarChar:
    case BaseType::NChar:
    case BaseType::NVarChar:
    case BaseType::Text:
    case BaseType::NText:
        return true;
    default:
        return false;
    }
}

bool SqlType::isInteger() const {
    return storage() == Storage::Integer;
}
bool SqlType::isScaled() const {
    return storage() == Storage::Scaled;
}
bool SqlType::isNumeric() const {
    const Storage s = storage();
    return s == Storage::Integer || s == Storage::Scaled || s == Storage::Real;
}
bool SqlType::isDateTime() const {
    return storage() == Storage::DateTime || storage() == Storage::Date;
}

int SqlType::precedence() const {
    switch (base) {
    case BaseType::Variant:
        return 100;
    case BaseType::DateTime2:
        return 91;
    case BaseType::DateTime:
        return 90;
    case BaseType::SmallDateTime:
        return 89;
    case BaseType::Date:
        return 88;
    case BaseType::Float:
        return 80;
    case BaseType::Real:
        return 79;
    case BaseType::Decimal:
        return 78;
    case BaseType::Money:
        return 77;
    case BaseType::SmallMoney:
        return 76;
    case BaseType::BigInt:
        return 75;
    case BaseType::Int:
        return 74;
    case BaseType::SmallInt:
        return 73;
    case BaseType::TinyInt:
        return 72;
    case BaseType::Bit:
        return 71;
    case BaseType::NText:
        return 60;
    case BaseType::Text:
        return 59;
    case BaseType::UniqueIdentifier:
        return 58;
    case BaseType::NVarChar:
        return 50;
    case BaseType::NChar:
        return 49;
    case BaseType::VarChar:
        return 48;
    case BaseType::Char:
        return 47;
    case BaseType::VarBinary:
        return 40;
    case BaseType::Null:
        return 0;
    }
    return 0;
}

std::string SqlType::name() const {
    switch (base) {
    case BaseType::Null:
        return "int";
    case BaseType::Bit:
        return "bit";
    case BaseType::TinyInt:
        return "tinyint";
    case BaseType::SmallInt:
        return "smallint";
    case BaseType::Int:
        return "int";
    case BaseType::BigInt:
        return "bigint";
    case BaseType::SmallMoney:
        return "smallmoney";
    case BaseType::Money:
        return "money";
    case BaseType::Decimal:
        return "decimal";
    case BaseType::Real:
        return "real";
    case BaseType::Float:
        return "float";
    case BaseType::Char:
        return "char";
    case BaseType::VarChar:
        return "varchar";
    case BaseType::NChar:
        return "nchar";
    case BaseType::NVarChar:
        return "nvarchar";
    case BaseType::Text:
        return "text";
    case BaseType::NText:
        return "ntext";
    case BaseType::UniqueIdentifier:
        return "uniqueidentifier";
    case BaseType::Date:
        return "date";
    case BaseType::SmallDateTime:
        return "smalldatetime";
    case BaseType::DateTime:
        return "datetime";
    case BaseType::DateTime2:
        return "datetime2";
    case BaseType::VarBinary:
        return "varbinary";
    case BaseType::Variant:
        return "sql_variant";
    }
    return "sql_variant";
}

std::string SqlType::declText() const {
    switch (base) {
    case BaseType::Decimal:
        return "decimal(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    case BaseType::Char:
    case BaseType::VarChar:
    case BaseType::NChar:
    case BaseType::NVarChar:
    case BaseType::VarBinary:
        return name() + "(" + (length < 0 ? std::string("-1") : std::to_string(length)) + ")";
    default:
        return name();
    }
}

SqlType SqlType::of(BaseType base) {
    SqlType t;
    t.base = base;
    switch (base) {
    case BaseType::Money:
        t.precision = 19;
        t.scale = 4;
        break;
    case BaseType::SmallMoney:
        t.precision = 10;
        t.scale = 4;
        break;
    case BaseType::Decimal:
        t.precision = 18;
        break;
    case BaseType::Char:
    case BaseType::NChar:
    case BaseType::VarBinary:
    case BaseType::VarChar:
    case BaseType::NVarChar:
        t.length = 1;
        break;
    case BaseType::Text:
    case BaseType::NText:
        t.length = -1;
        break;
    default:
        break;
    }
    return t;
}

SqlType SqlType::decimal(int precision, int scale) {
    SqlType t;
    t.base = BaseType::Decimal;
    t.precision = std::clamp(precision, 1, 38);
    t.scale = std::clamp(scale, 0, t.precision);
    return t;
}

SqlType SqlType::varchar(int length) {
    SqlType t;
    t.base = BaseType::VarChar;
    t.length = length;
    return t;
}

std::optional<SqlType> typeFromName(std::string_view nameIn, const std::vector<int>& args) {
    const std::string name = lowerAscii(nameIn);
    struct Entry {
        const char* name;
        BaseType base;
    };
    static const Entry entries[] = {
        {"bit", BaseType::Bit},
        {"tinyint", BaseType::TinyInt},
        {"smallint", BaseType::SmallInt},
        {"int", BaseType::Int},
        {"integer", BaseType::Int},
        {"bigint", BaseType::BigInt},
        {"smallmoney", BaseType::SmallMoney},
        {"money", BaseType::Money},
        {"decimal", BaseType::Decimal},
        {"dec", BaseType::Decimal},
        {"numeric", BaseType::Decimal},
        {"real", BaseType::Real},
        {"float", BaseType::Float},
        {"double", BaseType::Float},
        {"char", BaseType::Char},
        {"character", BaseType::Char},
        {"varchar", BaseType::VarChar},
        {"nchar", BaseType::NChar},
        {"nvarchar", BaseType::NVarChar},
        {"sysname", BaseType::NVarChar},
        {"text", BaseType::Text},
        {"ntext", BaseType::NText},
        {"uniqueidentifier", BaseType::UniqueIdentifier},
        {"date", BaseType::Date},
        {"smalldatetime", BaseType::SmallDateTime},
        {"datetime", BaseType::DateTime},
        {"datetime2", BaseType::DateTime2},
        {"varbinary", BaseType::VarBinary},
        {"binary", BaseType::VarBinary},
        {"image", BaseType::VarBinary},
    };
    for (const Entry& e : entries) {
        if (name != e.name)
            continue;
        SqlType t = SqlType::of(e.base);
        if (name == "sysname")
            t.length = 128;
        if (t.base == BaseType::Decimal) {
            t = SqlType::decimal(args.empty() ? 18 : args[0], args.size() > 1 ? args[1] : 0);
        } else if (t.base == BaseType::Float && !args.empty() && args[0] <= 24) {
            t.base = BaseType::Real;
        } else if (!args.empty() && t.length != 0 && t.base != BaseType::Text && t.base != BaseType::NText) {
            t.length = args[0];
        }
        return t;
    }
    return std::nullopt;
}

bool losesTimePrecision(const SqlType& from, const SqlType& to) {
    if (from.storage() != Storage::DateTime || to.storage() != Storage::DateTime || from.base == to.base)
        return false;
    return to.base == BaseType::SmallDateTime ||
           (to.base == BaseType::DateTime && from.base == BaseType::DateTime2);
}

SqlType typeFromDeclaration(std::string_view decl) {
    std::string_view name = decl;
    std::vector<int> args;
    if (const auto open = decl.find('('); open != std::string_view::npos) {
        name = decl.substr(0, open);
        std::string_view rest = decl.substr(open + 1);
        while (!rest.empty()) {
            const auto end = rest.find_first_of(",)");
            const std::string part = lowerAscii(trimBlanks(rest.substr(0, end)));
            args.push_back(part == "max" ? -1 : std::atoi(part.c_str()));
            if (end == std::string_view::npos || rest[end] == ')')
                break;
            rest = rest.substr(end + 1);
        }
    }
    name = trimBlanks(name);
    if (auto t = typeFromName(name, args))
        return *t;
    // Tables made outside the engine: SQLite's own affinity names.
    const std::string lower = lowerAscii(name);
    if (lower.find("int") != std::string::npos)
        return SqlType::of(BaseType::BigInt);
    if (lower.find("char") != std::string::npos || lower.find("clob") != std::string::npos ||
        lower.find("text") != std::string::npos)
        return SqlType::varchar(-1);
    if (lower.find("real") != std::string::npos || lower.find("floa") != std::string::npos ||
        lower.find("doub") != std::string::npos)
        return SqlType::of(BaseType::Float);
    return SqlType::of(BaseType::Variant);
}

SqlType dominantType(const SqlType& a, const SqlType& b) {
    if (a.base == BaseType::Null)
        return b;
    if (b.base == BaseType::Null)
        return a;
    if (a.base == b.base) {
        SqlType t = a;
        if (a.isString() || a.base == BaseType::VarBinary)
            t.length = (a.length < 0 || b.length < 0) ? -1 : std::max(a.length, b.length);
        if (a.base == BaseType::Decimal) {
            const int scale = std::max(a.scale, b.scale);
            const int whole = std::max(a.precision - a.scale, b.precision - b.scale);
            t = SqlType::decimal(whole + scale, scale);
        }
        return t;
    }
    return a.precedence() >= b.precedence() ? a : b;
}

} // namespace tsql
