// The one base table a SELECT statement reads, for writing edited rows back.
#pragma once

#include <QString>

#include <optional>

// The table named by a statement of the form "SELECT ... FROM table [alias] [WHERE ...]
// [GROUP BY ...] [ORDER BY ...]", written as in the statement ("#tovrask", "dbo.tbl_x",
// "[my table]"). Nothing for joins, several tables, table functions, derived tables, unions,
// SELECT ... INTO and batches of several statements.
std::optional<QString> BaseTableOf(const QString& statement);
