// The void pass per ticket on a database of 1,000,000 sales and an archive of 100,000 rows:
// 200 tickets marked in the balancing list and voided through the loaded module (from the
// pass's first statement to its report), against a hand-written transaction of the same
// statements per ticket, reading the same values, on a session of its own on the same file,
// for the next 200 tickets of the list.
//
//   bench_void [sales] [archive rows] [tickets] [days]    (off screen unless QT_QPA_PLATFORM says otherwise)
#include "PassBench.h"

#include "database/SalesGenerator.h"
#include "host/ModuleLibrary.h"
#include "support/BalancingFrame.h"
#include "support/ExpectedStatements.h"
#include "support/TestHost.h"
#include "support/TicketingTestDatabase.h"
#include "tsql/Engine.h"

#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"

#include <QApplication>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const QDate day(2024, 3, 5);

double cpuMilliseconds(std::clock_t ticks) {
    return 1000.0 * static_cast<double>(ticks) / CLOCKS_PER_SEC;
}

std::string text(const tsql::Value& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return std::to_string(*integer);
    if (const auto* decimal = std::get_if<tsql::Decimal>(&value))
        return decimal->toString();
    if (const auto* string = std::get_if<std::string>(&value))
        return *string;
    return {};
}

// The value of a column of a result's first row.
std::string field(const tsql::ResultSet& result, const char* name) {
    for (std::size_t i = 0; i < result.columns.size(); ++i) {
        std::string column = result.columns[i].name;
        std::string wanted = name;
        for (char& c : column)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : wanted)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (column == wanted)
            return text(result.rows.at(0).at(i));
    }
    throw std::runtime_error(std::string("no column ") + name);
}

tsql::BatchResult run(tsql::Session& db, const QString& statement) {
    return db.execute(statement.toStdString());
}

// One ticket voided by hand: the module's statements in one transaction, each value read
// from the result before it as the module reads it.
void voidByHand(tsql::Session& db, const std::string& ticketText, const std::string& listTotalText,
                const std::string& passTimeText) {
    const QString ticket = QString::fromStdString(ticketText);
    const QString listTotal = QString::fromStdString(listTotalText);
    const QString passTime = QString::fromStdString(passTimeText);
    const auto value = [](const tsql::ResultSet& result, const char* name) {
        return QString::fromStdString(field(result, name));
    };
    run(db, expected::begin());
    const tsql::BatchResult sale = run(db, expected::saleLookup(ticket));
    const tsql::ResultSet& row = sale.resultSets.at(0);
    const QString organisation = value(row, "Organization_id");
    const long long tourists =
        std::stoll(field(row, "Saleinfo_touristsum")) - std::stoll(field(row, "saleinfo_freenum"));
    const QString total = value(row, "saleinfo_totalprice");
    if (!run(db, expected::refundLookup(ticket)).resultSets.at(0).rows.empty()) {
        run(db, expected::rollback());
        return;
    }
    if (organisation != "0")
        run(db, expected::organisationUpdate(QString::number(tourists), total, organisation));
    run(db, expected::archiveAndDelete("1", passTime, ticket));
    const tsql::BatchResult archived = run(db, expected::archiveLookup(ticket, passTime));
    const QString archivedOrganisation = value(archived.resultSets.at(0), "Organization_id");
    const QString ticketId = value(archived.resultSets.at(0), "saleinfo_ticketid");
    const QString payment = value(archived.resultSets.at(0), "paymenttype_id");
    const tsql::BatchResult account = run(db, expected::accountLookup(archivedOrganisation, payment));
    const QString accountId = account.resultSets.at(0).rows.empty()
                                  ? expected::quoted(" ")
                                  : value(account.resultSets.at(0), "orgaccount_id");
    if (payment == "2" || payment == "3") {
        const bool prepaid = payment == "2";
        run(db, expected::ledgerEntry(archivedOrganisation, accountId, passTime, "3", "1",
                                      (prepaid ? "" : "-") + listTotal, ticketId));
        run(db, expected::balanceUpdate(prepaid ? '+' : '-', listTotal, archivedOrganisation, payment));
    }
    run(db, expected::commit());
}

} // namespace

// An exception ends the benchmark with its message, as a failed run should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long long sales = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const long long archive = argc > 2 ? std::atoll(argv[2]) : 100000;
    const int tickets = argc > 3 ? std::atoi(argv[3]) : 200;
    const int days = argc > 4 ? std::atoi(argv[4]) : 100;
    const QString binDir = QCoreApplication::applicationDirPath();

    QElapsedTimer building;
    building.start();
    TicketingTestDatabase db(TicketingTestDatabase::Options{
        .Scripts = binDir + "/database", .Fill = [&](tsql::Session& session) {
            ticketdb::SalesGeneratorOptions options;
            options.rows = sales;
            options.days = days;
            options.lastDay = day.toString("yyyy-MM-dd").toStdString();
            options.firstSerial = 90000000;
            ticketdb::generateSales(session, options);
            session.execute(
                "INSERT INTO InvalidTicket_Tbl (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
                "PaymentType_ID, Organization_ID, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, "
                "SYSUser_ID, ProcessingUserID, ProcessingCase, ProcessingTime) SELECT TOP " +
                std::to_string(archive) +
                " SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, PaymentType_ID, "
                "Organization_ID, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID, 1, "
                "N'作废', '2023-12-01 10:00:00' FROM tbl_saleinfo ORDER BY SaleInfo_SellTime");
        }});
    std::printf("database of %lld sales and %lld archive rows built in %.1f s\n", sales, archive,
                Milliseconds(building) / 1000);

    auto presenter = std::make_shared<AnsweringPresenter>();
    TApplication::SetPresenter(presenter);
    TestHost host;
    ModuleLibrary module(binDir + "/Tovrask.so");
    // The balancing tab chosen and the day's sales listed, as a user does it.
    BalancingFrame frame(module, host, db);
    frame.Search(day);
    TADOConnection& connection = db.Connection();
    TADOQuery& list = frame.List();
    const int listed = list.RecordCount();

    // The first tickets of the list marked for the module; the next as many kept for the hand.
    connection.Execute(QStringLiteral("UPDATE #tovrask SET SeletedNo = 1 WHERE ItemNO <= %1").arg(tickets));
    std::vector<std::pair<std::string, std::string>> byHand; // ticket, list total
    list.Close();
    list.Open();
    for (list.First(); !list.Eof(); list.Next()) {
        const auto item = list.FieldByName(UnicodeString("ItemNO"))->AsInteger();
        if (item > tickets && item <= 2 * tickets)
            byHand.emplace_back(
                toQString(list.FieldByName(UnicodeString("SaleInfo_ticketno"))->AsString()).toStdString(),
                toQString(list.FieldByName(UnicodeString("SaleInfo_TotalPrice"))->AsString()).toStdString());
    }

    QElapsedTimer passTimer;
    bool begun = false;
    double pass = 0;
    std::clock_t passCpu = 0;
    connection.AddObserver([&](const QString& batch) {
        if (!begun && batch == expected::begin()) {
            begun = true;
            passTimer.start();
            passCpu = std::clock();
        }
    });
    presenter->OnReport = [&] {
        pass = Milliseconds(passTimer);
        passCpu = std::clock() - passCpu;
    };
    frame.ClickButton("img_Process");
    QCoreApplication::processEvents();
    std::printf("the module's pass said: %s\n", qPrintable(presenter->LastText.left(80)));

    auto engine = tsql::Session::open(db.Path().toStdString());
    QElapsedTimer handTimer;
    handTimer.start();
    const std::clock_t handStart = std::clock();
    for (const auto& [ticket, total] : byHand)
        voidByHand(*engine, ticket, total, "2024-03-06 18:00:00");
    const double hand = Milliseconds(handTimer);
    const std::clock_t handCpu = std::clock() - handStart;

    std::printf("sales listed                          %d\n", listed);
    std::printf("hand-written transactions             %8.3f ms a ticket (%zu tickets)\n",
                hand / static_cast<double>(byHand.size()), byHand.size());
    std::printf("module void pass                      %8.3f ms a ticket (%d tickets)\n", pass / tickets,
                tickets);
    std::printf("processor time a ticket               %8.3f ms by hand, %.3f ms by the module\n",
                cpuMilliseconds(handCpu) / static_cast<double>(byHand.size()),
                cpuMilliseconds(passCpu) / tickets);
    std::printf("ratio                                 %8.2f (target 2 at most)\n",
                (pass / tickets) / (hand / static_cast<double>(byHand.size())));
    return 0;
}
