// The settle pass over 15,000 listed sales of one day through the loaded module (from its
// first statement to its report, with the progress dialog and the window painting), against a
// hand-written loop of the same UPDATE statements in one transaction on a session of its own
// on the same file. Both settle the same unsettled sales, in turn; the shortest of five rounds is kept.
//
//   bench_settle [rows]    (off screen unless QT_QPA_PLATFORM says otherwise)
#include "PassBench.h"

#include "database/SalesGenerator.h"
#include "host/ModuleLibrary.h"
#include "support/ExpectedStatements.h"
#include "support/SettleFrame.h"
#include "support/TestHost.h"
#include "support/TicketingTestDatabase.h"
#include "tsql/Engine.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const QDate day(2024, 3, 5);
constexpr int kRounds = 5;

const char* const unsettle = "UPDATE tbl_saleinfo SET saleinfosettlement_date = NULL";

} // namespace

// An exception ends the benchmark with its message, as a failed run should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 15000;
    const QString binDir = QCoreApplication::applicationDirPath();

    // One seller at one terminal; the user holds the settlement codes only.
    TicketingTestDatabase db(
        TicketingTestDatabase::Options{.Stock = TestStock::Plain,
                                       .Refused = {"008/002", "008/002/001", "008/002/002"},
                                       .Scripts = binDir + "/database",
                                       .Fill = [&](tsql::Session& session) {
                                           ticketdb::SalesGeneratorOptions options;
                                           options.rows = rows;
                                           options.days = 1; // every sale on the last day
                                           options.lastDay = day.toString("yyyy-MM-dd").toStdString();
                                           options.firstSerial = 90000000;
                                           ticketdb::generateSales(session, options);
                                           session.execute(unsettle);
                                       }});
    auto engine = tsql::Session::open(db.Path().toStdString());
    std::vector<std::string> tickets;
    const tsql::BatchResult listedSales =
        engine->execute("SELECT SaleInfo_TicketNO FROM tbl_saleinfo ORDER BY SaleInfo_SellTime");
    for (const auto& row : listedSales.resultSets.at(0).rows) {
        if (const auto* const ticket = std::get_if<std::string>(&row.at(0)))
            tickets.push_back(*ticket);
    }

    auto presenter = std::make_shared<AnsweringPresenter>();
    TApplication::SetPresenter(presenter);
    TestHost host;
    ModuleLibrary module(binDir + "/Tovrask.so");
    SettleFrame frame(module, host, db);
    TADOConnection& connection = db.Connection();
    TADOQuery& list = frame.Grid();

    // The pass: from its BEGIN TRANSACTION to its report.
    QElapsedTimer passTimer;
    double pass = 0;
    connection.AddObserver([&](const QString& batch) {
        if (batch == expected::begin())
            passTimer.start();
    });
    presenter->OnReport = [&] { pass = Milliseconds(passTimer); };

    // The hand-written loop's statements, made before timing: it is timed on the database work only.
    std::vector<std::string> settleStatements;
    settleStatements.reserve(tickets.size());
    for (const std::string& ticket : tickets)
        settleStatements.push_back(
            expected::settle("2024-03-06 18:00:00", QString::fromStdString(ticket)).toStdString());

    double modulePass = 1e300, handLoop = 1e300;
    int listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        engine->execute(unsettle);
        frame.Search(day, day);
        listed = list.RecordCount();
        frame.Settle();
        QCoreApplication::processEvents();
        if (presenter->LastText != QStringLiteral("结账成功！"))
            std::printf("the pass said: %s\n", qPrintable(presenter->LastText));
        modulePass = std::min(modulePass, pass);

        engine->execute(unsettle);
        QElapsedTimer timer;
        timer.start();
        engine->execute(expected::begin().toStdString());
        std::int64_t changed = 0;
        for (const std::string& statement : settleStatements)
            changed += engine->execute(statement).rowsAffected;
        engine->execute(expected::commit().toStdString());
        handLoop = std::min(handLoop, Milliseconds(timer));
        if (changed != static_cast<std::int64_t>(tickets.size()))
            std::printf("the hand-written loop changed %lld rows of %zu\n", static_cast<long long>(changed),
                        tickets.size());
    }
    std::printf("sales listed                       %d\n", listed);
    std::printf("hand-written loop, one transaction %8.1f ms\n", handLoop);
    std::printf("module settle pass                 %8.1f ms\n", modulePass);
    std::printf("ratio                              %8.2f (target 1.5 at most)\n", modulePass / handLoop);
    return 0;
}
