// Where two statement texts first differ: the line and column told, both lines shown in full
// with their CR and tab characters, and lists of batches compared batch by batch.
#include "TextDifference.h"

#include <QtTest>

// Each row of the two data tables gives an expected text, an actual text, and the exact message
// textdiff::firstDifference must return; an empty message means no difference. Lines split at LF,
// so a CR stays on its line and is shown as \r, a tab as \t, and columns count characters from 1.
class TextDifferenceTest : public QObject {
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void lists_data();
    void lists();
};

void TextDifferenceTest::texts_data() {
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("difference");

    QTest::newRow("equal") << "a\r\nb\r\n"
                           << "a\r\nb\r\n"
                           << "";
    // Worked column: in " FROM  dbo.f" the leading blank is column 1, F is 2, the two blanks after
    // FROM are 6 and 7, and f is 12, where the texts part.
    QTest::newRow("second line, one character")
        << " SELECT x ,y\r\n FROM  dbo.f\r\n"
        << " SELECT x ,y\r\n FROM  dbo.g\r\n"
        << "line 2, column 12: expected « FROM  dbo.f\\r» actual « FROM  dbo.g\\r»";
    QTest::newRow("a column added at the end of a line")
        << "a\r\n SaleInfo_CancelFlag\r\n"
        << "a\r\n SaleInfo_CancelFlag,Terminal_Name\r\n"
        << "line 2, column 21: expected « SaleInfo_CancelFlag\\r» actual « "
           "SaleInfo_CancelFlag,Terminal_Name\\r»";
    // "into #tovrask" fills columns 1 to 13, so the expected blank and the actual CR meet at
    // column 14.
    QTest::newRow("a blank lost before the line end") << "into #tovrask \r\n"
                                                      << "into #tovrask\r\n"
                                                      << "line 1, column 14: expected «into #tovrask \\r» "
                                                         "actual «into #tovrask\\r»";
    QTest::newRow("a tab for a blank")
        << "BEGIN\t select"
        << "BEGIN  select"
        << "line 1, column 6: expected «BEGIN\\t select» actual «BEGIN  select»";
    // "where x='" takes columns 1 to 9; each Chinese character counts as one column, so the first
    // one is column 10.
    QTest::newRow("wide characters count once") << "where x='退票'"
                                                << "where x='售票'"
                                                << "line 1, column 10: expected «where x='退票'» actual "
                                                   "«where x='售票'»";
    // A line that one side lacks is shown as an empty «», and its column is 1.
    QTest::newRow("actual has a line more") << "a\r\n"
                                            << "a\r\nb\r\n"
                                            << "line 2, column 1: expected «» actual «b\\r»";
    QTest::newRow("actual ends early") << "a\r\nb"
                                       << "a\r\n"
                                       << "line 2, column 1: expected «b» actual «»";
    // Both first lines read "a", so the difference is placed one column past their end, at 2, with
    // a note that the actual text goes on.
    QTest::newRow("same line, the actual text goes on")
        << "a"
        << "a\n"
        << "line 1, column 2: expected «a» actual «a» (the actual text goes on after it)";
}

void TextDifferenceTest::texts() {
    QFETCH(QString, expected);
    QFETCH(QString, actual);
    QFETCH(QString, difference);
    QCOMPARE(textdiff::firstDifference(expected, actual), difference);
}

// Batches are counted from 1 and out of the expected list's size. A missing or extra batch is
// shown by its first line only, and the extra-batch message keeps "1 batches" as written.
void TextDifferenceTest::lists_data() {
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QString>("difference");

    QTest::newRow("equal") << QStringList{"a\r\n", "b\r\n"} << QStringList{"a\r\n", "b\r\n"} << "";
    QTest::newRow("second batch") << QStringList{"a\r\n", "b\r\nc\r\n"} << QStringList{"a\r\n", "b\r\nd\r\n"}
                                  << "batch 2 of 2: line 2, column 1: expected «c\\r» actual «d\\r»";
    QTest::newRow("a batch missing") << QStringList{"a\r\n", "b\r\nc\r\n"} << QStringList{"a\r\n"}
                                     << "batch 2 of 2 is missing: expected «b\\r» (first line)";
    QTest::newRow("a batch extra")
        << QStringList{"a\r\n"} << QStringList{"a\r\n", "COMMIT TRANSACTION"}
        << "1 batches expected, actual batch 2 is extra: «COMMIT TRANSACTION» (first "
           "line)";
}

void TextDifferenceTest::lists() {
    QFETCH(QStringList, expected);
    QFETCH(QStringList, actual);
    QFETCH(QString, difference);
    // The same function name, overloaded for lists of batches, so one QCOMPARE covers both kinds.
    QCOMPARE(textdiff::firstDifference(expected, actual), difference);
}

// A main without a GUI application object, since these checks compare strings only.
QTEST_GUILESS_MAIN(TextDifferenceTest)
#include "tst_textdifference.moc"
