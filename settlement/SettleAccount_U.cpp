/*
 * Implements the settlement frame. A search lists sales through qry_settle under the filter bar's
 * choices, the totals under the grid are read through Qry_cal, and settling hands the listed rows
 * and a record of the pass to RunSettlePass. Three pieces of state link the clicks. listedFilter
 * is captured when a search lists, so the record describes the list shown, not the controls.
 * cashCount is an optional cash count made against that list. lastRecordID is the record whose
 * slip the print and PDF buttons read. A search drops the count, and a settle that writes a record
 * carries the count into it and enables the slip buttons.
 */
#include "SettleAccount_U.h"

#include "HandoverSlip.h"
#include "HandoverSlipDocument.h"
#include "HandoverSlipFile.h"
#include "SettlePass.h"
#include "SettlementTotals.h"
#include "boundary/ModuleEvents.h"
#include "boundary/UserPopedom_U.h"
#include "boundary/Var_U.h"
#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/QtText.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "history/SettlementHistory_U.h"
#include "sales/FrameQuery.h"
#include "sales/GridExport.h"
#include "sales/HoverButtons.h"
#include "sales/WorkingTableGrid.h"
#include "sales/WorkingTableSearch.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/PopupMenu.h"

#include "ui_SettleAccount_F.h"

#include <QLocale>
#include <QPushButton>

namespace {

// Each entry gives one grid column its component name, caption, the query field it shows and its
// width.
const TGridColumnLayout gridColumns[] = {
    {"cxgrdbclmn_ItemNO", "序号", "ItemNO", 91},
    {"cxgrdbclmn_SaleInfo_SellTime", "操作时间", "SaleInfo_SellTime", 132},
    {"cxgrdbclmn_SYSUser_Name", "售票员", "SYSUser_Name", 85},
    {"cxgrdbclmn_TicketType_Name", "票名称", "TicketType_Name", 111},
    {"cxgrdbclmn_SaleInfo_TouristSum", "购票人数", "SaleInfo_TouristSum", 82},
    {"cxgrdbclmn_SaleInfo_UnitPrice", "单价", "SaleInfo_UnitPrice", 88},
    {"cxgrdbclmn_SaleInfo_TotalPrice", "总价", "SaleInfo_TotalPrice", 86},
    {"cxgrdbclmn_SaleInfo_ticketno", "票号", "SaleInfo_ticketno", 120},
    {"cxgrdbclmn_PaymentType_Name", "付款方式", "PaymentType_Name", 100},
    {"cxgrdbclmn_Grid1DBTableView1Column1", "状态", "SaleInfo_CancelFlag", 112},
    {"cxgrdbclmn_SaleInfo_CheckFlag", "检票状态", "SaleInfo_CheckFlag", 108},
    {"cxgrdbclmn_saleinfo_SettlementStatues", "结账状态", "saleinfo_SettlementStatues", 105},
};

// Each entry pairs an image button with its active and inactive picture names and the mouse
// handlers that switch between them.
const THoverButton<TSettleAccount_F> hoverButtons[] = {
    {"img_settlesearch", u"settlesearchactive", u"settlesearchunactive",
     &TSettleAccount_F::img_settlesearchMouseMove, &TSettleAccount_F::img_settlesearchMouseLeave},
    {"img_Settle", u"settleactive", u"settleunactive", &TSettleAccount_F::img_SettleMouseMove,
     &TSettleAccount_F::img_SettleMouseLeave},
};

} // namespace

// Members initialise in declaration order: the queries and ds_settle come before ui, and wiring
// comes after ui, so FilterBarControlsOf(*ui) sees the built layout. buildGrid then finds
// ds_settle ready.
TSettleAccount_F::TSettleAccount_F(QWidget* owner)
    : TFrame(owner), qry_settle(CreateQuery(this, QStringLiteral("qry_settle"))),
      ds_settle(CreateDataSource(this, QStringLiteral("ds_settle"), qry_settle)),
      qry_update(CreateQuery(this, QStringLiteral("qry_update"))),
      Qry_cal(CreateQuery(this, QStringLiteral("Qry_cal"))), ui(BuildLayout<Ui::SettleAccount_F>(this)),
      wiring(*this, FilterBarControlsOf(*ui)) {
    buildGrid();
    bindEvents();
    addHistoryAndExport();

    // Bind the queries, set the dates and pictures, fill the lists: nothing is searched yet.
    qry_settle->SetConnection(ModuleConnection);
    qry_update->SetConnection(ModuleConnection);
    Qry_cal->SetConnection(ModuleConnection);
    wiring.FillFilterBar();
}

// The selection style borrows the header style's font and takes its text colour from the palette's
// window text.
void TSettleAccount_F::buildGrid() {
    const TWorkingTableGrid grid = CreateWorkingTableGrid(this, *ui->cxgrd1, *ds_settle, gridColumns);
    cxgrdbtblvwGrid1DBTableView1 = grid.View;
    cxgrdlvlGrid1Level1 = grid.Level;
    cxstylrpstry1 = grid.Styles;
    cxstyl1 = grid.HeaderStyle;
    cxstyl2 = cxstylrpstry1->CreateStyle(QStringLiteral("cxstyl2"));
    cxstyl2->SetColor(Qt::black);
    cxstyl2->SetFont(cxstyl1->Font());
    cxstyl2->SetTextColor(palette().color(QPalette::WindowText));
    cxgrdbtblvwGrid1DBTableView1->SetSelectionStyle(cxstyl2);
}

// The history window's button in the free space left of the settle button, and the list's export
// from the grid's context menu.
void TSettleAccount_F::addHistoryAndExport() {
    // The history button opens the history window on its settlements page. The export's
    // permission, 008/001/001, is handed to CreateExportMenu as a function rather than as a
    // result.
    AddHistoryButton(*this, QStringLiteral("btn_History"), QStringLiteral("结账历史"),
                     QRect(611, 536, 120, 34), TSettlementHistory_F::TPage::Settlements);
    CreateExportMenu(*cxgrdbtblvwGrid1DBTableView1, QStringLiteral("pm_export"),
                     QStringLiteral("结账列表.csv"),
                     [] { return CheckPopedom(UnicodeString(u"008/001/001")); });
}

// Each push button's click calls its handler with the button itself as sender, the same shape of
// call the image buttons' handlers receive.
void TSettleAccount_F::bindEvents() {
    wiring.BindSharedHandlers(this, *cxgrdbtblvwGrid1DBTableView1);
    BindHoverButtons(this, hoverButtons);
    ui->img_Settle->OnClick = Bind(this, &TSettleAccount_F::img_SettleClick);
    const auto onClick = [this](QPushButton* button, void (TSettleAccount_F::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [button, click = Bind(this, handler)] { click(button); });
    };
    onClick(ui->btn_CountCash, &TSettleAccount_F::btn_CountCashClick);
    onClick(ui->btn_PrintSlip, &TSettleAccount_F::btn_PrintSlipClick);
    onClick(ui->btn_SaveSlipPdf, &TSettleAccount_F::btn_SaveSlipPdfClick);
}

TSettleAccount_F::~TSettleAccount_F() {
    // The grid goes first, before the queries and the data source it shows.
    delete ui->cxgrd1;
}

void TSettleAccount_F::getsysusername() {
    wiring.getsysusername();
}

void TSettleAccount_F::getpaymenttypename() {
    wiring.getpaymenttypename();
}

void TSettleAccount_F::img_settlesearchClick(QObject*) {
    // A count was made against the list shown; the search lists anew.
    setCashCount(std::nullopt, std::nullopt);
    // listedFilter and the totals are set inside the callback handed to the search, not before it,
    // so they belong to the list that search produced.
    RunWorkingTableSearch(SettlementSearch(), *qry_settle, wiring.FilterBar, [this] {
        const TFilterBar& filterBar = wiring.FilterBar;
        listedFilter = {filterBar.SellerFilter(), filterBar.PaymentFilter(), filterBar.StartTime(),
                        filterBar.EndTime()};
        ShowTotals();
    });
}

// The operator and terminal fields come from DllInterface, and the filter is the one captured at
// the last search. A counted 12.5 元 is stored as the text "12.5", and an empty note is left unset.
TSettlementRecord TSettleAccount_F::settlementRecord() const {
    TSettlementRecord record;
    record.OperatorID = DllInterface.UserID;
    record.OperatorName = DllInterface.UserName;
    record.TerminalID = DllInterface.TerminalID;
    record.TerminalNo = DllInterface.TerminalNo;
    record.ScenicName = DllInterface.ScenicName;
    record.TerminalName = DllInterface.TerminalName;
    record.Filter = listedFilter;
    if (cashCount) {
        record.CountedCash = toUnicodeString(cashCount->Counted.PlainText());
        if (!cashCount->Note.isEmpty())
            record.Note = toUnicodeString(cashCount->Note);
    }
    return record;
}

// With no count, the label is cleared as well. A count whose difference is empty shows only the
// counted amount, e.g. 100 counted against 97 expected shows 已清点：100 元，长款 3 元.
void TSettleAccount_F::setCashCount(const std::optional<TCashCount>& count,
                                    const std::optional<TMoney>& difference) {
    cashCount = count;
    if (!count) {
        ui->lbl_CashCount->clear();
        return;
    }
    QString text = QStringLiteral("已清点：") + MoneyText(count->Counted, QLocale());
    if (difference)
        text += QStringLiteral("，") + DifferenceText(*difference, QLocale());
    ui->lbl_CashCount->setText(text);
}

// The permission and non-empty-list checks match settling's, so a count is only taken for a list
// that could be settled. The expected totals are read fresh each time, and the dialog starts from
// any count already made. The difference is counted minus expected cash, and is empty when that
// subtraction leaves money's range.
void TSettleAccount_F::btn_CountCashClick(QObject*) {
    if (!CheckPopedom(UnicodeString(u"008/001/002")))
        return;
    if (!qry_settle->Active() || qry_settle->IsEmpty()) {
        Application->MessageBox(UnicodeString(u"无可结账的记录"), UnicodeString(u"提示"), MB_ICONINFORMATION);
        return;
    }
    const TExpectedTotals expected = ReadExpectedTotals(*Qry_cal);
    TCashCount_F dialog(this, expected, cashCount);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // OK is enabled only for a valid count.
    if (const std::optional<TCashCount> count = dialog.Count())
        setCashCount(count, count->Counted.Minus(expected.Cash));
}

// The slip is read from the database on every click rather than kept, so each print or PDF shows
// the stored record.
THandoverSlip TSettleAccount_F::lastSlip() const {
    if (!lastRecordID)
        throw Exception(UnicodeString(u"还没有结账记录可打印"));
    return ReadHandoverSlip(*ModuleConnection, *lastRecordID);
}

void TSettleAccount_F::btn_PrintSlipClick(QObject*) {
    PrintHandoverSlip(lastSlip(), this);
}

void TSettleAccount_F::btn_SaveSlipPdfClick(QObject*) {
    SaveHandoverSlipPdfAs(lastSlip(), this);
}

// Both totals go through ReadTotal on Qry_cal, each with its own statement; their errors reach
// showTotal.
double TSettleAccount_F::calculate() {
    return ReadTotal(*Qry_cal, NetIncomeStatement());
}

double TSettleAccount_F::CashTotal() {
    return ReadTotal(*Qry_cal, NetCashStatement());
}

// Net cash is read only when net income could be. Otherwise the cash label is set to unknown
// directly, so it never keeps a figure from an earlier list.
void TSettleAccount_F::ShowTotals() {
    const UnicodeString cash(u"应上交现金");
    if (showTotal(*ui->lbl_money, UnicodeString(u"总收入金额"), &TSettleAccount_F::calculate))
        showTotal(*ui->lbl_Cash, cash, &TSettleAccount_F::CashTotal);
    else
        ui->lbl_Cash->SetCaption(toQString(UnknownTotalText(cash)));
}

// total is a member pointer, so one routine serves both labels. The result says whether the
// caption now holds a real figure.
bool TSettleAccount_F::showTotal(TLabel& label, const UnicodeString& name,
                                 double (TSettleAccount_F::*total)()) {
    try {
        label.SetCaption(toQString(TotalText(name, (this->*total)())));
        return true;
    } catch (const Exception& error) {
        // A total the database could not give is not 0: say so, and show it as unknown.
        label.SetCaption(toQString(UnknownTotalText(name)));
        Application->HandleException(Exception(TotalErrorText(name, error.Message())));
        return false;
    }
}

// The permission and non-empty checks come before the confirmation, so the user is asked only when
// there is something to settle.
void TSettleAccount_F::img_SettleClick(QObject* sender) {
    if (!CheckPopedom(UnicodeString(u"008/001/002")))
        return;
    if (!qry_settle->Active() || qry_settle->IsEmpty()) {
        Application->MessageBox(UnicodeString(u"无可结账的记录"), UnicodeString(u"提示"), MB_ICONINFORMATION);
        return;
    }
    if (Application->MessageBox(UnicodeString(u"确定结账吗？"), UnicodeString(u"结账平帐"), MB_OKCANCEL) !=
        IDOK)
        return;
    // One settlement time for every row, one transaction for the whole list.
    const UnicodeString settlementTime(TDateTime::Now().Format("yyyy-mm-dd hh:mm:ss"));
    // The record is built at this point, carrying listedFilter and any cash count, so it describes
    // the list being settled.
    const TSettleOutcome outcome =
        RunSettlePass(*qry_settle, *qry_update, *ModuleConnection, settlementTime, settlementRecord(), this);
    ReportSettlePass(outcome);
    // The slip of a pass that wrote its record can be printed from now on; the count went into
    // that record. A pass that wrote none keeps the count for the next try.
    const std::optional<TCashCount> keptCount = outcome.RecordID ? std::nullopt : cashCount;
    // The label text is saved before the search below clears it, so a kept count can be shown
    // again with its difference.
    const QString keptText = ui->lbl_CashCount->text();
    if (outcome.RecordID) {
        lastRecordID = outcome.RecordID;
        ui->btn_PrintSlip->setEnabled(true);
        ui->btn_SaveSlipPdf->setEnabled(true);
    }
    // Whatever the outcome, the list and the totals show the database as it now is.
    img_settlesearchClick(sender);
    // The search always drops the count, so it is put back afterwards. After a pass that wrote a
    // record, keptCount is empty and the label stays cleared.
    if (keptCount) {
        cashCount = keptCount;
        ui->lbl_CashCount->setText(keptText);
    }
    ShowTotals();
}

// Both image buttons share the lookup in hoverButtons: the sender picks the entry, and true shows
// its active picture.
void TSettleAccount_F::img_SettleMouseMove(QObject* sender, Qt::KeyboardModifiers, int, int) {
    ShowHoverPicture(hoverButtons, sender, true);
}

void TSettleAccount_F::img_SettleMouseLeave(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, false);
}

void TSettleAccount_F::img_settlesearchMouseMove(QObject* sender, Qt::KeyboardModifiers, int, int) {
    ShowHoverPicture(hoverButtons, sender, true);
}

void TSettleAccount_F::img_settlesearchMouseLeave(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, false);
}

// Every cell is drawn through ColourSelectedRow, which picks the selected row's colours from the
// cell's view info.
void TSettleAccount_F::cxgrdbtblvwGrid1DBTableView1CustomDrawCell(TcxGridDBTableView*, TcxCanvas& canvas,
                                                                  const TcxCellViewInfo& cell, bool&) {
    ColourSelectedRow(canvas, cell);
}

// The four menu items belong to the wiring, so each click is forwarded to it unchanged.
void TSettleAccount_F::N_N1Click(QObject*) {
    wiring.N_N1Click();
}

void TSettleAccount_F::N_N2Click(QObject*) {
    wiring.N_N2Click();
}

void TSettleAccount_F::N_N3Click(QObject*) {
    wiring.N_N3Click();
}

void TSettleAccount_F::N_N4Click(QObject*) {
    wiring.N_N4Click();
}
