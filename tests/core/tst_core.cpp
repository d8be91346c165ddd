// Strings, number and date texts of the class library.
#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/QtText.h"
#include "core/Strings.h"
#include "core/UnicodeString.h"

#include <QLocale>
#include <QtTest>

class CoreTest : public QObject {
    Q_OBJECT

private slots:
    void stringsShareOneBuffer();
    void emptyStringIsNull();
    void utf8RoundTrip_data();
    void utf8RoundTrip();
    void quotedStrDoublesQuotes_data();
    void quotedStrDoublesQuotes();
    void generalNumberFormat_data();
    void generalNumberFormat();
    void decimalSeparatorFollowsLocale();
    void dateTimeFormat_data();
    void dateTimeFormat();
    void dateTimeRoundTripsThroughQt();
    void stringListTextEndsEveryLineWithCrLf();
};

void CoreTest::stringsShareOneBuffer() {
    UnicodeString a(u"结账");
    {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
        const UnicodeString b = a;
        QCOMPARE(a.data(), b.data());
        QCOMPARE(a.RefCount(), 2);
        UnicodeString c(u"x");
        c = b;
        QCOMPARE(a.RefCount(), 3);
    }
    QCOMPARE(a.RefCount(), 1);
    a += UnicodeString(u"平帐");
    QCOMPARE(toQString(a), QString("结账平帐"));
    UnicodeString moved = std::move(a);
    QVERIFY(a.IsEmpty()); // NOLINT(bugprone-use-after-move): a moved-from string is empty
    QCOMPARE(moved.RefCount(), 1);
}

void CoreTest::emptyStringIsNull() {
    const UnicodeString empty(u"");
    QVERIFY(empty.data() == nullptr);
    QCOMPARE(empty.Length(), 0);
    QCOMPARE(empty.c_str()[0], u'\0');
    QCOMPARE(sizeof(UnicodeString), sizeof(void*));
    QCOMPARE(sizeof(AnsiString), sizeof(void*));
}

void CoreTest::utf8RoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "008/001/002,结账";
    QTest::newRow("cjk") << "对不起,你没有该功能的操作权限.";
    QTest::newRow("astral") << QString::fromUtf8("票\xF0\x9F\x8E\xAB");
    QTest::newRow("quote") << "O'Brien";
}

void CoreTest::utf8RoundTrip() {
    QFETCH(QString, text);
    const UnicodeString fromUtf8(text.toStdString());
    QCOMPARE(toQString(fromUtf8), text);
    QCOMPARE(QString::fromStdString(fromUtf8.ToUtf8()), text);
    QCOMPARE(toQString(toUnicodeString(text)), text);
}

void CoreTest::quotedStrDoublesQuotes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "T001"
                           << "'T001'";
    QTest::newRow("empty") << ""
                           << "''";
    QTest::newRow("inner quote") << "A'B"
                                 << "'A''B'";
    QTest::newRow("only quotes") << "''"
                                 << "''''''";
    QTest::newRow("injection") << "x'; drop table t --"
                               << "'x''; drop table t --'";
}

void CoreTest::quotedStrDoublesQuotes() {
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(toQString(QuotedStr(toUnicodeString(text))), quoted);
}

void CoreTest::generalNumberFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 120.0 << "120";
    QTest::newRow("fraction") << 35.5 << "35.5";
    QTest::newRow("negative") << -20.0 << "-20";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << "0.3";
    QTest::newRow("cents") << 1234.05 << "1234.05";
    QTest::newRow("fifteen digits") << 123456789012.345 << "123456789012.345";
    QTest::newRow("no thousands separator") << 1000000.0 << "1000000";
    QTest::newRow("small") << 0.0001 << "0.0001";
    QTest::newRow("large") << 1e20 << "1E20";
}

void CoreTest::generalNumberFormat() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(toQString(FloatToStr(value, QLocale::c())), text);
}

void CoreTest::decimalSeparatorFollowsLocale() {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(toQString(FloatToStr(35.5)), QString("35,5"));
    QCOMPARE(toQString(FloatToStr(1000000.0)), QString("1000000"));
    QLocale::setDefault(previous);
}

void CoreTest::dateTimeFormat_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("stamp") << 2011 << 10 << 7 << 17 << 23 << 45 << "yyyy-mm-dd hh:mm:ss"
                           << "2011-10-07 17:23:45";
    QTest::newRow("date only") << 2024 << 3 << 5 << 0 << 0 << 0 << "yyyy-mm-dd"
                               << "2024-03-05";
    QTest::newRow("midnight") << 2024 << 12 << 31 << 0 << 0 << 0 << "yyyy-mm-dd hh:mm:ss"
                              << "2024-12-31 00:00:00";
    QTest::newRow("before epoch") << 1899 << 12 << 29 << 6 << 0 << 0 << "yyyy-mm-dd hh:nn"
                                  << "1899-12-29 06:00";
    QTest::newRow("leap day") << 2024 << 2 << 29 << 23 << 59 << 59 << "yyyy-mm-dd hh:mm:ss"
                              << "2024-02-29 23:59:59";
}

void CoreTest::dateTimeFormat() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    const TDateTime value = TDateTime::FromParts(year, month, day, hour, minute, second);
    QCOMPARE(QString::fromStdString(value.Format(pattern.toStdString())), text);
}

void CoreTest::dateTimeRoundTripsThroughQt() {
    QCOMPARE(TDateTime::FromParts(1899, 12, 30).Val, 0.0);
    QCOMPARE(TDateTime::FromParts(1900, 1, 1, 12).Val, 2.5);
    const QDateTime moment(QDate(2026, 12, 12), QTime(14, 51, 35));
    QCOMPARE(toQDateTime(toTDateTime(moment)), moment);
    QCOMPARE(TDateTime::FromParts(2026, 12, 12, 18).DatePart(), TDateTime::FromParts(2026, 12, 12));
}

void CoreTest::stringListTextEndsEveryLineWithCrLf() {
    TStringList list;
    list.Add(UnicodeString(" IF NOT x "));
    list.Add(UnicodeString(""));
    list.Add(UnicodeString("select 1"));
    QCOMPARE(toQString(list.Text()), QString(" IF NOT x \r\n\r\nselect 1\r\n"));
    list.Clear();
    QCOMPARE(list.Count(), 0);
    QVERIFY_THROWS_EXCEPTION(Exception, list.Strings(0));
}

QTEST_MAIN(CoreTest)
#include "tst_core.moc"
