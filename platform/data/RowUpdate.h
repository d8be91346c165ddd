// The UPDATE statement that writes an edited row back to its base table.
#pragma once

#include "Backend.h"

#include <QString>
#include <QVariant>

#include <vector>

struct RowUpdate {
    QString table;                   // as written in the statement that read the row
    std::vector<ColumnInfo> columns; // the result's columns, named as in the table
    std::vector<QVariant> original;  // the row as read
    std::vector<QVariant> edited;    // the row as edited
    std::vector<QString> keyColumns; // the table's primary key; empty when unknown
};

// The statement setting every changed column, or empty text when nothing changed. The row is
// found by its key when every key column is in the result; otherwise by the original values
// of its exact-typed columns (integers, bits, text), and then only while exactly one row has
// them, so a row that cannot be told apart from another is never written. Raises
// EDatabaseError when the row has no value to be found by.
QString UpdateStatement(const RowUpdate& update);
