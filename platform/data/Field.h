// A field of the current row of a query, read and written through its text form.
#pragma once

#include "Backend.h"
#include "core/UnicodeString.h"

class TADOQuery;

class TField {
public:
    TField(TADOQuery* query, int index) : query_(query), index_(index) {}

    UnicodeString FieldName() const;
    TFieldType DataType() const;
    int Index() const { return index_; }
    bool IsNull() const;
    QVariant Value() const;

    // Text forms: bit "True"/"False"; integers as digits; money and decimal as plain decimal
    // text without trailing zeros; date-time "yyyy-mm-dd hh:mm:ss"; NULL as empty text.
    UnicodeString AsString() const;
    // NULL reads as 0. Text that is not a number raises EConvertError naming the value.
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;

    // Writing needs the query in edit mode. For a bit field "True"/"False" store 1/0; an
    // empty text stores NULL.
    void SetAsString(const UnicodeString& text);
    void SetValue(const QVariant& value);
    void Clear();

private:
    TADOQuery* query_;
    int index_;
};
