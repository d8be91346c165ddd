// The settle pass over 15,000 listed sales of one day through the loaded module (from its
// first statement to its report, with the progress dialog and the window painting), against a
// hand-written loop of the same UPDATE statements in one transaction on a session of its own
// on the same file. Both settle the same unsettled sales, in turn; the shortest of five rounds is kept.
//
//   bench_settle [rows]    (off screen unless QT_QPA_PLATFORM says otherwise)
#include "PassBench.h"

#include "database/DatabaseBuilder.h"
#include "database/SalesGenerator.h"
#include "host/ModuleLibrary.h"
#include "support/ExpectedStatements.h"
#include "tsql/Engine.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "ui/DateTimePicker.h"
#include "ui/Image.h"

#include <QApplication>
#include <QTemporaryDir>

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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 15000;
    const QString binDir = QCoreApplication::applicationDirPath();

    QTemporaryDir folder;
    const std::string path = folder.filePath("bench.db").toStdString();
    {
        auto session = ticketdb::createTicketingDatabase(path, (binDir + "/database").toStdString(), false);
        session->execute(
            "INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (1, N'张三', '1')"
            " INSERT INTO tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')"
            " INSERT INTO tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) "
            "VALUES (1, N'成人票', 100)"
            " INSERT INTO tbl_terminal (terminal_id, terminal_name) VALUES (1, N'东门')");
        for (const char* code : {"008", "008/001", "008/001/001", "008/001/002"})
            session->execute(
                std::string("INSERT INTO tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO) VALUES (1, '") +
                code + "')");
        ticketdb::SalesGeneratorOptions options;
        options.rows = rows;
        options.days = 1; // every sale on the last day
        options.lastDay = day.toString("yyyy-MM-dd").toStdString();
        options.firstSerial = 90000000;
        ticketdb::generateSales(*session, options);
        session->execute(unsettle);
    }
    auto engine = tsql::Session::open(path);
    std::vector<std::string> tickets;
    const tsql::BatchResult listedSales =
        engine->execute("SELECT SaleInfo_TicketNO FROM tbl_saleinfo ORDER BY SaleInfo_SellTime");
    for (const auto& row : listedSales.resultSets.at(0).rows) {
        if (const auto* const ticket = std::get_if<std::string>(&row.at(0)))
            tickets.push_back(*ticket);
    }

    TADOConnection connection;
    connection.OpenEmbedded(QString::fromStdString(path));
    TADOQuery permissions;
    permissions.SetConnection(&connection);
    permissions.SQL()->Add(
        UnicodeString("select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = 1"));
    permissions.Open();
    auto presenter = std::make_shared<AnsweringPresenter>();
    TApplication::SetPresenter(presenter);

    BenchHost host;
    ModuleLibrary module(binDir + "/Tovrask.so");
    module.DllLoad(host.Record(connection, permissions));
    QWidget* const frame = host.panel->findChild<QWidget*>("SettleAccount_F");
    if (!frame)
        throw std::runtime_error("DllLoad showed no settlement frame");
    FindIn<TDateTimePicker>(*frame, "dtp_startdate").SetDate(day);
    FindIn<TDateTimePicker>(*frame, "dtp_enddate").SetDate(day);
    TImage& search = FindIn<TImage>(*frame, "img_settlesearch");
    TImage& settle = FindIn<TImage>(*frame, "img_Settle");
    TADOQuery& list = FindIn<TADOQuery>(*frame, "qry_settle");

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
    for (const std::string& ticket : tickets)
        settleStatements.push_back(
            expected::settle("2024-03-06 18:00:00", QString::fromStdString(ticket)).toStdString());

    double modulePass = 1e300, handLoop = 1e300;
    int listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        engine->execute(unsettle);
        search.OnClick(&search);
        listed = list.RecordCount();
        settle.OnClick(&settle);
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

    module.CloseModule();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
