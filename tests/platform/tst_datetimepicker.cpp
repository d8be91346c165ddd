// The date picker: its date part, its time of day, and reading it under other locales.
#include "core/QtText.h"
#include "ui/DateTimePicker.h"

#include <QCalendarWidget>
#include <QtTest>

class DateTimePickerTest : public QObject {
    Q_OBJECT
private slots:
    // readsTheSameDateInEveryLocale changes the default locale, so it is reset to C after each
    // test function.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void dateIsTheDatePartOnly();
    void settingTheDateKeepsTheTimeOfDay();
    void startsOnTodayWithACalendarPopUp();
    void calendarPopUpPicksADate();
    void readsTheSameDateInEveryLocale_data();
    void readsTheSameDateInEveryLocale();
};

void DateTimePickerTest::dateIsTheDatePartOnly() {
    TDateTimePicker picker;
    picker.SetDateTime(TDateTime::FromParts(2024, 3, 5, 23, 59, 58));
    QCOMPARE(picker.Date(), QDate(2024, 3, 5));
    // Date drops the time of day, but DateTime still holds it down to the second.
    QCOMPARE(toQDateTime(picker.DateTime()), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)));
}

void DateTimePickerTest::settingTheDateKeepsTheTimeOfDay() {
    TDateTimePicker picker;
    picker.SetDateTime(TDateTime::FromParts(2024, 3, 5, 13, 45, 10));
    picker.SetDate(QDate(2024, 3, 7));
    // SetDate replaces only the date part; 13:45:10 carries over from 5 March to 7 March.
    QCOMPARE(toQDateTime(picker.DateTime()), QDateTime(QDate(2024, 3, 7), QTime(13, 45, 10)));
    // Date is also a writable Qt property, since setProperty returns true only for declared
    // properties.
    QVERIFY(picker.setProperty("Date", QDate(2023, 12, 31)));
    QCOMPARE(picker.Date(), QDate(2023, 12, 31));
}

void DateTimePickerTest::startsOnTodayWithACalendarPopUp() {
    const QDate before = QDate::currentDate();
    const TDateTimePicker picker;
    // today is read before and after construction, so the test passes even if the run crosses
    // midnight.
    QVERIFY(picker.Date() == before || picker.Date() == QDate::currentDate());
    QVERIFY(picker.calendarPopup());
    QVERIFY(picker.calendarWidget() != nullptr);
}

void DateTimePickerTest::calendarPopUpPicksADate() {
    TDateTimePicker picker;
    picker.SetDateTime(TDateTime::FromParts(2024, 3, 5, 9, 30));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // The drop-down arrow sits at the right end of the field.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(picker.width() - 6, picker.height() / 2));
    QCalendarWidget* calendar = picker.calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 5));
    // The keys go to the calendar's focused child if it has one, since that widget handles arrow
    // keys for the day grid.
    QWidget* days = calendar->focusWidget() ? calendar->focusWidget() : calendar;
    // Down moves the selection one week, from 5 March to 12 March. Return then picks that date and
    // closes the popup, and the time 9:30 is kept.
    QTest::keyClick(days, Qt::Key_Down); // a week later
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(toQDateTime(picker.DateTime()), QDateTime(QDate(2024, 3, 12), QTime(9, 30)));
}

void DateTimePickerTest::readsTheSameDateInEveryLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US (month first, short year)") << "en_US";
    QTest::newRow("en_GB (day first)") << "en_GB";
    QTest::newRow("de_DE (dots)") << "de_DE";
    QTest::newRow("zh_CN (year first)") << "zh_CN";
    QTest::newRow("hu_HU (year first, trailing dot)") << "hu_HU";
}

void DateTimePickerTest::readsTheSameDateInEveryLocale() {
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    TDateTimePicker picker;
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));

    const QString format = picker.displayFormat();
    // The display format must be the locale's short date format with any standalone two-digit year
    // widened to four digits. The lookbehind and lookahead leave an existing yyyy untouched, so
    // only a bare yy becomes yyyy.
    QCOMPARE(format, QLocale(locale)
                         .dateFormat(QLocale::ShortFormat)
                         .replace(QRegularExpression("(?<!y)yy(?!y)"), "yyyy"));
    QVERIFY2(format.contains("yyyy"), qPrintable(format));

    picker.SetDate(QDate(2024, 3, 5));
    // Parsing the shown text with the same format must give the set date back, whatever the
    // locale's order of day, month and year.
    QCOMPARE(QDate::fromString(picker.text(), format), QDate(2024, 3, 5));

    // Stepped with the keyboard in the year section, wherever the locale puts it.
    picker.setFocus();
    // The year section is chosen by name, so Up adds one year from 2024 to 2025 wherever the
    // locale puts the year.
    picker.setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(&picker, Qt::Key_Up);
    QCOMPARE(picker.Date(), QDate(2025, 3, 5));
    QCOMPARE(QDate::fromString(picker.text(), format), QDate(2025, 3, 5));
}

QTEST_MAIN(DateTimePickerTest)
#include "tst_datetimepicker.moc"
