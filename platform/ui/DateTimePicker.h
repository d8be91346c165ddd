// The date picker: a date field with a calendar pop-up, shown in the locale's short date
// format. Its value is a date and a time of day; the time is kept but only the date is shown
// and edited.
#pragma once

#include "core/DateTime.h"

#include <QDateEdit>
#include <QTime>

#include <functional>

class TDateTimePicker : public QDateEdit {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)

public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    // The date part of the value, whatever the locale shows.
    QDate Date() const { return date(); }
    // Changes the date and keeps the time of day.
    void SetDate(const QDate& date) { setDate(date); }

    // The whole value: the date with the time of day the picker keeps.
    TDateTime DateTime() const;
    void SetDateTime(TDateTime value);

    std::function<void(QObject* sender)> OnChange; // the user or the code changed the date

    // The locale's short date format with the year always written in full.
    static QString ShortDateFormat(const QLocale& locale);

private:
    QTime timeOfDay_;
};
