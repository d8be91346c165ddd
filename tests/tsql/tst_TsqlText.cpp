// Text as SQL Server treats it: LIKE patterns (classes, '_', ESCAPE, case and trailing blanks
// of the default collation), blank-padded char(n), LEN and DATALENGTH, and money written as
// text with currency symbols and thousands separators.
#include "CaseRunner.h"
#include "EngineTestSupport.h"

#include <QTest>

class TsqlText : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<tsql::Session> session_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        session_ = tsqltest::openEmpty(dir_);
        session_->execute("create table names (id int primary key, name varchar(20), wide nvarchar(20))\n"
                          "insert into names values (1, 'Carsen', N'Carsen'), (2, 'larsen', N'larsen'), "
                          "(3, 'Barsen', N'Barsen'), (4, '5% off', N'5% off'), (5, 'a_b', N'a_b'), "
                          "(6, '[x]', N'[x]'), (7, '王芳', N'王芳'), (8, NULL, NULL)");
    }

    // value LIKE pattern [ESCAPE e]: 1 when it matches, 0 when not, NULL when unknown.
    void like_data() {
        QTest::addColumn<QString>("predicate");
        QTest::addColumn<QString>("expected");

        QTest::newRow("percent any run") << "'computer science' like '%comp%'"
                                         << "1";
        QTest::newRow("percent matches nothing too") << "'' like '%'"
                                                     << "1";
        QTest::newRow("underscore one character") << "'Dean' like '_ean'"
                                                  << "1";
        QTest::newRow("underscore not zero characters") << "'ean' like '_ean'"
                                                        << "0";
        QTest::newRow("underscore one multibyte character") << "N'王芳' like N'王_'"
                                                            << "1";
        QTest::newRow("range") << "'Larsen' like '[C-P]arsen'"
                               << "1";
        QTest::newRow("range outside") << "'Barsen' like '[C-P]arsen'"
                                       << "0";
        QTest::newRow("range ignores case") << "'carsen' like '[C-P]arsen'"
                                            << "1";
        QTest::newRow("set") << "'dbc' like '[abcdef]bc'"
                             << "1";
        QTest::newRow("negated range excludes") << "'7' like '[^0-9]'"
                                                << "0";
        QTest::newRow("negated range") << "'x' like '[^0-9]'"
                                       << "1";
        QTest::newRow("negated set after text") << "'delta' like 'de[^l]%'"
                                                << "0";
        QTest::newRow("negated set after text matches") << "'denim' like 'de[^l]%'"
                                                        << "1";
        QTest::newRow("percent in brackets is literal") << "'5%' like '5[%]'"
                                                        << "1";
        QTest::newRow("bracketed percent is no wildcard") << "'50' like '5[%]'"
                                                          << "0";
        QTest::newRow("bracketed underscore") << "'a_b' like 'a[_]b'"
                                              << "1";
        QTest::newRow("bracketed underscore is no wildcard") << "'axb' like 'a[_]b'"
                                                             << "0";
        QTest::newRow("opening bracket in brackets") << "'[' like '[[]'"
                                                     << "1";
        QTest::newRow("closing bracket alone is literal") << "']' like ']'"
                                                          << "1";
        QTest::newRow("closing bracket first in a class") << "']' like '[]]'"
                                                          << "1";
        QTest::newRow("dash at the end of a class") << "'-' like '[a-]'"
                                                    << "1";
        QTest::newRow("dash first in a class") << "'abc-' like 'abc[-]'"
                                               << "1";
        QTest::newRow("unclosed class matches nothing") << "'[abc' like '[abc'"
                                                        << "0";
        QTest::newRow("letters without case") << "'ABC' like 'abc'"
                                              << "1";
        QTest::newRow("trailing blanks of the value ignored") << "'abc   ' like 'abc'"
                                                              << "1";
        QTest::newRow("trailing blanks of the pattern count") << "'abc' like 'abc '"
                                                              << "0";
        QTest::newRow("unicode value keeps trailing blanks") << "N'abc   ' like N'abc'"
                                                             << "0";
        QTest::newRow("backtracking over several percents") << "'aXbXc' like 'a%b%c'"
                                                            << "1";
        QTest::newRow("backtracking fails") << "'ab' like 'a%b%c'"
                                            << "0";
        QTest::newRow("escape percent") << "'10% off' like '%10!%%' escape '!'"
                                        << "1";
        QTest::newRow("escaped percent is literal") << "'10 off' like '%10!%%' escape '!'"
                                                    << "0";
        QTest::newRow("escape underscore") << "'a_b' like 'a\\_b' escape '\\'"
                                           << "1";
        QTest::newRow("escaped underscore is literal") << "'axb' like 'a\\_b' escape '\\'"
                                                       << "0";
        QTest::newRow("escape escapes itself") << "'a!b' like 'a!!b' escape '!'"
                                               << "1";
        QTest::newRow("escape bracket") << "'[x]' like '![x]' escape '!'"
                                        << "1";
        QTest::newRow("escape before an ordinary character is dropped") << "'ab' like 'a!b' escape '!'"
                                                                        << "1";
        QTest::newRow("escape at the end matches nothing") << "'a' like 'a!' escape '!'"
                                                           << "0";
        QTest::newRow("number converted to text") << "12345 like '1%5'"
                                                  << "1";
        QTest::newRow("not like") << "'abc' not like '[x-z]%'"
                                  << "1";
        QTest::newRow("null value") << "null like '%'"
                                    << "NULL";
        QTest::newRow("null pattern, not like") << "'a' not like null"
                                                << "NULL";
        QTest::newRow("escape of two characters") << "'a' like 'a' escape 'xy'"
                                                  << "error 506";
    }

    void like() {
        QFETCH(QString, predicate);
        QFETCH(QString, expected);
        const QString batch =
            "select case when " + predicate + " then 1 when not (" + predicate + ") then 0 end as m";
        tsqltest::checkBatch(*session_, batch,
                             expected.startsWith("error") ? expected : "m:int\n" + expected);
    }

    // LIKE in queries over columns: the ids of the rows that match.
    void likeOverColumns_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("ids");

        QTest::newRow("class on varchar") << "name like '[b-c]%'"
                                          << "1,3";
        QTest::newRow("class on nvarchar") << "wide like N'[^b-c]arsen'"
                                           << "2";
        QTest::newRow("wildcard taken literally") << "name like '%[%]%'"
                                                  << "4";
        QTest::newRow("escaped underscore") << "wide like '%!_%' escape '!'"
                                            << "5";
        QTest::newRow("brackets in the value") << "name like '[[]x]'"
                                               << "6";
        QTest::newRow("not like leaves NULL out") << "name not like '%arsen'"
                                                  << "4,5,6,7";
        QTest::newRow("pattern from a column") << "'Carsen' like name"
                                               << "1";
    }

    void likeOverColumns() {
        QFETCH(QString, where);
        QFETCH(QString, ids);
        tsqltest::checkBatch(*session_, "select id from names where " + where + " order by id",
                             "id:int\n" + QString(ids).replace(',', '\n'));
    }

    // Batches on a table of fixed-width columns; each row runs on a fresh table.
    void fixedWidth_data() {
        tsqltest::addCaseColumns();

        QTest::newRow("char column padded on insert")
            << "insert f (c, n, v) values ('ab', N'é', 'ab  ') "
               "select c + '.' as c, n + N'.' as n, v + '.' as v from f"
            << "c:varchar,n:nvarchar,v:varchar\nab   .|é   .|ab  .";
        QTest::newRow("padded on update") << "insert f (id) values (1) update f set c = 'q', n = N'r' select "
                                             "c + '.' as c, n + N'.' as n from f"
                                          << "c:varchar,n:nvarchar\nq    .|r   .";
        QTest::newRow("padded from a select")
            << "insert f (c, n) select 'x', N'y' select datalength(c) as c, datalength(n) as n from f"
            << "c:int,n:int\n5|8";
        QTest::newRow("padded by a default") << "insert f (id) values (1) select d + '.' as d from f"
                                             << "d:varchar\nd  .";
        QTest::newRow("too long still refused") << "insert f (c) values ('abcdef')"
                                                << "error 2628";
        QTest::newRow("compares without its padding") << "insert f (c) values ('ab') select count(*) as n "
                                                         "from f where c = 'ab' and c = 'AB ' and c like 'ab'"
                                                      << "n:int\n1";
        QTest::newRow("unicode like sees the padding")
            << "insert f (n) values (N'ab') select count(*) as n from f where n like N'ab'"
            << "n:int\n0";
        QTest::newRow("len ignores the padding") << "insert f (c, n, v) values ('ab', N'ab', 'ab   ') select "
                                                    "len(c) as c, len(n) as n, len(v) as v, "
                                                    "datalength(v) as dv from f"
                                                 << "c:int,n:int,v:int,dv:int\n2|2|2|5";
        QTest::newRow("cast to char pads")
            << "select cast('ab' as char(4)) + 'x' as c, convert(nchar(3), N'a') + N'x' as n"
            << "c:varchar,n:nvarchar\nab  x|a  x";
        QTest::newRow("char variable pads")
            << "declare @c char(3) = 'a' select @c + 'b' as c, datalength(@c) as n"
            << "c:varchar,n:int\na  b|3";
        QTest::newRow("select into keeps the padding")
            << "insert f (c) values ('ab') select c into #copy from f select c + '.' as c from #copy"
            << "c:varchar\nab   .";
    }

    void fixedWidth() {
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        session_->execute("if object_id('f') is not null drop table f\n"
                          "create table f (id int null, c char(5) null, n nchar(4) null, v varchar(5) null, "
                          "d char(3) null default 'd')");
        tsqltest::checkBatch(*session_, batch, expected);
    }

    // DATALENGTH: the bytes SQL Server stores for a value of each type.
    void datalength_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("bytes");

        QTest::newRow("int") << "42"
                             << "4";
        QTest::newRow("bigint") << "cast(1 as bigint)"
                                << "8";
        QTest::newRow("smallint") << "cast(1 as smallint)"
                                  << "2";
        QTest::newRow("tinyint") << "cast(1 as tinyint)"
                                 << "1";
        QTest::newRow("bit") << "cast(1 as bit)"
                             << "1";
        QTest::newRow("money") << "cast(1 as money)"
                               << "8";
        QTest::newRow("smallmoney") << "cast(1 as smallmoney)"
                                    << "4";
        QTest::newRow("float") << "1e0"
                               << "8";
        QTest::newRow("real") << "cast(1 as real)"
                              << "4";
        QTest::newRow("datetime") << "getdate()"
                                  << "8";
        QTest::newRow("smalldatetime") << "cast('2024-01-01' as smalldatetime)"
                                       << "4";
        QTest::newRow("date") << "cast('2024-01-01' as date)"
                              << "3";
        QTest::newRow("uniqueidentifier") << "newid()"
                                          << "16";
        QTest::newRow("decimal(5,2)") << "cast(1 as decimal(5,2))"
                                      << "5";
        QTest::newRow("decimal(18,2)") << "cast(1 as decimal(18,2))"
                                       << "9";
        QTest::newRow("decimal(28,2)") << "cast(1 as decimal(28,2))"
                                       << "13";
        QTest::newRow("decimal(38,0)") << "cast(1 as decimal(38,0))"
                                       << "17";
        QTest::newRow("varchar counts trailing blanks") << "'abc  '"
                                                        << "5";
        QTest::newRow("nvarchar two bytes a character") << "N'abc'"
                                                        << "6";
        QTest::newRow("nvarchar of Chinese") << "N'王芳'"
                                             << "4";
        QTest::newRow("empty nvarchar") << "N''"
                                        << "0";
        QTest::newRow("varbinary") << "0x0A1B2C"
                                   << "3";
        QTest::newRow("null") << "null"
                              << "NULL";
        QTest::newRow("null of a type") << "cast(null as int)"
                                        << "NULL";
    }

    void datalength() {
        QFETCH(QString, value);
        QFETCH(QString, bytes);
        tsqltest::checkBatch(*session_, "select datalength(" + value + ") as n", "n:int\n" + bytes);
    }

    // Text converted to money and decimal: money reads currency symbols and thousands separators,
    // decimal and int do not.
    void moneyText_data() {
        tsqltest::addCaseColumns();

        QTest::newRow("thousands separators") << "select cast('1,234.56' as money) as m"
                                              << "m:money\n1234.56";
        QTest::newRow("yen sign") << "select cast('¥4.91' as money) as m"
                                  << "m:money\n4.91";
        QTest::newRow("dollar and separator") << "select convert(money, '$1,000') as m"
                                              << "m:money\n1000";
        QTest::newRow("euro after the sign") << "select cast('-€1,234.5' as money) as m"
                                             << "m:money\n-1234.5";
        QTest::newRow("sign after the symbol") << "select cast('£-12' as money) as m"
                                               << "m:money\n-12";
        QTest::newRow("smallmoney") << "select cast('$1,234.5678' as smallmoney) as m"
                                    << "m:smallmoney\n1234.5678";
        QTest::newRow("full-width yen") << "select cast(N'￥12' as money) as m"
                                        << "m:money\n12";
        QTest::newRow("two symbols refused") << "select cast('$$12' as money) as m"
                                             << "error 235";
        QTest::newRow("letters refused") << "select cast('12abc' as money) as m"
                                         << "error 235";
        QTest::newRow("decimal refuses separators") << "select cast('1,234.56' as decimal(10,2)) as d"
                                                    << "error 8114";
        QTest::newRow("decimal refuses symbols") << "select cast('$12' as decimal(10,2)) as d"
                                                 << "error 8114";
        QTest::newRow("int refuses separators") << "select cast('1,234' as int) as i"
                                                << "error 245";
        QTest::newRow("money column takes a separator")
            << "create table #m (m money, d decimal(10,2)) insert #m (m) values ('1,234.56') "
               "insert #m (m) select '¥4.91' select m from #m order by m"
            << "m:money\n4.91\n1234.56";
        QTest::newRow("decimal column refuses it")
            << "create table #d (d decimal(10,2)) insert #d (d) values ('1,234.56')"
            << "error 8114";
        QTest::newRow("money compared with text")
            << "select case when cast(1234.56 as money) = '$1,234.56' then 1 "
               "else 0 end as m"
            << "m:int\n1";
    }

    void moneyText() {
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        session_->execute("if object_id('tempdb..#m') is not null drop table #m\n"
                          "if object_id('tempdb..#d') is not null drop table #d");
        tsqltest::checkBatch(*session_, batch, expected);
    }
};

QTEST_GUILESS_MAIN(TsqlText)
#include "tst_TsqlText.moc"
