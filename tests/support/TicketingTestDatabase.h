// A ticketing database in a temporary folder, built from database/ and opened as the host
// opens it, with the host's permission query for one user. The connection runs on a backend
// that fails chosen batches on request, over the file itself or over tsql-server and the
// FreeTDS ODBC driver. The database starts with one of the stocks below and the sales a suite
// adds; the suites read the rows back to check what the module wrote.
#pragma once

#include "support/FaultInjection.h"
#include "support/TdsServer.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tsql {
class Session;
}

// One row of tbl_saleinfo, of ticket type 1 at terminal 1. The defaults are the table's own.
struct TestSale {
    QString Ticket;         // SaleInfo_TicketNO
    QString Total;          // as the literal stored: "100", "35.5"
    int PaymentType = 1;    // 1 现金, 2 储值卡, 3 挂账
    QString SellTime = {};  // empty: 2024-03-05 09:00:00 plus a minute per sale of Options::Sales before it
    bool Refund = false;    // SaleInfo_CancelFlag
    int Flag = 0;           // SaleInfo_Flag: 1 marked for balancing
    int Seller = 1;         // SYSUser_ID
    int Organisation = 0;   // Organization_ID
    int Tourists = 1;       // SaleInfo_TouristSum
    int Free = 0;           // SaleInfo_FreeNum
    QString UnitPrice = {}; // empty: the total
    QString TicketId = {};  // SaleInfo_TicketID; empty: "B-" and the ticket number

    // A sale as the settlement suites list it: marked (flag 1, so that settling visibly clears
    // it), paid in cash (现金) or by stored-value card (储值卡).
    static TestSale Unsettled(const QString& ticket, const QString& total, bool cash, bool refund = false,
                              const QString& sellTime = {});
};
Q_DECLARE_METATYPE(TestSale)

// What the database holds before a suite's own sales.
enum class TestStock {
    // database/'s demo data: users, permissions, organisations, sales.
    Demo,
    // Seller 1 张三; payment types 1 现金, 2 储值卡; ticket type 1 成人票; terminal 1. User 1
    // holds every permission code of the module.
    Plain,
    // The sellers and sales the search suites know (TestStocks.h); user 1 holds the module's codes.
    Search,
    // The organisations, accounts and sales the balancing suites know (TestStocks.h); user 1
    // holds the module's codes.
    Balancing,
};

class TicketingTestDatabase {
public:
    struct Options {
        TestStock Stock = TestStock::Demo;
        // Added after the stock, in this order.
        QList<TestSale> Sales = {};
        // Serve the file by tsql-server and reach it through the FreeTDS ODBC driver, as the
        // host's --odbc reaches SQL Server.
        bool ThroughTds = false;
        // The user whose permission codes the query holds (1: the demo administrator, or the
        // stock's user holding the module's codes). Codes listed in Refused are withdrawn first.
        qint64 UserId = 1;
        QStringList Refused = {};
        // The folder of database/'s scripts; empty: $TOV_SOURCE_DIR/database.
        QString Scripts = {};
        // Runs on the engine's session once the stock is in, before the connection opens (bulk
        // rows for benches).
        std::function<void(tsql::Session&)> Fill = {};
    };

    // Whether the suite runs once more with its database reached through tsql-server: the
    // environment variable TOV_THROUGH_TDS is set (tov_add_qtest_through_tds sets it).
    static bool ThroughTdsAsked();

    // The demo database; userId's codes, less those refused.
    explicit TicketingTestDatabase(qint64 userId = 1, const QStringList& refused = {});
    explicit TicketingTestDatabase(const Options& options);
    TicketingTestDatabase(const TicketingTestDatabase&) = delete;
    TicketingTestDatabase& operator=(const TicketingTestDatabase&) = delete;

    TADOConnection& Connection() { return connection_; }
    // The host's permission query, open.
    TADOQuery& Permissions() { return permissions_; }
    // The backend under the connection, to fail chosen batches.
    FaultInjectingBackend& Faults() { return *faults_; }
    // The database file, for another terminal's connection.
    QString Path() const { return dir_.filePath(QStringLiteral("ticketing.db")); }
    // Opens another connection to the same database, the way this one reaches it: the file
    // itself, or the server when it runs through TDS.
    void OpenAnother(TADOConnection& connection) const;
    // The connection string of the server when it runs through TDS; empty otherwise.
    QString ServerConnectionString() const;

    // Runs statements on the connection, unrecorded (fixture changes).
    void Execute(const QString& batch);
    // Adds a sale; a sale without a sell time gets 2024-03-05 09:<index>:00.
    void Insert(const TestSale& sale, int index = 0);
    // The values of one column of a select, as text, unrecorded.
    QStringList Column(const QString& select, const QString& column);
    // One value: the column of the select's only row; throws when there is not one row.
    QString Value(const QString& select, const QString& column);
    // Withdraws a permission code from the user and reopens the permission query.
    void Refuse(const QString& code);

    // Every batch sent from the moment of the call, failed ones included.
    void StartRecording();
    const QStringList& Sent() const { return sent_; }

private:
    void reopenPermissions();

    QTemporaryDir dir_;
    qint64 userId_ = 1;
    std::unique_ptr<TdsServer> server_; // serving the file when the database is reached through TDS
    TADOConnection connection_;
    FaultInjectingBackend* faults_ = nullptr; // owned by the connection
    TADOQuery permissions_;
    QStringList sent_;
    bool recording_ = false;
};
