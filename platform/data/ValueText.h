// Text forms of field values, and values made from text, as the data layer shows and takes them.
#pragma once

#include "Backend.h"

#include <QString>
#include <QVariant>

#include <optional>

// The text form of a value of the given field type: bit "True"/"False"; integers as digits;
// money and decimal as plain decimal text without trailing zeros; date-time
// "yyyy-mm-dd hh:mm:ss"; date "yyyy-mm-dd"; float in general format with "."; NULL as "".
// With ftUnknown the form follows the value's own type.
QString ValueText(const QVariant& value, TFieldType type = TFieldType::ftUnknown);

// Plain decimal text of a number written as text ("35.5000" -> "35.5", ".5" -> "0.5",
// "-0.00" -> "0"); nothing when the text is not a plain decimal number.
std::optional<QString> PlainDecimal(QStringView text);

// The value a text stands for in a field of the given type; an empty text is NULL.
// Raises EConvertError naming the text when it does not fit the type.
QVariant ValueFromText(const QString& text, TFieldType type);

// A value converted to the representation the rows keep for the field type (see RowSet).
// Raises EConvertError naming the value when it does not fit the type.
QVariant ValueForField(const QVariant& value, TFieldType type);

// Numbers read from a value; NULL reads as 0. Raise EConvertError naming the value.
qint64 ValueAsInteger(const QVariant& value, TFieldType type);
double ValueAsFloat(const QVariant& value, TFieldType type);
bool ValueAsBoolean(const QVariant& value, TFieldType type);
