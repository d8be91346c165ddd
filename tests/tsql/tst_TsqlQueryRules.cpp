// Queries as SQL Server types and checks them: the column types of UNION / EXCEPT / INTERSECT,
// the grouping rule of aggregate queries (8120, 8121, 8127), HAVING without GROUP BY, and
// SQL Server's errors where SQLite would have given a message of its own.
#include "CaseRunner.h"
#include "EngineTestSupport.h"

#include <QTest>

class TsqlQueryRules : public QObject {
    Q_OBJECT

private:
    // Holds the database files for the whole run; the session below uses it from initTestCase to
    // the end.
    QTemporaryDir dir_;
    // The one session every row runs in, so objects a row creates can be seen by later rows; the
    // scripts give each new view, index and table its own name.
    std::unique_ptr<tsql::Session> session_;

    // Runs the current row's statement in the shared session rather than on a fresh database, so
    // the tables from initTestCase are there.
    void check() { tsqltest::checkRow(*session_); }

private slots:
    // Runs once before any test slot; g's rows are (1, 10, 'x', 2024), (1, 20, 'y', 2024) and (2,
    // 30, 'x', 2025), and the worked results below rest on them.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        session_ = tsqltest::openEmpty(dir_);
        session_->execute("create table g (a int, b int, c varchar(10), d datetime)\n"
                          "insert into g values (1, 10, 'x', '2024-03-05'), (1, 20, 'y', '2024-03-06'), "
                          "(2, 30, 'x', '2025-01-01')\n"
                          "create table h (k int, v varchar(10))\n"
                          "insert into h values (1, 'one'), (2, 'two')\n"
                          "create table one (k int, v varchar(10))\n"
                          "insert into one values (1, 'only')");
    }

    // Statement, then its result sets or error number.
    void setOperators_data() {
        // NULL on its own has no type; a UNION column takes its type from the other branches, and
        // int only when every branch is NULL.
        tsqltest::addCaseColumns();
        QTest::newRow("NULL first takes the text of the next branch")
            << "select null as a union select 'x' order by a"
            << "a:varchar\nNULL\nx";
        QTest::newRow("NULL first takes a decimal") << "select null as a union all select 1.5"
                                                    << "a:decimal\nNULL\n1.5";
        QTest::newRow("NULLs in several columns and branches")
            << "select null as a, null as b union all select 1, N'x' union all select null, 'y'"
            << "a:int,b:nvarchar\nNULL|NULL\n1|x\nNULL|y";
        QTest::newRow("only NULLs is int") << "select null as a union all select null"
                                           << "a:int\nNULL\nNULL";
        QTest::newRow("NULL first in a derived table")
            << "select a from (select null as a union all select 'x') u where a is not null"
            << "a:varchar\nx";
        QTest::newRow("NULL first, EXCEPT") << "select null as a except select 'x'"
                                            << "a:varchar\nNULL";
        // INTERSECT of NULL and 'x' shares no row, so only the varchar header remains.
        QTest::newRow("NULL first, INTERSECT") << "select null as a intersect select 'x'"
                                               << "a:varchar";
        // int counts as decimal(10,0) and 1.5 as decimal(2,1); the column gets 10 integer digits
        // and 1 place, so 12345 reads back as 12345.0.
        QTest::newRow("int meets decimal: decimal with both sides' digits")
            << "select cast(a as varchar(20)) as a from (select 12345 as a union all select 1.5) u"
            << "a:varchar\n12345.0\n1.5";
        QTest::newRow("money meets int") << "select cast(2.5 as money) as a union all select 3"
                                         << "a:money\n2.5\n3";
        // Money becomes decimal with its four places, so 2.5 and 1.25 both show four places.
        QTest::newRow("decimal outranks money")
            << "select cast(a as varchar(20)) as a from (select cast(2.5 as money) as a "
               "union all select 1.25) u"
            << "a:varchar\n2.5000\n1.2500";
        QTest::newRow("float outranks decimal") << "select 1.5 as a union all select 1e1"
                                                << "a:float\n1.5\n10";
        // The int 1 becomes a datetime one day after 1900-01-01.
        QTest::newRow("datetime outranks int")
            << "select cast('2024-03-05' as datetime) as a union all select 1"
            << "a:datetime\n2024-03-05 00:00:00.000\n1900-01-02 00:00:00.000";
        QTest::newRow("int outranks text that is a number") << "select 1 as a union all select '2'"
                                                            << "a:int\n1\n2";
        // int outranks varchar, so 'x' must convert to int, which fails with 245.
        QTest::newRow("int outranks text that is no number") << "select 1 as a union all select 'x'"
                                                             << "error 245";
        QTest::newRow("nvarchar outranks varchar") << "select 'a' as a union all select N'王'"
                                                   << "a:nvarchar\na\n王";
        // The column is as wide as the widest branch, so 'abcdef' is not cut to two characters.
        QTest::newRow("longest text kept whole")
            << "select cast('ab' as varchar(2)) as a union all select cast('abcdef' as varchar(6))"
            << "a:varchar\nab\nabcdef";
        QTest::newRow("columns differ in number") << "select 1, 2 union select 3"
                                                  << "error 205";
        // The NULL and the 'x' rows both reach the table, so the count is 2 and the max is 'x'.
        QTest::newRow("insert of a union led by NULL")
            << "create table #u (v varchar(10)) insert #u select null union all select 'x' "
               "select count(*) as n, max(v) as m from #u"
            << "n:int,m:varchar\n2|x";
    }
    void setOperators() { check(); }

    void grouping_data() {
        tsqltest::addCaseColumns();
        QTest::newRow("grouped column") << "select a, count(*) as n from g group by a order by a"
                                        << "a:int,n:int\n1|2\n2|1";
        QTest::newRow("column not grouped") << "select a, b from g group by a"
                                            << "error 8120";
        QTest::newRow("aggregate without group by") << "select a, count(*) from g"
                                                    << "error 8120";
        QTest::newRow("star with group by") << "select * from g group by a"
                                            << "error 8120";
        QTest::newRow("expression of grouped columns")
            << "select a + 1 as a1, count(*) as n from g group by a order by a1"
            << "a1:int,n:int\n2|2\n3|1";
        // Grouping by upper(c) puts 'x' rows (10 + 30 = 40) in X and the 'y' row (20) in Y.
        QTest::newRow("grouped expression")
            << "select upper(c) as u, sum(b) as s from g group by upper(c) order by u"
            << "u:varchar,s:int\nX|40\nY|20";
        // c alone is not the grouped expression upper(c), so it is refused.
        QTest::newRow("column of a grouped expression") << "select c from g group by upper(c)"
                                                        << "error 8120";
        QTest::newRow("grouped function with a literal")
            << "select left(c, 1) as l, count(*) as n from g group by left(c, 1) order by l"
            << "l:varchar,n:int\nx|2\ny|1";
        QTest::newRow("datepart grouped")
            << "select datepart(year, d) as y, count(*) as n from g group by datepart(year, d) order by y"
            << "y:int,n:int\n2024|2\n2025|1";
        QTest::newRow("qualified and plain name are one column")
            << "select g.a, count(*) as n from g group by a order by g.a"
            << "a:int,n:int\n1|2\n2|1";
        // ORDER BY follows its own rule, 8127, for columns that are neither grouped nor in an
        // aggregate.
        QTest::newRow("order by a column not grouped") << "select a from g group by a order by b"
                                                       << "error 8127";
        // a = 1 has two rows and a = 2 has one, so descending count gives 1 then 2.
        QTest::newRow("order by an aggregate") << "select a from g group by a order by count(*) desc, a"
                                               << "a:int\n1\n2";
        QTest::newRow("order by an alias of an aggregate")
            << "select a, sum(b) as s from g group by a order by s desc"
            << "a:int,s:int\n2|30\n1|30";
        QTest::newRow("order by without group by, aggregate query")
            << "select count(*) as n from g order by a"
            << "error 8127";
        QTest::newRow("having on a column not grouped") << "select a from g group by a having b > 1"
                                                        << "error 8121";
        // Both groups sum to 30, so no group passes sum(b) > 30 and only the header is left.
        QTest::newRow("having on an aggregate") << "select a from g group by a having sum(b) > 30"
                                                << "a:int";
        QTest::newRow("correlated subquery on a grouped column")
            << "select a, (select v from h where h.k = g.a) as v from g group by a order by a"
            << "a:int,v:varchar\n1|one\n2|two";
        // Numbering by a descending gives a = 2 the 1 and a = 1 the 2.
        QTest::newRow("window over grouped columns")
            << "select a, row_number() over (order by a desc) as r from g group by a order by a"
            << "a:int,r:bigint\n1|2\n2|1";
        // A window's ORDER BY inside a grouped query is held to the grouping rule, so b is
        // refused.
        QTest::newRow("window ordered by a column not grouped")
            << "select a, row_number() over (order by b) as r from g group by a"
            << "error 8120";
        QTest::newRow("outer reference inside a grouped subquery")
            << "select k, (select count(*) from g where g.a = h.k group by g.a) as n from h order by k"
            << "k:int,n:int\n1|2\n2|1";
        QTest::newRow("variables and constants beside aggregates")
            << "declare @x int = 5 select @x as x, 'c' as c, count(*) as n from g"
            << "x:int,c:varchar,n:int\n5|c|3";
        QTest::newRow("union of grouped queries ordered by its column")
            << "select a from g group by a union select k from h group by k order by a"
            << "a:int\n1\n2";
        // a = 1 has two rows, so the grouped subquery has a row and exists is true.
        QTest::newRow("exists over a grouped star")
            << "select case when exists (select * from g group by a having count(*) > 1) "
               "then 1 else 0 end as dup"
            << "dup:int\n1";
        // Aggregates nested in aggregates, or holding a subquery, give 130; in WHERE or a join
        // condition 147; in GROUP BY 144.
        QTest::newRow("aggregate of an aggregate") << "select count(count(*)) from g"
                                                   << "error 130";
        QTest::newRow("aggregate of a subquery") << "select sum((select 1)) from g"
                                                 << "error 130";
        QTest::newRow("aggregate in where") << "select a from g where count(*) > 1"
                                            << "error 147";
        QTest::newRow("aggregate in a join condition") << "select count(*) from g join h on h.k = max(g.a)"
                                                       << "error 147";
        QTest::newRow("aggregate in group by") << "select count(*) from g group by sum(a)"
                                               << "error 144";
        // A constant in GROUP BY is refused with 164 instead of being read as a column position.
        QTest::newRow("group by a constant") << "select count(*) from g group by 1"
                                             << "error 164";
        QTest::newRow("order by position past the list") << "select a from g order by 3"
                                                         << "error 108";
        QTest::newRow("distinct without aggregate is no grouping") << "select distinct a from g order by a"
                                                                   << "a:int\n1\n2";
    }
    void grouping() { check(); }

    // HAVING without GROUP BY: the whole table is one group.
    void havingWithoutGroupBy_data() {
        tsqltest::addCaseColumns();
        // g has three rows, so the single group passes count(*) > 2 and fails count(*) > 3.
        QTest::newRow("with an aggregate") << "select count(*) as n from g having count(*) > 2"
                                           << "n:int\n3";
        QTest::newRow("group refused") << "select count(*) as n from g having count(*) > 3"
                                       << "n:int";
        QTest::newRow("constant list") << "select 'many' as t from g having count(*) > 1"
                                       << "t:varchar\nmany";
        QTest::newRow("constant list refused") << "select 'many' as t from g having count(*) > 5"
                                               << "t:varchar";
        QTest::newRow("without from") << "select 'x' as t having 1 = 1"
                                      << "t:varchar\nx";
        // WHERE removes every row, yet the empty set is still one group with count 0, so one row
        // comes back.
        QTest::newRow("empty table is one group") << "select 'x' as t from g where a > 9 having count(*) = 0"
                                                  << "t:varchar\nx";
        // Without GROUP BY every column must sit inside an aggregate, so a bare a is refused.
        QTest::newRow("column outside the group") << "select a from g having count(*) > 0"
                                                  << "error 8120";
    }
    void havingWithoutGroupBy() { check(); }

    // What SQLite would refuse with a message of its own, refused or done as SQL Server does.
    void engineMessages_data() {
        tsqltest::addCaseColumns();
        // count(*) has no name here, and a view needs a name for every column.
        QTest::newRow("view column without a name")
            << "create view v_unnamed as select a, count(*) from g group by a"
            << "error 4511";
        QTest::newRow("view column named twice") << "create view v_twice as select a, a from g"
                                                 << "error 4506";
        QTest::newRow("derived table column without a name") << "select * from (select 1) d"
                                                             << "error 8155";
        QTest::newRow("common table column without a name") << "with c as (select 1) select * from c"
                                                            << "error 8155";
        QTest::newRow("select into column without a name") << "select 1 + 1 into #unnamed"
                                                           << "error 1038";
        // The second index on the same table reuses the name, so it fails; the same name on
        // another table is allowed, as the next case shows.
        QTest::newRow("index named twice on a table")
            << "create index ix_twice on g (a) create index ix_twice on g (b)"
            << "error 1913";
        QTest::newRow("index name of another table")
            << "create index ix_both on g (a) create index ix_both on h (k) "
               "select 1 as ok"
            << "ok:int\n1";
        QTest::newRow("dropping an index that is not there") << "drop index ix_none on g"
                                                             << "error 3703";
        // Column names compare without case, so a and A are one name twice.
        QTest::newRow("table column named twice") << "create table twice (a int, A int)"
                                                  << "error 2705";
        QTest::newRow("two primary keys") << "create table keys (a int primary key, b int primary key)"
                                          << "error 8110";
        // SQLite allows at most 64 tables in one join, so 70 must still work; each ti matches t0
        // on k, so h's two rows give a count of 2.
        QString many = "select count(*) as n from h t0";
        for (int i = 1; i < 70; ++i)
            many += QString(" join h t%1 on t%1.k = t0.k").arg(i);
        QTest::newRow("join of 70 tables") << many << "n:int\n2";
        QString columns = "select t69.v, t3.k from h t0";
        for (int i = 1; i < 70; ++i)
            columns += QString(" join h t%1 on t%1.k = t0.k").arg(i);
        // Only the row with k = 2 is left, and every alias in it holds that same row of h.
        QTest::newRow("columns of a join of 70 tables") << columns + " where t65.k = 2"
                                                        << "v:varchar,k:int\ntwo|2";
        // one has a single row, so the cross product of 70 copies is still one row.
        QString commas = "select count(*) as n, max(t69.v) as v from one t0";
        for (int i = 1; i < 70; ++i)
            commas += QString(", one t%1").arg(i);
        QTest::newRow("comma list of 70 tables") << commas + " where t69.k = 1"
                                                 << "n:int,v:varchar\n1|only";
    }
    void engineMessages() { check(); }
};

QTEST_GUILESS_MAIN(TsqlQueryRules)
#include "tst_TsqlQueryRules.moc"
