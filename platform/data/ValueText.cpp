/*
 * Converts between stored values, their text and the field types of a result. ValueText formats a
 * value for display and for SqlLiteral, and ValueFromText parses edited text per type.
 * ValueForField coerces any value to a field's type, and the ValueAs functions read a value as an
 * integer, a float or a boolean. Each first handles null, then decides by field type and, within
 * it, by the QVariant's stored type; a value that fits none raises EConvertError through notA,
 * carrying the value's text.
 */
#include "ValueText.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/QtText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace {

// Display text keeps whole seconds; SqlLiteral writes milliseconds with its own format.
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

bool isDecimalType(TFieldType type) {
    return type == TFieldType::ftCurrency || type == TFieldType::ftBCD;
}

bool holdsInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool holdsFloat(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// The C locale keeps '.' as the decimal point whatever the user's locale, so the text parses back
// with floatFromText.
QString floatText(double value) {
    return toQString(FloatToStr(value, QLocale::c()));
}

// Never returns, so switch cases that end in notA do not fall through to the next case.
[[noreturn]] void notA(const QString& text, const char* what) {
    throw EConvertError(
        toUnicodeString(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what))));
}

std::optional<qint64> integerFromText(const QString& text) {
    bool ok = false;
    // Surrounding spaces are ignored and only base 10 is read: ' 42 ' gives 42, while 4.0 and 0x10
    // fail.
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> floatFromText(const QString& text) {
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    // Infinity and NaN count as failures, so nothing non-finite enters a float field from text.
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<bool> booleanFromText(const QString& text) {
    const QString word = text.trimmed();
    // Only True or False, in any case, and 1 or 0 are accepted; yes and 2 fail.
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || word == QLatin1String("1"))
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || word == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QDateTime> dateTimeFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    // Formats run longest first, and each must match the whole trimmed text, so text with
    // milliseconds and text with only a date both parse.
    for (const char* format :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime value = QDateTime::fromString(trimmed, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

// A number kept as plain decimal text, from a double: fixed notation, trailing zeros dropped.
QString decimalFromDouble(double value) {
    if (!std::isfinite(value))
        notA(floatText(value), "decimal value");
    // Fixed notation with 15 places, then PlainDecimal trims it: 2.5 gives 2.500000000000000 and
    // then 2.5, and -0.0 gives 0 without a sign.
    return PlainDecimal(QString::number(value, 'f', 15)).value_or(QStringLiteral("0"));
}

QString textByValueType(const QVariant& value) {
    // Booleans show as True and False, which booleanFromText reads back.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (holdsInteger(value))
        return QString::number(value.toLongLong());
    if (holdsFloat(value))
        return floatText(value.toDouble());
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(dateTimeFormat);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(dateFormat);
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

std::optional<QString> PlainDecimal(QStringView text) {
    // Examples: +007.250 gives 7.25, .5 gives 0.5, and 5. gives 5; 1e5, 1,000 and a lone sign give
    // nothing.
    text = text.trimmed();
    QString sign;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        if (text.front() == u'-')
            sign = QStringLiteral("-");
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    QStringView whole = point < 0 ? text : text.left(point);
    QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    const auto allDigits = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // A lone point, or a lone sign, leaves neither part.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    // One zero is kept, so 000 becomes 0 rather than empty.
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    QString result = whole.isEmpty() ? QStringLiteral("0") : whole.toString();
    if (!fraction.isEmpty())
        result += u'.' + fraction.toString();
    // Zero carries no sign, so -0.00 gives 0.
    if (result == QLatin1String("0"))
        return result;
    return sign + result;
}

QString ValueText(const QVariant& value, TFieldType type) {
    // Null gives empty text, which ValueFromText reads back as null.
    if (value.isNull())
        return {};
    switch (type) {
    case TFieldType::ftBoolean:
        // A bit field held as an integer shows as True for any non-zero value.
        if (holdsInteger(value))
            return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        if (value.typeId() == QMetaType::QString)
            return PlainDecimal(value.toString()).value_or(value.toString());
        if (holdsFloat(value))
            return decimalFromDouble(value.toDouble());
        break;
    case TFieldType::ftDateTime:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay().toString(dateTimeFormat);
        break;
    case TFieldType::ftDate:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date().toString(dateFormat);
        break;
    default:
        break;
    }
    return textByValueType(value);
}

QVariant ValueFromText(const QString& text, TFieldType type) {
    // Empty text means null for every type, text fields included, so clearing a cell stores NULL
    // rather than an empty string.
    if (text.isEmpty())
        return {};
    switch (type) {
    case TFieldType::ftBoolean:
        if (const auto value = booleanFromText(text))
            return *value;
        notA(text, "boolean value");
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        if (const auto value = integerFromText(text))
            return *value;
        notA(text, "integer value");
    case TFieldType::ftFloat:
        if (const auto value = floatFromText(text))
            return *value;
        notA(text, "floating point value");
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        if (const auto value = PlainDecimal(text))
            return *value;
        notA(text, "decimal value");
    case TFieldType::ftDateTime:
        if (const auto value = dateTimeFromText(text))
            return *value;
        notA(text, "date and time");
    case TFieldType::ftDate:
        if (const auto value = dateTimeFromText(text))
            return value->date();
        notA(text, "date");
    case TFieldType::ftBlob:
        // Blob text is stored as its UTF-8 bytes.
        return text.toUtf8();
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftUnknown:
        break;
    }
    return text;
}

QVariant ValueForField(const QVariant& value, TFieldType type) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return ValueFromText(value.toString(), type);
    switch (type) {
    case TFieldType::ftBoolean:
        return ValueAsBoolean(value, TFieldType::ftUnknown);
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // A double going into an integer field must be whole: 2.0 gives 2, and 2.5 raises rather
        // than being rounded.
        if (holdsFloat(value) && std::trunc(value.toDouble()) != value.toDouble())
            notA(textByValueType(value), "integer value");
        return ValueAsInteger(value, TFieldType::ftUnknown);
    case TFieldType::ftFloat:
        return ValueAsFloat(value, TFieldType::ftUnknown);
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        // Integers and booleans become digit text directly, with true giving 1; doubles go through
        // decimalFromDouble, so 0.1 gives 0.1.
        if (holdsInteger(value) || value.typeId() == QMetaType::Bool)
            return QString::number(value.toLongLong());
        return decimalFromDouble(ValueAsFloat(value, TFieldType::ftUnknown));
    case TFieldType::ftDateTime:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay();
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        notA(textByValueType(value), "date and time");
    case TFieldType::ftDate:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (value.typeId() == QMetaType::QDate)
            return value;
        notA(textByValueType(value), "date");
    case TFieldType::ftBlob:
        // Non-binary values are stored as the UTF-8 bytes of their text.
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(textByValueType(value).toUtf8());
    case TFieldType::ftString:
    case TFieldType::ftWideString:
        return textByValueType(value);
    case TFieldType::ftUnknown:
        break;
    }
    return value;
}

qint64 ValueAsInteger(const QVariant& value, TFieldType type) {
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (holdsInteger(value))
        return value.toLongLong();
    // Doubles, and decimal text, are rounded half away from zero by llround: 2.5 gives 3, -2.5
    // gives -3, and text 12.5 in a decimal field gives 13.
    if (holdsFloat(value) || (isDecimalType(type) && value.typeId() == QMetaType::QString)) {
        const double number = ValueAsFloat(value, type);
        // The bound lies just below 2^63, which keeps the result of llround within qint64.
        if (std::abs(number) < 9.2e18)
            return std::llround(number);
        notA(ValueText(value, type), "integer value");
    }
    // Text in other field types must be an integer as written; 12.5 raises here.
    if (value.typeId() == QMetaType::QString) {
        if (const auto number = integerFromText(value.toString()))
            return *number;
    }
    notA(ValueText(value, type), "integer value");
}

double ValueAsFloat(const QVariant& value, TFieldType type) {
    if (value.isNull())
        return 0.0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (holdsInteger(value))
        return static_cast<double>(value.toLongLong());
    if (holdsFloat(value))
        return value.toDouble();
    // A date-time reads as the number toTDateTime gives; a date counts from its midnight.
    if (value.typeId() == QMetaType::QDateTime)
        return toTDateTime(value.toDateTime()).Val;
    if (value.typeId() == QMetaType::QDate)
        return toTDateTime(value.toDate().startOfDay()).Val;
    if (value.typeId() == QMetaType::QString) {
        if (const auto number = floatFromText(value.toString()))
            return *number;
    }
    notA(ValueText(value, type), "floating point value");
}

bool ValueAsBoolean(const QVariant& value, TFieldType type) {
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (holdsInteger(value))
        return value.toLongLong() != 0;
    // Any non-zero number is true, but text must be True, False, 1 or 0: text 2 raises, while the
    // integer 2 reads as true.
    if (holdsFloat(value))
        return value.toDouble() != 0.0;
    if (value.typeId() == QMetaType::QString) {
        if (const auto flag = booleanFromText(value.toString()))
            return *flag;
    }
    notA(ValueText(value, type), "boolean value");
}
