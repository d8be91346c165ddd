// tsql-server through the FreeTDS ODBC driver called directly: what SQLRowCount, SQLMoreResults
// and prepared statements see of its replies, as they see SQL Server's.
#include "support/TdsServer.h"

#include "tsql/Engine.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace {

// Deleter that carries the handle type, because SQLFreeHandle needs it; a Handle frees its ODBC
// handle when it goes out of scope.
struct HandleFree {
    SQLSMALLINT type;
    void operator()(SQLHANDLE handle) const { SQLFreeHandle(type, handle); }
};
using Handle = std::unique_ptr<void, HandleFree>;

// Any allocation failure aborts the whole test run through qFatal, so callers never receive an
// empty Handle.
Handle allocate(SQLSMALLINT type, SQLHANDLE parent) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle)))
        qFatal("SQLAllocHandle(%d) failed", type);
    return Handle(handle, HandleFree{type});
}

// The native error (the server's message number) of a failed call.
int nativeError(SQLHANDLE statement) {
    // Five characters of SQLSTATE plus the terminator; the state and text are fetched only because
    // SQLGetDiagRec fills them.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[512] = {};
    SQLSMALLINT length = 0;
    // Only the first diagnostic record is read and the return code is ignored; with no record,
    // native stays 0.
    SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, text, sizeof text, &length);
    return native;
}

// One connection through the FreeTDS ODBC driver.
class OdbcClient {
public:
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it, so the body runs in this order.
    explicit OdbcClient(const QString& connectionString)
        : environment_(allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE)) {
        SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0);
        connection_ = allocate(SQL_HANDLE_DBC, environment_.get());
        // The byte array is held in a local so its buffer stays valid for the whole
        // SQLDriverConnect call.
        QByteArray text = connectionString.toUtf8();
        const SQLRETURN rc =
            SQLDriverConnect(connection_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                             static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // SQL_SUCCESS_WITH_INFO counts as connected; only outright failure stops the run.
        if (!SQL_SUCCEEDED(rc))
            qFatal("cannot connect through FreeTDS ODBC with %s", text.constData());
    }

    // Each call gives a new statement handle that the caller owns.
    Handle statement() { return allocate(SQL_HANDLE_STMT, connection_.get()); }

    // What a batch's reply gives, result by result: "rows:V,V" (first column of each row),
    // "count:N" (SQLRowCount of a result without columns), "error:N", "no data".
    QStringList run(const QString& sql) {
        // The statement is freed when run returns, after results has walked every result of the
        // batch.
        Handle statement = this->statement();
        QByteArray text = sql.toUtf8();
        return results(statement.get(),
                       SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLINTEGER>(text.size())));
    }

    // Starts from the return code of the execute call, then follows SQLMoreResults, adding exactly
    // one entry per result. An error from SQLMoreResults is recorded on the next pass and the walk
    // goes on; only SQL_NO_DATA stops it, and the guard caps it at 100 entries. For example, "an
    // error that ends the batch" gives count:1, then error:208, then SQL_NO_DATA.
    static QStringList results(SQLHSTMT statement, SQLRETURN rc) {
        QStringList seen;
        for (int guard = 0; guard < 100; ++guard) {
            if (rc == SQL_NO_DATA) {
                seen << QStringLiteral("no data");
            } else if (!SQL_SUCCEEDED(rc)) {
                seen << QStringLiteral("error:%1").arg(nativeError(statement));
            } else {
                SQLSMALLINT columns = 0;
                SQLNumResultCols(statement, &columns);
                // A result without columns is taken to be a row count, whatever statement produced
                // it.
                if (columns > 0) {
                    QStringList values;
                    while (SQL_SUCCEEDED(SQLFetch(statement))) {
                        // Only the first column is read, into 256 bytes, so longer values come
                        // back cut short.
                        char value[256] = {};
                        SQLLEN length = 0;
                        SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof value, &length);
                        values << (length == SQL_NULL_DATA ? QStringLiteral("NULL")
                                                           : QString::fromUtf8(value));
                    }
                    seen << QStringLiteral("rows:") + values.join(u',');
                } else {
                    // If SQLRowCount fails, the -1 is reported as "count:-1".
                    SQLLEN count = -1;
                    SQLRowCount(statement, &count);
                    seen << QStringLiteral("count:%1").arg(count);
                }
            }
            rc = SQLMoreResults(statement);
            if (rc == SQL_NO_DATA)
                break;
        }
        return seen;
    }

private:
    // Declared before connection_, so it is destroyed after it: the connection is freed before its
    // environment.
    Handle environment_;
    // Empty until the constructor body assigns it; a null unique_ptr never calls the deleter.
    Handle connection_{nullptr, HandleFree{SQL_HANDLE_DBC}};
};

} // namespace

class TdsOdbcTest : public QObject {
    Q_OBJECT

private:
    // Holds the database file for the life of the test case.
    QTemporaryDir dir_;
    QString database_;
    std::unique_ptr<TdsServer> server_;
    std::unique_ptr<OdbcClient> client_;

    // Opens its own Session straight on the database file, not through the server, and reads the
    // first cell of the first result set; a value that is neither int64 nor string would throw.
    QString scalar(const QString& sql) {
        const tsql::BatchResult result =
            tsql::Session::open(database_.toStdString())->execute(sql.toStdString());
        const tsql::Value& v = result.resultSets.at(0).rows.at(0).at(0);
        return std::holds_alternative<std::int64_t>(v) ? QString::number(std::get<std::int64_t>(v))
                                                       : QString::fromStdString(std::get<std::string>(v));
    }

private slots:
    // Seeds four seats priced 10, 20, 30 and 40, a total of 100, which later checks rely on.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        database_ = dir_.filePath(QStringLiteral("odbc.db"));
        tsql::Session::open(database_.toStdString())
            ->execute(
                "create table seat (n int primary key, name nvarchar(20), price money); "
                "insert into seat values (1, N'一', 10), (2, N'二', 20), (3, N'三', 30), (4, N'四', 40)");
        server_ = std::make_unique<TdsServer>(database_);
        client_ = std::make_unique<OdbcClient>(server_->OdbcConnectionString());
    }

    // The client is dropped first so its ODBC connection closes before the server stops.
    void cleanupTestCase() {
        client_.reset();
        QVERIFY(server_->Stop());
    }

    // Each statement of a batch is a result of its own: SQLRowCount gives its count, SQLMoreResults
    // moves on; an error that ends only its statement comes in its place and the batch goes on.
    void resultsPerStatement_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // Row counts in order: n < 3 matches 2, n > 2 selects 3 and 4, n = 99 deletes none, and
        // the last update touches all 4.
        QTest::newRow("counts and a result set")
            << "update seat set price = price where n < 3; select n from seat where n > 2 order by n; "
               "delete from seat where n = 99; update seat set price = price"
            << QStringList{"count:2", "rows:3,4", "count:0", "count:4"};
        // Neither the set statements nor the update under nocount produce a result, so only three
        // entries remain.
        QTest::newRow("no count under nocount")
            << "update seat set price = price where n < 3; set nocount on; update seat set price = price; "
               "set nocount off; update seat set price = price where n = 1; select count(*) from seat"
            << QStringList{"count:2", "count:1", "rows:4"};
        // The duplicate key 1 fails with 2627 and raiserror at severity 16 with 50000; neither
        // stops the batch, so n < 4 still counts 3.
        QTest::newRow("errors in their places")
            << "select n from seat where n = 1; insert into seat values (1, N'x', 0); select 2; "
               "raiserror('stop', 16, 1); update seat set price = price where n < 4"
            << QStringList{"rows:1", "error:2627", "rows:2", "error:50000", "count:3"};
        // A missing object (208) ends the batch, so "select 1" never runs.
        QTest::newRow("an error that ends the batch")
            << "update seat set price = price where n = 2; select * from nosuch; select 1"
            << QStringList{"count:1", "error:208"};
    }

    void resultsPerStatement() {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        QCOMPARE(client_->run(sql).join(QStringLiteral(" | ")), expected.join(QStringLiteral(" | ")));
        // Four rows remain after every data row: the duplicate insert fails and the delete matches
        // nothing.
        QCOMPARE(scalar("select count(*) from seat"), QStringLiteral("4"));
    }

    // SQLPrepare with parameters, executed again and again (FreeTDS prepares on the server and
    // then executes by handle): each execution sees its own values, and a prepared write changes
    // the row it names.
    void preparedStatementsTakeEachValue() {
        Handle query = client_->statement();
        QByteArray sql("select name from seat where n = ?");
        QVERIFY(SQL_SUCCEEDED(SQLPrepare(query.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)));
        SQLINTEGER n = 0;
        // n is bound by address, so assigning it in the loop changes the value each SQLExecute
        // sends.
        SQLLEN indicator = 0;
        QVERIFY(SQL_SUCCEEDED(SQLBindParameter(query.get(), 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                               &n, 0, &indicator)));
        const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
        for (n = 1; n <= 3; ++n) {
            QCOMPARE(OdbcClient::results(query.get(), SQLExecute(query.get())),
                     QStringList{QStringLiteral("rows:") + names[n - 1]});
            // SQL_CLOSE closes the cursor so the prepared statement can run again; the preparation
            // and bindings are kept.
            SQLFreeStmt(query.get(), SQL_CLOSE);
        }

        Handle write = client_->statement();
        QByteArray update("update seat set price = price + ? where n = ?");
        QVERIFY(SQL_SUCCEEDED(SQLPrepare(write.get(), reinterpret_cast<SQLCHAR*>(update.data()), SQL_NTS)));
        SQLINTEGER add = 0;
        SQLINTEGER which = 0;
        SQLLEN lengths[2] = {};
        SQLBindParameter(write.get(), 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &add, 0,
                         &lengths[0]);
        SQLBindParameter(write.get(), 2, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &which, 0,
                         &lengths[1]);
        // Row 99 does not exist, so that update must report count:0 rather than an error or "no
        // data".
        for (const auto& [amount, row] : {std::pair{5, 1}, std::pair{7, 2}, std::pair{1000, 99}}) {
            add = amount;
            which = row;
            QCOMPARE(OdbcClient::results(write.get(), SQLExecute(write.get())),
                     QStringList{row == 99 ? QStringLiteral("count:0") : QStringLiteral("count:1")});
            SQLFreeStmt(write.get(), SQL_CLOSE);
        }
        // 100 + 5 + 7 = 112; the thousand aimed at row 99 changed nothing.
        QCOMPARE(scalar("select cast(sum(price) as int) from seat"), QStringLiteral("112"));
        // Seat 2 went from 20 to 27.
        QCOMPARE(scalar("select cast(price as int) from seat where n = 2"), QStringLiteral("27"));
        // Puts seats 1 and 2 back to their seeded prices so later tests see the starting total of
        // 100 again.
        tsql::Session::open(database_.toStdString())
            ->execute("update seat set price = 10 where n = 1; update seat set price = 20 where n = 2");
    }

    // Procedures the server does not have are refused with SQL Server's 2812.
    void unknownProceduresAreRefused() {
        // The ODBC call escape asks for a procedure the server lacks; the "select 1" after it
        // shows the connection is still usable.
        QCOMPARE(client_->run(QStringLiteral("{call sp_who}")), QStringList{QStringLiteral("error:2812")});
        QCOMPARE(client_->run(QStringLiteral("select 1")), QStringList{QStringLiteral("rows:1")});
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TdsOdbcTest)
#include "tst_tdsodbc.moc"
