// Conformance of the engine's T-SQL subset: each row is a batch run on the fixture database
// and the result sets it must give (or the SQL Server error number it must raise).
#include "CaseRunner.h"
#include "EngineTestSupport.h"

#include <QTest>

// A table-driven suite with two data functions. The batch_data rows share the one fixture session
// opened in initTestCase. The changes_data rows each run as a script on a new fixture database, so
// rows that create, alter or delete cannot affect one another.
class TsqlConformance : public QObject {
    Q_OBJECT

private:
    // Holds the database file for the whole run. It is declared before session_, so the session is
    // destroyed first and the folder is removed after it.
    QTemporaryDir dir_;
    // The one session used by every row of batch(). Rows run in table order, so anything a row
    // leaves behind is visible to the rows after it.
    std::unique_ptr<tsql::Session> session_;

private slots:
    void initTestCase() {
        // If this check fails, QtTest skips every test function. A fixture that fails to load ends
        // the process through qFatal in openFixture.
        QVERIFY(dir_.isValid());
        session_ = tsqltest::openFixture(dir_);
    }

    // The expected column types are the engine's type names, so a literal such as 35.5 must come
    // out as decimal and -3 as int.
    void batch_data() {
        tsqltest::addCaseColumns();

        // Literals, SELECT without FROM, types of expressions
        QTest::newRow("select without from") << "select 1 as a, 'x' as b, N'票' as c, 35.5 as d, -3 e"
                                             << "a:int,b:varchar,c:nvarchar,d:decimal,e:int\n1|x|票|35.5|-3";
        // Hex digits are accepted in either case, and valueText writes them in lowercase. Two hex
        // pairs give a datalength of 2.
        QTest::newRow("binary literal") << "select 0x0A1b as b, datalength(0x0A1B) as n"
                                        << "b:varbinary,n:int\n0x0a1b|2";
        QTest::newRow("bracketed and quoted names, comments")
            << "select [sysuser_name] as [the name], \"sysuser_id\" /* a /* nested */ comment */ from "
               "[dbo].[tbl_sysuser] "
               "where sysuser_id = 1 -- to the end of the line\r\n"
            << "the name:nvarchar,sysuser_id:int\n王芳|1";
        // The twenty-digit integer is beyond the range of bigint, so it must become decimal rather
        // than float. Both values must render digit for digit.
        QTest::newRow("decimal literal of up to 38 digits stays exact")
            << "select 9.999999999999999999 as a, 12345678901234567890 as b"
            << "a:decimal,b:decimal\n9.999999999999999999|12345678901234567890";
        // Expects 0, so no earlier row on the shared session may leave a transaction open.
        QTest::newRow("trancount") << "select @@trancount as t"
                                   << "t:int\n0";
        // CAST and CONVERT to a character type without a length keep 30 characters; a declared
        // variable without a length keeps 1.
        QTest::newRow("cast to varchar without length")
            << "select 'No.' + cast(42 as varchar) as t, cast(12345.5 as nvarchar) as n"
            << "t:varchar,n:nvarchar\nNo.42|12345.5";
        // The 36-character text keeps only its first 30 characters, up to "0123", under both CAST
        // and CONVERT.
        QTest::newRow("cast without length cuts at 30")
            << "select cast('abcdefghijklmnopqrstuvwxyz0123456789' as varchar) as t, "
               "convert(nvarchar, N'abcdefghijklmnopqrstuvwxyz0123456789') as n"
            << "t:varchar,n:nvarchar\nabcdefghijklmnopqrstuvwxyz0123|abcdefghijklmnopqrstuvwxyz0123";
        // Style 120 gives the 19-character form yyyy-mm-dd hh:mi:ss, which the 30-character
        // default does not cut.
        QTest::newRow("convert with a style, no length")
            << "select convert(varchar, cast('2024-03-05 14:30:00' as datetime), 120) as t"
            << "t:varchar\n2024-03-05 14:30:00";
        // The declared length is 1, so 'abc' is cut to "a" on assignment and no error is raised.
        QTest::newRow("declared varchar without length keeps 1")
            << "declare @v varchar = 'abc' select @v as v"
            << "v:varchar\na";
        QTest::newRow("doubled quote") << "select 'it''s' as t"
                                       << "t:varchar\nit's";
        // '1' + 2 gives int 3, because the text is converted to the number's type. A NULL operand
        // makes the concatenation NULL, and the result keeps the varchar type.
        QTest::newRow("plus concatenates strings")
            << "select 'a' + 'b' as s, 1 + 2 as n, '1' + 2 as m, 'x' + NULL as z"
            << "s:varchar,n:int,m:int,z:varchar\nab|3|3|NULL";
        // The same rule as '1' + 2, but 'a' cannot convert to int, so the row expects conversion
        // error 245.
        QTest::newRow("plus with a non-number text") << "select 'a' + 1"
                                                     << "error 245";
        // With both operands int, division truncates: 7 / 2 = 3. With one decimal operand, 7.0 / 2
        // gives 3.5 typed decimal.
        QTest::newRow("integer division") << "select 7 / 2 as a, 7 % 3 as b, 7.0 / 2 as c"
                                          << "a:int,b:int,c:decimal\n3|1|3.5";
        QTest::newRow("divide by zero") << "select 1 / 0"
                                        << "error 8134";
        // Money multiplied or divided by an int stays money: 35.5 / 4 = 8.875. Subtracting the
        // decimal literal 0.25 gives decimal. The sum over the five fixture sales, 30 + 50 + 80 +
        // 100 + 177.5, is 437.5.
        QTest::newRow("money arithmetic stays money")
            << "declare @m money set @m = 35.5 select @m * 2 as a, @m - 0.25 as b, @m / 4 as c, "
               "sum(SaleInfo_TotalPrice) "
               "as total from tbl_saleinfo"
            << "a:money,b:decimal,c:money,total:money\n71|35.25|8.875|437.5";
        // Unary minus binds tighter than *, so -2 * -3 is 6.
        QTest::newRow("precedence") << "select 2 + 3 * 4 as a, (2 + 3) * 4 as b, -2 * -3 as c"
                                    << "a:int,b:int,c:int\n14|20|6";

        // Text comparison of the default collation
        QTest::newRow("case and trailing blanks ignored")
            << "select count(*) as n from tbl_sysuser where sysuser_name = 'MARY O''BRIEN   '"
            << "n:int\n1";
        // TOP 2 yields a single row here, so the LIKE 'm%' filter, ignoring case, must match "Mary
        // O'Brien" and no other name.
        QTest::newRow("text order ignores case")
            << "select top 2 sysuser_name from tbl_sysuser where sysuser_id > 0 "
               "and sysuser_name like 'm%' order by sysuser_name"
            << "sysuser_name:nvarchar\nMary O'Brien";
        // The IN list uses the same case-insensitive comparison, so 'mary o''brien' matches user 3
        // and the result is ids 1 and 3.
        QTest::newRow("in list of texts")
            << "select sysuser_id from tbl_sysuser where sysuser_name in ('王芳', 'mary o''brien')"
            << "sysuser_id:int\n1\n3";

        // Queries
        QTest::newRow("top distinct order desc")
            << "select distinct top 2 PaymentType_ID from tbl_saleinfo order by PaymentType_ID desc"
            << "PaymentType_ID:int\n3\n2";
        // ORDER BY 2, 1 sorts by the second select column, the price, and then by ticket number,
        // giving 30, 50, 80, 100, 177.5.
        QTest::newRow("order by position")
            << "select SaleInfo_TicketNO, SaleInfo_TotalPrice from tbl_saleinfo order by 2, 1"
            << "SaleInfo_TicketNO:varchar,SaleInfo_TotalPrice:money\nT003|30\nT002|50\nT005|"
               "80\nT001|100\nT'4|177.5";
        // No payment type matches PaymentType_ID + 10, so the left join keeps the row with a NULL
        // name. 't001' finds T001 because the comparison ignores case.
        QTest::newRow("inner and left join")
            << "select s.SaleInfo_TicketNO, u.sysuser_name, p.paymenttype_name from tbl_saleinfo s join "
               "tbl_sysuser u on "
               "u.sysuser_id = s.SYSUser_ID left outer join tbl_paymenttype p on p.paymenttype_id = "
               "s.PaymentType_ID + 10 "
               "where s.SaleInfo_TicketNO = 't001'"
            << "SaleInfo_TicketNO:varchar,sysuser_name:nvarchar,paymenttype_name:nvarchar\nT001|王芳|NULL";
        // HAVING filters after grouping. Users 1 and 2 each have two sales, totalling 180 and 80;
        // any group with only one sale drops out.
        QTest::newRow("group by having")
            << "select SYSUser_ID, count(*) as n, sum(SaleInfo_TotalPrice) as total from "
               "tbl_saleinfo group by SYSUser_ID having count(*) > 1 order by SYSUser_ID"
            << "SYSUser_ID:int,n:int,total:money\n1|2|180\n2|2|80";
        // Combines a correlated scalar subquery in the select list with EXISTS and IN in WHERE.
        // Only one user passes both conditions, and that user has two sales.
        QTest::newRow("subqueries")
            << "select sysuser_name, (select count(*) from tbl_saleinfo s where s.SYSUser_ID = "
               "u.sysuser_id) as n from tbl_sysuser u where exists (select 1 from tbl_saleinfo "
               "where SYSUser_ID = u.sysuser_id and SaleInfo_CancelFlag = 1) and u.sysuser_id in "
               "(select SYSUser_ID from tbl_saleinfo)"
            << "sysuser_name:nvarchar,n:int\n李晓梅|2";
        // A CTE with a column list renames its columns to id and name. A second CTE follows after
        // a comma, and both can be joined like tables.
        QTest::newRow("common table expressions")
            << "with sellers (id, name) as (select sysuser_id, sysuser_name from tbl_sysuser), busy as "
               "(select SYSUser_ID, "
               "count(*) as n from tbl_saleinfo group by SYSUser_ID) select s.name, b.n from sellers s join "
               "busy b on "
               "b.SYSUser_ID = s.id where b.n > 1 order by s.id"
            << "name:nvarchar,n:int\n王芳|2\n李晓梅|2";
        // Expects error 156 rather than the numbers 1, 2, and so on: the engine refuses a CTE that
        // names itself.
        QTest::newRow("recursive common table expression")
            << "with r as (select 1 as n union all select n + 1 from r) "
               "select n from r"
            << "error 156";
        // A UNION anywhere in the chain removes duplicates from the combined result, so 1, 1, 2
        // becomes 1, 2.
        QTest::newRow("union all and union") << "select 1 as a union all select 1 union select 2 order by a"
                                             << "a:int\n1\n2";
        QTest::newRow("union all keeps duplicates") << "select 1 as a union all select 1"
                                                    << "a:int\n1\n1";
        // * may follow other columns in a select list, and the derived table must carry the view's
        // columns under the alias a.
        QTest::newRow("derived table with star after columns")
            << "select a.x, a.SaleInfo_TicketNO from (select 7 as x, * from Stat_SaleInfo_Union) a where "
               "a.SaleInfo_TicketNO = 'T002'"
            << "x:int,SaleInfo_TicketNO:varchar\n7|T002";
        // A CASE without ELSE gives NULL when no branch matches, and the result keeps the branch
        // type int.
        QTest::newRow("case searched, simple, without else")
            << "select case when 1 = 2 then 'a' when 2 = 2 then 'b' end as s, case 3 when 3 then 10 else 20 "
               "end as n, "
               "case when 1 = 2 then 1 end as z"
            << "s:varchar,n:int,z:int\nb|10|NULL";
        // ROW_NUMBER numbers the filtered rows by sell time, newest first, and is typed bigint.
        // The outer ORDER BY r returns the rows in that order.
        QTest::newRow("row_number over order")
            << "select SaleInfo_TicketNO, row_number() over (order by SaleInfo_SellTime desc) as r from "
               "tbl_saleinfo "
               "where PaymentType_ID = 1 order by r"
            << "SaleInfo_TicketNO:varchar,r:bigint\nT003|1\nT001|2\nT005|3";
        // BETWEEN converts its text operands to datetime, and four sales fall within 5 March.
        QTest::newRow("datetime range with literal text")
            << "select count(*) as n from tbl_saleinfo where SaleInfo_SellTime between '2024-03-05 00:00:00' "
               "and "
               "'2024-03-05 23:59:59'"
            << "n:int\n4";
        // '20240306' is the unseparated date form. The half-open range finds the same four sales
        // as the BETWEEN row.
        QTest::newRow("datetime equals a date literal")
            << "select count(*) as n from tbl_saleinfo where "
               "SaleInfo_SellTime >= '2024-03-05' and SaleInfo_SellTime < '20240306'"
            << "n:int\n4";
        // Text that cannot convert to datetime raises error 241.
        QTest::newRow("bad datetime literal")
            << "select count(*) from tbl_saleinfo where SaleInfo_SellTime > 'soon'"
            << "error 241";

        // Functions
        QTest::newRow("isnull coalesce") << "select isnull(NULL, 5) as a, coalesce(NULL, NULL, 'z') as b, "
                                            "isnull(SaleInfo_VIPPrice, 0) as c from "
                                            "tbl_saleinfo where SaleInfo_TicketNO = 'T001'"
                                         << "a:int,b:varchar,c:money\n5|z|0";
        // varchar(10) cuts the style-120 text down to the date, and style 23 gives the date alone.
        // A bit converted from 1 renders as 1.
        QTest::newRow("cast convert styles")
            << "select cast('12' as int) + 1 as a, convert(varchar(10), cast('2024-03-05 10:11:12' as "
               "datetime), 120) as "
               "b, convert(varchar(19), convert(datetime, '2024-03-05 10:11:12', 120), 120) as c, "
               "convert(varchar(10), "
               "convert(datetime, '2024-03-05'), 23) as d, cast(35.5 as money) as e, cast(1 as bit) as f"
            << "a:int,b:varchar,c:varchar,d:varchar,e:money,f:bit\n13|2024-03-05|2024-03-05 "
               "10:11:12|2024-03-05|35.5|1";
        // len ignores trailing blanks, so 'ab  ' counts 2. charindex finds 'c' at position 3
        // because the comparison ignores case. left counts characters, not bytes, so two Chinese
        // characters come back.
        QTest::newRow("string functions") << "select len('ab  ') as a, ltrim('  x') as b, rtrim('y  ') + '|' "
                                             "as c, upper('ab') as d, lower('CD') as e, "
                                             "substring('abcdef', 2, 3) as f, charindex('c', 'ABCabc') as g, "
                                             "replace('a-b-c', '-', '') as h, "
                                             "left('中文字', 2) as i, right('abc', 2) as j"
                                          << "a:int,b:varchar,c:varchar,d:varchar,e:varchar,f:varchar,g:int,"
                                             "h:varchar,i:varchar,j:varchar\n2|x|y||AB|"
                                             "cd|bcd|3|abc|中文|bc";
        // Wrapping both the name and the list in commas counts a name only when it appears whole
        // between two commas. Two fixture users match.
        QTest::newRow("charindex whole-name filter")
            << "select count(*) as n from tbl_sysuser where charindex(',' + sysuser_name + ',', ',' + "
               "'王芳,Mary O''Brien,') > 0"
            << "n:int\n2";
        // 2024 is a leap year, so one day after 28 February is 29 February. DATEDIFF counts
        // boundaries crossed, so one day across a year end is 1 month, and 23:00 on 5 March is
        // still 4 days after 1 March.
        QTest::newRow("date functions")
            << "select dateadd(day, 1, '2024-02-28') as a, dateadd(second, 1, convert(datetime, '2024-03-05 "
               "23:59:59', "
               "120)) as b, datediff(day, '2024-03-01', '2024-03-05 23:00') as c, datediff(month, "
               "'2023-12-31', "
               "'2024-01-01') as d"
            << "a:datetime,b:datetime,c:int,d:int\n2024-02-29 00:00:00.000|2024-03-06 00:00:00.000|4|1";
        // round keeps the type of its operand: 35.555 rounded to 2 places is 35.56 decimal, and
        // the money value rounded to 1 place is 35.6 money.
        QTest::newRow("numeric functions")
            << "select abs(-2) as a, round(35.555, 2) as b, round(cast(35.555 as money), 1) "
               "as c, abs(-1.5) as d"
            << "a:int,b:decimal,c:money,d:decimal\n2|35.56|35.6|1.5";
        // Each newid() call in a row gives a new value, so two calls never compare equal. Its text
        // form is 36 characters long.
        QTest::newRow("newid is a fresh guid")
            << "select len(convert(varchar(36), newid())) as a, case when newid() = "
               "newid() then 1 else 0 end as b"
            << "a:int,b:int\n36|0";
        // Checks only the type and a lower bound, because the current time differs on every run.
        QTest::newRow("getdate is a datetime")
            << "select case when getdate() > '2020-01-01' then 1 else 0 end as a"
            << "a:int\n1";
        // ALTER TABLE ... ADD: columns added to the rows there are, with their defaults
        QTest::newRow("alter table add columns")
            << "create table #grow (n int) insert into #grow values (1) insert into #grow values (2) "
               "alter table #grow add m int not null default 7, t varchar(5) null "
               "select n, m, t from #grow order by n drop table #grow"
            << "n:int,m:int,t:varchar\n1|7|NULL\n2|7|NULL";
        // A NOT NULL column without a default cannot be filled in for existing rows, so error 4901
        // is raised even though #strict has no rows.
        QTest::newRow("alter table add not null without default")
            << "create table #strict (n int) alter table #strict add m int not null"
            << "error 4901";
        // Column names compare without regard to case, so N clashes with n and error 2705 is
        // raised.
        QTest::newRow("alter table add a column there is")
            << "create table #twice (n int) alter table #twice add N int"
            << "error 2705";
        // ALTER TABLE on a table that does not exist gives the same error 208 as a SELECT from it.
        QTest::newRow("alter table add to no table") << "alter table dbo.nosuch add m int"
                                                     << "error 208";
        // DROP COLUMN is not in the engine's grammar, so the row expects syntax error 156.
        QTest::newRow("alter table drop column") << "alter table dbo.tbl_sysuser drop column sysuser_name"
                                                 << "error 156";
        // object_id finds a table and an inline function with or without the dbo. prefix, and
        // returns NULL for an unknown name.
        QTest::newRow("object_id")
            << "select case when object_id('dbo.tbl_saleinfo') is null then 0 else 1 end as t, "
               "case when object_id('nosuch') is null then 0 else 1 end as n, case when "
               "object_id('dbo.stat_sales') is not null then 1 else 0 end as f"
            << "t:int,n:int,f:int\n1|0|1";
        // An unknown function gives error 195 rather than 208.
        QTest::newRow("unknown function") << "select nosuchfunction(1)"
                                          << "error 195";
        // Three statements separated by semicolons give three result sets. The type column is
        // char, so one-letter codes such as V and U keep a trailing blank, and names come back in
        // their stored case.
        QTest::newRow("catalogue views")
            << "select name, type from sys.objects where name in ('tbl_sysuser', 'stat_saleinfo_union', "
               "'stat_sales', "
               "'buildbarcodeid') order by name ; if exists (select * from sys.objects where object_id = "
               "object_id(N'[dbo].[tbl_sysuser]') and type in (N'U')) select count(*) as n from "
               "information_schema.columns where table_name = 'tbl_sysuser' ; select TABLE_TYPE from "
               "INFORMATION_SCHEMA.TABLES where TABLE_NAME = 'v_newid'"
            << "name:nvarchar,type:char\nBuildBarcodeID|FN\nStat_SaleInfo_Union|V "
               "\nstat_sales|IF\ntbl_sysuser|U "
               "\n;\nn:int\n2\n;\nTABLE_TYPE:varchar\nVIEW";

        // Variables and control flow
        QTest::newRow("declare several with initial values")
            << "declare @a int = 2, @b varchar(10) = 'x', @c money select @a as a, @b as b, @c as c"
            << "a:int,b:varchar,c:money\n2|x|NULL";
        // An assignment SELECT over no rows leaves the variable untouched, so it keeps 5 instead
        // of becoming NULL.
        QTest::newRow("assignment select keeps value without rows")
            << "declare @n int set @n = 5 select @n = SaleInfo_TouristSum from tbl_saleinfo where 1 = 0 "
               "select @n as n"
            << "n:int\n5";
        // An assignment SELECT assigns once per row, so the variable ends with the value from the
        // last row in ORDER BY order.
        QTest::newRow("assignment select takes the last row")
            << "declare @t varchar(30) select @t = SaleInfo_TicketNO from tbl_saleinfo order by "
               "SaleInfo_TicketNO "
               "select @t as t"
            << "t:varchar\nT005";
        // ELSE binds to the nearest IF inside BEGIN...END, so @x = 3 selects 'three'.
        QTest::newRow("if else nested blocks") << "declare @x int set @x = 3 if @x > 2 begin if @x = 3 "
                                                  "select 'three' as r else select 'other' as r end "
                                                  "else select 'small' as r"
                                               << "r:varchar\nthree";
        // A batch with no result set renders as empty text, so the expected value is empty.
        QTest::newRow("if false without else") << "if 1 = 0 select 1 as a"
                                               << "";
        // BREAK leaves the WHILE 1 = 1 loop after the fourth pass, when @i reaches 4.
        QTest::newRow("while with break")
            << "declare @i int = 0 while 1 = 1 begin set @i = @i + 1 if @i >= 4 break end "
               "select @i as i"
            << "i:int\n4";
        QTest::newRow("undeclared variable") << "select @nosuch"
                                             << "error 137";
        QTest::newRow("variable declared twice") << "declare @a int declare @a int"
                                                 << "error 134";
        // @@rowcount counts the rows the UPDATE matched even when no value changes: users 1 and 2.
        QTest::newRow("rowcount")
            << "update tbl_sysuser set sysuser_name = sysuser_name where sysuser_id < 3 select "
               "@@rowcount as n"
            << "n:int\n2";
        // The CATCH block sees the divide error's number, message and severity 16. The failing
        // SELECT produces no result set, so only the catch's result shows.
        QTest::newRow("try catch with the error's details")
            << "begin try select 1 / 0 as x end try begin catch select error_number() as n, error_message() "
               "as m, "
               "error_severity() as v end catch"
            << "n:int,m:varchar,v:int\n8134|Divide by zero error encountered.|16";
        // THROW's state 2 reaches error_state(), and @@error holds the same number inside the
        // catch.
        QTest::newRow("throw caught")
            << "begin try throw 50001, 'bad thing', 2; end try begin catch select error_number() "
               "as n, error_message() as m, error_state() as s, @@error as e end catch"
            << "n:int,m:varchar,s:int,e:int\n50001|bad thing|2|50001";
        // PRINT in the CATCH block gives no result set and the batch continues. The count shows
        // the insert added no row: there are still 3 users.
        QTest::newRow("failed insert caught, batch goes on")
            << "begin try insert into tbl_sysuser values (1, 'again') end try begin catch print 'duplicate' "
               "end catch "
               "select count(*) as n from tbl_sysuser"
            << "n:int\n3";
        // A bare THROW inside CATCH raises the caught error again, so the row ends with 8134.
        QTest::newRow("rethrow in catch") << "begin try select 1 / 0 end try begin catch throw end catch"
                                          << "error 8134";
        // A bare THROW outside CATCH has no error to raise again, so it gives 10704.
        QTest::newRow("throw outside catch") << "throw"
                                             << "error 10704";
        // RAISERROR given a message text rather than a message number raises 50000 at severity 16.
        QTest::newRow("raiserror") << "raiserror('value %s is %d', 16, 1, 'x', 5)"
                                   << "error 50000";
        // Severity 10 is informational: no error is raised, and the SELECT after it still runs.
        QTest::newRow("raiserror informational") << "raiserror('just saying', 10, 1) select 1 as a"
                                                 << "a:int\n1";
        // Semicolons between statements are accepted. Each SELECT gives its own result set, and
        // the sets are joined by a ";" line.
        QTest::newRow("semicolons and set nocount") << "set nocount on; select 1 as a; select 2 as b;"
                                                    << "a:int\n1\n;\nb:int\n2";

        // Errors with SQL Server's numbers
        QTest::newRow("invalid object") << "select * from dbo.nosuch"
                                        << "error 208";
        QTest::newRow("invalid column") << "select nosuch from tbl_sysuser"
                                        << "error 207";
        // The unqualified column exists in both copies of the table, so error 209 is raised.
        QTest::newRow("ambiguous column") << "select sysuser_id from tbl_sysuser a, tbl_sysuser b"
                                          << "error 209";
        // A keyword where a name or expression should be gives error 102.
        QTest::newRow("syntax") << "select from where"
                                << "error 102";
        QTest::newRow("unclosed quote") << "select 'abc"
                                        << "error 105";
        // User 1 already exists, so the insert breaks the primary key: 2627.
        QTest::newRow("duplicate key") << "insert into tbl_sysuser values (1, 'again')"
                                       << "error 2627";
        // The omitted column does not allow NULL, so error 515 is raised.
        QTest::newRow("null into not null") << "insert into tbl_sysuser (sysuser_id) values (9)"
                                            << "error 515";
        QTest::newRow("table exists") << "create table tbl_sysuser (a int)"
                                      << "error 2714";
        // The conversion fails on a name that is not a number, so the error comes from a column
        // value rather than a literal.
        QTest::newRow("conversion of a column value") << "select cast(sysuser_name as int) from tbl_sysuser"
                                                      << "error 245";
    }

    // Runs the current row on the shared fixture session.
    void batch() { tsqltest::checkRow(*session_); }

    // Statements that change data, each row run on a database of its own.
    void changes_data() {
        // changes() runs each row here as a script on a new fixture database, so a row may change
        // the fixture and may split its batches with GO.
        tsqltest::addCaseColumns();
        // The default getdate() fills made, and identity numbers follow the ORDER BY of the INSERT
        // ... SELECT, so user 1's name gets id 1.
        QTest::newRow("insert select and identity")
            << "create table #t (id int identity(1,1) primary key, name nvarchar(20), made datetime default "
               "getdate(), "
               "amount money default 1.25) insert into #t (name) select sysuser_name from tbl_sysuser where "
               "sysuser_id < 3 "
               "order by sysuser_id select id, name, amount, case when made is null then 0 else 1 end as "
               "made from #t"
            << "id:int,name:nvarchar,amount:money,made:int\n1|王芳|1.25|1\n2|李晓梅|1.25|1";
        // With seed 100 and step 10, the first two rows get 100 and 110.
        QTest::newRow("identity with seed")
            << "create table #s (n int identity(100, 10), v varchar(5)) insert into #s (v) "
               "values ('a') insert into #s (v) values ('b') select n, v from #s"
            << "n:int,v:varchar\n100|a\n110|b";
        // IDENTITY: the seed and step also on a primary key, no number given twice, TRUNCATE starts
        // over, an explicit value beyond the last number moves it, @@IDENTITY and SCOPE_IDENTITY()
        // give the value inserted.
        QTest::newRow("identity seed and step on the primary key")
            << "create table #k (id int identity(100, 5) primary key, v varchar(5)) insert into #k (v) "
               "values "
               "('a'), ('b') insert into #k (v) values ('c') select id, v from #k order by id"
            << "id:int,v:varchar\n100|a\n105|b\n110|c";
        // Both tables delete id 3 and then insert again. The next value is 4, with or without a
        // primary key, so a number once given is not used again.
        QTest::newRow("deleted last identity not given again")
            << "create table #d (id int identity(1, 1), v int) create table #p (id int identity primary key, "
               "v "
               "int) insert into #d (v) values (1), (2), (3) insert into #p (v) values (1), (2), (3) delete "
               "from "
               "#d where id = 3 delete from #p where id = 3 insert into #d (v) values (4) insert into #p (v) "
               "values (4) select d.id, p.id as pid from #d d join #p p on p.v = d.v order by d.id"
            << "id:int,pid:int\n1|1\n2|2\n4|4";
        // After TRUNCATE, the next id is the seed again: 10 for identity(10, 10) and 1 for the
        // default identity.
        QTest::newRow("truncate table starts the identity over")
            << "create table #r (id int identity(10, 10) primary key, v int) create table #q (id int "
               "identity "
               "primary key, v int) insert into #r (v) values (1), (2) insert into #q (v) values (1), (2) "
               "truncate table #r truncate table #q insert into #r (v) values (3) insert into #q (v) values "
               "(3) "
               "select r.id, q.id as qid from #r r join #q q on q.v = r.v"
            << "id:int,qid:int\n10|1";
        // With identity_insert on, 50 is stored as given. The next generated id continues from it
        // as 51.
        QTest::newRow("explicit identity value moves the next one")
            << "create table #e (id int identity(1, 1), v int) set identity_insert #e on insert into #e (id, "
               "v) "
               "values (50, 1) set identity_insert #e off insert into #e (v) values (2) select id, v from #e "
               "order by id"
            << "id:int,v:int\n50|1\n51|2";
        // Seed 100 and step 5 with two inserts make the last value 105. Both functions return it
        // typed decimal.
        QTest::newRow("@@identity and scope_identity give the inserted value")
            << "create table #i (id int identity(100, 5), v int) insert into #i (v) values (1) insert into "
               "#i "
               "(v) values (2) select @@identity as i, scope_identity() as s"
            << "i:decimal,s:decimal\n105|105";
        // UPDATE through an alias joined in FROM sets flag 1 only on the named user's sales, T002
        // and T003.
        QTest::newRow("update from join") << "update s set SaleInfo_Flag = 1 from tbl_saleinfo s inner join "
                                             "tbl_sysuser u on u.sysuser_id = "
                                             "s.SYSUser_ID where u.sysuser_name = '李晓梅' select "
                                             "SaleInfo_TicketNO from tbl_saleinfo where "
                                             "SaleInfo_Flag = 1 order by 1"
                                          << "SaleInfo_TicketNO:varchar\nT002\nT003";
        // The target of UPDATE and DELETE may name the table while the FROM list aliases it, when
        // the table is there once; twice is ambiguous (8154).
        QTest::newRow("update by table name, aliased in from")
            << "update tbl_saleinfo set SaleInfo_Flag = 1 from tbl_saleinfo as s inner join tbl_sysuser u on "
               "u.sysuser_id = s.SYSUser_ID where u.sysuser_name = '李晓梅' select SaleInfo_TicketNO from "
               "tbl_saleinfo where SaleInfo_Flag = 1 order by 1"
            << "SaleInfo_TicketNO:varchar\nT002\nT003";
        // The SET expression reads through alias a, which is the target table itself, so user 1's
        // name gains "!".
        QTest::newRow("update by table name, value from the alias")
            << "update tbl_sysuser set sysuser_name = a.sysuser_name + N'!' from tbl_sysuser a where "
               "a.sysuser_id = 1 select sysuser_name from tbl_sysuser where sysuser_id = 1"
            << "sysuser_name:nvarchar\n王芳!";
        // Deletes through the alias, so none of that user's sales remain: the count is 0.
        QTest::newRow("delete by table name, aliased in from")
            << "delete tbl_saleinfo from tbl_saleinfo as s inner join tbl_sysuser u on u.sysuser_id = "
               "s.SYSUser_ID where u.sysuser_name = '李晓梅' select count(*) as n from tbl_saleinfo s join "
               "tbl_sysuser u on u.sysuser_id = s.SYSUser_ID where u.sysuser_name = '李晓梅'"
            << "n:int\n0";
        QTest::newRow("target table twice in from is ambiguous")
            << "update tbl_sysuser set sysuser_name = N'x' from tbl_sysuser a join tbl_sysuser b on "
               "a.sysuser_id = b.sysuser_id"
            << "error 8154";
        // A DELETE target that does not appear in the FROM list gives error 208.
        QTest::newRow("target table missing from the from list")
            << "delete tbl_paymenttype from tbl_sysuser u where u.sysuser_id = 1"
            << "error 208";
        // DELETE works with and without FROM. T001 (100) and the 177.5 sale are removed, so 5
        // minus 2 leaves 3.
        QTest::newRow("delete with and without from")
            << "delete from tbl_saleinfo where SaleInfo_TicketNO = 'T001' delete tbl_saleinfo where "
               "SaleInfo_TotalPrice "
               "> 100 select count(*) as n from tbl_saleinfo"
            << "n:int\n3";
        // SELECT INTO copies each column's declared type, including the bit produced by CONVERT.
        QTest::newRow("select into keeps declared types")
            << "select SaleInfo_TicketNO, SaleInfo_TotalPrice, SaleInfo_SellTime, SaleInfo_CancelFlag, "
               "convert(bit, 1) "
               "as b into #x from tbl_saleinfo where SaleInfo_TicketNO = 'T002' select * from #x"
            << "SaleInfo_TicketNO:varchar,SaleInfo_TotalPrice:money,SaleInfo_SellTime:datetime,SaleInfo_"
               "CancelFlag:bit,"
               "b:bit\nT002|50|2024-03-05 10:30:00.000|0|1";
        // datetime keeps 1/300 s: .345 is stored as .347, as on SQL Server.
        QTest::newRow("every column type keeps its type")
            << "create table #all (a int, b bigint, c smallint, d tinyint, e bit, f money, g smallmoney, h "
               "decimal(10,3), "
               "i numeric(5), j float, k real, l char(3), m varchar(max), n nchar(2), o nvarchar(10), p "
               "text, q ntext, "
               "r datetime, s smalldatetime, t date, u uniqueidentifier)\n"
               "insert into #all values (1, 2, 3, 4, 1, 5.25, 6.5, 7.125, 8, 9.5, 10.5, 'abc', 'x', N'中', "
               "N'文字', 't', "
               "N'nt', '2024-03-05 10:11:12.345', '2024-03-05 10:11', '2024-03-05', "
               "'6F9619FF-8B86-D011-B42D-00C04FC964FF')\nselect * from #all"
            << "a:int,b:bigint,c:smallint,d:tinyint,e:bit,f:money,g:smallmoney,h:decimal,i:decimal,j:float,k:"
               "real,l:char,"
               "m:varchar,n:nchar,o:nvarchar,p:text,q:ntext,r:datetime,s:smalldatetime,t:date,u:"
               "uniqueidentifier\n"
               "1|2|3|4|1|5.25|6.5|7.125|8|9.5|10.5|abc|x|中 |文字|t|nt|2024-03-05 10:11:12.347|2024-03-05 "
               "10:11:00.000|2024-03-05|6F9619FF-8B86-D011-B42D-00C04FC964FF";
        // 300 does not fit in tinyint, whose range is 0 to 255, so error 220 is raised.
        QTest::newRow("values out of a column's range")
            << "create table #r (d tinyint)\ninsert into #r values (300)"
            << "error 220";
        // The texts 'True' and 'false' convert to 1 and 0 without regard to case.
        QTest::newRow("bit accepts True and False texts")
            << "create table #b (b bit) insert into #b values ('True') insert into #b values ('false') "
               "select b from #b"
            << "b:bit\n1\n0";
        // A thousand inserts of 0.01 must sum to exactly 10, which a binary floating-point sum
        // need not give.
        QTest::newRow("exact money over many rows")
            << "create table #m (v money) declare @i int set @i = 0 while @i < 1000 begin insert into #m "
               "values (0.01) "
               "set @i = @i + 1 end select sum(v) as total, count(*) as n from #m"
            << "total:money,n:int\n10|1000";
        // Reads the view and then calls an inline table function with a comma-ended list of names
        // and a date range for 5 March. Two sales match.
        QTest::newRow("views and inline functions")
            << "select count(*) as n from stat_saleinfo_union ; select SaleInfo_ticketno from "
               "dbo.stat_sales ('现金,', "
               "'', '2024-03-05 00:00:00', '2024-03-05 23:59:59') order by 1"
            << "n:int\n5\n;\nSaleInfo_ticketno:varchar\nT001\nT003";
        // A unique index on names refuses a second row with an existing name and gives 2601, not
        // the primary key's 2627.
        QTest::newRow("indexes created and dropped")
            << "create unique index ux on tbl_sysuser (sysuser_name) insert into tbl_sysuser values (9, "
               "N'王芳')"
            << "error 2601";
        // DROP INDEX accepts both the "ix1 on table" and "table.ix2" forms. Creating ix1 again
        // shows the first drop took effect.
        QTest::newRow("index dropped both ways") << "create index ix1 on tbl_sysuser (sysuser_name) create "
                                                    "index ix2 on tbl_sysuser (sysuser_id) drop index "
                                                    "ix1 on tbl_sysuser drop index tbl_sysuser.ix2 create "
                                                    "index ix1 on tbl_sysuser (sysuser_name) select 1 as a"
                                                 << "a:int\n1";
        // CREATE OR ALTER replaces vv with two columns. net clamps negatives to 0 and treats a
        // NULL refund as 0: 100.5 minus 0.25 is 100.25, 1 minus 2 gives 0, and 3 minus NULL gives
        // 3.
        QTest::newRow("views, altered, and a scalar function with a body")
            << "create view vv as select 1 as a\ngo\ncreate or alter view dbo.vv as select 2 as a, N'x' as "
               "b\ngo\n"
               "create function dbo.net (@total money, @refund money) returns money as\nbegin\n  declare @n "
               "money\n"
               "  set @n = @total - isnull(@refund, 0)\n  if @n < 0 return 0\n  return @n\nend\ngo\n"
               "select a, b, dbo.net(100.5, 0.25) as n, dbo.net(1, 2) as z, dbo.net(3, null) as y from vv"
            << "a:int,b:nvarchar,n:money,z:money,y:money\n2|x|100.25|0|3";
        // The bad column is reported at CREATE VIEW, and the error stops the script before the
        // SELECT runs.
        QTest::newRow("view with a wrong column is refused")
            << "create view bad as select nosuch from tbl_sysuser\ngo\nselect * from bad"
            << "error 207";
        // object_id with the tempdb.. prefix finds #w, so it is dropped and the second SELECT INTO
        // can create #w again.
        QTest::newRow("drop and recreate a temp table by object_id")
            << "select 1 as a into #w if not object_id('tempdb..#w') is null drop table #w select 2 as b "
               "into #w select * "
               "from #w"
            << "b:int\n2";
    }

    // Each row is a script (batches separated by GO) on a fresh fixture database.
    void changes() { tsqltest::checkRowScript(tsqltest::Start::Fixture); }
};

// Provides main with a QCoreApplication, so the suite runs without a GUI application.
QTEST_GUILESS_MAIN(TsqlConformance)
#include "tst_TsqlConformance.moc"
