#include "DateTimePicker.h"

#include "core/QtText.h"

#include <QLocale>
#include <QRegularExpression>

TDateTimePicker::TDateTimePicker(QWidget* parent)
    : QDateEdit(QDate::currentDate(), parent), timeOfDay_(QTime::currentTime()) {
    setCalendarPopup(true);
    setDisplayFormat(ShortDateFormat(locale()));
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

QString TDateTimePicker::ShortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year cannot tell the century apart; show all four digits.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

TDateTime TDateTimePicker::DateTime() const {
    return toTDateTime(QDateTime(date(), timeOfDay_));
}

void TDateTimePicker::SetDateTime(TDateTime value) {
    const QDateTime parts = toQDateTime(value);
    timeOfDay_ = parts.time();
    setDate(parts.date());
}
