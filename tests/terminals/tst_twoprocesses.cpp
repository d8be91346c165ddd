// Two ticket-office terminals as two processes on one tsql-server, each the built module in a
// terminal-driver process with its own ODBC connection through FreeTDS: a stale list settled,
// and the same tickets voided by both. The rows in the database are read afterwards.
#include "settlement/SettlementRecordRows.h"
#include "support/TestStocks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

const QStringList march5{"T01", "T02", "T03", "T04", "T05", "T'06"};

// A terminal-driver process; each command waits for its answer.
class TerminalProcess {
public:
    explicit TerminalProcess(const QString& connectionString) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TERMINAL_DRIVER_PATH), {connectionString});
        if (!process_.waitForStarted(30000))
            qFatal("terminal-driver did not start");
    }

    ~TerminalProcess() {
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(30000))
            process_.kill();
    }

    QJsonObject Run(const QString& command) {
        process_.write((command + "\n").toUtf8());
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(60000))
                return QJsonObject{{"error", "no answer to " + command}};
        }
        return QJsonDocument::fromJson(process_.readLine()).object();
    }

    static QStringList Texts(const QJsonObject& answer, const char* key) {
        QStringList texts;
        for (const auto& value : answer.value(QLatin1String(key)).toArray())
            texts << value.toString();
        return texts;
    }

private:
    QProcess process_;
};

} // namespace

class TwoProcessesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TicketingTestDatabase> db_;

    QString settledAt(const QString& ticket) {
        return db_->Value("select saleinfosettlement_date from tbl_saleinfo where SaleInfo_TicketNO = '" +
                              QString(ticket).replace("'", "''") + "'",
                          "saleinfosettlement_date");
    }

private slots:
    void init() {
        db_ = std::make_unique<TicketingTestDatabase>(
            TicketingTestDatabase::Options{.Stock = TestStock::Balancing, .ThroughTds = true});
        QVERIFY(!db_->ServerConnectionString().isEmpty());
    }

    void cleanup() { db_.reset(); }

    // Process A lists two days; process B settles the first; A then settles its stale list: B's
    // settlement times stand, A settles only the rest and says its list was out of date.
    void settleOfAListAnotherProcessSettled() {
        db_->Execute("INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                     "PaymentType_ID, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, "
                     "SYSUser_ID) VALUES ('B07', 'T07', 1, 1, 40, 0, '2024-03-06 10:00:00', 1, 1)");
        TerminalProcess a(db_->ServerConnectionString());
        TerminalProcess b(db_->ServerConnectionString());
        QJsonObject answer = a.Run("settle-search 2024-03-05 2024-03-06");
        QCOMPARE(TerminalProcess::Texts(answer, "tickets"), march5 + QStringList{"T07"});

        QCOMPARE(TerminalProcess::Texts(b.Run("settle-search 2024-03-05 2024-03-05"), "tickets"), march5);
        answer = b.Run("settle");
        QCOMPARE(TerminalProcess::Texts(answer, "messages"), QStringList({"确定结账吗？", "结账成功！"}));
        QStringList byB;
        for (const QString& ticket : march5)
            byB << settledAt(ticket);
        QVERIFY(!byB.contains(QString()));

        answer = a.Run("settle");
        QCOMPARE(
            TerminalProcess::Texts(answer, "messages"),
            QStringList({"确定结账吗？", "列出的 7 笔记录中只结账了 1 笔。\n"
                                         "以下票号已结账或已不存在，未结账：T01、T02、T03、T04、T05、T'06\n"
                                         "屏幕上的合计已过时，列表已重新查询。"}));
        QCOMPARE(TerminalProcess::Texts(answer, "tickets"), QStringList());
        for (qsizetype i = 0; i < march5.size(); ++i)
            QCOMPARE(settledAt(march5[i]), byB[i]);
        QVERIFY(!settledAt("T07").isEmpty());
        QCOMPARE(
            db_->Column("select SaleInfo_TicketNO from tbl_saleinfo where saleinfosettlement_date is null",
                        "SaleInfo_TicketNO"),
            QStringList());
        const QStringList ids = settlementrecords::Ids(*db_);
        QCOMPARE(ids.size(), 2);
        QStringList sortedMarch5 = march5;
        sortedMarch5.sort();
        QCOMPARE(settlementrecords::Tickets(*db_, ids[0]), sortedMarch5);
        QCOMPARE(settlementrecords::Tickets(*db_, ids[1]), QStringList{"T07"});
    }

    // Both processes list and mark the same two tickets; B voids them, then A. Each ticket is
    // archived once and taken off its organisation and account once; A is told it voided none.
    void bothProcessesVoidTheSameTickets() {
        TerminalProcess a(db_->ServerConnectionString());
        TerminalProcess b(db_->ServerConnectionString());
        for (TerminalProcess* terminal : {&a, &b}) {
            QCOMPARE(TerminalProcess::Texts(terminal->Run("balance-search 2024-03-05"), "tickets"), march5);
            terminal->Run("mark T01");
            terminal->Run("mark T02");
        }
        QCOMPARE(TerminalProcess::Texts(b.Run("void"), "messages"), QStringList{"平账成功！"});

        const QJsonObject answer = a.Run("void");
        QCOMPARE(TerminalProcess::Texts(answer, "messages"),
                 QStringList{"销售记录中已没有以下票号，未平账：T01、T02"});
        QCOMPARE(TerminalProcess::Texts(answer, "tickets"), QStringList({"T03", "T04", "T05", "T'06"}));
        QCOMPARE(db_->Column("select SaleInfo_TicketNO from InvalidTicket_Tbl order by SaleInfo_TicketNO",
                             "SaleInfo_TicketNO"),
                 QStringList({"T01", "T02"}));
        QCOMPARE(db_->Value("select Organization_sellsum from Tbl_organization where Organization_Id = 5",
                            "Organization_sellsum"),
                 QString("95"));
        QCOMPARE(db_->Value("select Organization_Sellmoney from Tbl_organization where Organization_Id = 5",
                            "Organization_Sellmoney"),
                 QString("4814.5"));
        QCOMPARE(db_->Value("select count(*) as n from tbl_orgstored", "n"), QString("2"));
        QCOMPARE(db_->Column("select orgaccount_storedvalue from tbl_orgaccount order by orgaccount_id",
                             "orgaccount_storedvalue"),
                 QStringList({"1150", "464.5", "300"}));
    }
};

QTEST_GUILESS_MAIN(TwoProcessesTest)
#include "tst_twoprocesses.moc"
