/*
 * Turns a value of a given field type into Transact-SQL literal text. It chooses by field type
 * first and by the value's stored type within it, and falls back to quoted ValueText for every
 * other case.
 */
#include "SqlLiteral.h"

#include "ValueText.h"
#include "core/Exception.h"
#include "core/QtText.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

QString quoted(const QString& text) {
    // Any character at or above 0x80 makes the literal an N'...' Unicode string; O'Neil becomes
    // 'O''Neil' and Zoë becomes N'Zoë'.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString doubled = text;
    doubled.replace(u'\'', QLatin1String("''"));
    return (ascii ? QStringLiteral("'") : QStringLiteral("N'")) + doubled + u'\'';
}

} // namespace

QString SqlLiteral(const QVariant& value, TFieldType type) {
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (type) {
    case TFieldType::ftBoolean:
        return ValueAsBoolean(value, type) ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return QString::number(ValueAsInteger(value, type));
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        // Only a plain decimal number goes in bare; anything else is quoted and left to the server.
        if (const auto decimal = PlainDecimal(ValueText(value, type)))
            return *decimal;
        return quoted(ValueText(value, type));
    case TFieldType::ftFloat: {
        const double number = ValueAsFloat(value, type);
        if (!std::isfinite(number))
            throw EConvertError(toUnicodeString(
                QStringLiteral("'%1' cannot be written as a number literal").arg(ValueText(value, type))));
        // Seventeen significant digits let the text read back as the same double: 0.1 is written
        // 0.10000000000000001.
        return QString::number(number, 'g', 17);
    }
    case TFieldType::ftDateTime:
        // Only a QDateTime gets milliseconds; a QDate or text falls through to quoted ValueText.
        if (value.typeId() == QMetaType::QDateTime)
            return quoted(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        break;
    case TFieldType::ftBlob:
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
        break;
    default:
        break;
    }
    return quoted(ValueText(value, type));
}

QString SqlName(const QString& name) {
    QString escaped = name;
    // A name such as a]b becomes [a]]b].
    escaped.replace(u']', QLatin1String("]]"));
    return u'[' + escaped + u']';
}
