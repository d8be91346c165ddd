// Conversions between the class library's strings and date-times and Qt's.
#pragma once

#include "DateTime.h"
#include "UnicodeString.h"

#include <QDate>
#include <QDateTime>
#include <QString>

inline QString toQString(const UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.c_str()), text.Length());
}
inline QString toQString(const AnsiString& text) {
    return QString::fromUtf8(text.c_str(), text.Length());
}

inline UnicodeString toUnicodeString(const QString& text) {
    return UnicodeString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}

inline QDateTime toQDateTime(TDateTime value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    value.DecodeDate(y, mo, d);
    value.DecodeTime(h, mi, s, ms);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

inline TDateTime toTDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return TDateTime::FromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                time.second(), time.msec());
}
