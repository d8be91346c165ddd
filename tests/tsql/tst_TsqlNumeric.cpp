// Numbers and texts the engine must never get silently wrong: overflow of arithmetic, CAST and
// CONVERT, aggregates and values written into columns raises SQL Server's error and changes
// nothing; text too long for its column is refused, not cut; decimal keeps SQL Server's precision
// (up to 38 digits) and its rules for the precision and scale of results. Each row is a script
// on an empty database and what SQL Server gives for it: result sets, or the error number.
#include "CaseRunner.h"

#include <QTest>

class TsqlNumeric : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a name, a script and the expected outcome; the outcome is either "error N" or
    // result sets written as "name:type" headers, one line per row, columns split by "|" and sets
    // split by ";".
    void arithmeticOverflow_data() {
        tsqltest::addCaseColumns();
        // 2147483647 is the largest int, so adding 1 cannot be held and must fail rather than wrap
        // to a negative number.
        QTest::newRow("int plus one past its range") << "select 2147483647 + 1"
                                                     << "error 8115";
        // One past the int range, the literal is typed decimal rather than int, so the sum is
        // exact and raises no error.
        QTest::newRow("a literal past int is decimal") << "select 2147483648 + 1 as a"
                                                       << "a:decimal\n2147483649";
        QTest::newRow("bigint holds it") << "select cast(2147483647 as bigint) + 1 as a"
                                         << "a:bigint\n2147483648";
        // 2000000000 - 1 still fits, but 1999999999 + 2000000000 = 3999999999 does not, so
        // overflow must be caught at the last step of a chain too.
        QTest::newRow("int at the end of a chain") << "declare @i int = 2000000000 select @i - 1 + @i"
                                                   << "error 8115";
        // 65536 * 65536 = 4294967296, twice the int range, which a 32-bit product would silently
        // turn into 0.
        QTest::newRow("int product") << "declare @i int = 65536 select @i * @i"
                                     << "error 8115";
        // The smallest int has no positive counterpart: 2147483648 is one past the largest int, so
        // negating it, dividing it by -1 and abs of it must all fail.
        QTest::newRow("int negated") << "declare @i int = -2147483648 select -@i"
                                     << "error 8115";
        QTest::newRow("int divided by minus one") << "declare @i int = -2147483648 select @i / -1"
                                                  << "error 8115";
        QTest::newRow("bigint sum") << "declare @b bigint = 9223372036854775807 select @b + 1"
                                    << "error 8115";
        // 4611686018427387904 * 2 is one past the largest bigint.
        QTest::newRow("bigint product") << "declare @b bigint = 4611686018427387904 select @b * 2"
                                        << "error 8115";
        // The smallest bigint is written as a subtraction, since 9223372036854775808 on its own is
        // past bigint and would not be typed bigint.
        QTest::newRow("bigint divided by minus one")
            << "declare @b bigint = -9223372036854775807 - 1 select @b / -1"
            << "error 8115";
        // 922337203685477.5807 is the largest money, so money plus money one unit over must fail.
        QTest::newRow("money sum")
            << "declare @m money = 922337203685477.5807 select @m + cast(0.0001 as money)"
            << "error 8115";
        // Decimal ranks above money, so the money value becomes decimal and 922337203685477.5808
        // is a valid result even though it is past money's range.
        QTest::newRow("money and decimal make decimal")
            << "declare @m money = 922337203685477.5807 select @m + 0.0001 as d"
            << "d:decimal\n922337203685477.5808";
        QTest::newRow("money plus money") << "declare @m money = 922337203685477 select @m + @m"
                                          << "error 8115";
        QTest::newRow("money times int") << "declare @m money = 922337203685477 select @m * 10"
                                         << "error 8115";
        // 922337203685476 + 1 lands exactly on the largest whole money value, so the row marks
        // where the range ends without error.
        QTest::newRow("money within range") << "declare @m money = 922337203685476 select @m + 1 as m"
                                            << "m:money\n922337203685477";
        // Thirty-eight 9s are the widest decimal(38,0); adding 1 needs a 39th digit.
        QTest::newRow("decimal past 38 digits")
            << "select cast(99999999999999999999999999999999999999 as decimal(38,0)) + 1"
            << "error 8115";
        // 10^19 times 10^19 is 10^38, a 1 followed by 38 zeros, which is 39 digits.
        QTest::newRow("decimal product past 38 digits")
            << "select cast(10000000000000000000 as decimal(38,0)) * cast(10000000000000000000 as "
               "decimal(38,0))"
            << "error 8115";
        QTest::newRow("abs of the smallest int") << "declare @i int = -2147483648 select abs(@i)"
                                                 << "error 8115";
        // The value is past the 64-bit range, so abs and sign must work on the full decimal and
        // keep its decimal type, with sign giving -1 rather than an int.
        QTest::newRow("abs and sign past 64 bits")
            << "declare @d decimal(38,2) = -123456789012345678901234.5 select abs(@d) as a, sign(@d) as s"
            << "a:decimal,s:decimal\n123456789012345678901234.5|-1";
        // Division by zero keeps its own error number and must not be reported as overflow.
        QTest::newRow("divide by zero stays 8134") << "select 1.5 / 0"
                                                   << "error 8134";
    }
    void arithmeticOverflow() { check(); }

    void conversions_data() {
        tsqltest::addCaseColumns();
        // Overflow into tinyint and smallint is reported as 220, while int, decimal and money
        // report 8115.
        QTest::newRow("int to tinyint") << "select cast(300 as tinyint)"
                                        << "error 220";
        QTest::newRow("negative to tinyint") << "select cast(-1 as tinyint)"
                                             << "error 220";
        QTest::newRow("int to smallint") << "select convert(smallint, 40000)"
                                         << "error 220";
        QTest::newRow("numeric to int") << "select cast(3000000000 as int)"
                                        << "error 8115";
        QTest::newRow("bigint to int") << "declare @b bigint = 3000000000 select cast(@b as int)"
                                       << "error 8115";
        // Text and float sources give their own numbers: 248 for text that does not fit int, 232
        // for a float.
        QTest::newRow("text to int") << "select cast('3000000000' as int)"
                                     << "error 248";
        QTest::newRow("float to int") << "select cast(1e10 as int)"
                                      << "error 232";
        QTest::newRow("int to decimal too small") << "select cast(1000 as decimal(3,0))"
                                                  << "error 8115";
        // decimal(4,2) holds at most 99.99, so 123.45 and '123.456' have too many integer digits;
        // extra decimal places alone would be rounded, as in the next case.
        QTest::newRow("decimal to decimal too small") << "select cast(123.45 as decimal(4,2))"
                                                      << "error 8115";
        QTest::newRow("text to decimal too small") << "select cast('123.456' as decimal(4,2))"
                                                   << "error 8115";
        QTest::newRow("float to money") << "select cast(1e20 as money)"
                                        << "error 8115";
        // 123.456 rounds to 123.46, which still fits the 3 integer digits that decimal(5,2)
        // allows.
        QTest::newRow("decimal rounds to its scale") << "select cast(123.456 as decimal(5,2)) as d"
                                                     << "d:decimal\n123.46";
        // Decimal to int drops the fraction, so 2.9 becomes 2, while money to int rounds, so 2.5
        // becomes 3.
        QTest::newRow("decimal to int drops the places") << "select cast(2.9 as int) as i"
                                                         << "i:int\n2";
        QTest::newRow("money to int rounds") << "select cast(cast(2.5 as money) as int) as i"
                                             << "i:int\n3";
        // A number cast to datetime is a day count; the largest bigint as days is far past
        // datetime's range.
        QTest::newRow("number to datetime past its range") << "select cast(9223372036854775807 as datetime)"
                                                           << "error 8115";
        QTest::newRow("datepart of a number past datetime") << "select datepart(month, 9223372036854775807)"
                                                            << "error 8115";
        // 2147483647 days after 2024 is past datetime's last year; the error comes from dateadd as
        // 517, not as 8115.
        QTest::newRow("dateadd past datetime's range") << "select dateadd(day, 2147483647, '2024-01-01'), "
                                                          "dateadd(year, 9223372036854775807, '2024-01-01')"
                                                       << "error 517";
        // The number 45000 is read as days after 1900-01-01, which falls in March 2023, so month
        // gives 3.
        QTest::newRow("datepart of a day number") << "select datepart(month, 45000) as m"
                                                  << "m:int\n3";
        // A declaration with a value goes through the same range checks as CAST, giving 220 for
        // tinyint and 8115 for int and decimal.
        QTest::newRow("variable of tinyint") << "declare @t tinyint = 300"
                                             << "error 220";
        QTest::newRow("variable of int from bigint")
            << "declare @b bigint = 3000000000 declare @i int set @i = @b"
            << "error 8115";
        // decimal(8,4) allows only 4 integer digits, so 10000 with its 5 digits does not fit.
        QTest::newRow("variable of decimal") << "declare @d decimal(8,4) set @d = 10000"
                                             << "error 8115";
        // Unlike columns, a varchar variable and CAST to a shorter varchar cut text without error,
        // so 'abcdef' becomes 'abc' in both.
        QTest::newRow("a variable's text is cut, as SQL Server does")
            << "declare @v varchar(3) = 'abcdef' select @v as v, cast('abcdef' as varchar(3)) as c"
            << "v:varchar,c:varchar\nabc|abc";
    }
    void conversions() { check(); }

    void aggregates_data() {
        tsqltest::addCaseColumns();
        // Summing 2147483647 and 1 as int overflows; the cast to bigint in the next case shows how
        // to avoid it.
        QTest::newRow("sum of int past its range")
            << "create table t (v int) insert t values (2147483647), (1) select sum(v) from t"
            << "error 8115";
        QTest::newRow("sum of int as bigint")
            << "create table t (v int) insert t values (2147483647), (1) select sum(cast(v as bigint)) as s "
               "from t"
            << "s:bigint\n2147483648";
        // avg of int is computed from an int sum, so it overflows just like sum; with (1) and (2)
        // it gives 3 / 2 = 1 as an int.
        QTest::newRow("avg of int past its range")
            << "create table t (v int) insert t values (2147483647), (1) select avg(v) from t"
            << "error 8115";
        QTest::newRow("avg of int stays int")
            << "create table t (v int) insert t values (1), (2) select avg(v) as a "
               "from t"
            << "a:int\n1";
        // Two of 922337203685477 sum to twice the money range.
        QTest::newRow("sum of money past its range")
            << "create table t (v money) insert t values (922337203685477), (922337203685477) select sum(v) "
               "from t"
            << "error 8115";
        QTest::newRow("sum of decimal past 38 digits")
            << "create table t (v decimal(38,0)) insert t values (99999999999999999999999999999999999999), "
               "(1) select sum(v) from t"
            << "error 8115";
        // 9000000000000000000.5 twice is 18000000000000000001, past 64 bits, so the decimal sum
        // must not go through a 64-bit integer or a float.
        QTest::newRow("sum of decimal past 64 bits stays exact")
            << "create table t (v decimal(30,1)) insert t values (9000000000000000000.5), "
               "(9000000000000000000.5) select sum(v) as s from t"
            << "s:decimal\n18000000000000000001";
        // Four over three rows gives 1.333333, with six places even though the column has two.
        QTest::newRow("avg of decimal has at least 6 places")
            << "create table t (v decimal(10,2)) insert t values (1), (1), (2) select avg(v) as a from t"
            << "a:decimal\n1.333333";
        // The running sum ordered by k gives 1.25, then 1.25 + 2.5 = 3.75, then 3.75 + 3 = 6.75.
        QTest::newRow("sum over a window")
            << "create table t (k int, v decimal(5,2)) insert t values (1, 1.25), (2, 2.5), (3, 3) "
               "select k, sum(v) over (order by k) as s from t order by k"
            << "k:int,s:decimal\n1|1.25\n2|3.75\n3|6.75";
    }
    void aggregates() { check(); }

    void columnWrites_data() {
        tsqltest::addCaseColumns();
        // The same table is put in front of every script here: i int, t tinyint, s varchar(3), n
        // nvarchar(2) and d decimal(5,2) take the rows that do not fit.
        const QString table =
            "create table t (i int, t tinyint, s varchar(3), n nvarchar(2), d decimal(5,2))\n";
        QTest::newRow("text longer than its column") << table + "insert t (s) values ('abcd')"
                                                     << "error 2628";
        // Three characters cannot fit nvarchar(2), so the character count is what is checked, not
        // the byte count.
        QTest::newRow("unicode text longer than its column") << table + "insert t (n) values (N'中文字')"
                                                             << "error 2628";
        QTest::newRow("text that fits")
            << table + "insert t (s, n) values ('abc', N'中文') select s, n from t"
            << "s:varchar,n:nvarchar\nabc|中文";
        // 'ab' + 'cd' is four characters for a varchar(3) column; the catch block reports 2628 and
        // the later select must still find 'ab'.
        QTest::newRow("update with longer text changes nothing")
            << table + "insert t (s) values ('ab')\nbegin try update t set s = s + 'cd' end try begin catch "
                       "select "
                       "error_number() as e end catch select s from t"
            << "e:int\n2628\n;\ns:varchar\nab";
        QTest::newRow("insert select of longer text") << table + "insert t (s) select 'abcdef'"
                                                      << "error 2628";
        QTest::newRow("number past an int column") << table + "insert t (i) values (3000000000)"
                                                   << "error 8115";
        QTest::newRow("number past a tinyint column") << table + "insert t (t) values (300)"
                                                      << "error 220";
        // decimal(5,2) holds at most 999.99, so 1000 does not fit.
        QTest::newRow("number past a decimal column") << table + "insert t (d) values (1000)"
                                                      << "error 8115";
        // The second row is past int, so the whole statement fails and the first row must not
        // remain: the count is 0.
        QTest::newRow("a failing row inserts no row")
            << table + "begin try insert t (i) values (1), (3000000000) end try begin catch select "
                       "error_number() "
                       "as e end catch select count(*) as n from t"
            << "e:int\n8115\n;\nn:int\n0";
        // 1 doubles to 2, but 2000000000 doubles past int, so the whole update is undone and both
        // rows keep their old values.
        QTest::newRow("a failing row updates no row")
            << table + "insert t (i) values (1), (2000000000)\nbegin try update t set i = i * 2 end try "
                       "begin catch "
                       "select error_number() as e end catch select i from t order by i"
            << "e:int\n8115\n;\ni:int\n1\n2000000000";
        // Seed 254 gives 254 and then 255; the third identity value, 256, does not fit tinyint and
        // must not wrap to 0.
        QTest::newRow("identity past tinyint") << "create table u (id tinyint identity(254, 1), v "
                                                  "int)\ninsert u (v) values (1)\ninsert u (v) values "
                                                  "(2)\nbegin try insert u (v) values (3) end try begin "
                                                  "catch select error_number() as e end catch "
                                                  "select id from u order by id"
                                               << "e:int\n8115\n;\nid:tinyint\n254\n255";
        // With seed 250 and step 5 the values are 250 and 255, and the third, 260, is past
        // tinyint.
        QTest::newRow("identity key with its own seed past tinyint")
            << "create table u (id tinyint identity(250, 5) primary key, v int)\ninsert u (v) values "
               "(1)\ninsert u (v) values (2)\nbegin try insert u (v) values (3) end try begin catch select "
               "error_number() as e end catch select id from u order by id"
            << "e:int\n8115\n;\nid:tinyint\n250\n255";
        // Truncate restarts the identity at 32766, so the two new rows take 32766 and 32767, the
        // last value smallint can hold.
        QTest::newRow("identity after a truncate starts at the seed again")
            << "create table u (id smallint identity(32766, 1) primary key, v int)\ninsert u (v) values "
               "(1), (2)\ntruncate table u\ninsert u (v) values (3), (4)\nselect id, v from u order by id"
            << "id:smallint,v:int\n32766|3\n32767|4";
        QTest::newRow("identity key past int") << "create table u (id int identity primary key, v "
                                                  "int)\ninsert u (id, v) values (2147483647, 0)\n"
                                                  "insert u (v) values (1)"
                                               << "error 8115";
        QTest::newRow("bigint into int column from a select")
            << table + "insert t (i) select cast(3000000000 as bigint)"
            << "error 8115";
    }
    void columnWrites() { check(); }

    void decimalRules_data() {
        tsqltest::addCaseColumns();
        // 1.0 is decimal(2,1) and 3 counts as decimal(10,0); the quotient's scale is max(6, 1 + 10
        // + 1) = 12, so 0.333333333333 times 3 gives 0.999999999999, not 1.
        QTest::newRow("one third times three") << "select 1.0 / 3 * 3 as a"
                                               << "a:decimal\n0.999999999999";
        // decimal(10,2) over decimal(10,0) has scale max(6, 2 + 10 + 1) = 13, hence 13 places.
        QTest::newRow("decimal(10,2) over three") << "select cast(100 as decimal(10,2)) / 3 as a"
                                                  << "a:decimal\n33.3333333333333";
        // Here the divisor is decimal(2,1), so the scale is max(6, 0 + 2 + 1) = 6.
        QTest::newRow("int over decimal") << "select 1 / 3.0 as a"
                                          << "a:decimal\n0.333333";
        // A product of decimal(5,2) and decimal(5,2) is decimal(11,4), so 1.25 * 1.25 keeps all of
        // 1.5625.
        QTest::newRow("product keeps both scales")
            << "select cast(1.25 as decimal(5,2)) * cast(1.25 as decimal(5,2)) as a"
            << "a:decimal\n1.5625";
        // decimal(30,10) times decimal(30,10) would be precision 61 with scale 20; that is cut to
        // 38, and with 41 integer digits the scale falls to its floor of 6, so 0.0000009 rounds to
        // 0.000001.
        QTest::newRow("product of wide scales keeps 6 places")
            << "select cast(0.0000009 as decimal(30,10)) * cast(1 as decimal(30,10)) as a"
            << "a:decimal\n0.000001";
        // With scale 20 on each side the exact type is (61,40) with 21 integer digits, so 38 - 21
        // = 17 places stay and 0.0000009 survives.
        QTest::newRow("product within 38 digits keeps 17 places")
            << "select cast(0.0000009 as decimal(30,20)) * cast(1 as decimal(30,20)) as a"
            << "a:decimal\n0.0000009";
        // The sum keeps scale 8, but times 2 (decimal(10,0)) gives 49 digits, so the scale is cut
        // to 6 and the product rounds to .246914.
        QTest::newRow("exact past 64 bits")
            << "declare @d decimal(38,8) = 12345678901234567890.12345678 select @d + @d as a, @d * 2 as b"
            << "a:decimal,b:decimal\n24691357802469135780.24691356|24691357802469135780.246914";
        QTest::newRow("38 digits") << "select 12345678901234567890123456789012345678 as a"
                                   << "a:decimal\n12345678901234567890123456789012345678";
        // A literal with 39 digits is past decimal's 38 and is typed float instead.
        QTest::newRow("39 digits are float") << "select 123456789012345678901234567890123456789 as a"
                                             << "a:float\n1.23456789012346e+38";
        QTest::newRow("tenths add exactly") << "select 0.1 + 0.2 as a"
                                            << "a:decimal\n0.3";
        // The cast to two places must be applied before the sum: 10.12 + 0.0001 = 10.1201, not
        // 10.1235, for a variable and a literal alike.
        QTest::newRow("cast of a variable is kept")
            << "declare @amount decimal(10,4) = 10.1234, @fee decimal(10,4) = 0.0001 "
               "select cast(@amount as decimal(10,2)) + @fee as a"
            << "a:decimal\n10.1201";
        QTest::newRow("cast of a literal is kept") << "select cast(10.1234 as decimal(10,2)) + 0.0001 as a"
                                                   << "a:decimal\n10.1201";
        // Money divided by int stays money with four places, so 10 / 3 is 3.3333.
        QTest::newRow("money over int") << "select cast(10 as money) / 3 as a"
                                        << "a:money\n3.3333";
        QTest::newRow("money times money") << "select cast(1.5 as money) * cast(2.25 as money) as a"
                                           << "a:money\n3.375";
        // Values past 64 bits must compare in order: of -10^20, 5 and 10^20, only 5 and 10^20 are
        // greater than 4.
        QTest::newRow("wide values compare and sort")
            << "create table t (v decimal(38,0)) insert t values (-100000000000000000000), (5), "
               "(100000000000000000000) select count(*) as n from t where v > 4"
            << "n:int\n2";
        // Twenty-eight integer digits and ten places must be stored and read back in full, and
        // adding 1 must not lose the fraction.
        QTest::newRow("wide values into a column and back")
            << "create table t (v decimal(38,10)) insert t values (1234567890123456789012345678.0123456789) "
               "select v, v + 1 as w from t"
            << "v:decimal,w:decimal\n1234567890123456789012345678.0123456789|1234567890123456789012345679."
               "0123456789";
    }
    void decimalRules() { check(); }

private:
    // QtTest runs each test slot once for each row its _data function adds, and every slot here
    // calls this to check the current row's script.
    static void check() { tsqltest::checkRowScript(tsqltest::Start::Empty); }
};

QTEST_GUILESS_MAIN(TsqlNumeric)
#include "tst_TsqlNumeric.moc"
