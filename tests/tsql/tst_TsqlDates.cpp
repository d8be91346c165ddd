// Dates and times as SQL Server has them under us_english: datetime's 1/300 s and
// smalldatetime's minutes, the strings it reads, CONVERT's styles both ways, numbers as days
// since 1900-01-01, and the dateparts of DATEPART, DATENAME, DATEADD and DATEDIFF. Each row is a
// batch and the result sets it must give (or the error number it must raise).
#include "CaseRunner.h"
#include "EngineTestSupport.h"

#include <QTest>

// Each pair of methods follows the QTest naming rule: the `_data` method fills a table of rows,
// and the method of the same name runs once per row. Every row shares the one session opened in
// initTestCase.
class TsqlDates : public QObject {
    Q_OBJECT

private:
    // Declared before session_, so members are destroyed in reverse order and the session is gone
    // before this temporary directory is removed.
    QTemporaryDir dir_;
    // A single session lives for the whole run. State a batch leaves behind, such as the temporary
    // table #s, is still there for later rows.
    std::unique_ptr<tsql::Session> session_;

    // Used by every test whose `_data` method calls addCaseColumns; it takes the current row's
    // batch and expected text and checks them against the session.
    void check() { tsqltest::checkRow(*session_); }

private slots:
    // QTest runs this once before any test function, so every row below sees the same empty
    // database.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // If the directory could not be made, QVERIFY ends the function here and no session is
        // opened.
        session_ = tsqltest::openEmpty(dir_);
    }

    // datetime keeps 1/300 s: milliseconds round to .000, .003 or .007; smalldatetime keeps
    // minutes. The table of rounded values is the one SQL Server's datetime documentation gives.
    void rounding_data() {
        // Each row below streams two strings: the batch, then the expected text. That text is a
        // header of name:type pairs, a newline, and one line per result row with values split by
        // `|`; or it is "error N" for the error the batch must raise.
        tsqltest::addCaseColumns();
        // The %1 is filled with the milliseconds of each pair below, so every row casts the same
        // instant with a different fraction.
        const QString dt = "select cast('01/01/98 23:59:59.%1' as datetime) as d";
        // Rounding works in ticks of 1/300 s. For example, .995 is 298.5 ticks and rounds to 299,
        // shown as .997; .994 is 298.2, rounds to 298 and shows as .993; .999 is 299.7 and rounds
        // to 300, which is the next day.
        for (const auto& [given, stored] :
             std::initializer_list<std::pair<const char*, const char*>>{{"999", "1998-01-02 00:00:00.000"},
                                                                        {"998", "1998-01-01 23:59:59.997"},
                                                                        {"997", "1998-01-01 23:59:59.997"},
                                                                        {"996", "1998-01-01 23:59:59.997"},
                                                                        {"995", "1998-01-01 23:59:59.997"},
                                                                        {"994", "1998-01-01 23:59:59.993"},
                                                                        {"993", "1998-01-01 23:59:59.993"},
                                                                        {"992", "1998-01-01 23:59:59.993"},
                                                                        {"991", "1998-01-01 23:59:59.990"},
                                                                        {"990", "1998-01-01 23:59:59.990"}})
            QTest::newRow(qPrintable(QString("datetime .%1").arg(given)))
                << dt.arg(given) << QString("d:datetime\n") + stored;
        QTest::newRow("a second's last millisecond is the next second")
            << "select cast('2024-03-05 10:15:30.999' as datetime) as d"
            << "d:datetime\n2024-03-05 10:15:31.000";
        QTest::newRow("datetime2 keeps the millisecond")
            << "select cast('2024-03-05 10:15:30.999' as datetime2) as d"
            << "d:datetime2\n2024-03-05 10:15:30.999";
        QTest::newRow("datetime2 to datetime rounds")
            << "select cast(cast('2024-03-05 10:15:30.999' as datetime2) as datetime) as d"
            << "d:datetime\n2024-03-05 10:15:31.000";
        // A datetime literal with four fractional digits is rejected with 241, the number the rows
        // use for text that cannot be read as a date. Values that read but fall outside a type's
        // range or calendar give 242.
        QTest::newRow("datetime takes three digits of a second at most")
            << "select cast('2024-03-05 10:15:30.1234' as datetime) as d"
            << "error 241";
        // Seven digits are accepted, but the expected output prints only three of them.
        QTest::newRow("datetime2 takes seven")
            << "select cast('2024-03-05 10:15:30.1234567' as datetime2) as d"
            << "d:datetime2\n2024-03-05 10:15:30.123";
        // The cut for smalldatetime lies between 29.998 and 29.999 seconds. The first rounds down
        // to the minute and the second rounds up.
        QTest::newRow("smalldatetime 29.998 seconds round down")
            << "select cast('2000-05-08 12:35:29.998' as smalldatetime) as d"
            << "d:smalldatetime\n2000-05-08 12:35:00.000";
        QTest::newRow("smalldatetime 29.999 seconds round up")
            << "select cast('2000-05-08 12:35:29.999' as smalldatetime) as d"
            << "d:smalldatetime\n2000-05-08 12:36:00.000";
        // 23:59:30 rounds up to the next minute, which here crosses midnight into the next day.
        QTest::newRow("smalldatetime from datetime")
            << "select cast(cast('2000-05-08 23:59:30' as datetime) as smalldatetime) as d"
            << "d:smalldatetime\n2000-05-09 00:00:00.000";
        // .002 s is 0.6 of a tick and rounds to one tick, shown as .003.
        QTest::newRow("variable of type datetime rounds")
            << "declare @d datetime = '2024-03-05 10:15:30.002' select @d as d"
            << "d:datetime\n2024-03-05 10:15:30.003";
        // Adding 1 ms gives 0.3 of a tick, which rounds back to .000. Adding 2 ms gives 0.6 of a
        // tick, which rounds up to .003.
        QTest::newRow("dateadd of a millisecond to datetime rounds back")
            << "declare @d datetime = '2024-03-05 10:15:30.000' select dateadd(ms, 1, @d) as a, dateadd(ms, "
               "2, "
               "@d) as b"
            << "a:datetime,b:datetime\n2024-03-05 10:15:30.000|2024-03-05 10:15:30.003";
        // datetime starts in 1753 while date reaches further back, so the same text fails for one
        // type and passes for the other.
        QTest::newRow("datetime before 1753 is out of range") << "select cast('1752-12-31' as datetime) as d"
                                                              << "error 242";
        QTest::newRow("date before 1753 is fine") << "select cast('1752-12-31' as date) as d"
                                                  << "d:date\n1752-12-31";
        QTest::newRow("smalldatetime after 2079-06-06 is out of range")
            << "select cast('2079-06-07' as smalldatetime) as d"
            << "error 242";
    }
    void rounding() { check(); }

    // Rows written into datetime columns are rounded, so a BETWEEN whose upper bound ends in .999
    // reaches midnight of the next day, as on SQL Server; .998 stops at .997.
    void roundedColumns_data() {
        tsqltest::addCaseColumns();
        // The batch drops #s first because the session is shared and the previous row left the
        // table behind. Row 2's .999 and row 3's midnight both end up at 2024-03-06 00:00.
        const QString table =
            "if object_id('tempdb..#s') is not null drop table #s\n"
            "create table #s (id int, t datetime, s smalldatetime)\n"
            "insert #s values (1, '2024-03-05 23:59:59.997', '2024-03-05 23:59:29'), (2, '2024-03-05 "
            "23:59:59.999', '2024-03-05 23:59:30'), (3, '2024-03-06 00:00:00', '2024-03-06')\n";
        // Row 1's smalldatetime 23:59:29 rounds down to 23:59. Row 2's 23:59:30 rounds up into the
        // next day.
        QTest::newRow("stored values are rounded")
            << table + "select id, t, s from #s order by id"
            << "id:int,t:datetime,s:smalldatetime\n1|2024-03-05 23:59:59.997|2024-03-05 23:59:00.000\n"
               "2|2024-03-06 00:00:00.000|2024-03-06 00:00:00.000\n3|2024-03-06 00:00:00.000|2024-03-06 "
               "00:00:00.000";
        // The upper bound is itself rounded to 2024-03-06 00:00:00.000. Rows 2 and 3, both stored
        // at that midnight, therefore fall inside, giving 3.
        QTest::newRow("between up to .999 takes the next midnight")
            << table +
                   "select count(*) as n from #s where t between '2024-03-05' and '2024-03-05 23:59:59.999'"
            << "n:int\n3";
        // .998 rounds to .997. Only row 1, stored at exactly .997, is within range; rows 2 and 3
        // sit at the next midnight.
        QTest::newRow("between up to .998 stops at .997")
            << table +
                   "select count(*) as n from #s where t between '2024-03-05' and '2024-03-05 23:59:59.998'"
            << "n:int\n1";
        // The variable also rounds to the next midnight. The strict `<` then leaves out rows 2 and
        // 3 at that midnight, keeping only row 1.
        QTest::newRow("a .999 variable against the column")
            << table + "declare @to datetime = '2024-03-05 23:59:59.999' select count(*) as n from #s where "
                       "t < @to"
            << "n:int\n1";
    }
    void roundedColumns() { check(); }

    // The strings SQL Server reads as dates under us_english (SET DATEFORMAT mdy).
    void strings_data() {
        tsqltest::addCaseColumns();
        // The input text doubles as the row's name, and the expected type is always datetime.
        auto row = [](const char* text, const char* stored) {
            QTest::newRow(text) << QString("select cast('%1' as datetime) as d").arg(text)
                                << QString("d:datetime\n") + stored;
        };
        row("03/05/2024", "2024-03-05 00:00:00.000");
        row("3/5/2024 14:30", "2024-03-05 14:30:00.000");
        row("03-05-2024", "2024-03-05 00:00:00.000");
        row("03.05.2024", "2024-03-05 00:00:00.000");
        // Two-digit years here and below map like this: 24 → 2024, 49 → 2049, 50 → 1950, 96 →
        // 1996. The cutoff lies between 49 and 50.
        row("3/5/24", "2024-03-05 00:00:00.000");
        row("04/15/50", "1950-04-15 00:00:00.000");
        row("5 March 2024", "2024-03-05 00:00:00.000");
        row("Mar 5 2024 2:30PM", "2024-03-05 14:30:00.000");
        row("March 5, 2024", "2024-03-05 00:00:00.000");
        row("2024 March 5", "2024-03-05 00:00:00.000");
        row("15 Apr 96", "1996-04-15 00:00:00.000");
        row("Apr 15, 49", "2049-04-15 00:00:00.000");
        // A month and year with no day read as the first of that month.
        row("April 1996", "1996-04-01 00:00:00.000");
        row("05-Mar-2024", "2024-03-05 00:00:00.000");
        row("2024-03-05", "2024-03-05 00:00:00.000");
        row("2024/3/5 8:05", "2024-03-05 08:05:00.000");
        row("20240305", "2024-03-05 00:00:00.000");
        row("20240305 10:00", "2024-03-05 10:00:00.000");
        row("2024-03-05T14:30:00", "2024-03-05 14:30:00.000");
        row("2024-03-05T14:30:00.123Z", "2024-03-05 14:30:00.123");
        // Text with only a time takes the date 1900-01-01.
        row("14:30", "1900-01-01 14:30:00.000");
        row("14:30:20:5", "1900-01-01 14:30:20.007"); // a colon: 5 milliseconds, rounded to 1/300 s
        row("14:30:20.5", "1900-01-01 14:30:20.500"); // a point: half a second
        // 999 ms is 299.7 ticks, which rounds to 300. That carries into the next second.
        row("14:30:20:999", "1900-01-01 14:30:21.000");
        row("4 PM", "1900-01-01 16:00:00.000");
        // 12 AM is hour 0.
        row("12:15 AM", "1900-01-01 00:15:00.000");
        // An empty string reads as the base date. isdate(''), by contrast, is expected to return
        // 0.
        row("", "1900-01-01 00:00:00.000");
        QTest::newRow("blank string is 1900-01-01 as a date too") << "select cast('  ' as date) as d"
                                                                  << "d:date\n1900-01-01";
        QTest::newRow("not a date") << "select cast('abc' as datetime) as d"
                                    << "error 241";
        QTest::newRow("no such day") << "select cast('2024-02-30' as datetime) as d"
                                     << "error 242";
        // Under month-day-year order, 13 is the month, so the text reads but the date does not
        // exist (242).
        QTest::newRow("no thirteenth month") << "select cast('13/01/2024' as datetime) as d"
                                             << "error 242";
        // An hour past 12 with PM cannot be read at all, so this gives 241 rather than 242.
        QTest::newRow("PM after hour 12") << "select cast('13:00 PM' as datetime) as d"
                                          << "error 241";
        // isdate('1752-12-31') is 0 because the text falls before datetime's 1753 start, even
        // though date would accept it.
        QTest::newRow("isdate") << "select isdate('Mar 5 2024') as a, isdate('3/5/2024') as b, isdate('x') "
                                   "as c, isdate('') as d, "
                                   "isdate('1752-12-31') as e"
                                << "a:int,b:int,c:int,d:int,e:int\n1|1|0|0|0";
    }
    void strings() { check(); }

    // CONVERT(varchar, datetime, style) writes what SQL Server's table of styles shows, and
    // CONVERT(datetime, text, style) reads it back (103 and the like in their own date order).
    void styles_data() {
        // styles() does its own checking rather than calling check(), so it declares its own three
        // columns instead of calling addCaseColumns.
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        // Read-back values differ by what each style keeps. Styles without seconds lose :15.123,
        // styles without milliseconds lose .123, and styles with only a time fall back to
        // 1900-01-01.
        const QString full = "2024-03-05 14:30:15.123";
        const QString minutes = "2024-03-05 14:30:00.000";
        const QString seconds = "2024-03-05 14:30:15.000";
        const QString day = "2024-03-05 00:00:00.000";
        const QString time = "1900-01-01 14:30:15.000";
        const QString timeMs = "1900-01-01 14:30:15.123";
        auto row = [](int style, const char* text, const QString& readBack) {
            QTest::newRow(qPrintable(QString("style %1").arg(style))) << style << text << readBack;
        };
        // Styles 0 and 100 pad the day and the hour with a space, and drop seconds.
        row(0, "Mar  5 2024  2:30PM", minutes);
        row(100, "Mar  5 2024  2:30PM", minutes);
        row(1, "03/05/24", day);
        row(101, "03/05/2024", day);
        row(2, "24.03.05", day);
        row(102, "2024.03.05", day);
        row(3, "05/03/24", day);
        row(103, "05/03/2024", day);
        row(4, "05.03.24", day);
        row(104, "05.03.2024", day);
        row(5, "05-03-24", day);
        row(105, "05-03-2024", day);
        row(6, "05 Mar 24", day);
        row(106, "05 Mar 2024", day);
        row(7, "Mar 05, 24", day);
        row(107, "Mar 05, 2024", day);
        row(8, "14:30:15", time);
        row(108, "14:30:15", time);
        // Styles 9 and 109 give milliseconds after a colon. Reading that back keeps .123, as 123
        // ms is 36.9 ticks, rounding to 37 and showing again as .123.
        row(9, "Mar  5 2024  2:30:15:123PM", full);
        row(109, "Mar  5 2024  2:30:15:123PM", full);
        row(10, "03-05-24", day);
        row(110, "03-05-2024", day);
        row(11, "24/03/05", day);
        row(111, "2024/03/05", day);
        row(12, "240305", day);
        row(112, "20240305", day);
        row(13, "05 Mar 2024 14:30:15:123", full);
        row(113, "05 Mar 2024 14:30:15:123", full);
        row(14, "14:30:15:123", timeMs);
        row(114, "14:30:15:123", timeMs);
        row(20, "2024-03-05 14:30:15", seconds);
        row(120, "2024-03-05 14:30:15", seconds);
        row(21, "2024-03-05 14:30:15.123", full);
        row(121, "2024-03-05 14:30:15.123", full);
        // Style 22 has no century form of 100 or more among these rows.
        row(22, "03/05/24  2:30:15 PM", seconds);
        row(23, "2024-03-05", day);
        row(126, "2024-03-05T14:30:15.123", full);
        row(127, "2024-03-05T14:30:15.123Z", full);
    }
    void styles() {
        QFETCH(int, style);
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        // The same style number fills both places. Each style must write the text and then parse
        // that same text back, so 103 writes 05/03/2024 and reads it day-first as 2024-03-05.
        const QString batch =
            QString("declare @d datetime = '2024-03-05 14:30:15.123' select convert(varchar(40), "
                    "@d, %1) as t, convert(datetime, convert(varchar(40), @d, %1), %1) as r")
                .arg(style);
        tsqltest::checkBatch(*session_, batch, "t:varchar,r:datetime\n" + text + "|" + readBack);
    }

    void styleDetails_data() {
        tsqltest::addCaseColumns();
        // Style 126 leaves out the fraction when the milliseconds are 0. The same style keeps .123
        // in the styles table above.
        QTest::newRow("style 126 leaves out milliseconds of 0")
            << "select convert(varchar(30), cast('2024-03-05 14:30:00' as datetime), 126) as t"
            << "t:varchar\n2024-03-05T14:30:00";
        QTest::newRow("default style of datetime is 0")
            << "select cast(cast('2024-03-05 09:05' as datetime) as varchar(30)) as t"
            << "t:varchar\nMar  5 2024  9:05AM";
        // A date with no style uses 23, while datetime uses 0.
        QTest::newRow("default style of date is 23")
            << "select cast(cast('2024-03-05' as date) as varchar(30)) as t"
            << "t:varchar\n2024-03-05";
        // Formatting a date with a style that shows time gives midnight, written as 12:00AM.
        QTest::newRow("date with a style that has a time")
            << "select convert(varchar(30), cast('2024-03-05' as date), 100) as t"
            << "t:varchar\nMar  5 2024 12:00AM";
        // Without a style, the same text is read month-first, giving May 3 instead of March 5.
        QTest::newRow("day first by style 103")
            << "select convert(datetime, '05/03/2024', 103) as a, convert(datetime, '05/03/2024') as b"
            << "a:datetime,b:datetime\n2024-03-05 00:00:00.000|2024-05-03 00:00:00.000";
        // Style 0 drops seconds. This value has none, so converting to text and back returns it
        // unchanged.
        QTest::newRow("the engine reads its own default text back")
            << "declare @d datetime = '2024-12-31 23:59' select cast(cast(@d as varchar(30)) as datetime) as "
               "d"
            << "d:datetime\n2024-12-31 23:59:00.000";
        QTest::newRow("no such style") << "select convert(varchar(30), getdate(), 99) as t"
                                       << "error 281";
    }
    void styleDetails() { check(); }

    // Numbers are days since 1900-01-01 (the time a fraction of a day); date takes none.
    void numbers_data() {
        tsqltest::addCaseColumns();
        // Day 0 is 1900-01-01, so -1 reaches back to 1899-12-31.
        QTest::newRow("int to datetime") << "select cast(1 as datetime) as a, cast(-1 as datetime) as b"
                                         << "a:datetime,b:datetime\n1900-01-02 00:00:00.000|1899-12-31 "
                                            "00:00:00.000";
        // 45354 days from 1900-01-01 is 2024-03-05, and .25 of a day adds 6 hours.
        QTest::newRow("decimal and float to datetime")
            << "select cast(1.5 as datetime) as a, cast(cast(45354.25 as float) as datetime) as b"
            << "a:datetime,b:datetime\n1900-01-02 12:00:00.000|2024-03-05 06:00:00.000";
        // The int cast rounds to the nearest day, not down. 12:00 is 45354.5 → 45355, while 11:59
        // is just under half → 45354.
        QTest::newRow("datetime to float and int")
            << "declare @d datetime = '2024-03-05 12:00', @e datetime = '2024-03-05 11:59' select cast(@d as "
               "float) as f, cast(@d as int) as i, cast(@e as int) as j"
            << "f:float,i:int,j:int\n45354.5|45355|45354";
        // The number is added as days on either side of the plus. 1.5 days back from midnight on
        // the 5th is noon on the 3rd.
        QTest::newRow("datetime plus and minus days")
            << "declare @d datetime = '2024-03-05' select @d + 1 as a, @d - 1.5 as b, 2 + @d as c"
            << "a:datetime,b:datetime,c:datetime\n2024-03-06 00:00:00.000|2024-03-03 12:00:00.000|2024-03-07 "
               "00:00:00.000";
        // A difference of 1 day 6 hours is given as that many days after the base date: 1900-01-02
        // 06:00.
        QTest::newRow("datetime minus datetime")
            << "select cast('2024-03-06 06:00' as datetime) - cast('2024-03-05' as datetime) as d"
            << "d:datetime\n1900-01-02 06:00:00.000";
        QTest::newRow("smalldatetime plus a day stays smalldatetime")
            << "select cast('2024-03-05 10:00' as smalldatetime) + 1 as d"
            << "d:smalldatetime\n2024-03-06 10:00:00.000";
        // 3000000 days is over 8000 years past 1900, beyond the year 9999.
        QTest::newRow("datetime past its range") << "select cast(3000000 as datetime) as d"
                                                 << "error 8115";
        // 70000 days is about 191 years, which passes smalldatetime's last day of 2079-06-06.
        QTest::newRow("smalldatetime past its range") << "select cast(70000 as smalldatetime) as d"
                                                      << "error 8115";
        QTest::newRow("int to date is not allowed") << "select cast(1 as date) as d"
                                                    << "error 529";
        QTest::newRow("date to int is not allowed") << "select cast(cast('2024-03-05' as date) as int) as d"
                                                    << "error 529";
        // Unlike datetime, date and datetime2 take no number in an addition. The type clash is
        // error 206.
        QTest::newRow("date plus int clashes") << "select cast('2024-03-05' as date) + 1 as d"
                                               << "error 206";
        QTest::newRow("datetime2 plus int clashes") << "select cast('2024-03-05' as datetime2) + 1 as d"
                                                    << "error 206";
    }
    void numbers() { check(); }

    // DATEPART and DATENAME by every datepart and abbreviation; the values are those SQL Server's
    // DATEPART documentation lists for 2007-10-30 12:15:32.123 (a Tuesday), weeks starting on Sunday.
    void dateparts_data() {
        tsqltest::addCaseColumns();
        // 2007-10-30 is day 303: the months January to September hold 273 days, plus 30.
        const QString date = "'2007-10-30 12:15:32.123'";
        for (const auto& [parts, value] :
             std::initializer_list<std::pair<const char*, const char*>>{{"year yy yyyy", "2007"},
                                                                        {"quarter qq q", "4"},
                                                                        {"month mm m", "10"},
                                                                        {"dayofyear dy y", "303"},
                                                                        {"day dd d", "30"},
                                                                        {"week wk ww", "44"},
                                                                        {"weekday dw", "3"},
                                                                        {"hour hh", "12"},
                                                                        {"minute mi n", "15"},
                                                                        {"second ss s", "32"},
                                                                        {"millisecond ms", "123"},
                                                                        {"microsecond mcs", "123000"},
                                                                        {"nanosecond ns", "123000000"},
                                                                        {"tzoffset tz", "0"},
                                                                        {"iso_week isowk isoww", "44"}}) {
            // Each datepart name and its abbreviations become one row with one column per
            // spelling. Every column is aliased to the spelling it uses and must give the same
            // value; "quarter qq q", for example, yields three columns of 4.
            QStringList select, header, values;
            for (const QString& p : QString(parts).split(' ')) {
                select << QString("datepart(%1, %2) as [%1]").arg(p, date);
                header << p + ":int";
                values << value;
            }
            QTest::newRow(qPrintable("datepart " + QString(parts)))
                << "select " + select.join(", ") << header.join(",") + "\n" + values.join("|");
        }
        // datename returns nvarchar even for parts with numeric values such as year and dy.
        QTest::newRow("datename") << "select datename(month, " + date + ") as m, datename(weekday, " + date +
                                         ") as w, datename(year, " + date + ") as y, datename(dy, " + date +
                                         ") as d"
                                  << "m:nvarchar,w:nvarchar,y:nvarchar,d:nvarchar\nOctober|Tuesday|2007|303";
        // 2005-01-01 is a Saturday: in ISO terms it belongs to week 53 of 2004, yet it is week 1
        // of 2005. 2008-12-29, a Monday, starts ISO week 1 of 2009 but is week 53. 2010-01-03 is a
        // Sunday, so it is ISO week 53 yet week 2 when weeks start on Sunday.
        QTest::newRow("iso week and week at the turn of the year")
            << "select datepart(iso_week, '2005-01-01') as a, datepart(week, '2005-01-01') as b, "
               "datepart(isowk, '2008-12-29') as c, datepart(wk, '2008-12-29') as d, datepart(isoww, "
               "'2010-01-03') as e, datepart(ww, '2010-01-03') as f"
            << "a:int,b:int,c:int,d:int,e:int,f:int\n53|1|1|53|53|2";
        // Given text directly, datepart reads all three digits without datetime rounding. The cast
        // in the next row rounds .998 to .997 first.
        QTest::newRow("text keeps its milliseconds in datepart")
            << "select datepart(ms, '2024-03-05 10:00:00.999') as a"
            << "a:int\n999";
        QTest::newRow("datetime rounds before datepart")
            << "select datepart(ms, cast('2024-03-05 10:00:00.998' as datetime)) as a"
            << "a:int\n997";
        QTest::newRow("unknown datepart") << "select datepart(fortnight, getdate()) as a"
                                          << "error 155";
        // datepart accepts iso_week, but dateadd gives error 155 for it, as it does for an unknown
        // name.
        QTest::newRow("iso_week is no dateadd option") << "select dateadd(iso_week, 1, getdate()) as a"
                                                       << "error 155";
        // A date holds no hour, so asking for one is error 9810 rather than 0.
        QTest::newRow("hour of a date variable")
            << "declare @d date = '2024-03-05' select datepart(hour, @d) as a"
            << "error 9810";
        // Both day of year and weekday add plain days. 2024 is a leap year, so the 28th plus 1 is
        // the 29th, and plus 2 is March 1.
        QTest::newRow("dateadd by day of year and weekday")
            << "select dateadd(dy, 1, '2024-02-28') as a, dateadd(dw, 2, '2024-02-28') as b"
            << "a:datetime,b:datetime\n2024-02-29 00:00:00.000|2024-03-01 00:00:00.000";
        // Adding to a date gives back a date. January 31 plus one month is clamped to February's
        // last day, which is the 29th in 2024.
        QTest::newRow("dateadd keeps a date")
            << "declare @d date = '2024-01-31' select dateadd(month, 1, @d) as a"
            << "a:date\n2024-02-29";
        // 250 ms is 250000 microseconds. One second is 1000000000 nanoseconds, which still fits in
        // int. January 1 to March 1 of 2024 spans 31 + 29 = 60 days.
        QTest::newRow("datediff in small parts")
            << "select datediff(mcs, '2024-03-05 10:00:00.000', '2024-03-05 10:00:00.250') as a, "
               "datediff(ns, '2024-03-05 10:00:00', '2024-03-05 10:00:01') as b, datediff(dy, '2024-01-01', "
               "'2024-03-01') as c"
            << "a:int,b:int,c:int\n250000|1000000000|60";
        // 31 days is 2678400000 ms, over int's 2147483647, so datediff raises 535.
        QTest::newRow("datediff past int") << "select datediff(ms, '2024-01-01', '2024-02-01') as a"
                                           << "error 535";
    }
    void dateparts() { check(); }
};

// QTEST_GUILESS_MAIN writes main with a QCoreApplication and runs every slot of TsqlDates.
QTEST_GUILESS_MAIN(TsqlDates)
#include "tst_TsqlDates.moc"
