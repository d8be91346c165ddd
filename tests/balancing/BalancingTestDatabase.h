// A ticketing database in a temporary folder, built from database/ and opened as the host
// opens it, with organisations, accounts and sales whose answers the balancing suites know.
// The connection runs on a backend that fails chosen batches on request.
//
// Seller 1 张三; payment types 1 现金, 2 储值卡, 3 挂账; terminal 1.
//
// Organisation   sold tourists  money  accounts (id: payment type, balance)
// 5 青山旅行社    100           5000   1: type 2, 1000    2: type 3, 500
// 6 实验中学      40            1200   3: type 2, 300
// 7 星河公司      20            800    none
//
// Every sale is of 2024-03-05, of ticket type 1, by seller 1 at terminal 1:
//
// Ticket  id    org  pay  tourists  free  total  flag
// T01     B01   5    2    5         2     150    1
// T02     B02   5    3    2         0     35.5   0
// T03     B03   0    1    1         0     100    1
// T04     B04   7    2    4         1     80     0
// T05     B05   6    1    3         0     60     1
// T'06    B'06  6    2    2         0     50     0
#pragma once

#include "support/FaultInjection.h"
#include "support/TdsServer.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A sale of the fixture, as the table above gives it.
struct FixtureSale {
    QString Ticket;
    QString TicketId;
    int Organisation;
    int PaymentType;
    int Tourists;
    int Free;
    double Total;
    int Flag;
};

// An organisation of the fixture with its totals before any change.
struct FixtureOrganisation {
    int Id;
    QString Name;
    int SellSum;
    double SellMoney;
};

// A stored-value account of the fixture with its balance before any change.
struct FixtureAccount {
    int Id;
    int Organisation;
    int PaymentType;
    double Balance;
};

class BalancingTestDatabase {
public:
    static const QList<FixtureSale>& Sales();
    static const FixtureSale& Sale(const QString& ticket);
    static const QList<FixtureOrganisation>& Organisations();
    static const QList<FixtureAccount>& Accounts();

    // Builds the database; the user (id 1) holds every permission code of the module.
    BalancingTestDatabase();

    static QDate SaleDay() { return {2024, 3, 5}; }

    TADOConnection& Connection() { return connection_; }
    // The database file, for another terminal's connection.
    QString Path() const { return dir_.filePath(QStringLiteral("ticket.db")); }
    // Opens another connection to the same database, the way this one reaches it: the file
    // itself, or the server when the suite runs through TDS.
    void OpenAnother(TADOConnection& connection) const;
    // The connection string of the server when the suite runs through TDS; empty otherwise.
    QString ServerConnectionString() const;
    // The host's permission query, open.
    TADOQuery& Permissions() { return permissions_; }
    // The backend under the connection, to fail chosen batches.
    FaultInjectingBackend& Faults() { return *faults_; }

    // Runs statements on the connection, unrecorded (fixture changes).
    void Execute(const QString& batch);
    // The values of one column of a select, as text, unrecorded.
    QStringList Column(const QString& select, const QString& column);
    // One value: the column of the select's only row; fails the test when there is not one row.
    QString Value(const QString& select, const QString& column);
    // Withdraws a permission code from the user and reopens the permission query.
    void Refuse(const QString& code);

    // Every batch sent from the moment of the call.
    void StartRecording();
    const QStringList& Sent() const { return sent_; }

private:
    void reopenPermissions();

    QTemporaryDir dir_;
    std::unique_ptr<TdsServer> server_; // serving the file when the suite runs through TDS
    TADOConnection connection_;
    TADOQuery permissions_;
    FaultInjectingBackend* faults_ = nullptr; // owned by the connection
    QStringList sent_;
    bool recording_ = false;
};
