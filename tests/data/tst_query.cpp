// Queries on a real database: text forms, navigation, locate, result sets and errors, editing
// written back, the statement observer and transactions. Run once per backend, chosen by the
// environment variable TOV_DATA_BACKEND: "embedded", "tds" (tsql-server through the FreeTDS
// ODBC driver), or unset for the SQLite ODBC driver.
#include "DataFixture.h"
#include "support/TdsServer.h"

#include <QScopeGuard>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

// The backend this run asks for: "embedded", "tds", or empty for the SQLite ODBC driver.
QString backend() {
    QString name = qEnvironmentVariable("TOV_DATA_BACKEND");
    if (!name.isEmpty() && name != QLatin1String("embedded") && name != QLatin1String("tds"))
        qFatal("TOV_DATA_BACKEND names no backend: %s", qPrintable(name));
    return name;
}

std::unique_ptr<DataFixture> NewDatabase() {
    if (backend() == QLatin1String("embedded"))
        return std::make_unique<DataFixture>([](TADOConnection& connection, const QTemporaryDir& dir) {
            connection.OpenEmbedded(dir.filePath(QStringLiteral("test.db")));
        });
    if (backend() != QLatin1String("tds"))
        return std::make_unique<DataFixture>([](TADOConnection& connection, const QTemporaryDir& dir) {
            connection.OpenOdbc(DataFixture::OdbcConnectionString(dir));
        });
    // The same file served by tsql-server and reached through the FreeTDS ODBC driver.
    auto server = std::make_shared<std::unique_ptr<TdsServer>>();
    auto fixture =
        std::make_unique<DataFixture>([server](TADOConnection& connection, const QTemporaryDir& dir) {
            *server = std::make_unique<TdsServer>(dir.filePath(QStringLiteral("test.db")));
            connection.OpenOdbc((*server)->OdbcConnectionString());
        });
    fixture->keep = server;
    return fixture;
}

// A table like the working table of a search: no key, a bit mark, money, a time stamp.
const QStringList workingTable = {
    QStringLiteral("create table worktable (ItemNO int, SeletedNO bit, saleinfo_ticketno varchar(20), "
                   "SaleInfo_TotalPrice money, saleinfo_SellTime datetime)"),
    QStringLiteral("insert into worktable values (1, 0, 'T-1', 100, '2024-03-05 09:00:00')"),
    QStringLiteral("insert into worktable values (2, 0, 'T''2', 50.5, '2024-03-05 10:30:00')"),
    QStringLiteral("insert into worktable values (3, 1, 'T-3', 30, '2024-03-05 11:45:00')"),
};

} // namespace

class QueryTest : public QObject {
    Q_OBJECT

private slots:
    void init() { db_ = NewDatabase(); }
    void cleanup() { db_.reset(); }

    // A date-time is read as the wall-clock time stored, whatever the machine's time zone: the
    // hour daylight saving skips and the hour it repeats come back as they were written.
    void dateTimesKeepTheirWallClockTime() {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const auto restore = qScopeGuard([&] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        db_->Run({"create table sale (sold datetime)", "insert into sale values ('2024-03-31 02:30:00')",
                  "insert into sale values ('2024-10-27 02:30:00')"});
        QCOMPARE(db_->Rows("select sold from sale order by sold"),
                 (QStringList{"2024-03-31 02:30:00", "2024-10-27 02:30:00"}));
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select sold from sale order by sold");
        query.Open();
        QCOMPARE(query.Fields(0)->AsFloat(), TDateTime::FromParts(2024, 3, 31, 2, 30, 0, 0).Val);
    }

    // A long list closed is freed away from the caller: the lists read after it are whole, and
    // the closed one's values are gone from the query.
    void longListsClosedAndOpenedAgain() {
        QStringList setup{"create table d (x int)"};
        for (int x = 0; x < 10; ++x)
            setup << QStringLiteral("insert into d values (%1)").arg(x);
        db_->Run(setup);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add(
            "select a.x * 1000 + b.x * 100 + c.x * 10 + e.x as n from d a, d b, d c, d e order by n");
        for (int round = 0; round < 3; ++round) {
            query.Open();
            QCOMPARE(query.RecordCount(), 10000);
            query.Last();
            QCOMPARE(query.Fields(0)->AsInteger(), qint64(9999));
            query.Close();
            QCOMPARE(query.RecordCount(), 0);
        }
    }

    void textForms_data() {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");

        const auto row = [](const char* name, const char* declaration, const char* literal, TFieldType type,
                            const char* text, double number) {
            QTest::newRow(name) << declaration << literal << int(type) << text << number;
        };
        row("bit 1", "bit", "1", TFieldType::ftBoolean, "True", 1);
        row("bit 0", "bit", "0", TFieldType::ftBoolean, "False", 0);
        row("int", "int", "-42", TFieldType::ftInteger, "-42", -42);
        row("bigint", "bigint", "9000000000", TFieldType::ftLargeint, "9000000000", 9e9);
        row("smallint", "smallint", "7", TFieldType::ftSmallint, "7", 7);
        row("money with fraction", "money", "35.5", TFieldType::ftCurrency, "35.5", 35.5);
        row("money whole", "money", "120", TFieldType::ftCurrency, "120", 120);
        row("negative money", "money", "-20", TFieldType::ftCurrency, "-20", -20);
        row("decimal", "decimal(10,2)", "2.25", TFieldType::ftBCD, "2.25", 2.25);
        row("datetime", "datetime", "'2024-03-05 23:59:59'", TFieldType::ftDateTime, "2024-03-05 23:59:59",
            toTDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))).Val);
        row("float", "float", "1.5", TFieldType::ftFloat, "1.5", 1.5);
        row("text with quote", "varchar(20)", "'O''Brien'", TFieldType::ftString, "O'Brien", 0);
        row("NULL int", "int", "NULL", TFieldType::ftInteger, "", 0);
        row("NULL money", "money", "NULL", TFieldType::ftCurrency, "", 0);
        row("NULL bit", "bit", "NULL", TFieldType::ftBoolean, "", 0);
        row("NULL text", "varchar(20)", "NULL", TFieldType::ftString, "", 0);
        row("NULL datetime", "datetime", "NULL", TFieldType::ftDateTime, "", 0);
    }
    void textForms() {
        QFETCH(QString, declaration);
        QFETCH(QString, literal);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(double, number);
        db_->Run({QStringLiteral("create table v (x %1)").arg(declaration),
                  QStringLiteral("insert into v values (%1)").arg(literal)});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select x from v");
        query.Open();

        TField* const field = query.FieldByName("X");
        QCOMPARE(int(field->DataType()), type);
        QCOMPARE(toQString(field->AsString()), text);
        QCOMPARE(field->IsNull(), literal == QLatin1String("NULL"));
        if (field->DataType() != TFieldType::ftString)
            QCOMPARE(field->AsFloat(), number);
        if (literal == QLatin1String("NULL"))
            QCOMPARE(field->AsInteger(), 0);
    }

    void asIntegerOfTextThatIsNoNumberNamesTheValue() {
        db_->Run({"create table v (x varchar(20))", "insert into v values ('12a')"});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select x from v");
        query.Open();
        QCOMPARE(ErrorOf<EConvertError>([&] { query.FieldByName("x")->AsInteger(); }),
                 QStringLiteral("'12a' is not a valid integer value"));
    }

    void longTextIsReadWhole() {
        QString text;
        for (int i = 0; text.size() < 5000; ++i)
            text += QString::number(i) + u',';
        db_->Run(
            {"create table v (x varchar(8000))", QStringLiteral("insert into v values ('%1')").arg(text)});
        QCOMPARE(db_->Rows("select x from v"), QStringList{text});
    }

    void navigationOverRowsReadInFull() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select ItemNO, saleinfo_ticketno from worktable order by ItemNO");
        query.Open();
        // The rows are held by the query: a change on the server does not reach an open query.
        db_->Run({"delete from worktable"});

        QVERIFY(query.Active());
        QCOMPARE(query.RecordCount(), 3);
        QVERIFY(query.Bof());
        QVERIFY(!query.Eof());
        QCOMPARE(query.RecNo(), 1);
        QStringList seen;
        for (query.First(); !query.Eof(); query.Next())
            seen << toQString(query.FieldByName("SALEINFO_TICKETNO")->AsString());
        QCOMPARE(seen, (QStringList{"T-1", "T'2", "T-3"}));
        QCOMPARE(query.RecNo(), 3);
        query.Prior();
        QCOMPARE(query.FieldByName("itemno")->AsInteger(), 2);
        query.Last();
        QVERIFY(query.Eof());
        QCOMPARE(query.RecNo(), 3);
        query.SetRecNo(0);
        QCOMPARE(query.RecNo(), 1);
        QVERIFY(query.FindField("nosuch") == nullptr);
        QCOMPARE(ErrorOf<EDatabaseError>([&] { query.FieldByName("nosuch"); }),
                 QStringLiteral("Field 'nosuch' not found"));
        query.Close();
        QVERIFY(!query.Active());
        QVERIFY(query.Eof());
        QCOMPARE(query.RecordCount(), 0);
    }

    void locate_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<unsigned>("options");
        QTest::addColumn<int>("row"); // 1-based row found; 0 when none

        QTest::newRow("whole value") << "008/001/001" << 0u << 2;
        QTest::newRow("a shorter code is not a match") << "008/001" << 0u << 0;
        QTest::newRow("a longer code is not a match") << "008/002/001" << 0u << 0;
        QTest::newRow("shorter code as partial key") << "008/001" << unsigned(loPartialKey) << 2;
        QTest::newRow("case counts by default") << "abc" << 0u << 0;
        QTest::newRow("case-insensitive") << "abc" << unsigned(loCaseInsensitive) << 3;
        QTest::newRow("partial and case-insensitive")
            << "aB" << unsigned(loCaseInsensitive | loPartialKey) << 3;
        QTest::newRow("partial keeps case") << "aB" << unsigned(loPartialKey) << 0;
        QTest::newRow("trailing blank differs") << "008 " << 0u << 0;
        QTest::newRow("empty value matches NULL text") << "" << 0u << 4;
    }
    void locate() {
        QFETCH(QString, value);
        QFETCH(unsigned, options);
        QFETCH(int, row);
        db_->Run({"create table popedom (BasicPopedom_NO varchar(20), n int)",
                  "insert into popedom values ('008', 1)", "insert into popedom values ('008/001/001', 2)",
                  "insert into popedom values ('ABC', 3)", "insert into popedom values (NULL, 4)"});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from popedom order by n");
        query.Open();
        query.Last();

        QCOMPARE(query.Locate("BasicPopedom_NO", value, options), row != 0);
        QCOMPARE(query.RecNo(), row != 0 ? row : 4);
    }

    void locateSeveralFieldsComparesTextForms() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from worktable order by ItemNO");
        query.Open();
        QVERIFY(query.Locate("SeletedNO;SaleInfo_TotalPrice", QVariantList{"True", 30}));
        QCOMPARE(query.RecNo(), 3);
        QVERIFY(query.Locate("itemno", 2));
        QCOMPARE(toQString(query.FieldByName("saleinfo_ticketno")->AsString()), QStringLiteral("T'2"));
        QVERIFY(!query.Locate("SeletedNO;ItemNO", QVariantList{"True", 1}));
        QCOMPARE(query.RecNo(), 2);
        QCOMPARE(ErrorOf<EDatabaseError>([&] { query.Locate("nosuch", 1); }),
                 QStringLiteral("Field 'nosuch' not found"));
    }

    void openWithoutResultSetIsItsOwnError() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("update worktable set SeletedNO = 1");
        bool noResultSet = false;
        try {
            query.Open();
        } catch (const ENoResultSet& error) {
            noResultSet = true;
            QCOMPARE(toQString(error.Message()), QStringLiteral("CommandText does not return a result set"));
        }
        QVERIFY(noResultSet);
        QVERIFY(!query.Active());
        // The statement itself ran.
        QCOMPARE(db_->Rows("select count(*) from worktable where SeletedNO = 1"), QStringList{"3"});
    }

    void realErrorIsNotNoResultSet() {
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from nosuch");
        bool plainDatabaseError = false;
        try {
            query.Open();
        } catch (const ENoResultSet&) {
            QFAIL("a failing statement reported as a statement without result set");
        } catch (const EDatabaseError& error) {
            plainDatabaseError = true;
            QVERIFY2(toQString(error.Message()).contains(QLatin1String("nosuch")), error.what());
        }
        QVERIFY(plainDatabaseError);
        QVERIFY(!query.Active());
    }

    void emptyResultOpensWithColumns() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from worktable where ItemNO > 10");
        query.Open();
        QVERIFY(query.Active());
        QVERIFY(query.IsEmpty());
        QVERIFY(query.Eof() && query.Bof());
        QCOMPARE(query.RecNo(), 0);
        QCOMPARE(query.FieldCount(), 5);
        QVERIFY(query.FieldByName("SeletedNO")->IsNull());
        QCOMPARE(ErrorOf<EDatabaseError>([&] { query.Edit(); }).startsWith(QLatin1String("Cannot edit")),
                 true);
    }

    void observerSeesEveryBatchExactlyAsSent() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add(" SELECT * FROM worktable ");
        query.SQL()->Add("where ItemNO = 1");
        query.Open();
        query.Close();
        query.SQL()->Clear();
        query.SQL()->Add("update worktable set SeletedNO = 1 where ItemNO = 2");
        QCOMPARE(query.ExecSQL(), qint64(1));
        QCOMPARE(db_->sent, (QStringList{" SELECT * FROM worktable \r\nwhere ItemNO = 1\r\n",
                                         "update worktable set SeletedNO = 1 where ItemNO = 2\r\n"}));
    }

    void markToggleWithoutKeyFindsRowByOriginalValues() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add(" SELECT * FROM worktable");
        query.Open();
        QVERIFY(query.Locate("saleinfo_ticketno", "T'2"));
        db_->sent.clear();
        int changes = 0;
        connect(&query, &TADOQuery::DataChanged, this, [&] { ++changes; });

        query.Edit();
        TField* const mark = query.FieldByName("seletedno");
        QCOMPARE(toQString(mark->AsString()), QStringLiteral("False"));
        mark->SetAsString("True");
        query.Post();

        QCOMPARE(
            db_->sent,
            QStringList{"UPDATE worktable SET [SeletedNO] = 1 WHERE [ItemNO] = 2 AND [SeletedNO] = 0 AND "
                        "[saleinfo_ticketno] = 'T''2' AND (SELECT COUNT(*) FROM worktable WHERE [ItemNO] = 2 "
                        "AND [SeletedNO] = 0 AND [saleinfo_ticketno] = 'T''2') = 1"});
        QCOMPARE(db_->Rows("select ItemNO, SeletedNO from worktable order by ItemNO"),
                 (QStringList{"1|False", "2|True", "3|True"}));
        QCOMPARE(query.State(), TDataSetState::dsBrowse);
        QCOMPARE(toQString(mark->AsString()), QStringLiteral("True"));
        QCOMPARE(changes, 1);

        // And back: "False" stores 0.
        db_->sent.clear();
        query.Edit();
        mark->SetAsString("False");
        query.Post();
        QCOMPARE(db_->sent.size(), 1);
        QVERIFY(db_->sent[0].startsWith(
            QLatin1String("UPDATE worktable SET [SeletedNO] = 0 WHERE [ItemNO] = 2 AND "
                          "[SeletedNO] = 1 AND")));
        QCOMPARE(db_->Rows("select SeletedNO from worktable where ItemNO = 2"), QStringList{"False"});
    }

    void valuesSetByTypeAreWrittenAsTheFieldsTypes() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from worktable where ItemNO = 3");
        query.Open();
        db_->sent.clear();
        query.Edit();
        query.FieldByName("SeletedNO")->SetValue(false);
        query.FieldByName("SaleInfo_TotalPrice")->SetValue(12.25);
        query.FieldByName("saleinfo_SellTime")->SetValue(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
        query.FieldByName("saleinfo_ticketno")->Clear();
        QCOMPARE(toQString(query.FieldByName("SaleInfo_TotalPrice")->AsString()), QStringLiteral("12.25"));
        query.Post();
        QCOMPARE(db_->sent.size(), 1);
        QVERIFY2(
            db_->sent[0].startsWith(QLatin1String(
                "UPDATE worktable SET [SeletedNO] = 0, [saleinfo_ticketno] = NULL, [SaleInfo_TotalPrice] = "
                "12.25, [saleinfo_SellTime] = '2024-03-06 08:00:00.000' WHERE [ItemNO] = 3 AND [SeletedNO] = "
                "1 "
                "AND [saleinfo_ticketno] = 'T-3' AND")),
            qPrintable(db_->sent[0]));
        QCOMPARE(db_->Rows("select * from worktable where ItemNO = 3"),
                 QStringList{"3|False||12.25|2024-03-06 08:00:00"});
    }

    void postThatFindsNoRowRaisesAndKeepsOldValue() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from worktable where ItemNO = 1");
        query.Open();
        db_->Run({"update worktable set saleinfo_ticketno = 'changed' where ItemNO = 1"});

        query.Edit();
        query.FieldByName("SeletedNO")->SetAsString("True");
        QCOMPARE(
            ErrorOf<EDatabaseError>([&] { query.Post(); }),
            QStringLiteral("Row cannot be located for updating. Some values may have been changed since it "
                           "was last read."));
        QCOMPARE(db_->sent.size(), 1);
        QCOMPARE(query.State(), TDataSetState::dsBrowse);
        QCOMPARE(toQString(query.FieldByName("SeletedNO")->AsString()), QStringLiteral("False"));
        QCOMPARE(db_->Rows("select SeletedNO from worktable where ItemNO = 1"), QStringList{"False"});
    }

    void postNeverWritesRowsThatCannotBeToldApart() {
        db_->Run({"create table twins (mark bit, name varchar(10))", "insert into twins values (0, 'same')",
                  "insert into twins values (0, 'same')"});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from twins");
        query.Open();
        query.Edit();
        query.FieldByName("mark")->SetAsString("True");
        QCOMPARE(
            ErrorOf<EDatabaseError>([&] { query.Post(); }).startsWith(QLatin1String("Row cannot be located")),
            true);
        QCOMPARE(db_->Rows("select mark from twins"), (QStringList{"False", "False"}));
    }

    // Under SET NOCOUNT ON a write's reply carries no row count: Post still learns that it wrote
    // its row, and still refuses when the row was changed meanwhile.
    void postUnderNoCount() {
        if (backend() != QLatin1String("embedded") && backend() != QLatin1String("tds"))
            QSKIP("SET NOCOUNT is Transact-SQL; this suite's ODBC driver speaks SQLite");
        db_->Run(workingTable);
        db_->Run({"set nocount on"});
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add(" SELECT * FROM worktable");
        query.Open();
        QVERIFY(query.Locate("saleinfo_ticketno", "T'2"));
        query.Edit();
        query.FieldByName("SeletedNO")->SetAsString("True");
        query.Post();
        QCOMPARE(db_->Rows("select ItemNO, SeletedNO from worktable order by ItemNO"),
                 (QStringList{"1|False", "2|True", "3|True"}));

        db_->Run({"update worktable set saleinfo_ticketno = 'changed' where ItemNO = 1"});
        QVERIFY(query.Locate("saleinfo_ticketno", "T-1"));
        query.Edit();
        query.FieldByName("SeletedNO")->SetAsString("True");
        QVERIFY(ErrorOf<EDatabaseError>([&] {
                    query.Post();
                }).startsWith(QLatin1String("Row cannot be located")));
        QCOMPARE(db_->Rows("select ItemNO, SeletedNO from worktable order by ItemNO"),
                 (QStringList{"1|False", "2|True", "3|True"}));
    }

    void postFindsRowByKeyWhenTableHasOne() {
        db_->Run({"create table tbl_x (id int primary key, name varchar(20), price float)",
                  "insert into tbl_x values (1, 'a', 1.5)", "insert into tbl_x values (2, 'b', 2.5)"});
        if (db_->connection.Backend()->KeyColumns("tbl_x").empty())
            QSKIP("this backend does not report primary keys; rows are found by their values");
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from tbl_x t where id >= 1 order by id");
        query.Open();
        query.Next();
        db_->sent.clear();
        query.Edit();
        query.FieldByName("name")->SetAsString("O'Neil");
        query.FieldByName("price")->SetAsString("");
        query.Next(); // leaving the row posts it
        QCOMPARE(db_->sent,
                 QStringList{"UPDATE tbl_x SET [name] = 'O''Neil', [price] = NULL WHERE [id] = 2"});
        QCOMPARE(db_->Rows("select id, name, price from tbl_x order by id"),
                 (QStringList{"1|a|1.5", "2|O'Neil|"}));
    }

    void editingNeedsOneBaseTable() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add(
            "select a.ItemNO, b.SeletedNO from worktable a join worktable b on a.ItemNO = b.ItemNO");
        query.Open();
        query.Edit();
        query.FieldByName("SeletedNO")->SetAsString("True");
        QVERIFY(ErrorOf<EDatabaseError>([&] {
                    query.Post();
                }).startsWith(QLatin1String("Cannot write the row back")));
        QVERIFY(db_->sent.size() == 1); // only the open
        QCOMPARE(toQString(query.FieldByName("SeletedNO")->AsString()), QStringLiteral("False"));
    }

    void writingWrongTextToATypedFieldIsRefused() {
        db_->Run(workingTable);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        query.SQL()->Add("select * from worktable");
        query.Open();
        QVERIFY(ErrorOf<EDatabaseError>([&] {
                    query.FieldByName("SeletedNO")->SetAsString("True");
                }).startsWith(QLatin1String("Dataset not in edit or insert mode")));
        query.Edit();
        QCOMPARE(ErrorOf<EConvertError>([&] { query.FieldByName("SeletedNO")->SetAsString("Maybe"); }),
                 QStringLiteral("'Maybe' is not a valid boolean value"));
        QCOMPARE(ErrorOf<EConvertError>([&] { query.FieldByName("ItemNO")->SetAsString("1; drop table x"); }),
                 QStringLiteral("'1; drop table x' is not a valid integer value"));
        query.Cancel();
        QCOMPARE(query.State(), TDataSetState::dsBrowse);
    }

    void transactionsCommitAndRollBack() {
        db_->Run({"create table t (n int)"});
        QVERIFY(!db_->connection.InTransaction());
        db_->connection.BeginTrans();
        QVERIFY(db_->connection.InTransaction());
        db_->connection.Execute("insert into t values (1)");
        db_->connection.RollbackTrans();
        QVERIFY(!db_->connection.InTransaction());
        db_->connection.BeginTrans();
        db_->connection.Execute("insert into t values (2)");
        db_->connection.CommitTrans();
        QVERIFY(!db_->connection.InTransaction());

        QCOMPARE(db_->sent,
                 (QStringList{"BEGIN TRANSACTION", "insert into t values (1)", "ROLLBACK TRANSACTION",
                              "BEGIN TRANSACTION", "insert into t values (2)", "COMMIT TRANSACTION"}));
        QCOMPARE(db_->Rows("select n from t"), QStringList{"2"});
        QVERIFY(ErrorOf<EDatabaseError>([&] { db_->connection.CommitTrans(); }).contains("no transaction"));
        QCOMPARE(db_->sent.size(), 6);
    }

private:
    std::unique_ptr<DataFixture> db_;
};

QTEST_GUILESS_MAIN(QueryTest)
#include "tst_query.moc"
