// Amounts of money held exactly: text read from the database and typed by the user, sums and
// differences at the edges of money's range, and the texts shown for them, in a locale that
// writes "." and in one that writes ",".
#include "settlement/HandoverSlipDocument.h"
#include "settlement/Money.h"

#include <QLocale>
#include <QtTest>

#include <limits>

namespace {

// Parses a literal written in the database's plain form. A literal that does not parse is an error
// in the test itself, so qFatal stops the whole run instead of failing one check.
TMoney plain(const char* text) {
    const std::optional<TMoney> amount = TMoney::FromPlainText(QString::fromUtf8(text));
    if (!amount)
        qFatal("%s is no amount", text);
    return *amount;
}

const QLocale chinese(QLocale::Chinese, QLocale::China);
// Chinese writes "." as its decimal separator. German writes "," and uses "." to group thousands.
const QLocale german(QLocale::German, QLocale::Germany);

} // namespace

class MoneyTest : public QObject {
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void typed_data();
    void typed();
    void arithmetic();
    void rangeEdges();
    void differenceText_data();
    void differenceText();
};

// units is the amount in ten-thousandths held in an int64. For example, 120 gives 120 × 10000 =
// 1200000, 35.5 gives 355000, and -0.0001 gives -1.
void MoneyTest::plainText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("units"); // empty: refused
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "120"
                           << "1200000"
                           << "120";
    QTest::newRow("fraction") << "35.5"
                              << "355000"
                              << "35.5";
    QTest::newRow("four decimals") << "-0.0001"
                                   << "-1"
                                   << "-0.0001";
    QTest::newRow("zero") << "0"
                          << "0"
                          << "0";
    // The int64 maximum of units, 9223372036854775807, read at four decimals.
    QTest::newRow("largest money") << "922337203685477.5807"
                                   << "9223372036854775807"
                                   << "922337203685477.5807";
    QTest::newRow("smallest money") << "-922337203685477.5808"
                                    << "-9223372036854775808"
                                    << "-922337203685477.5808";
    // One unit past either end of int64 is refused instead of wrapping around.
    QTest::newRow("past the largest") << "922337203685477.5808"
                                      << ""
                                      << "";
    QTest::newRow("past the smallest") << "-922337203685477.5809"
                                       << ""
                                       << "";
    // A fifth decimal is finer than one unit, so it is refused rather than rounded.
    QTest::newRow("five decimals") << "1.00001"
                                   << ""
                                   << "";
    // Plain text accepts only "." as its separator, and only with digits on both sides; rows 252
    // and 255 check the cases without them.
    QTest::newRow("comma") << "1,5"
                           << ""
                           << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("separator alone") << "."
                                     << ""
                                     << "";
    QTest::newRow("trailing separator") << "12."
                                        << ""
                                        << "";
    QTest::newRow("exponent") << "1e3"
                              << ""
                              << "";
}

void MoneyTest::plainText() {
    QFETCH(QString, text);
    QFETCH(QString, units);
    QFETCH(QString, shown);
    const std::optional<TMoney> amount = TMoney::FromPlainText(text);
    // Whether the text was accepted must match whether units is non-empty. Units is compared as
    // text, so even the int64 extremes are compared exactly.
    QCOMPARE(amount.has_value(), !units.isEmpty());
    if (amount) {
        QCOMPARE(QString::number(amount->Units()), units);
        QCOMPARE(amount->PlainText(), shown);
    }
}

// Text a user types in a given locale. Blanks around the number are trimmed. At most two decimals
// (fen) are allowed, and signs, group separators and letters are refused.
void MoneyTest::typed_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain"); // empty: refused
    QTest::newRow("zh: point") << chinese << "12.50"
                               << "12.5";
    QTest::newRow("zh: blanks") << chinese << "  7 "
                                << "7";
    QTest::newRow("zh: fen") << chinese << "0.01"
                             << "0.01";
    QTest::newRow("zh: a third decimal") << chinese << "0.001"
                                         << "";
    QTest::newRow("zh: comma") << chinese << "12,50"
                               << "";
    QTest::newRow("zh: negative") << chinese << "-5"
                                  << "";
    QTest::newRow("zh: group separator") << chinese << "1,000"
                                         << "";
    QTest::newRow("zh: letters") << chinese << "12元"
                                 << "";
    QTest::newRow("zh: empty") << chinese << ""
                               << "";
    QTest::newRow("zh: large") << chinese << "922337203685.47"
                               << "922337203685.47";
    // 922337203685478 × 10000 is past the int64 maximum, so the amount is refused. The row before
    // it still fits.
    QTest::newRow("zh: past money") << chinese << "922337203685478"
                                    << "";
    QTest::newRow("de: comma") << german << "12,50"
                               << "12.5";
    // In German "." groups thousands, and grouped input is refused, so "12.50" is not twelve and a
    // half.
    QTest::newRow("de: point is a group separator") << german << "12.50"
                                                    << "";
    QTest::newRow("de: large") << german << "922337203685,47"
                               << "922337203685.47";
}

void MoneyTest::typed() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, plain);
    const std::optional<TMoney> amount = TMoney::FromTyped(text, locale);
    QCOMPARE(amount.has_value(), !plain.isEmpty());
    // PlainText always writes ".", so both locales' rows expect the same plain text.
    if (amount)
        QCOMPARE(amount->PlainText(), plain);
}

// Plus, Minus and Times return optionals, dereferenced here because none of these sums reaches the
// edge of the range.
void MoneyTest::arithmetic() {
    // 0.1 + 0.2 is 0.3 exactly, and 0.3 - 0.1 - 0.2 is 0.
    const TMoney sum = *plain("0.1").Plus(plain("0.2"));
    QCOMPARE(sum, plain("0.3"));
    QCOMPARE(sum.PlainText(), QStringLiteral("0.3"));
    // TMoney() is compared as zero.
    QCOMPARE(*sum.Minus(plain("0.1"))->Minus(plain("0.2")), TMoney());
    // Ten 0.1 元 coins are 1 元.
    QCOMPARE(*plain("0.1").Times(10), plain("1"));
    // Short: counted less than expected.
    QCOMPARE(plain("47.5").Minus(plain("50"))->PlainText(), QStringLiteral("-2.5"));
    // Large amounts keep every fen.
    QCOMPARE(plain("922337203685.47").Plus(plain("0.01"))->PlainText(), QStringLiteral("922337203685.48"));
    QCOMPARE(plain("922337203685.47").Minus(plain("922337203685.48"))->PlainText(), QStringLiteral("-0.01"));
}

// FromUnits takes raw ten-thousandths. Any result outside int64 comes back as an empty optional.
void MoneyTest::rangeEdges() {
    const TMoney largest = TMoney::FromUnits(std::numeric_limits<std::int64_t>::max());
    const TMoney smallest = TMoney::FromUnits(std::numeric_limits<std::int64_t>::min());
    QVERIFY(!largest.Plus(plain("0.0001")));
    QVERIFY(!smallest.Minus(plain("0.0001")));
    QVERIFY(!largest.Minus(smallest));
    // The smallest amount has no positive counterpart one unit larger than the largest, so it
    // cannot be negated.
    QVERIFY(!smallest.Negated());
    QVERIFY(!plain("100").Times(std::numeric_limits<std::int64_t>::max()));
    // Negating the largest amount gives one unit above the smallest, and subtracting one unit then
    // lands exactly on the smallest.
    QCOMPARE(largest.Negated()->Minus(plain("0.0001")), smallest);
}

// An over amount reads 长款, a short one reads 短款 without its minus sign, and zero has no word. The
// locale sets the decimal separator.
void MoneyTest::differenceText_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("shown");
    QTest::newRow("over") << chinese << "0.3"
                          << "长款 0.3 元";
    QTest::newRow("short") << chinese << "-2.5"
                           << "短款 2.5 元";
    QTest::newRow("even") << chinese << "0"
                          << "0 元";
    QTest::newRow("de: over") << german << "0.3"
                              << "长款 0,3 元";
    QTest::newRow("de: short") << german << "-922337203685.47"
                               << "短款 922337203685,47 元";
    // The shown magnitude is one unit past the largest TMoney, yet it is written out in full.
    QTest::newRow("smallest") << chinese << "-922337203685477.5808"
                              << "短款 922337203685477.5808 元";
}

void MoneyTest::differenceText() {
    QFETCH(QLocale, locale);
    QFETCH(QString, difference);
    QFETCH(QString, shown);
    // plain takes a C string, so the data's text is passed as UTF-8. The temporary bytes live
    // until the end of the full expression.
    QCOMPARE(DifferenceText(plain(difference.toUtf8().constData()), locale), shown);
}

QTEST_GUILESS_MAIN(MoneyTest)
#include "tst_money.moc"
