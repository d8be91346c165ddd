// The fault-injecting backend: chosen batches fail before they reach the database, all others
// go through unchanged.
#include "DataFixture.h"
#include "support/FaultInjection.h"

#include <QtTest>

class FaultInjectionTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        db_ = std::make_unique<DataFixture>([this](TADOConnection& connection, const QTemporaryDir& dir) {
            auto backend = std::make_unique<FaultInjectingBackend>(
                MakeOdbcBackend(DataFixture::OdbcConnectionString(dir)));
            faults_ = backend.get();
            connection.Open(std::move(backend));
        });
        db_->Run({"create table t (n int)"});
    }
    void cleanup() { db_.reset(); }

    void failsTheNthBatchOnce() {
        faults_->FailNth(2, "Deadlock victim", 1205);
        db_->connection.Execute("insert into t values (1)");
        int native = 0;
        try {
            db_->connection.Execute("insert into t values (2)");
        } catch (const EDatabaseError& error) {
            QCOMPARE(toQString(error.Message()), QStringLiteral("Deadlock victim"));
            native = error.NativeError();
        }
        QCOMPARE(native, 1205);
        db_->connection.Execute("insert into t values (3)");
        QCOMPARE(db_->sent.size(), 3); // the failed batch was sent as far as the observers
        QCOMPARE(db_->Rows("select n from t order by n"), (QStringList{"1", "3"}));
    }

    void failsTheFirstBatchContainingText() {
        faults_->FailWhenContains("values (2)", "Invalid object name 't'.", 208);
        TADOQuery query;
        query.SetConnection(&db_->connection);
        for (int n = 1; n <= 3; ++n) {
            query.SQL()->Clear();
            query.SQL()->Add(toUnicodeString(QStringLiteral("insert into t values (%1)").arg(n)));
            const QString error = ErrorOf<EDatabaseError>([&] { query.ExecSQL(); });
            QCOMPARE(error,
                     n == 2 ? QStringLiteral("Invalid object name 't'.") : QStringLiteral("(no error)"));
        }
        QCOMPARE(db_->Rows("select n from t order by n"), (QStringList{"1", "3"}));
    }

    void lostConnectionFailsEveryLaterBatch() {
        db_->connection.Execute("insert into t values (1)");
        faults_->LoseConnection();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ErrorOf<EDatabaseError>([&] { db_->connection.Execute("select n from t"); }),
                     QStringLiteral("Communication link failure"));
        faults_->Disarm();
        QCOMPARE(db_->Rows("select n from t"), QStringList{"1"});
    }

    void refusesToFailBatchNumberZero() {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, faults_->FailNth(0, "never"));
    }

private:
    std::unique_ptr<DataFixture> db_;
    FaultInjectingBackend* faults_ = nullptr;
};

QTEST_GUILESS_MAIN(FaultInjectionTest)
#include "tst_faultinjection.moc"
