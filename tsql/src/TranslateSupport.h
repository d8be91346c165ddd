// Helpers shared by the translator's files (Translator.cpp, Translate*.cpp); no one else
// includes it.
#pragma once

#include "Convert.h"
#include "Errors.h"
#include "SystemViews.h"
#include "Text.h"
#include "Translator.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tsql::translate {

// Views and functions expanded inside each other at most this deep (error 217).
inline constexpr int kMaxExpansionDepth = 32;

inline std::string q(std::string_view name) {
    return quoteIdentifier(name);
}

// An integer literal the parser marked as an ORDER BY or GROUP BY position.
inline bool isIntegerLiteralPosition(const Expr& e) {
    return e.kind == Expr::Kind::Literal && e.op == "position";
}

// Whether e calls an aggregate function outside any subquery (TranslateGrouping.cpp).
bool containsAggregate(const Expr& e);

// Bounds the recursion of expression translation (error 191).
struct DepthCounter {
    int& depth;
    explicit DepthCounter(int& d, int line) : depth(d) {
        if (++depth > 1024)
            throw errors::nestedTooDeeply(line);
    }
    ~DepthCounter() { --depth; }
};

// Takes the statement's named queries out of sight while a view or function body is translated.
struct HiddenCommonTables {
    std::vector<const CommonTable*>& list;
    std::vector<const CommonTable*> saved;
    explicit HiddenCommonTables(std::vector<const CommonTable*>& l) : list(l), saved(std::exchange(l, {})) {}
    ~HiddenCommonTables() { list = std::move(saved); }
    HiddenCommonTables(const HiddenCommonTables&) = delete;
    HiddenCommonTables& operator=(const HiddenCommonTables&) = delete;
};

// A column of a table by name, ignoring case; error 207 when there is none.
inline const ColumnInfo& findColumn(const TableInfo& table, const std::string& name, int line) {
    for (const ColumnInfo& c : table.columns)
        if (equalsNoCase(c.name, name))
            return c;
    throw errors::invalidColumn(name, line);
}

} // namespace tsql::translate
