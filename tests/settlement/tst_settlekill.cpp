// A settle pass killed with SIGKILL in a real child process, at points from before the first
// statement to after the last: the sales are then either all settled, with one time, or none.
#include "support/TicketingTestDatabase.h"

#include <QProcess>
#include <QtTest>

namespace {

// The kill points scale with this count: "row 300", "row 1500" and "row 3000" come from dividing
// it.
constexpr int kSales = 3000;

} // namespace

class SettleKillTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedPassSettlesAllOrNone_data();
    void killedPassSettlesAllOrNone();

private:
    std::unique_ptr<TicketingTestDatabase> db_;
};

// Builds the 3000 unsettled sales once for all data rows. Each row then resets them itself,
// because a killed pass may leave them settled.
void SettleKillTest::initTestCase() {
    QList<TestSale> sales;
    // Ticket numbers are zero-padded to five digits, so n = 7 gives K00007. Even n are cash sales.
    // Times run one second apart from 08:00:00, so n = 2999 gives 08:49:59 and no two sales share
    // a time.
    for (int n = 0; n < kSales; ++n)
        sales.append(TestSale::Unsettled(QStringLiteral("K%1").arg(n, 5, 10, QLatin1Char('0')), "10",
                                         n % 2 == 0, false,
                                         QStringLiteral("2024-03-05 %1:%2:%3")
                                             .arg(8 + n / 3600, 2, 10, QLatin1Char('0'))
                                             .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                                             .arg(n % 60, 2, 10, QLatin1Char('0'))));
    db_ = std::make_unique<TicketingTestDatabase>(
        TicketingTestDatabase::Options{.Stock = TestStock::Plain, .Sales = sales});
}

// Each kill point must equal a whole line the child writes to standard output, compared after
// trimming.
void SettleKillTest::killedPassSettlesAllOrNone_data() {
    QTest::addColumn<QString>("killAt"); // the child's line after which it is killed
    QTest::newRow("at the confirmation") << "confirmed";
    QTest::newRow("after the first row") << "row 1";
    QTest::newRow("after a tenth of the rows") << QStringLiteral("row %1").arg(kSales / 10);
    QTest::newRow("halfway") << QStringLiteral("row %1").arg(kSales / 2);
    QTest::newRow("at the last row") << QStringLiteral("row %1").arg(kSales);
}

void SettleKillTest::killedPassSettlesAllOrNone() {
    QFETCH(QString, killAt);
    // Puts every sale back to unsettled, so each row starts from the same state whatever the row
    // before it left behind.
    db_->Execute("UPDATE tbl_saleinfo SET saleinfosettlement_date = NULL, saleinfo_flag = 1");
    QProcess child;
    // Only standard output is read for the kill points; the child's standard error passes straight
    // through to the test's.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child program comes from TOV_SETTLE_CHILD and gets the database path. If the variable is
    // unset, the program is empty and waitForStarted fails with its error text.
    child.start(qEnvironmentVariable("TOV_SETTLE_CHILD"), {db_->Path()});
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    QString last;
    bool reached = false;
    // The loop ends on a match, on the child's exit, or after 30 seconds with no output. The kill
    // is sent right after the matching line is read, so the child may have gone a little past that
    // point.
    while (!reached && child.state() == QProcess::Running) {
        // Lines already buffered are consumed before the loop waits for more.
        if (!child.canReadLine() && !child.waitForReadyRead(30000))
            break;
        while (child.canReadLine()) {
            last = QString::fromUtf8(child.readLine()).trimmed();
            if (last == killAt) {
                reached = true;
                break;
            }
        }
    }
    QVERIFY2(reached, qPrintable("the child never reached " + killAt + "; its last line: " + last));
    child.kill(); // SIGKILL
    QVERIFY(child.waitForFinished(10000));
    // CrashExit shows that the kill ended the child, not a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList settled =
        db_->Column("select count(*) as n from tbl_saleinfo where saleinfosettlement_date is not null", "n");
    const QStringList times =
        db_->Column("select count(distinct saleinfosettlement_date) as n from tbl_saleinfo", "n");
    qInfo("killed at \"%s\": %s of %d settled", qPrintable(killAt), qPrintable(settled.value(0)), kSales);
    // All or none: the count must be 0 or 3000.
    QVERIFY2(settled == QStringList{"0"} || settled == QStringList{QString::number(kSales)},
             qPrintable(settled.value(0)));
    // count(distinct) skips NULL, so no settled sales give 0 times, and a full settlement must
    // share one time.
    QVERIFY(times == QStringList{"0"} || times == QStringList{"1"});
}

QTEST_MAIN(SettleKillTest)
#include "tst_settlekill.moc"
