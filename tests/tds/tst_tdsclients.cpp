// tsql-server through clients written elsewhere: FreeTDS's tsql and bsqldb, and python3-tds. Their
// results must equal what the embedded engine returns for the same statements on the same file.
#include "database/DatabaseBuilder.h"
#include "support/TdsServer.h"

#include "tsql/Engine.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

// With TOV_SOURCE_DIR unset, the path starts at /tests/tds/ in the filesystem root, and the script
// or setup file is not found.
QString sourceFile(const QString& name) {
    return qEnvironmentVariable("TOV_SOURCE_DIR") + QStringLiteral("/tests/tds/") + name;
}

// The text form the Python helper prints, for a value read by the embedded engine.
QString text(const tsql::Value& value) {
    // Each alternative of tsql::Value gets the same text the helper prints: NULL, integers in
    // decimal, decimals by their own toString, strings as UTF-8. Whatever alternative remains is
    // taken as bytes and printed as 0x followed by upper-case hex.
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("NULL");
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>) {
                // %.6g keeps six significant digits, so 2.5 prints as "2.5" and 1234567.0 as
                // "1.23457e+06". A double therefore compares as text only at that precision.
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.6g", v);
                return QString::fromLatin1(buffer);
            } else if constexpr (std::is_same_v<T, tsql::Decimal>)
                return QString::fromStdString(v.toString());
            else if constexpr (std::is_same_v<T, std::string>)
                return QString::fromStdString(v);
            else
                return QStringLiteral("0x") +
                       QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()))
                           .toHex()
                           .toUpper();
        },
        value);
}

// Builds one {"columns", "rows"} object per result set, with every value turned to text by text().
// This is the shape the helper puts under "sets", so QCOMPARE on whole objects compares names, row
// order and values together.
QJsonArray embeddedSets(const tsql::BatchResult& result) {
    QJsonArray sets;
    for (const tsql::ResultSet& rs : result.resultSets) {
        QJsonArray columns, rows;
        for (const tsql::Column& c : rs.columns)
            columns.append(QString::fromStdString(c.name));
        for (const auto& row : rs.rows) {
            QJsonArray values;
            for (const tsql::Value& v : row)
                values.append(text(v));
            rows.append(values);
        }
        sets.append(QJsonObject{{"columns", columns}, {"rows", rows}});
    }
    return sets;
}

// A plain socket connected to the server; -1 when the connection failed.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<quint16>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // The 15-second receive timeout bounds receiveAndClose: if the server never closes the socket,
    // recv returns -1 instead of blocking, and the comparisons with 0 fail rather than hang.
    timeval timeout{15, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// What recv returns on the socket (0: the server closed it), then closes it.
ssize_t receiveAndClose(int fd) {
    char buffer[64];
    // recv gives 0 on an orderly close by the server, -1 on timeout or error, and a positive count
    // if the server sent bytes. Only 0 passes the checks that use it.
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    return got;
}

} // namespace

// One temporary folder holds the shared database file, served by server_ for the whole suite from
// initTestCase on. Slots reach it through python3-tds or FreeTDS programs and read the file back
// with embedded(). Some slots start their own TdsServer on another file in the same folder, so the
// shared data stays as the setup script made it.
class TdsClientsTest : public QObject {
    Q_OBJECT

private:
    // Holds test.db, freetds.conf, the certificate files and the extra databases; all are removed
    // with the folder.
    QTemporaryDir dir_;
    QString database_;
    std::unique_ptr<TdsServer> server_;

    // Batches through python3-tds on one connection; one JSON object per batch.
    QList<QJsonObject> python(const QJsonArray& batches, const QString& password = TdsServer::Password()) {
        // Sends the helper script the port, login and password as arguments and every batch as one
        // JSON document on standard input. Closing the write channel tells it the input is
        // complete. After 180 seconds qFatal ends the whole run. Each non-empty output line is one
        // JSON object; on a count mismatch standard error is printed, and the short list is still
        // returned for the caller's checks to fail on.
        QProcess process;
        process.start(
            QStringLiteral(PYTHON_PATH),
            {sourceFile("pytds_batches.py"), QString::number(server_->Port()), TdsServer::Login(), password});
        process.write(QJsonDocument(batches).toJson());
        process.closeWriteChannel();
        if (!process.waitForFinished(180000))
            qFatal("python3-tds did not finish");
        QList<QJsonObject> results;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                results << QJsonDocument::fromJson(line).object();
        if (results.size() != batches.size())
            qWarning().noquote() << process.readAllStandardError();
        return results;
    }

    QJsonObject python(const QString& sql) {
        const QList<QJsonObject> results = python(QJsonArray{QJsonObject{{"sql", sql}}});
        // value(0) yields an empty object when the helper printed nothing. Checks on "error" or
        // "sets" then see absent keys and fail on sizes or values.
        return results.value(0);
    }

    // A FreeTDS configuration naming this server "test" (and extra servers), for tsql -S and
    // bsqldb -S.
    QProcessEnvironment freetdsEnvironment(const QString& more = {}) {
        // The file is rewritten and truncated on each call, so servers added by an earlier call
        // are gone. The extra sections follow the [test] section. The UTF-8 client charset lets
        // the Chinese literals reach the programs' output unchanged.
        const QString conf = dir_.filePath(QStringLiteral("freetds.conf"));
        QFile file(conf);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QStringLiteral("[test]\n\thost = 127.0.0.1\n\tport = %1\n\ttds version = 7.4\n"
                                  "\tclient charset = UTF-8\n")
                       .arg(server_->Port())
                       .toUtf8() +
                   more.toUtf8());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FREETDSCONF"), conf);
        return environment;
    }

    // Runs a FreeTDS command-line program with input on standard input; its output.
    QString freetds(const QString& program, const QStringList& arguments, const QByteArray& input,
                    int* exitCode = nullptr, const QString& moreServers = {}) {
        // Merging both channels gives the callers one text to search for rows and "Msg" lines
        // alike. The exit code is stored only when a pointer is given.
        QProcess process;
        process.setProcessEnvironment(freetdsEnvironment(moreServers));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            qFatal("%s did not finish", qPrintable(program));
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAll());
    }

    tsql::BatchResult embedded(const QString& sql) {
        // A new session is opened on the file for each call and lives only for this statement, so
        // each read sees the file as the server has left it.
        return tsql::Session::open(database_.toStdString())->execute(sql.toStdString());
    }

private slots:
    // The server starts on the still-empty file, and FreeTDS's tsql runs the setup script quietly
    // (-o q). Errors would show as "Msg " lines, so their absence and the 300 rows of sale read
    // straight from the file confirm that the setup arrived.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        database_ = dir_.filePath(QStringLiteral("test.db"));
        server_ = std::make_unique<TdsServer>(database_);
        // FreeTDS's tsql runs the setup script, GO-separated batches included.
        QFile script(sourceFile("setup.sql"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        int exitCode = -1;
        const QString output =
            freetds(QStringLiteral("tsql"),
                    {"-S", "test", "-U", TdsServer::Login(), "-P", TdsServer::Password(), "-o", "q"},
                    script.readAll(), &exitCode);
        QVERIFY2(!output.contains(QStringLiteral("Msg ")), qPrintable(output));
        QCOMPARE(text(embedded("select count(*) from sale").resultSets.at(0).rows.at(0).at(0)),
                 QStringLiteral("300"));
    }

    // Stop is checked because it reports whether the server exited with 0 after SIGTERM.
    void cleanupTestCase() {
        // SIGTERM: the server closes its sessions and exits with 0.
        QVERIFY(server_->Stop());
    }

    // Result sets through python3-tds equal the embedded engine's on the same file.
    void pythonMatchesEmbedded_data() {
        // The cases cover the type table, Chinese text in both string kinds, several sets in one
        // reply, no rows, aggregates, a cross join large enough to span many packets, variables,
        // long replicated text and a temporary table within a single batch.
        QTest::addColumn<QString>("sql");
        QTest::newRow("every type") << "select * from typed order by id";
        QTest::newRow("chinese in nvarchar and varchar")
            << "select title, code from typed where title like N'中文%' or code = '中文'";
        QTest::newRow("several result sets") << "select id from typed where id < 3 order by id; "
                                                "select N'二' as b, 2.5 as c; select count(*) as n from sale";
        QTest::newRow("empty result") << "select id, title from typed where 1 = 0";
        QTest::newRow("computed values") << "select sum(amount) as total, avg(amount) as mean, max(name) as "
                                            "last, min(n) as first from sale";
        QTest::newRow("rows across many packets") << "select a.n, a.name, b.amount from sale a, sale b "
                                                     "where b.n < 20 order by a.n, b.n";
        QTest::newRow("variables")
            << "declare @x int = 5, @y nvarchar(10) = N'甲'; select @x + 1 as x, @y as y";
        QTest::newRow("long text") << "select replicate(N'长', 3000) as a, replicate('x', 7000) as b";
        QTest::newRow("temp table in one batch") << "select n, name into #few from sale where n < 5; "
                                                    "select * from #few order by n; drop table #few";
    }

    void pythonMatchesEmbedded() {
        QFETCH(QString, sql);
        const QJsonObject wire = python(sql);
        QVERIFY2(!wire.contains("error"), qPrintable(wire.value("message").toString()));
        const QJsonArray expected = embeddedSets(embedded(sql));
        // Every case returns at least one set, so an empty expectation would mean the embedded run
        // failed. It must not let an equally empty wire reply pass.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(wire.value("sets").toArray().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(wire.value("sets").toArray().at(i).toObject(), expected.at(i).toObject());
    }

    // Parameters go as an RPC to sp_executesql; each type arrives with its value.
    void pythonParameters() {
        // The helper fills each %s placeholder from "params" in order, and the values come back as
        // text. QJsonValue() travels as NULL and returns as "NULL".
        const QList<QJsonObject> results = python(QJsonArray{
            QJsonObject{{"sql", "select %s as i, %s as t, %s as d, %s as n, %s as big"},
                        {"params", QJsonArray{42, QStringLiteral("票务 'x'"), QStringLiteral("#12.345"),
                                              QJsonValue(), 9000000000.0}}}});
        // (A whole float travels as an integer in JSON, so python3-tds sends a bigint.)
        QCOMPARE(results.size(), 1);
        const QJsonArray row =
            results[0].value("sets").toArray().at(0).toObject().value("rows").toArray().at(0).toArray();
        QCOMPARE(row, (QJsonArray{"42", QStringLiteral("票务 'x'"), "12.345", "NULL", "9000000000"}));
        // A parameter compared with the varchar column code must find the same row the literal
        // '中文' finds in the setup data.
        const QJsonObject found =
            python(QJsonArray{QJsonObject{{"sql", "select title from typed where code = %s"},
                                          {"params", QJsonArray{QStringLiteral("中文")}}}})
                .value(0);
        QCOMPARE(found.value("sets").toArray().at(0).toObject().value("rows").toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("中文 ticket")}}));
        // A write with parameters reports its row count.
        const QJsonObject written =
            python(QJsonArray{QJsonObject{{"sql", "update sale set amount = amount where n < %s"},
                                          {"params", QJsonArray{4}}}})
                .value(0);
        // sale's n starts at 0, so n < 4 updates 0, 1, 2 and 3, which makes four rows.
        QCOMPARE(written.value("rowcount").toInt(), 4);
    }

    // Errors carry SQL Server's numbers.
    void pythonErrors_data() {
        // The numbers are SQL Server's: 208 for an unknown object, 207 for an unknown column, 102
        // for a syntax error, 50000 for raiserror with a message text, and 229 for a denied
        // permission. Every statement that touches tds_logins is refused, in any position within
        // the statement.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::newRow("invalid object") << "select * from nosuch" << 208;
        QTest::newRow("invalid column") << "select nosuch from typed" << 207;
        QTest::newRow("syntax") << "select from where" << 102;
        QTest::newRow("raised") << "raiserror('stop here', 16, 1)" << 50000;
        // The logins are the server's: no client statement reads or changes them.
        QTest::newRow("logins read") << "select * from tds_logins" << 229;
        QTest::newRow("logins counted")
            << "select count(*) from typed where exists (select 1 from tds_logins)" << 229;
        QTest::newRow("logins changed") << "update tds_logins set password_hash = 'x'" << 229;
        QTest::newRow("logins emptied") << "delete from tds_logins" << 229;
        QTest::newRow("logins dropped") << "drop table tds_logins" << 229;
        QTest::newRow("logins copied")
            << "create table #v (n int); insert into #v select count(*) from tds_logins" << 229;
    }

    // After each refused statement the file still holds exactly one login, read directly by the
    // engine.
    void pythonErrors() {
        QFETCH(QString, sql);
        QFETCH(int, number);
        const QJsonObject result = python(sql);
        QCOMPARE(result.value("error").toInt(), number);
        QVERIFY(!result.value("message").toString().isEmpty());
        // The login table is whole: its one login still logs in.
        QCOMPARE(text(embedded("select count(*) from tds_logins").resultSets.at(0).rows.at(0).at(0)),
                 QStringLiteral("1"));
    }

    // A transaction spans batches: rolled back it leaves no row, committed its row stays.
    void pythonTransactions() {
        // Within the helper's connection the first insert is visible to its own count (1), and
        // "commit": false then rolls it back. The second insert and the update are committed, so
        // only row 1001, with amount 3, is left in the file. The rollback and commit replies are
        // not checked.
        const QString count = QStringLiteral("select count(*) from sale where n >= 1000");
        const QList<QJsonObject> results = python(QJsonArray{
            QJsonObject{{"sql", "insert into sale values (1000, N'回滚', 1)"}},
            QJsonObject{{"sql", count}},
            QJsonObject{{"commit", false}},
            QJsonObject{{"sql", "insert into sale values (1001, N'提交', 2)"}},
            QJsonObject{{"sql", "update sale set amount = 3 where n = 1001"}},
            QJsonObject{{"commit", true}},
        });
        QCOMPARE(results.size(), 6);
        QCOMPARE(results[0].value("rowcount").toInt(), 1);
        QCOMPARE(results[1].value("sets").toArray().at(0).toObject().value("rows").toArray(),
                 (QJsonArray{QJsonArray{"1"}}));
        QCOMPARE(results[4].value("rowcount").toInt(), 1);
        const tsql::BatchResult after = embedded("select n, name, amount from sale where n >= 1000");
        QCOMPARE(after.resultSets.at(0).rows.size(), std::size_t{1});
        QCOMPARE(text(after.resultSets[0].rows[0][1]), QStringLiteral("提交"));
        QCOMPARE(text(after.resultSets[0].rows[0][2]), QStringLiteral("3"));
        // Removes the committed row so that sale again holds only the setup's rows for the slots
        // that follow.
        embedded("delete from sale where n >= 1000");
    }

    // Row counts of writes come with DONE, and not while SET NOCOUNT ON is in force (which lasts
    // across batches until SET NOCOUNT OFF).
    void pythonRowCountsHonourNoCount() {
        // Worked counts: n < 7 reports 7. SET NOCOUNT ON turns the counts of both next updates
        // into -1, the helper's value for no count. After SET NOCOUNT OFF, n < 3 reports 3 again.
        const QList<QJsonObject> results = python(QJsonArray{
            QJsonObject{{"sql", "update sale set amount = amount where n < 7"}},
            QJsonObject{{"sql", "set nocount on; update sale set amount = amount where n < 5"}},
            QJsonObject{{"sql", "update sale set amount = amount where n < 4"}},
            QJsonObject{{"sql", "set nocount off"}},
            QJsonObject{{"sql", "update sale set amount = amount where n < 3"}},
            QJsonObject{{"commit", true}},
        });
        QCOMPARE(results.size(), 6);
        QCOMPARE(results[0].value("rowcount").toInt(), 7);
        QCOMPARE(results[1].value("rowcount").toInt(), -1);
        QCOMPARE(results[2].value("rowcount").toInt(), -1);
        QCOMPARE(results[4].value("rowcount").toInt(), 3);
    }

    // A batch's reply carries, in order, each statement's result set or row count and every
    // error: one that ended its statement and the batch went on, and one that ended the batch.
    void pythonRepliesInOrder_data() {
        // With "events" the helper lists what the reply carried, in order: a count, a set, or an
        // error number. The duplicate key (2627) and raiserror at severity 16 end only their
        // statement. The unknown table (208) ends the batch, so "select 3" never appears.
        // Statements that create or drop give no event, and neither do updates under NOCOUNT.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("counts per statement")
            << "update sale set amount = amount where n < 3; delete from sale where n = -1; "
               "select n from sale where n < 2 order by n; update sale set amount = amount where n < 5"
            << R"([{"count":3},{"count":0},{"columns":["n"],"rows":[["0"],["1"]]},{"count":5}])";
        QTest::newRow("nocount in the middle")
            << "update sale set amount = amount where n < 3; set nocount on; "
               "update sale set amount = amount where n < 4; select 1 as one; set nocount off; "
               "update sale set amount = amount where n < 5"
            << R"([{"count":3},{"columns":["one"],"rows":[["1"]]},{"count":5}])";
        QTest::newRow("every error in its place")
            << "create table #k (id int primary key); insert into #k values (1); insert into #k values (1); "
               "select id from #k; raiserror('second', 16, 1); select 2 as two; drop table #k"
            << R"([{"count":1},{"error":2627},{"columns":["id"],"rows":[["1"]]},{"error":50000},)"
               R"({"columns":["two"],"rows":[["2"]]}])";
        QTest::newRow("an error that ends the batch")
            << "select n from sale where n = 1; raiserror('first', 16, 1); select * from nosuch; select 3"
            << R"([{"columns":["n"],"rows":[["1"]]},{"error":50000},{"error":208}])";
    }

    // QJsonObject keeps its keys sorted, so "columns" comes before "rows" in the compact text
    // whatever order the helper printed them in.
    void pythonRepliesInOrder() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QJsonObject result = python(QJsonArray{QJsonObject{{"sql", sql}, {"events", true}}}).value(0);
        QCOMPARE(
            QString::fromUtf8(QJsonDocument(result.value("events").toArray()).toJson(QJsonDocument::Compact)),
            expected);
    }

    // FreeTDS's tsql shows every error of a batch and the rows of the statements around them
    // (it prints messages and rows on separate channels: their order is checked above).
    void tsqlShowsEveryError() {
        // Five statements on separate lines form one batch, ended by go. Both raiserror messages
        // must appear among the three result rows, each exactly once.
        const QString output = freetds(QStringLiteral("tsql"),
                                       {"-S", "test", "-U", TdsServer::Login(), "-P", TdsServer::Password()},
                                       "select N'甲' as a\nraiserror('first', 16, 1)\nselect N'乙' as b\n"
                                       "raiserror('second', 16, 2)\nselect N'丙' as c\ngo\n");
        for (const QString& part : {QStringLiteral("甲"), QStringLiteral("\"first\""), QStringLiteral("乙"),
                                    QStringLiteral("\"second\""), QStringLiteral("丙")})
            QVERIFY2(output.contains(part), qPrintable(part + " missing in: " + output));
        QCOMPARE(output.count(QStringLiteral("Msg 50000")), 2);
    }

    // ATTENTION cancels a batch while its rows stream: the statement after the long query never
    // runs, and the connection serves the next batch.
    void pythonCancelsARunningBatch() {
        // With "cancel" the helper sends ATTENTION while rows arrive. The cross join yields 300 ×
        // 300 × 10 = 900000 rows, so it is still streaming when the cancel goes out. Row 2000 must
        // be absent both over the same connection and in the file.
        const QList<QJsonObject> results = python(QJsonArray{
            QJsonObject{{"sql", "select a.n, b.n, c.n from sale a, sale b, sale c where c.n < 10; "
                                "insert into sale values (2000, N'取消', 0)"},
                        {"cancel", true}},
            QJsonObject{{"sql", "select count(*) as n from sale where n = 2000"}},
            QJsonObject{{"commit", true}},
        });
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0].value("cancelled").toArray().size(), 3);
        QCOMPARE(results[1].value("sets").toArray().at(0).toObject().value("rows").toArray(),
                 (QJsonArray{QJsonArray{"0"}}));
        QCOMPARE(text(embedded("select count(*) from sale where n = 2000").resultSets.at(0).rows.at(0).at(0)),
                 QStringLiteral("0"));
    }

    // ATTENTION also stops a statement that sends nothing while it runs: a long count or a long
    // write. The write is rolled back, the statement after it never runs, and the connection
    // serves the next batch.
    void pythonCancelsALongStatement_data() {
        // After half a second the helper sends ATTENTION. The count runs over 300⁴ row
        // combinations and the write inserts 300³ rows, neither sending anything before it ends.
        // The loop never ends by its own condition while @i stays non-negative.
        QTest::addColumn<QString>("sql");
        QTest::newRow("a count") << "select count(*) from sale a, sale b, sale c, sale d; "
                                    "insert into sale values (3000, N'取消', 0)";
        QTest::newRow("a write")
            << "insert into sale select 3000 + a.n, N'多', 0 from sale a, sale b, sale c";
        QTest::newRow("a loop") << "declare @i int = 0; while @i >= 0 set @i = @i + 1; "
                                   "insert into sale values (3000, N'取消', 0)";
    }

    // Under 30 seconds shows that ATTENTION stopped the statement rather than the statement
    // finishing. Zero rows with n >= 3000 shows that the write was rolled back and that the insert
    // after it never ran.
    void pythonCancelsALongStatement() {
        QFETCH(QString, sql);
        const QList<QJsonObject> results = python(QJsonArray{
            QJsonObject{{"sql", sql}, {"cancelAfter", 0.5}},
            QJsonObject{{"sql", "select count(*) as n from sale where n >= 3000"}},
        });
        QCOMPARE(results.size(), 2);
        QVERIFY2(results[0].value("attention").toBool(), qPrintable(QJsonDocument(results[0]).toJson()));
        QVERIFY2(results[0].value("seconds").toDouble() < 30, qPrintable(QJsonDocument(results[0]).toJson()));
        QCOMPARE(results[1].value("sets").toArray().at(0).toObject().value("rows").toArray(),
                 (QJsonArray{QJsonArray{"0"}}));
        QCOMPARE(
            text(embedded("select count(*) from sale where n >= 3000").resultSets.at(0).rows.at(0).at(0)),
            QStringLiteral("0"));
    }

    // The ticketing database's scripts run through FreeTDS's tsql, and build what the embedded
    // builder builds from them: the same objects and the same demo rows.
    void databaseScriptsRunThroughTsql() {
        // The scripts run in name order on their own server and file, with a [scripts] section
        // added to the FreeTDS configuration. Any "Msg " line fails the slot and names the script.
        const QString served = dir_.filePath(QStringLiteral("scripts.db"));
        TdsServer server(served);
        const QString scripts = qEnvironmentVariable("TOV_SOURCE_DIR") + QStringLiteral("/database");
        const QStringList files = QDir(scripts).entryList({"*.sql"}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        const QString conf =
            QStringLiteral("[scripts]\n\thost = 127.0.0.1\n\tport = %1\n\ttds version = 7.4\n"
                           "\tclient charset = UTF-8\n")
                .arg(server.Port());
        for (const QString& name : files) {
            QFile script(scripts + "/" + name);
            QVERIFY(script.open(QIODevice::ReadOnly));
            int exitCode = -1;
            const QString output =
                freetds(QStringLiteral("tsql"),
                        {"-S", "scripts", "-U", TdsServer::Login(), "-P", TdsServer::Password(), "-o", "q"},
                        script.readAll(), &exitCode, conf);
            QVERIFY2(!output.contains(QStringLiteral("Msg ")), qPrintable(name + ": " + output));
        }
        // The server is stopped before the served file is opened directly by the engine.
        QVERIFY(server.Stop());

        const QString built = dir_.filePath(QStringLiteral("built.db"));
        // The builder's return value is released at once, so that only the finished file remains
        // to read.
        ticketdb::createTicketingDatabase(built.toStdString(), scripts.toStdString(), true).reset();
        // tds_logins, the server's own login table, is left out, so the comparison covers only
        // what the scripts create.
        const QString objects =
            QStringLiteral("select name, type from sys.objects where name <> 'tds_logins' order by name");
        const QString rows = QStringLiteral("select (select count(*) from tbl_saleinfo) as sales, "
                                            "(select count(*) from tbl_sysuser) as users, "
                                            "(select sum(SaleInfo_TotalPrice) from tbl_saleinfo) as total");
        for (const QString& sql : {objects, rows}) {
            const QJsonArray fromScripts =
                embeddedSets(tsql::Session::open(served.toStdString())->execute(sql.toStdString()));
            const QJsonArray fromBuilder =
                embeddedSets(tsql::Session::open(built.toStdString())->execute(sql.toStdString()));
            QCOMPARE(fromScripts, fromBuilder);
            // Non-empty first sets keep the comparison from passing on two empty files.
            QVERIFY(!fromScripts.at(0).toObject().value("rows").toArray().isEmpty());
        }
    }

    // A wrong password is refused with 18456; the right one still works afterwards.
    void wrongPasswordIsRefused() {
        // An inline python3-tds script prints only the error number of the refused login. 18456 is
        // SQL Server's number for a failed login. A normal query afterwards shows the server still
        // accepts the right password.
        QProcess process;
        process.start(
            QStringLiteral(PYTHON_PATH),
            {"-c", QStringLiteral("import pytds\ntry:\n pytds.connect(server='127.0.0.1', port=%1, "
                                  "user='%2', password='wrong')\nexcept pytds.Error as e:\n print(e.number)")
                       .arg(server_->Port())
                       .arg(TdsServer::Login())});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray("18456"));
        QCOMPARE(python("select 1 as one").value("sets").toArray().size(), 1);
    }

    // FreeTDS's tsql shows a result's row count; PRINT arrives as a message.
    void tsqlRowCountsAndNoCount() {
        // Two batches separated by go. The seven rows n = 0 to 6 produce tsql's "(7 rows
        // affected)", and the PRINT text arrives as a message in the merged output.
        const QString output = freetds(QStringLiteral("tsql"),
                                       {"-S", "test", "-U", TdsServer::Login(), "-P", TdsServer::Password()},
                                       "select n from sale where n < 7\ngo\nprint N'打印'\ngo\n");
        QVERIFY2(output.contains(QStringLiteral("(7 rows affected)")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("打印")), qPrintable(output));
    }

    // FreeTDS's bsqldb runs a query from standard input and prints its rows.
    void bsqldbRunsQueries() {
        // With -q bsqldb prints rows without headers. The price of row 1 must appear with its two
        // decimals, 12.50.
        int exitCode = -1;
        const QString output =
            freetds(QStringLiteral("bsqldb"),
                    {"-S", "test", "-U", TdsServer::Login(), "-P", TdsServer::Password(), "-q"},
                    "select id, title, price from typed where id = 1\ngo\n", &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(output.contains(QStringLiteral("门票")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("12.50")), qPrintable(output));
    }

    // With a certificate the whole connection is encrypted (FreeTDS requiring encryption gets
    // its rows); a client that cannot encrypt is refused.
    void tlsEncryptsTheConnection() {
        // A self-signed certificate valid for one day. -nodes leaves the key without a passphrase,
        // so the server can read it without a prompt.
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=localhost", "-keyout", dir_.filePath("key.pem"), "-out",
                       dir_.filePath("cert.pem")});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        TdsServer encrypted(dir_.filePath(QStringLiteral("tls.db")),
                            {"--cert", dir_.filePath("cert.pem"), "--key", dir_.filePath("key.pem")});
        // Both sections point at the same port. [tls] requires encryption and [plain] turns it
        // off, so the only difference is whether the client can encrypt.
        const QString servers =
            QStringLiteral("[tls]\n\thost = 127.0.0.1\n\tport = %1\n\ttds version = 7.4\n"
                           "\tclient charset = UTF-8\n\tencryption = require\n"
                           "[plain]\n\thost = 127.0.0.1\n\tport = %1\n\ttds version = 7.4\n"
                           "\tencryption = off\n")
                .arg(encrypted.Port());
        const QStringList login{"-U", TdsServer::Login(), "-P", TdsServer::Password()};
        const QString output = freetds(QStringLiteral("tsql"), QStringList{"-S", "tls"} + login,
                                       "select N'加密' as word, 6 * 7 as n\ngo\n", nullptr, servers);
        // tsql separates columns with a tab, so the word and 6 × 7 show as 加密 and 42 on one line.
        QVERIFY2(output.contains(QStringLiteral("加密\t42")), qPrintable(output));
        const QString refused = freetds(QStringLiteral("tsql"), QStringList{"-S", "plain"} + login,
                                        "select 1\ngo\n", nullptr, servers);
        // The refused client must not get a row; its exit code is not checked.
        QVERIFY2(!refused.contains(QStringLiteral("(1 row affected)")), qPrintable(refused));
        QVERIFY(encrypted.Stop());
    }

    // A connection beyond --max-connections is closed at once, and one that keeps quiet for
    // --idle-timeout seconds is closed then.
    void limitsCloseConnections() {
        // The first connection takes the single slot. The second is accepted by TCP and closed by
        // the server at once, so its recv returns 0 straight away. The first is read second and
        // closes after one idle second, well inside the 15-second receive timeout.
        TdsServer limited(dir_.filePath(QStringLiteral("limits.db")),
                          {"--max-connections", "1", "--idle-timeout", "1"});
        const int first = connectTo(limited.Port());
        QVERIFY(first >= 0);
        const int second = connectTo(limited.Port());
        QVERIFY(second >= 0);
        QCOMPARE(receiveAndClose(second), ssize_t{0});
        QCOMPARE(receiveAndClose(first), ssize_t{0});
        QVERIFY(limited.Stop());
    }

    // Without a certificate the server refuses to listen beyond loopback.
    void nonLoopbackNeedsACertificate() {
        QProcess server;
        server.start(TdsServer::Program(),
                     {"--database", dir_.filePath(QStringLiteral("open.db")), "--listen", "0.0.0.0:0"});
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 1);
        QVERIFY(server.readAllStandardError().contains("give --cert and --key"));
    }

    // A malformed packet closes that connection only: another client is served throughout.
    void malformedPacketClosesOnlyItsConnection_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("length shorter than the header") << QByteArray::fromHex("1201000300000100");
        QTest::newRow("login before prelogin") << QByteArray::fromHex("10010010000001000000000000000000");
        QTest::newRow("truncated prelogin options") << QByteArray::fromHex("120100090000010000");
        QTest::newRow("packet longer than allowed") << QByteArray::fromHex("1201ffff00000100");
    }

    // The raw bytes go over a plain socket to the shared server. recv returning 0 shows the server
    // closed that connection, and the python query afterwards shows the server still serves
    // others.
    void malformedPacketClosesOnlyItsConnection() {
        QFETCH(QByteArray, bytes);
        const int fd = connectTo(server_->Port());
        QVERIFY(fd >= 0);
        // MSG_NOSIGNAL makes a send to a closed socket return an error instead of raising SIGPIPE,
        // which would end the test process.
        QCOMPARE(::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
                 bytes.size());
        QCOMPARE(receiveAndClose(fd), ssize_t{0}); // closed by the server
        QCOMPARE(python("select count(*) as n from typed").value("sets").toArray().size(), 1);
    }
};

// A main without a GUI; the slots drive external processes and sockets only.
QTEST_GUILESS_MAIN(TdsClientsTest)
#include "tst_tdsclients.moc"
