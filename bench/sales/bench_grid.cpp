// The data-bound grid over 100,000 rows: what binding the grid adds to opening the query, what
// a full scroll through every row costs when each page is painted, and the memory taken.
// Baseline: the same query opened with no grid bound, measured in the same run.
//
//   bench_grid [rows]    (off screen unless QT_QPA_PLATFORM says otherwise)
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"
// The data source header needs the query class complete.
#include "data/DataSource.h"
#include "ui/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Resident memory of the process in KiB, from /proc.
long residentKiB() {
    // Returns -1 when the status file cannot be opened or holds no VmRSS line; the value is in
    // KiB, as the kernel reports it.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Thirteen columns: the twelve the grid shows, plus SeletedNO, which no grid column binds.
const char* const workingTable = "create table tovrask (ItemNO integer, SaleInfo_SellTime datetime, "
                                 "SYSUser_Name varchar(50), TicketType_Name varchar(50), "
                                 "SaleInfo_TouristSum integer, SaleInfo_UnitPrice money, "
                                 "SaleInfo_TotalPrice money, SaleInfo_ticketno varchar(50), "
                                 "PaymentType_Name varchar(20), SaleInfo_CancelFlag varchar(10), "
                                 "SaleInfo_CheckFlag varchar(10), saleinfo_SettlementStatues varchar(10), "
                                 "SeletedNO bit)";

// A recursive CTE counts i from 1 to rows, and each i derives its own row. For example, i = 7
// gives sell time 08:00:07, tourist sum 4, unit price 50, total 162, ticket 'T10000007' and
// SeletedNO 1. Times wrap every 36000 seconds, so i = 36007 has the same time and the sort by sell
// time has ties. The seed is 1, so a rows value of 0 or less still inserts one row.
void fill(TADOConnection& connection, int rows) {
    connection.Execute(workingTable);
    connection.Execute(
        QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                "insert into tovrask select i, datetime('2024-03-05 08:00:00', '+' || (i % 36000) || ' "
                "seconds'), "
                "'售票员' || (i % 17), '成人票' || (i % 5), 1 + i % 4, 40 + i % 3 * 10, (1 + i % 4) * 40.5, "
                "'T' || (10000000 + i), case i % 3 when 0 then '现金' else '微信' end, "
                "case i % 10 when 0 then '退票' else '售票' end, '未检', '未结账', i % 2 from n")
            .arg(rows));
}

// Closing first lets the same query be opened again in every timed run.
void reopen(TADOQuery& query) {
    query.Close();
    query.Open();
}

// The shortest of a few runs, in milliseconds.
template <typename Work> double shortest(int runs, Work&& work) {
    // Starting at 1e300 means the first run always replaces it. Keeping the minimum favours the
    // run least disturbed by other work.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        // Nanoseconds divided by 1e6 give fractional milliseconds; 12,345,678 ns becomes 12.345678
        // ms.
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Widths are in pixels and sum to 1220, one short of the grid's width of 1221 set in main.
struct Column {
    const char* caption;
    const char* field;
    int width;
};

const Column settlementColumns[] = {
    {"序号", "ItemNO", 91},
    {"操作时间", "SaleInfo_SellTime", 132},
    {"售票员", "SYSUser_Name", 85},
    {"票名称", "TicketType_Name", 111},
    {"购票人数", "SaleInfo_TouristSum", 82},
    {"单价", "SaleInfo_UnitPrice", 88},
    {"总价", "SaleInfo_TotalPrice", 86},
    {"票号", "SaleInfo_ticketno", 120},
    {"付款方式", "PaymentType_Name", 100},
    {"状态", "SaleInfo_CancelFlag", 112},
    {"检票状态", "SaleInfo_CheckFlag", 108},
    {"结账状态", "saleinfo_SettlementStatues", 105},
};

} // namespace

int main(int argc, char** argv) {
    // The platform is only forced when unset, and it must be set before QApplication is built,
    // since Qt picks the platform then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // A missing argument gives 100000; a non-numeric one makes atoi return 0.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    // The database file lives in the temporary folder, which is removed when main returns.
    QTemporaryDir folder;
    TADOConnection connection;
    connection.OpenOdbc("Driver=SQLite3;Database=" + folder.filePath("bench.db"));
    fill(connection, rows);

    TADOQuery query;
    query.SetConnection(&connection);
    query.SQL()->Add(UnicodeString("select * from tovrask order by SaleInfo_SellTime"));
    // Memory is sampled only around this first open; the timed reopens below are not measured for
    // memory.
    const long beforeOpen = residentKiB();
    query.Open();
    const long afterOpen = residentKiB();
    // Measured before any grid exists, this is the baseline every ratio divides by.
    const double openAlone = shortest(3, [&] { reopen(query); });
    // Moves the cursor over every row and does nothing per row, so only navigation is timed. Run
    // again once the grid is bound, it shows what the grid adds.
    const auto walk = [&] {
        for (query.First(); !query.Eof(); query.Next())
            ;
    };
    const double walkAlone = shortest(3, walk);

    QWidget window;
    window.resize(1280, 600);
    auto* grid = new TcxGrid(&window);
    grid->setGeometry(30, 108, 1221, 397);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(13);
    grid->setFont(font);
    TcxGridDBTableView* view = grid->CreateView("view");
    view->SetCellSelect(false);
    view->SetDataRowHeight(30);
    view->SetHeaderHeight(35);
    TcxStyleRepository styles;
    TcxStyle* header = styles.CreateStyle("header");
    header->SetColor(QColor(57, 57, 57));
    header->SetTextColor(Qt::white);
    header->SetFont(font);
    view->SetHeaderStyle(header);
    for (const Column& c : settlementColumns) {
        TcxGridDBColumn* column = view->CreateColumn();
        column->SetCaption(QString::fromUtf8(c.caption));
        column->SetFieldName(c.field);
        column->SetWidth(c.width);
        column->SetAlignment(Qt::AlignCenter);
        column->SetHeaderAlignment(Qt::AlignCenter);
    }
    view->OnCustomDrawCell = [](TcxGridDBTableView*, TcxCanvas& canvas, const TcxCellViewInfo& cell, bool&) {
        if (cell.Selected) {
            canvas.Brush.Color = QColor(255, 238, 185);
            canvas.Font.Color = Qt::black;
        }
    };
    window.show();
    QApplication::processEvents();

    // The image takes the viewport's size after show and processEvents, and every paint overwrites
    // it.
    QImage page(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paintPage = [&] {
        QPainter painter(&page);
        view->viewport()->render(&painter);
    };

    TDataSource source;
    const long beforeBind = residentKiB();
    QElapsedTimer bindTimer;
    // Only the two binding calls are timed; the first paint is timed on its own just after.
    bindTimer.start();
    source.SetDataSet(&query);
    view->SetDataSource(&source);
    const double bind = static_cast<double>(bindTimer.nsecsElapsed()) / 1e6;
    const long afterBind = residentKiB();
    QElapsedTimer paintTimer;
    paintTimer.start();
    paintPage();
    const double firstPaint = static_cast<double>(paintTimer.nsecsElapsed()) / 1e6;
    const long afterPaint = residentKiB();

    // Each run also paints a page, so its ratio to openAlone includes painting.
    const double openWithGrid = shortest(3, [&] {
        reopen(query);
        paintPage();
    });

    const double walkWithGrid = shortest(3, walk);

    QScrollBar* scroll = view->verticalScrollBar();
    int pages = 0;
    QElapsedTimer scrollTimer;
    scrollTimer.start();
    // The page is painted before the maximum is checked, so the last page is always drawn.
    // setValue clamps to the maximum: with maximum 950 and pageStep 400, the values 0, 400, 800
    // and 1200 (clamped to 950) give 4 pages. A maximum of 0 gives one page.
    for (int value = 0;; value += scroll->pageStep()) {
        scroll->setValue(value);
        paintPage();
        ++pages;
        if (value >= scroll->maximum())
            break;
    }
    const double scrollPass = static_cast<double>(scrollTimer.nsecsElapsed()) / 1e6;
    const long afterScroll = residentKiB();

    std::printf("grid over %d rows, %d columns shown, %lld widgets in the window\n", rows,
                view->ColumnCount(), static_cast<long long>(window.findChildren<QWidget*>().size()));
    std::printf("query open alone (baseline)        %9.1f ms\n", openAlone);
    std::printf("binding the grid (model over rows) %9.1f ms   %.3f x baseline\n", bind, bind / openAlone);
    std::printf("first paint of a page              %9.1f ms\n", firstPaint);
    std::printf("query reopen with the grid + paint %9.1f ms   %.3f x baseline\n", openWithGrid,
                openWithGrid / openAlone);
    std::printf("walking First..Next, no grid       %9.1f ms\n", walkAlone);
    std::printf("walking First..Next, grid following%9.1f ms   %.3f x the walk alone\n", walkWithGrid,
                walkWithGrid / walkAlone);
    // pages is at least 1, so the per-page figure is always defined.
    std::printf("full scroll, %d pages painted    %9.1f ms   %.3f ms a page, %.3f x baseline\n", pages,
                scrollPass, scrollPass / pages, scrollPass / openAlone);
    // Bytes per row are 1024 times the KiB difference divided by rows. For example, 20000 KiB over
    // 100000 rows is 204.8, printed as 205.
    std::printf("memory: rows read %ld KiB (%.0f bytes a row); grid bound +%ld KiB (%.1f bytes a row); "
                "first paint (fonts) +%ld KiB; after the scroll +%ld KiB\n",
                afterOpen - beforeOpen, 1024.0 * static_cast<double>(afterOpen - beforeOpen) / rows,
                afterBind - beforeBind, 1024.0 * static_cast<double>(afterBind - beforeBind) / rows,
                afterPaint - afterBind, afterScroll - afterPaint);
    return 0;
}
