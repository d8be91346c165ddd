// Values and names written into Transact-SQL text so that nothing in them can change the statement.
#pragma once

#include "Backend.h"

#include <QString>
#include <QVariant>

// The literal for a value of a field type: NULL; 1/0 for bit; digits for integers and decimals;
// strings between single quotes with inner quotes doubled (N'...' when not plain ASCII);
// date-times as 'yyyy-mm-dd hh:mm:ss.zzz'; binary as 0x... . Raises EConvertError for a value
// that has no literal (a float that is not finite).
QString SqlLiteral(const QVariant& value, TFieldType type);

// A column name between brackets, inner closing brackets doubled.
QString SqlName(const QString& name);
