/*
 * Writes the UPDATE text for one edited row. The SET list holds only the columns whose value
 * changed. The WHERE clause finds the row by its primary key when every key column is in the
 * result. Otherwise it uses the original values of exact-typed columns, guarded by a count
 * subquery.
 */
#include "RowUpdate.h"

#include "SqlLiteral.h"
#include "core/Exception.h"
#include "core/QtText.h"

#include <QStringList>

#include <algorithm>

namespace {

// Null equals only null here; two non-null values compare by QVariant equality, so an edit from
// null to a value, or back, counts as a change.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

bool exactlyComparable(const ColumnInfo& column) {
    if (column.longData)
        return false;
    switch (column.type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftBoolean:
        return true;
    default:
        return false;
    }
}

// A null original needs IS NULL, since = NULL matches no row in SQL.
QString condition(const ColumnInfo& column, const QVariant& value) {
    if (value.isNull())
        return SqlName(column.name) + QStringLiteral(" IS NULL");
    return SqlName(column.name) + QStringLiteral(" = ") + SqlLiteral(value, column.type);
}

std::optional<std::size_t> columnIndex(const std::vector<ColumnInfo>& columns, const QString& name) {
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const ColumnInfo& c) {
        return c.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == columns.end() ? std::nullopt : std::optional(std::size_t(found - columns.begin()));
}

} // namespace

QString UpdateStatement(const RowUpdate& update) {
    QStringList assignments;
    for (std::size_t i = 0; i < update.columns.size(); ++i) {
        if (!sameValue(update.original[i], update.edited[i]))
            assignments << SqlName(update.columns[i].name) + QStringLiteral(" = ") +
                               SqlLiteral(update.edited[i], update.columns[i].type);
    }
    if (assignments.isEmpty())
        return {};

    QStringList byKey;
    for (const QString& key : update.keyColumns) {
        const auto index = columnIndex(update.columns, key);
        // One key column missing from the result makes the whole key unusable, so the values
        // fallback is taken rather than a partial key that could match several rows.
        if (!index) {
            byKey.clear();
            break;
        }
        byKey << condition(update.columns[*index], update.original[*index]);
    }
    const QString head =
        QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(update.table, assignments.join(QStringLiteral(", ")));
    if (!byKey.isEmpty())
        return head + byKey.join(QStringLiteral(" AND "));

    QStringList byValues;
    for (std::size_t i = 0; i < update.columns.size(); ++i) {
        // Long data and float, decimal, date and binary columns never take part in finding the
        // row.
        if (exactlyComparable(update.columns[i]))
            byValues << condition(update.columns[i], update.original[i]);
    }
    if (byValues.isEmpty())
        throw EDatabaseError(toUnicodeString(
            QStringLiteral("Row cannot be located for updating: table %1 has no key and the result no column "
                           "to find the row by.")
                .arg(update.table)));
    const QString where = byValues.join(QStringLiteral(" AND "));
    // Example with no key, on table T, with a Name column holding Ann and Price edited to 2.5:
    // UPDATE T SET [Price] = 2.5 WHERE [Name] = 'Ann' AND (SELECT COUNT(*) FROM T WHERE [Name] =
    // 'Ann') = 1. This changes nothing when two rows share that name.
    return head + where +
           QStringLiteral(" AND (SELECT COUNT(*) FROM %1 WHERE %2) = 1").arg(update.table, where);
}
