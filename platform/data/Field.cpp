/*
 * Resolves one column of a query's current row by index, checking the index against the query's
 * columns on every call, so a field kept after Close raises EDatabaseError. Reads fetch the cell
 * through the query and convert it by the column's type. Writes convert the new value the same way
 * and store it in the query's edit buffer, which fails unless Edit was called first.
 */
#include "Field.h"

#include "Query.h"
#include "ValueText.h"
#include "core/Exception.h"
#include "core/QtText.h"

namespace {

const ColumnInfo& columnOf(const TADOQuery* query, int index) {
    const auto& columns = query->Columns();
    if (index < 0 || static_cast<std::size_t>(index) >= columns.size())
        throw EDatabaseError(
            toUnicodeString(QStringLiteral("Field %1 is not available: the query is closed or has %2 fields")
                                .arg(index)
                                .arg(columns.size())));
    return columns[static_cast<std::size_t>(index)];
}

} // namespace

UnicodeString TField::FieldName() const {
    return toUnicodeString(columnOf(query_, index_).name);
}

TFieldType TField::DataType() const {
    return columnOf(query_, index_).type;
}

bool TField::IsNull() const {
    return Value().isNull();
}

QVariant TField::Value() const {
    // Called only for its index check, so a stale index reports the field count before
    // CurrentValue raises its own error.
    columnOf(query_, index_);
    return query_->CurrentValue(index_);
}

UnicodeString TField::AsString() const {
    return toUnicodeString(ValueText(Value(), DataType()));
}

qint64 TField::AsInteger() const {
    return ValueAsInteger(Value(), DataType());
}

double TField::AsFloat() const {
    return ValueAsFloat(Value(), DataType());
}

bool TField::AsBoolean() const {
    return ValueAsBoolean(Value(), DataType());
}

void TField::SetAsString(const UnicodeString& text) {
    // DataType() runs first, so a field of a closed query throws before the edit-mode check.
    query_->SetCellValueForEdit(index_, ValueFromText(toQString(text), DataType()));
}

void TField::SetValue(const QVariant& value) {
    query_->SetCellValueForEdit(index_, ValueForField(value, DataType()));
}

void TField::Clear() {
    // A null QVariant is stored without any type conversion.
    query_->SetCellValueForEdit(index_, QVariant());
}
