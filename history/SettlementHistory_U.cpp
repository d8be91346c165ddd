/*
 * Shows a dialog with two tabs: the history of settle passes with the tickets each one stamped,
 * and the audit trail. Each tab has a filter row of start date, end date and operator. Its search
 * button checks a popedom code, rebuilds its query from the HistoryStatements text and reopens it,
 * and the grids show the queries through data sources. On the history tab the current pass drives
 * the tickets grid, the CSV export and the slip buttons, all through settlementToUse.
 * AddHistoryButton adds a button to a frame that opens that frame's dialog at a chosen tab.
 */
#include "SettlementHistory_U.h"

#include "HistoryStatements.h"
#include "boundary/ModuleEvents.h"
#include "boundary/UserPopedom_U.h"
#include "boundary/Var_U.h"
#include "core/QtText.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "sales/FrameQuery.h"
#include "sales/GridExport.h"
#include "sales/WorkingTableGrid.h"
#include "settlement/HandoverSlip.h"
#include "settlement/HandoverSlipDocument.h"
#include "settlement/HandoverSlipFile.h"
#include "ui/Application.h"
#include "ui/DateTimePicker.h"
#include "ui/Grid.h"
#include "ui/GridTableView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each entry gives the grid column's name, caption, the query field it shows and its width; the
// fields must match the column names the history statement selects.
const TGridColumnLayout historyColumns[] = {
    {"cxgrdbclmn_settlement_id", "编号", "settlement_id", 60},
    {"cxgrdbclmn_settlement_date", "结账时间", "settlement_date", 140},
    {"cxgrdbclmn_sysuser_name", "操作员", "sysuser_name", 80},
    {"cxgrdbclmn_terminal_no", "终端", "terminal_no", 70},
    {"cxgrdbclmn_filter_starttime", "开始时间", "filter_starttime", 140},
    {"cxgrdbclmn_filter_endtime", "结束时间", "filter_endtime", 140},
    {"cxgrdbclmn_ticket_count", "票数", "ticket_count", 60},
    {"cxgrdbclmn_net_income", "总收入金额", "net_income", 100},
    {"cxgrdbclmn_expected_cash", "应上交现金", "expected_cash", 100},
    {"cxgrdbclmn_counted_cash", "实点现金", "counted_cash", 90},
    {"cxgrdbclmn_cash_difference", "长短款", "cash_difference", 80},
    {"cxgrdbclmn_settlement_note", "备注", "settlement_note", 180},
};

// These field names follow the aliases SettlementTicketsStatement gives its columns.
const TGridColumnLayout ticketColumns[] = {
    {"cxgrdbclmn_SaleInfo_ticketno", "票号", "SaleInfo_ticketno", 120},
    {"cxgrdbclmn_SaleInfo_SellTime", "操作时间", "SaleInfo_SellTime", 140},
    {"cxgrdbclmn_SYSUser_Name", "售票员", "SYSUser_Name", 85},
    {"cxgrdbclmn_TicketType_Name", "票名称", "TicketType_Name", 111},
    {"cxgrdbclmn_SaleInfo_TouristSum", "购票人数", "SaleInfo_TouristSum", 82},
    {"cxgrdbclmn_SaleInfo_TotalPrice", "总价", "SaleInfo_TotalPrice", 86},
    {"cxgrdbclmn_PaymentType_Name", "付款方式", "PaymentType_Name", 100},
    {"cxgrdbclmn_SaleInfo_CancelFlag", "状态", "SaleInfo_CancelFlag", 90},
};

// action_name and outcome_name are the words AuditTrailStatement makes from the stored codes.
const TGridColumnLayout auditColumns[] = {
    {"cxgrdbclmn_audit_time", "时间", "audit_time", 140},
    {"cxgrdbclmn_action_name", "操作", "action_name", 70},
    {"cxgrdbclmn_outcome_name", "结果", "outcome_name", 70},
    {"cxgrdbclmn_sysuser_name", "操作员", "sysuser_name", 80},
    {"cxgrdbclmn_terminal_no", "终端", "terminal_no", 70},
    {"cxgrdbclmn_listed_count", "应处理", "listed_count", 60},
    {"cxgrdbclmn_ticket_count", "已处理", "ticket_count", 60},
    {"cxgrdbclmn_skipped_count", "跳过", "skipped_count", 50},
    {"cxgrdbclmn_amount", "金额", "amount", 90},
    {"cxgrdbclmn_cash_amount", "现金", "cash_amount", 90},
    {"cxgrdbclmn_settlement_id", "结账编号", "settlement_id", 70},
    {"cxgrdbclmn_audit_detail", "说明", "audit_detail", 380},
};

const QString buttonStyle = QStringLiteral("font-family: \"微软雅黑\"; font-size: 14px;");

// Every button of the dialog shares this look and minimum size and is owned by the page it is made
// on.
QPushButton* button(QWidget* page, const char* name, const char* text) {
    auto* const made = new QPushButton(QString::fromUtf8(text), page);
    made->setObjectName(QString::fromUtf8(name));
    made->setStyleSheet(buttonStyle);
    made->setCursor(Qt::PointingHandCursor);
    made->setMinimumSize(100, 30);
    return made;
}

// The query is closed before its SQL text is replaced, then opened again, so the previous result
// is dropped before the new statement runs.
void reopen(TADOQuery& query, const QString& statement) {
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(toUnicodeString(statement));
    query.Open();
}

} // namespace

// All four queries are children of the dialog and share the module connection. The pages are built
// before fillOperators runs, because it fills the combo boxes the pages create.
TSettlementHistory_F::TSettlementHistory_F(QWidget* owner)
    : QDialog(owner), qry_history(CreateQuery(this, QStringLiteral("qry_history"))),
      qry_historytickets(CreateQuery(this, QStringLiteral("qry_historytickets"))),
      qry_audit(CreateQuery(this, QStringLiteral("qry_audit"))),
      qry_operators(CreateQuery(this, QStringLiteral("qry_operators"))), tabs_(new QTabWidget(this)),
      styles_(new TcxStyleRepository(this)) {
    setObjectName(QStringLiteral("SettlementHistory_F"));
    setWindowTitle(QStringLiteral("结账历史与操作记录"));
    resize(1240, 640);
    for (TADOQuery* const query : {qry_history, qry_historytickets, qry_audit, qry_operators})
        query->SetConnection(ModuleConnection);
    header_ = CreateHeaderStyle(*styles_, QStringLiteral("cxstyl_history"));
    tabs_->setObjectName(QStringLiteral("tab_History"));
    tabs_->addTab(buildSettlementsPage(), QStringLiteral("结账历史"));
    tabs_->addTab(buildAuditPage(), QStringLiteral("操作记录"));
    auto* const layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    // Each combo box gets its own copy of the operator list, read by a separate run of the
    // operator query.
    fillOperators(*history_.Operator);
    fillOperators(*audit_.Operator);
}

TSettlementHistory_F::~TSettlementHistory_F() {
    // The grids go first, before the queries they show.
    for (TcxGridDBTableView* const view : {historyView_, ticketsView_, auditView_})
        delete view->parentWidget();
}

void TSettlementHistory_F::ShowPage(TPage page) {
    // Any page other than Settlements shows the audit tab, the second of the two.
    tabs_->setCurrentIndex(page == TPage::Settlements ? 0 : 1);
}

TSettlementHistory_F::TFilterRow TSettlementHistory_F::buildFilterRow(QWidget* page, const QString& prefix) {
    // Search stays null here; each page makes its own search button and sets it afterwards.
    TFilterRow row{new TDateTimePicker(page), new TDateTimePicker(page), new QComboBox(page), nullptr};
    row.Start->setObjectName(QStringLiteral("dtp_%1start").arg(prefix));
    row.End->setObjectName(QStringLiteral("dtp_%1end").arg(prefix));
    row.Operator->setObjectName(QStringLiteral("cbb_%1operator").arg(prefix));
    // Both dates start at today, so a first search covers only the current day.
    row.Start->SetDate(QDate::currentDate());
    row.End->SetDate(QDate::currentDate());
    row.Operator->setMinimumWidth(140);
    return row;
}

QWidget* TSettlementHistory_F::buildSettlementsPage() {
    auto* const page = new QWidget;
    page->setObjectName(QStringLiteral("page_Settlements"));
    history_ = buildFilterRow(page, QStringLiteral("hist"));
    history_.Search = button(page, "btn_HistSearch", "查询");
    auto* const filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("结账日期"), page));
    filter->addWidget(history_.Start);
    filter->addWidget(new QLabel(QStringLiteral("至"), page));
    filter->addWidget(history_.End);
    filter->addWidget(new QLabel(QStringLiteral("操作员"), page));
    filter->addWidget(history_.Operator);
    filter->addWidget(history_.Search);
    filter->addStretch();
    QPushButton* const tickets = button(page, "btn_HistTickets", "查看票号");
    QPushButton* const exported = button(page, "btn_HistExport", "导出CSV");
    QPushButton* const printSlip = button(page, "btn_HistPrintSlip", "打印交班单");
    QPushButton* const saveSlip = button(page, "btn_HistSaveSlipPdf", "交班单存为 PDF");
    filter->addWidget(tickets);
    filter->addWidget(exported);
    filter->addWidget(printSlip);
    filter->addWidget(saveSlip);
    historyView_ =
        buildGrid(page, QStringLiteral("history"), qry_history, historyColumns, std::size(historyColumns));
    ticketsView_ = buildGrid(page, QStringLiteral("historytickets"), qry_historytickets, ticketColumns,
                             std::size(ticketColumns));
    auto* const layout = new QVBoxLayout(page);
    layout->addLayout(filter);
    layout->addWidget(historyView_->parentWidget(), 3);
    layout->addWidget(ticketsView_->parentWidget(), 2);

    // Each handler is reached through Bind, with the clicked widget passed as the sender.
    history_.Search->connect(history_.Search, &QPushButton::clicked, this, [this] {
        Bind(this, &TSettlementHistory_F::btn_HistSearchClick)(history_.Search);
    });
    tickets->connect(tickets, &QPushButton::clicked, this,
                     [this, tickets] { Bind(this, &TSettlementHistory_F::btn_HistTicketsClick)(tickets); });
    exported->connect(exported, &QPushButton::clicked, this,
                      [this, exported] { Bind(this, &TSettlementHistory_F::btn_HistExportClick)(exported); });
    printSlip->connect(printSlip, &QPushButton::clicked, this, [this, printSlip] {
        Bind(this, &TSettlementHistory_F::btn_HistPrintSlipClick)(printSlip);
    });
    saveSlip->connect(saveSlip, &QPushButton::clicked, this, [this, saveSlip] {
        Bind(this, &TSettlementHistory_F::btn_HistSaveSlipPdfClick)(saveSlip);
    });
    // A slip needs a pass to print: the buttons follow whether the history stands on one.
    const auto followChoice = [this, printSlip, saveSlip] {
        const bool chosen = chosenSettlement().has_value();
        printSlip->setEnabled(chosen);
        saveSlip->setEnabled(chosen);
    };
    // Called once now, so both slip buttons start disabled while the history query is still
    // closed, and again whenever the query's data or current row changes.
    followChoice();
    connect(qry_history, &TADOQuery::DataChanged, this, followChoice);
    connect(qry_history, &TADOQuery::CurrentRowChanged, this, followChoice);
    // Choosing a pass by a double click opens its tickets.
    historyView_->connect(historyView_, &QAbstractItemView::doubleClicked, this,
                          [this] { Bind(this, &TSettlementHistory_F::btn_HistTicketsClick)(historyView_); });
    // The exports of both history grids use the same popedom code as the history search. The check
    // is handed over as a function rather than as a result, so it is not evaluated here.
    const auto settlementCode = [] { return CheckPopedom(UnicodeString(u"008/001/001")); };
    CreateExportMenu(*historyView_, QStringLiteral("pm_historyexport"), QStringLiteral("结账历史.csv"),
                     settlementCode);
    CreateExportMenu(*ticketsView_, QStringLiteral("pm_historyticketsexport"), QStringLiteral("结账票号.csv"),
                     settlementCode);
    return page;
}

QWidget* TSettlementHistory_F::buildAuditPage() {
    auto* const page = new QWidget;
    page->setObjectName(QStringLiteral("page_Audit"));
    audit_ = buildFilterRow(page, QStringLiteral("audit"));
    audit_.Search = button(page, "btn_AuditSearch", "查询");
    auto* const filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期"), page));
    filter->addWidget(audit_.Start);
    filter->addWidget(new QLabel(QStringLiteral("至"), page));
    filter->addWidget(audit_.End);
    filter->addWidget(new QLabel(QStringLiteral("操作员"), page));
    filter->addWidget(audit_.Operator);
    filter->addWidget(audit_.Search);
    filter->addStretch();
    auditView_ = buildGrid(page, QStringLiteral("audit"), qry_audit, auditColumns, std::size(auditColumns));
    auto* const layout = new QVBoxLayout(page);
    layout->addLayout(filter);
    layout->addWidget(auditView_->parentWidget());
    audit_.Search->connect(audit_.Search, &QPushButton::clicked, this, [this] {
        Bind(this, &TSettlementHistory_F::btn_AuditSearchClick)(audit_.Search);
    });
    CreateExportMenu(*auditView_, QStringLiteral("pm_auditexport"), QStringLiteral("操作记录.csv"),
                     [] { return CheckPopedom(UnicodeString(u"008/002/001")); });
    return page;
}

TcxGridDBTableView* TSettlementHistory_F::buildGrid(QWidget* page, const QString& name, TADOQuery* query,
                                                    const TGridColumnLayout* columns, std::size_t count) {
    auto* const grid = new TcxGrid(page);
    grid->setObjectName(QStringLiteral("cxgrd_") + name);
    // The data source is owned by the dialog, not by the page, and connects the view to the query.
    auto* const source = new TDataSource(this);
    source->setObjectName(QStringLiteral("ds_") + name);
    source->SetDataSet(query);
    TcxGridDBTableView* const view = grid->CreateView(QStringLiteral("cxgrdbtblvw_") + name);
    SetUpWorkingTableView(*grid, *view, *source, *header_);
    for (std::size_t i = 0; i < count; ++i)
        AddGridColumn(*view, columns[i]);
    // Every cell of the view is passed to ColourSelectedRow while it is drawn; the handler leaves
    // the last flag unchanged.
    view->OnCustomDrawCell = [](TcxGridDBTableView*, TcxCanvas& canvas, const TcxCellViewInfo& cell, bool&) {
        ColourSelectedRow(canvas, cell);
    };
    return view;
}

void TSettlementHistory_F::fillOperators(QComboBox& list) {
    // This first entry carries no data, which chosenOperator reads as no operator filter.
    list.addItem(QStringLiteral("全部"));
    reopen(*qry_operators, OperatorListStatement());
    // Each user is added by name, with its id as item data, in the order the statement sorts them.
    for (qry_operators->First(); !qry_operators->Eof(); qry_operators->Next())
        list.addItem(toQString(qry_operators->FieldByName(UnicodeString(u"sysuser_name"))->AsString()),
                     QVariant::fromValue<qint64>(
                         qry_operators->FieldByName(UnicodeString(u"sysuser_id"))->AsInteger()));
    // The query is closed once the list is read; the next fillOperators call reopens it.
    qry_operators->Close();
}

std::optional<std::int64_t> TSettlementHistory_F::chosenOperator(const QComboBox& list) const {
    const QVariant id = list.currentData();
    // Only the first entry has no data, so an invalid value means all operators; any other entry
    // gives its user id.
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

std::optional<std::int64_t> TSettlementHistory_F::chosenSettlement() const {
    // A closed or empty history gives no pass; otherwise the result is the settlement id of the
    // query's current row.
    if (!qry_history->Active() || qry_history->IsEmpty())
        return std::nullopt;
    return qry_history->FieldByName(UnicodeString(u"settlement_id"))->AsInteger();
}

void TSettlementHistory_F::btn_HistSearchClick(QObject*) {
    // The search runs only when CheckPopedom allows the code; otherwise the grids keep their old
    // rows.
    if (!CheckPopedom(UnicodeString(u"008/001/001")))
        return;
    reopen(*qry_history, SettlementHistoryStatement(history_.Start->Date(), history_.End->Date(),
                                                    chosenOperator(*history_.Operator)));
    // The tickets grid is closed first, so it never keeps a pass from the previous search. It is
    // then filled for the pass the new result stands on, if there is one.
    qry_historytickets->Close();
    if (const std::optional<std::int64_t> first = chosenSettlement())
        openTickets(*first);
}

void TSettlementHistory_F::btn_HistTicketsClick(QObject*) {
    if (const std::optional<std::int64_t> chosen = settlementToUse())
        openTickets(*chosen);
}

// Shared by the tickets, export and slip handlers: it checks the right, then looks for a current
// pass, and asks the user to search and choose one when there is none. Without the right it
// returns empty, with no message of its own.
std::optional<std::int64_t> TSettlementHistory_F::settlementToUse() {
    if (!CheckPopedom(UnicodeString(u"008/001/001")))
        return std::nullopt;
    const std::optional<std::int64_t> chosen = chosenSettlement();
    if (!chosen)
        Application->MessageBox(UnicodeString(u"请先查询并选择一次结账"), UnicodeString(u"提示"),
                                MB_ICONINFORMATION);
    return chosen;
}

void TSettlementHistory_F::openTickets(std::int64_t settlementID) {
    reopen(*qry_historytickets, SettlementTicketsStatement(settlementID));
}

void TSettlementHistory_F::btn_HistExportClick(QObject*) {
    const std::optional<std::int64_t> chosen = settlementToUse();
    if (!chosen)
        return;
    // The tickets are reloaded before the export, so the file holds the chosen pass even if the
    // tickets grid was showing another one. The suggested file name carries the pass id; pass 17
    // gives a name ending in 17.csv.
    openTickets(*chosen);
    ExportListToCsv(this, *qry_historytickets, CsvColumns(*ticketsView_),
                    QStringLiteral("结账%1.csv").arg(*chosen));
}

// The slip is read from the pass's record, so it is the one printed at the hand-over.
void TSettlementHistory_F::btn_HistPrintSlipClick(QObject*) {
    // ReadHandoverSlip reads through the module connection, not through the history query.
    if (const std::optional<std::int64_t> chosen = settlementToUse())
        PrintHandoverSlip(ReadHandoverSlip(*ModuleConnection, *chosen), this);
}

void TSettlementHistory_F::btn_HistSaveSlipPdfClick(QObject*) {
    if (const std::optional<std::int64_t> chosen = settlementToUse())
        SaveHandoverSlipPdfAs(ReadHandoverSlip(*ModuleConnection, *chosen), this);
}

void TSettlementHistory_F::btn_AuditSearchClick(QObject*) {
    // The audit search checks its own code, separate from the history one, and leaves the history
    // tab untouched.
    if (!CheckPopedom(UnicodeString(u"008/002/001")))
        return;
    reopen(*qry_audit,
           AuditTrailStatement(audit_.Start->Date(), audit_.End->Date(), chosenOperator(*audit_.Operator)));
}

QPushButton* AddHistoryButton(QWidget& frame, const QString& name, const QString& caption,
                              const QRect& geometry, TSettlementHistory_F::TPage page) {
    // The button is made with an empty name and text and then given the caller's name, caption and
    // geometry, so it takes the shared style but is placed at a fixed position on the frame.
    QPushButton* const opener = button(&frame, "", "");
    opener->setObjectName(name);
    opener->setText(caption);
    opener->setGeometry(geometry);
    QWidget* const owner = &frame;
    QObject::connect(opener, &QPushButton::clicked, owner, [owner, page] {
        Dispatch(Application, [&] {
            // Only direct children of the frame are searched, so this button reuses one dialog per
            // frame, created on the first click, and switches it to the chosen page.
            auto* window = owner->findChild<TSettlementHistory_F*>(QString(), Qt::FindDirectChildrenOnly);
            if (!window) {
                window = new TSettlementHistory_F(owner); // freed with the frame
                // Qt::Window makes the child a top-level window of its own while the frame still
                // owns it.
                window->setWindowFlag(Qt::Window);
            }
            window->ShowPage(page);
            window->show();
            window->raise();
        });
    });
    return opener;
}
