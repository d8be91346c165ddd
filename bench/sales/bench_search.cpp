// The settlement search over 100,000 sales of one day, from the click on the search button
// until the grid holds every row (the module loaded as the host loads it: working table
// rebuilt, list read), and the whole click (the totals computed after that), against the
// engine running the same search batch alone on a session of its own, and the batch followed
// by reading the list. The three run in turn on the same database file; the shortest of each
// is kept. Also the resident memory the 100,000-row list adds to the process, and the balancing
// tab's search of the same day against its own batch alone.
//
//   bench_search [rows]    (off screen unless QT_QPA_PLATFORM says otherwise)
#include "database/DatabaseBuilder.h"
#include "database/SalesGenerator.h"
#include "host/ModuleLibrary.h"
#include "support/ExpectedStatements.h"
#include "tsql/Engine.h"

#include "boundary/Dllinterface_U.h"
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "ui/Application.h"
#include "ui/DateTimePicker.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Image.h"
#include "ui/Panel.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

const QDate day(2024, 3, 5);
constexpr int kRounds = 5;

// Resident memory of the process in KiB, from /proc, once the allocator has handed back what
// is free (the engine's intermediate results would count otherwise).
long residentKiB() {
    malloc_trim(0);
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The settlement search's eight lines over the day with empty filters, and its reopen statement,
// as the module sends them.
const std::string searchBatch =
    expected::search(expected::List::Settlement, "", "", "2024-03-05 00:00:00", "2024-03-05 23:59:59")
        .toStdString();
const std::string reopenBatch = expected::reopen(expected::List::Settlement).toStdString();

// The balancing search's eight lines: the sales alone, listed in the server's order.
const std::string balancingBatch =
    expected::search(expected::List::Balancing, "", "", "2024-03-05 00:00:00", "2024-03-05 23:59:59")
        .toStdString();

// The net income statement, for the breakdown: the net cash one does the same work on fewer rows.
const std::string netIncomeBatch = expected::netIncome().toStdString();

// The host's side: application, screen, main form and panel, and the record handed to DllLoad.
struct Host {
    TApplication app;
    TScreen screen;
    TForm mainForm{nullptr, &screen};
    TRzPanel* panel = new TRzPanel(&mainForm); // owned by the main form

    Host() {
        app.MainForm = &mainForm;
        app.Handle = &mainForm;
        mainForm.resize(1300, 800);
        panel->setGeometry(10, 40, 1280, 728);
        mainForm.show();
    }

    TDllInterface record(TADOConnection& connection, TADOQuery& permissions) {
        TDllInterface record;
        record.UserID = 1;
        record.MainApp = &app;
        record.MainScreen = &screen;
        record.DllHandle = 1;
        record.MainADOC = &connection;
        record.QryPopedom = &permissions;
        record.MainPanel = panel;
        return record;
    }
};

template <typename T> T& findIn(QWidget& frame, const char* name) {
    T* const found = frame.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("the settlement frame has no ") + name);
    return *found;
}

} // namespace

// An exception ends the benchmark with its message, as a failed run should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString binDir = QCoreApplication::applicationDirPath();

    QTemporaryDir folder;
    const std::string path = folder.filePath("bench.db").toStdString();
    {
        auto session = ticketdb::createTicketingDatabase(path, (binDir + "/database").toStdString(), true);
        ticketdb::SalesGeneratorOptions options;
        options.rows = rows;
        options.days = 1; // every sale on the last day, none settled
        options.lastDay = day.toString("yyyy-MM-dd").toStdString();
        options.firstSerial = 90000000;
        const ticketdb::SalesGeneratorResult made = ticketdb::generateSales(*session, options);
        std::printf("sales %lld, refunds %lld, settled %lld on %s\n", static_cast<long long>(made.sales),
                    static_cast<long long>(made.refunds), static_cast<long long>(made.settled),
                    options.lastDay.c_str());
    }

    TADOConnection connection;
    connection.OpenEmbedded(QString::fromStdString(path));
    TADOQuery permissions;
    permissions.SetConnection(&connection);
    permissions.SQL()->Add(
        UnicodeString("select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = 1"));
    permissions.Open();

    Host host;
    ModuleLibrary module(binDir + "/Tovrask.so");
    module.DllLoad(host.record(connection, permissions));
    QWidget* const frame = host.panel->findChild<QWidget*>("SettleAccount_F");
    if (!frame)
        throw std::runtime_error("DllLoad showed no settlement frame");
    findIn<TDateTimePicker>(*frame, "dtp_startdate").SetDate(day);
    findIn<TDateTimePicker>(*frame, "dtp_enddate").SetDate(day);
    TImage& searchButton = findIn<TImage>(*frame, "img_settlesearch");
    TcxGridDBTableView& view = findIn<TcxGridDBTableView>(*frame, "cxgrdbtblvwGrid1DBTableView1");
    std::size_t listed = 0;
    // The grid holds the list when its model is reset with the rows; the click goes on with
    // the two totals after that.
    QElapsedTimer clickTimer;
    double untilHeld = 0;
    QObject::connect(view.model(), &QAbstractItemModel::modelReset, [&] {
        if (view.model()->rowCount() > 0)
            untilHeld = static_cast<double>(clickTimer.nsecsElapsed()) / 1e6;
    });
    const auto searchUntilListed = [&] {
        clickTimer.start();
        searchButton.OnClick(&searchButton);
        QCoreApplication::processEvents();
        listed = static_cast<std::size_t>(view.model()->rowCount());
    };

    auto engine = tsql::Session::open(path);
    std::size_t engineRows = 0;
    const auto batchAlone = [&] { engine->execute(searchBatch); };
    const auto batchAndList = [&] {
        engine->execute(searchBatch);
        engineRows = engine->execute(reopenBatch).resultSets.at(0).rows.size();
    };

    const auto netIncome = [&] { engine->execute(netIncomeBatch); };
    // The list read through the data layer on the module's connection, after its search.
    TADOQuery list;
    list.SetConnection(&connection);
    list.SQL()->Add(toUnicodeString(QString::fromStdString(reopenBatch).chopped(2)));
    const auto openList = [&] {
        list.Close();
        list.Open();
    };

    // The working table alone on the module's connection, then the list on top of it.
    const long beforeTable = residentKiB();
    connection.Execute(QString::fromStdString(searchBatch));
    const long beforeList = residentKiB();
    double search = 1e300, held = 1e300, alone = 1e300, withList = 1e300, income = 1e300, listOpen = 1e300;
    long withListKiB = 0;
    for (int round = 0; round < kRounds; ++round) {
        search = std::min(search, millisecondsOf(searchUntilListed));
        held = std::min(held, untilHeld);
        if (round == 0)
            withListKiB = residentKiB();
        alone = std::min(alone, millisecondsOf(batchAlone));
        withList = std::min(withList, millisecondsOf(batchAndList));
        income = std::min(income, millisecondsOf(netIncome));
        listOpen = std::min(listOpen, millisecondsOf(openList));
        list.Close();
    }
    if (listed != engineRows)
        std::printf("the grid lists %zu rows, the engine %zu\n", listed, engineRows);

    std::printf("rows listed                            %zu\n", listed);
    std::printf("engine: search batch alone             %8.1f ms\n", alone);
    std::printf("engine: search batch, list read        %8.1f ms\n", withList);
    std::printf("module: click until the grid holds     %8.1f ms\n", held);
    std::printf("module: whole click                    %8.1f ms (the list, then net income and net cash)\n",
                search);
    std::printf("  the list read through the data layer %8.1f ms\n", listOpen);
    std::printf("  net income by the engine             %8.1f ms (net cash alike)\n", income);
    std::printf("ratio to the batch alone               %8.2f (target 1.5 at most)\n", held / alone);
    std::printf("  whole click to the batch alone       %8.2f\n", search / alone);
    std::printf("  whole click to the batch and list    %8.2f\n", search / withList);
    std::printf("memory of the working table            %8.1f MiB (VmRSS %ld KiB before, %ld KiB after)\n",
                static_cast<double>(beforeList - beforeTable) / 1024.0, beforeTable, beforeList);
    std::printf("memory of the listed rows              %8.1f MiB (VmRSS %ld KiB after the first search)\n",
                static_cast<double>(withListKiB - beforeList) / 1024.0, withListKiB);

    // The balancing tab: its search lists the sales in the server's order and computes nothing
    // after the list.
    QWidget* const window = host.panel->findChild<QWidget*>("AccountManage_F");
    if (!window)
        throw std::runtime_error("DllLoad showed no module window");
    TImage& balancingTab = findIn<TImage>(*window, "img_ProcessAccount");
    balancingTab.OnClick(&balancingTab);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* const balancing = window->findChild<QWidget*>("ProccessAccount_F");
    if (!balancing)
        throw std::runtime_error("the balancing tab shows no balancing frame");
    findIn<TDateTimePicker>(*balancing, "dtp_startdate").SetDate(day);
    findIn<TDateTimePicker>(*balancing, "dtp_enddate").SetDate(day);
    TImage& balancingSearch = findIn<TImage>(*balancing, "img_settlesearch");
    TcxGridDBTableView& balancingView =
        findIn<TcxGridDBTableView>(*balancing, "cxgrdbtblvwGrid1DBTableView1");
    std::size_t balancingListed = 0;
    double balancingClick = 1e300, balancingAlone = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        balancingClick = std::min(balancingClick, millisecondsOf([&] {
                                      balancingSearch.OnClick(&balancingSearch);
                                      QCoreApplication::processEvents();
                                      balancingListed =
                                          static_cast<std::size_t>(balancingView.model()->rowCount());
                                  }));
        balancingAlone = std::min(balancingAlone, millisecondsOf([&] { engine->execute(balancingBatch); }));
    }
    std::printf("balancing: rows listed                 %zu\n", balancingListed);
    std::printf("balancing: search batch alone          %8.1f ms\n", balancingAlone);
    std::printf("balancing: click until the grid holds  %8.1f ms\n", balancingClick);
    std::printf("balancing: ratio to the batch alone    %8.2f (target 1.5 at most)\n",
                balancingClick / balancingAlone);

    module.CloseModule();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
