#include "BaseTable.h"

#include <QStringList>

#include <algorithm>

#include <vector>

namespace {

enum class Kind { Word, Quoted, String, Symbol };

struct Token {
    Kind kind;
    QString text; // as written
    int depth;    // parenthesis depth at the token
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

// Splits the statement into words, quoted names, string literals and symbols; comments and
// blanks are dropped. Returns nothing when a quote, bracket or comment is left open.
std::optional<std::vector<Token>> tokens(const QString& text) {
    std::vector<Token> result;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto closing = [&](qsizetype from, QChar close) -> qsizetype {
        // Finds the closing character; a doubled one stands for itself.
        for (qsizetype j = from; j < n; ++j) {
            if (text[j] == close) {
                if (j + 1 < n && text[j + 1] == close) {
                    ++j;
                    continue;
                }
                return j;
            }
        }
        return -1;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return std::nullopt;
            i = end + 2;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && text[i + 1] == u'\'')) {
            const qsizetype start = c == u'\'' ? i : i + 1;
            const qsizetype end = closing(start + 1, u'\'');
            if (end < 0)
                return std::nullopt;
            result.push_back({Kind::String, text.mid(i, end + 1 - i), depth});
            i = end + 1;
        } else if (c == u'[' || c == u'"') {
            const qsizetype end = closing(i + 1, c == u'[' ? u']' : u'"');
            if (end < 0)
                return std::nullopt;
            result.push_back({Kind::Quoted, text.mid(i, end + 1 - i), depth});
            i = end + 1;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(text[i]))
                ++i;
            result.push_back({Kind::Word, text.mid(start, i - start), depth});
        } else {
            if (c == u')')
                --depth;
            result.push_back({Kind::Symbol, QString(c), depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return result;
}

bool is(const Token& token, const char* word) {
    return token.kind == Kind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isName(const Token& token) {
    return token.kind == Kind::Word || token.kind == Kind::Quoted;
}

} // namespace

std::optional<QString> BaseTableOf(const QString& statement) {
    const auto all = tokens(statement);
    if (!all || all->empty() || !is(all->front(), "SELECT"))
        return std::nullopt;
    std::vector<Token> top; // the tokens outside parentheses
    for (const Token& token : *all) {
        if (token.depth == 0)
            top.push_back(token);
    }
    for (const char* word : {"INTO", "UNION", "EXCEPT", "INTERSECT", "JOIN", "APPLY", "SELECT"}) {
        const auto found =
            std::find_if(top.begin() + 1, top.end(), [&](const Token& t) { return is(t, word); });
        if (found != top.end())
            return std::nullopt;
    }
    auto at = std::find_if(top.begin(), top.end(), [](const Token& t) { return is(t, "FROM"); });
    if (at == top.end() || ++at == top.end() || !isName(*at))
        return std::nullopt;
    // The name: parts joined by dots, as in "dbo.tbl" or "tempdb..#t".
    QString table = at->text;
    ++at;
    while (at != top.end() && at->kind == Kind::Symbol && at->text == QLatin1String(".")) {
        table += at->text;
        ++at;
        if (at != top.end() && isName(*at)) {
            table += at->text;
            ++at;
        }
    }
    if (table.endsWith(u'.'))
        return std::nullopt;
    const QStringList clauses = {QStringLiteral("WHERE"),  QStringLiteral("GROUP"),  QStringLiteral("ORDER"),
                                 QStringLiteral("HAVING"), QStringLiteral("OPTION"), QStringLiteral("FOR")};
    const auto startsClause = [&](const Token& t) {
        return t.kind == Kind::Word && clauses.contains(t.text, Qt::CaseInsensitive);
    };
    // An alias and a table hint "WITH (NOLOCK)" may follow the name.
    const auto skipHint = [&] {
        if (top.end() - at >= 3 && is(*at, "WITH") && at[1].text == QLatin1String("(") &&
            at[2].text == QLatin1String(")"))
            at += 3;
    };
    skipHint();
    if (at != top.end() && is(*at, "AS"))
        ++at;
    if (at != top.end() && isName(*at) && !startsClause(*at) && !is(*at, "WITH"))
        ++at;
    skipHint();
    if (at == top.end() || startsClause(*at))
        return table;
    if (at->kind == Kind::Symbol && at->text == QLatin1String(";") && at + 1 == top.end())
        return table;
    return std::nullopt;
}
