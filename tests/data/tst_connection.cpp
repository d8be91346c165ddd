// The connection itself: refusing to send without a backend, connect failures that name the
// connection without its password, observers coming and going.
#include "DataFixture.h"

#include <QtTest>

class ConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void sendingWithoutBackendIsRefused() {
        TADOConnection connection;
        QVERIFY(!connection.Connected());
        QCOMPARE(ErrorOf<EDatabaseError>([&] { connection.Execute("select 1"); }),
                 QStringLiteral("Connection is not open; cannot send: select 1"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, connection.Open(nullptr));
    }

    void odbcConnectFailureHidesThePassword() {
        TADOConnection connection;
        const QString error = ErrorOf<EDatabaseError>(
            [&] { connection.OpenOdbc("Driver=NoSuchDriver;Server=db;UID=sa;PWD=secret;Database=x"); });
        QVERIFY2(error.startsWith(
                     QLatin1String("Cannot connect with Driver=NoSuchDriver;Server=db;UID=sa;PWD=***;")),
                 qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
        QVERIFY(!connection.Connected());
    }

    void observersSeeBatchesUntilRemoved() {
        QTemporaryDir dir;
        TADOConnection connection;
        connection.OpenOdbc(DataFixture::OdbcConnectionString(dir));
        QStringList first, second;
        const int id = connection.AddObserver([&](const QString& batch) { first << batch; });
        connection.AddObserver([&](const QString& batch) { second << batch; });
        connection.Execute("create table t (n int)");
        connection.RemoveObserver(id);
        // A failing batch is still seen: observers are told before it runs.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, connection.Execute("select * from nosuch"));
        QCOMPARE(first, QStringList{"create table t (n int)"});
        QCOMPARE(second, (QStringList{"create table t (n int)", "select * from nosuch"}));
    }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "tst_connection.moc"
