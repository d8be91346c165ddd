// The texts the data layer writes into statements and reads back: the base table of a query,
// literals that cannot change a statement, plain decimal text.
#include "core/Exception.h"
#include "data/BaseTable.h"
#include "data/SqlLiteral.h"
#include "data/ValueText.h"

#include <QtTest>

class StatementTextTest : public QObject {
    Q_OBJECT

private slots:
    void baseTable_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table"); // empty: not one base table

        QTest::newRow("working table") << " SELECT * FROM #tovrask\r\n"
                                       << "#tovrask";
        QTest::newRow("ordered") << " SELECT * FROM #tovrask order by saleinfo_SellTime \r\n"
                                 << "#tovrask";
        QTest::newRow("lower case, where") << "select * from tbl_x where a = 'from b, c'"
                                           << "tbl_x";
        QTest::newRow("schema and alias") << "SELECT t.a FROM dbo.tbl_x AS t WHERE t.a = 1"
                                          << "dbo.tbl_x";
        QTest::newRow("bracketed") << "select * from [my table] x"
                                   << "[my table]";
        QTest::newRow("hint") << "select * from tbl with (nolock) where a = 1"
                              << "tbl";
        QTest::newRow("subquery in where") << "select * from a where b in (select b from c)"
                                           << "a";
        QTest::newRow("comment") << "select * /* from c */ from a -- from d\r\n"
                                 << "a";
        QTest::newRow("trailing semicolon") << "select * from a;"
                                            << "a";
        QTest::newRow("join") << "select * from a join b on a.x = b.x"
                              << "";
        QTest::newRow("two tables") << "select * from a, b"
                                    << "";
        QTest::newRow("table function") << "select * from dbo.stat_tovrsak('','','','')"
                                        << "";
        QTest::newRow("derived table") << "select * from (select * from a) q"
                                       << "";
        QTest::newRow("union") << "select a from t union select a from u"
                               << "";
        QTest::newRow("select into") << "select * into #t from a"
                                     << "";
        QTest::newRow("two statements") << "select * from a; select * from b"
                                        << "";
        QTest::newRow("not a select") << "update a set b = 1"
                                      << "";
        QTest::newRow("open quote") << "select * from a where b = 'x"
                                    << "";
        QTest::newRow("no from") << "select 1"
                                 << "";
    }
    void baseTable() {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        QCOMPARE(BaseTableOf(statement).value_or(QString()), table);
    }

    void literal_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("literal");

        QTest::newRow("null") << QVariant() << int(TFieldType::ftString) << "NULL";
        QTest::newRow("quote doubled") << QVariant("O'Brien'; drop table t --") << int(TFieldType::ftString)
                                       << "'O''Brien''; drop table t --'";
        QTest::newRow("non-ASCII") << QVariant(QString::fromUtf8("张'三")) << int(TFieldType::ftWideString)
                                   << QString::fromUtf8("N'张''三'");
        QTest::newRow("bit true") << QVariant(true) << int(TFieldType::ftBoolean) << "1";
        QTest::newRow("bit from text") << QVariant("False") << int(TFieldType::ftBoolean) << "0";
        QTest::newRow("integer") << QVariant(qlonglong(-12)) << int(TFieldType::ftInteger) << "-12";
        QTest::newRow("money") << QVariant("35.5") << int(TFieldType::ftCurrency) << "35.5";
        QTest::newRow("money not a number")
            << QVariant("1); drop table t") << int(TFieldType::ftCurrency) << "'1); drop table t'";
        QTest::newRow("float") << QVariant(0.1) << int(TFieldType::ftFloat) << "0.10000000000000001";
        QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10, 20)))
                                  << int(TFieldType::ftDateTime) << "'2024-03-05 08:09:10.020'";
        QTest::newRow("binary") << QVariant(QByteArray("\x01\xff", 2)) << int(TFieldType::ftBlob) << "0x01ff";
    }
    void literal() {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(QString, literal);
        QCOMPARE(SqlLiteral(value, TFieldType(type)), literal);
    }

    void integerLiteralOfTextThatIsNoNumberIsRefused() {
        QVERIFY_THROWS_EXCEPTION(EConvertError, SqlLiteral(QVariant("1 or 1=1"), TFieldType::ftInteger));
    }

    void plainDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain"); // "-" when not a number

        QTest::newRow("money from a driver") << "35.5000"
                                             << "35.5";
        QTest::newRow("whole") << "120.0000"
                               << "120";
        QTest::newRow("leading point") << ".5000"
                                       << "0.5";
        QTest::newRow("negative leading point") << "-.25"
                                                << "-0.25";
        QTest::newRow("negative zero") << "-0.0000"
                                       << "0";
        QTest::newRow("leading zeros") << "007.10"
                                       << "7.1";
        QTest::newRow("blanks") << " 12 "
                                << "12";
        QTest::newRow("letters") << "12a"
                                 << "-";
        QTest::newRow("two points") << "1.2.3"
                                    << "-";
        QTest::newRow("sign only") << "-"
                                   << "-";
        QTest::newRow("empty") << ""
                               << "-";
    }
    void plainDecimal() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(PlainDecimal(text).value_or(QStringLiteral("-")), plain);
    }
};

QTEST_GUILESS_MAIN(StatementTextTest)
#include "tst_statementtext.moc"
