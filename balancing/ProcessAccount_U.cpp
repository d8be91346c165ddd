/*
 * The balancing frame lists the working table #tovrask in the grid through qry_process and
 * ds_process, each row carrying a SeletedNO mark. The user sets marks by clicking the check strip,
 * by marking all rows or by inverting the marks. Each change is written to the table first;
 * Qry_cal then sums the marked totals on the server and lbl_money shows the result. The filter
 * bar, its menus and the name queries belong to the wiring object. One table of hover buttons
 * serves both the event binding and the mouse handlers.
 */
#include "ProcessAccount_U.h"

#include "boundary/ModuleEvents.h"
#include "boundary/UserPopedom_U.h"
#include "boundary/Var_U.h"
#include "core/NumberText.h"
#include "core/QtText.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "history/SettlementHistory_U.h"
#include "sales/FrameQuery.h"
#include "sales/GridExport.h"
#include "sales/HoverButtons.h"
#include "sales/WorkingTableGrid.h"
#include "sales/WorkingTableSearch.h"
#include "ui/PopupMenu.h"
#include "widgets/PublicClass_U.h"

#include "ui_ProccessAccount_F.h"

#include <QCursor>

namespace {

// Each entry gives the column's object name, header, field and width. The check-box column must
// stay first, because buildGrid takes Columns(0) as the mark column whose width bounds the click
// strip.
const TGridColumnLayout gridColumns[] = {
    {"cxgrdbclmn_SeletedNO", "选择", "SeletedNO", 60, TcxEditorKind::CheckBox},
    {"cxgrdbclmn_ItemNO", "序号", "ItemNO", 91},
    {"cxgrdbclmn_SaleInfo_SellTime", "售票时间", "SaleInfo_SellTime", 178},
    {"cxgrdbclmn_SaleInfo_ticketno", "票号", "SaleInfo_ticketno", 170},
    {"cxgrdbclmn_TicketType_Name", "票名称", "TicketType_Name", 149},
    {"cxgrdbclmn_SaleInfo_TouristSum", "购票人数", "SaleInfo_TouristSum", 102},
    {"cxgrdbclmn_SaleInfo_UnitPrice", "单价", "SaleInfo_UnitPrice", 85},
    {"cxgrdbclmn_SaleInfo_TotalPrice", "总价", "SaleInfo_TotalPrice", 88},
    {"cxgrdbclmn_PaymentType_Name", "付款方式", "PaymentType_Name", 98},
    {"cxgrdbclmn_SaleInfo_CheckFlag", "检票状态", "SaleInfo_CheckFlag", 102},
    {"cxgrdbclmn_sysuser_name", "操作用户", "sysuser_name", 95},
};

// "合计：" with the total in the general number format and " 元".
UnicodeString markedTotalLine(double total) {
    // FloatToStr writes the sum in the general format, so 35.5 shows as 35.5 and no marked row as
    // 0.
    return UnicodeString(u"合计：") + FloatToStr(total) + UnicodeString(u" 元");
}

// Clears the query's text and makes line its only line.
void setStatement(TADOQuery& query, const char16_t* line) {
    // The query objects are reused for different statements and Add only appends, so the old text
    // must be cleared first.
    query.SQL()->Clear();
    query.SQL()->Add(UnicodeString(line));
}

using F = TProccessAccount_F;
// The same table is handed to BindHoverButtons and to ShowHoverPicture, which is given the sender
// to pick that button's active or inactive picture.
const THoverButton<F> hoverButtons[] = {
    {"img_settlesearch", u"settlesearchactive", u"settlesearchunactive", &F::img_settlesearchMouseMove,
     &F::img_settlesearchMouseLeave},
    {"img_allselect", u"settleallselectactive", u"settleallselectunactive", &F::img_allselectMouseMove,
     &F::img_allselectMouseLeave},
    {"img_SubSelect", u"settlesubselectactive", u"settlesubselectunactive", &F::img_SubSelectMouseMove,
     &F::img_SubSelectMouseLeave},
    {"img_Process", u"processactive", u"processunactive", &F::img_ProcessMouseMove,
     &F::img_ProcessMouseLeave},
    // The restore button's active picture comes when the mouse enters, not on every move.
    {"img_restore", u"restoreactive", u"restoreunactive", &F::img_restoreMouseEnter,
     &F::img_restoreMouseLeave},
};

} // namespace

// Members are initialised in declaration order. The queries and ds_process are declared before ui,
// and wiring after it, so FilterBarControlsOf reads a layout that is already built.
TProccessAccount_F::TProccessAccount_F(QWidget* owner)
    : TFrame(owner), qry_process(CreateQuery(this, QStringLiteral("qry_process"))),
      ds_process(CreateDataSource(this, QStringLiteral("ds_process"), qry_process)),
      qry_update(CreateQuery(this, QStringLiteral("qry_update"))),
      ui(BuildLayout<Ui::ProccessAccount_F>(this)), wiring(*this, FilterBarControlsOf(*ui)) {
    // buildGrid needs ds_process and the layout's grid, both made above. bindEvents and
    // addAuditAndExport need the view that buildGrid makes, so they follow it.
    buildGrid();
    Qry_cal = CreateQuery(this, QStringLiteral("Qry_cal"));
    Qry_OrgStored = CreateQuery(this, QStringLiteral("Qry_OrgStored"));
    bindEvents();
    addAuditAndExport();

    // Bind the queries, set the dates and pictures, fill the lists: nothing is searched yet.
    Qry_OrgStored->SetConnection(ModuleConnection);
    // All four queries share ModuleConnection, so the temporary table #tovrask is visible to each
    // of them.
    qry_process->SetConnection(ModuleConnection);
    qry_update->SetConnection(ModuleConnection);
    Qry_cal->SetConnection(ModuleConnection);
    LoadPngImage(ui->img_allselect, u"settleallselectunactive");
    LoadPngImage(ui->img_SubSelect, u"settlesubselectunactive");
    LoadPngImage(ui->img_Process, u"processunactive");
    LoadPngImage(ui->img_restore, u"restoreunactive");
    // Only the lists are filled here; nothing is searched until the search button is clicked.
    wiring.FillFilterBar();
}

void TProccessAccount_F::buildGrid() {
    const TWorkingTableGrid grid = CreateWorkingTableGrid(this, *ui->cxgrd1, *ds_process, gridColumns);
    cxgrdbtblvwGrid1DBTableView1 = grid.View;
    cxgrdlvlGrid1Level1 = grid.Level;
    cxstylrpstry1 = grid.Styles;
    cxstyl1 = grid.HeaderStyle;
    // Rows cannot be added or removed through the grid; only the mark changes, through the click
    // handler.
    cxgrdbtblvwGrid1DBTableView1->SetInserting(false);
    cxgrdbtblvwGrid1DBTableView1->SetDeleting(false);
    // The first column is the check box, because it heads gridColumns.
    cxgrdbclmn_SeletedNO = cxgrdbtblvwGrid1DBTableView1->Columns(0);
}

// The audit view's button in the free space left of the restore button, and the list's export
// from the grid's context menu.
void TProccessAccount_F::addAuditAndExport() {
    // The button is placed at a fixed rectangle in the frame and opens the settlement history on
    // its audit page.
    AddHistoryButton(*this, QStringLiteral("btn_AuditTrail"), QStringLiteral("操作记录"),
                     QRect(877, 536, 120, 34), TSettlementHistory_F::TPage::Audit);
    // The right is passed as a lambda rather than as its result, so it is checked whenever the
    // menu calls it, not once at construction.
    CreateExportMenu(*cxgrdbtblvwGrid1DBTableView1, QStringLiteral("pm_export"),
                     QStringLiteral("平账列表.csv"),
                     [] { return CheckPopedom(UnicodeString(u"008/002/001")); });
}

void TProccessAccount_F::bindEvents() {
    wiring.BindSharedHandlers(this, *cxgrdbtblvwGrid1DBTableView1);
    BindHoverButtons(this, hoverButtons);
    cxgrdbtblvwGrid1DBTableView1->OnCellClick =
        Bind(this, &TProccessAccount_F::cxgrdbtblvwGrid1DBTableView1CellClick);
    ui->img_allselect->OnClick = Bind(this, &TProccessAccount_F::img_allselectClick);
    ui->img_SubSelect->OnClick = Bind(this, &TProccessAccount_F::img_SubSelectClick);
    ui->img_Process->OnClick = Bind(this, &TProccessAccount_F::img_ProcessClick);
    ui->img_restore->OnClick = Bind(this, &TProccessAccount_F::img_restoreClick);
}

TProccessAccount_F::~TProccessAccount_F() {
    // The grid goes first, before the queries and the data source it shows.
    delete ui->cxgrd1;
}

void TProccessAccount_F::getsysusername() {
    wiring.getsysusername();
}

void TProccessAccount_F::getpaymenttypename() {
    wiring.getpaymenttypename();
}

// The filter bar's settings choose the sales, and qry_process is the query that then lists them.
void TProccessAccount_F::img_settlesearchClick(QObject*) {
    RunWorkingTableSearch(BalancingSearch(), *qry_process, wiring.FilterBar);
}

void TProccessAccount_F::img_settlesearchMouseMove(QObject* sender, Qt::KeyboardModifiers, int, int) {
    ShowHoverPicture(hoverButtons, sender, true);
}

void TProccessAccount_F::img_settlesearchMouseLeave(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, false);
}

void TProccessAccount_F::cxgrdbtblvwGrid1DBTableView1CustomDrawCell(TcxGridDBTableView*, TcxCanvas& canvas,
                                                                    const TcxCellViewInfo& cell, bool&) {
    ColourSelectedRow(canvas, cell);
}

void TProccessAccount_F::cxgrdbtblvwGrid1DBTableView1CellClick(TcxGridDBTableView*, int, TcxGridDBColumn*,
                                                               Qt::MouseButton) {
    try {
        // The strip is told by the pointer's place over the frame alone, not by the column of
        // the cell: strictly right of the grid's left edge, strictly left of the edge of 选择.
        const int x = mapFromGlobal(QCursor::pos()).x();
        // The pointer is mapped from the screen into frame coordinates. With the grid at x 10 and
        // the mark column 60 wide, x from 11 to 69 toggles, while 10 and 70 do not.
        const int gridLeft = ui->cxgrd1->x();
        if (x > gridLeft && x < gridLeft + cxgrdbclmn_SeletedNO->Width()) {
            // The grid made the clicked row current before it reported the click.
            qry_process->Edit();
            TField* const mark = qry_process->FieldByName(UnicodeString(u"SeletedNO"));
            // The mark is read and written as text: "False" becomes "True", and anything else,
            // whether "True" or empty, becomes "False".
            mark->SetAsString(
                UnicodeString(mark->AsString() == UnicodeString(u"False") ? u"True" : u"False"));
            // Written back at once, so the working table holds the mark before it is summed.
            qry_process->Post();
        }
    } catch (...) {
        // A mark that cannot be written stays as it was; the user is not told.
        try {
            // Cancel drops an edit that Edit opened but Post could not write; a failure of Cancel
            // itself is swallowed as well.
            qry_process->Cancel();
        } catch (...) {
        }
    }
    // The total is refreshed after every click, even one outside the strip or one whose mark
    // failed.
    showMarkedTotal();
}

void TProccessAccount_F::img_allselectClick(QObject*) {
    // An inactive list means no search has listed the working table yet; the marks are left
    // untouched.
    if (!qry_process->Active()) {
        Application->MessageBox(UnicodeString(u"没有记录可做全选"), UnicodeString(u"提示"),
                                MB_OK | MB_ICONINFORMATION);
        return;
    }
    qry_update->Close();
    // The update runs on the server over every row of #tovrask, not only the rows the grid shows.
    setStatement(*qry_update, u"update #tovrask set seletedno=1 ");
    qry_update->ExecSQL();
    qry_process->Close();
    // The list is reopened with a fresh select so that the grid shows the marks the update wrote.
    setStatement(*qry_process, u" SELECT * FROM #tovrask");
    qry_process->Open();
    showMarkedTotal();
}

void TProccessAccount_F::img_SubSelectClick(QObject*) {
    if (!qry_process->Active()) {
        Application->MessageBox(UnicodeString(u"没有记录可做反选"), UnicodeString(u"提示"),
                                MB_OK | MB_ICONINFORMATION);
        return;
    }
    qry_update->Close();
    qry_update->SQL()->Clear();
    // Every row is flipped in one statement, so rows marked by clicking are flipped along with the
    // rest.
    qry_update->SQL()->Add(UnicodeString(u" UPDATE #tovrask "));
    qry_update->SQL()->Add(UnicodeString(u"SET  SeletedNO = CASE WHEN SeletedNO=1 THEN 0"));
    // No ELSE: a row without a mark keeps none.
    qry_update->SQL()->Add(UnicodeString(u" WHEN SeletedNO=0 THEN 1 END "));
    qry_update->ExecSQL();
    qry_process->Close();
    setStatement(*qry_process, u" SELECT * fROM #tovrask");
    qry_process->Open();
    showMarkedTotal();
}

double TProccessAccount_F::calculate() {
    Qry_cal->Close();
    // The sum is taken by the server from the table rather than from the grid, which is why a
    // clicked mark is posted before this runs.
    setStatement(*Qry_cal, u"select sum(saleinfo_totalprice) as totalprice from #tovrask where seletedno=1");
    Qry_cal->Open();
    // AsFloat turns the server's sum into a double, so this total is binary floating point, unlike
    // the pass amounts kept by TMoneySum.
    return Qry_cal->FieldByName(UnicodeString(u"totalprice"))->AsFloat();
}

void TProccessAccount_F::showMarkedTotal() {
    ui->lbl_money->SetCaption(toQString(markedTotalLine(calculate())));
}

void TProccessAccount_F::img_allselectMouseMove(QObject* sender, Qt::KeyboardModifiers, int, int) {
    ShowHoverPicture(hoverButtons, sender, true);
}

void TProccessAccount_F::img_allselectMouseLeave(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, false);
}

void TProccessAccount_F::img_SubSelectMouseMove(QObject* sender, Qt::KeyboardModifiers, int, int) {
    ShowHoverPicture(hoverButtons, sender, true);
}

void TProccessAccount_F::img_SubSelectMouseLeave(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, false);
}

void TProccessAccount_F::img_ProcessMouseMove(QObject* sender, Qt::KeyboardModifiers, int, int) {
    ShowHoverPicture(hoverButtons, sender, true);
}

void TProccessAccount_F::img_ProcessMouseLeave(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, false);
}

void TProccessAccount_F::img_restoreMouseEnter(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, true);
}

void TProccessAccount_F::img_restoreMouseLeave(QObject* sender) {
    ShowHoverPicture(hoverButtons, sender, false);
}

// The four menu handlers forward to the wiring, which owns the filter menus.
void TProccessAccount_F::N_N1Click(QObject*) {
    wiring.N_N1Click();
}

void TProccessAccount_F::N_N2Click(QObject*) {
    wiring.N_N2Click();
}

void TProccessAccount_F::N_N3Click(QObject*) {
    wiring.N_N3Click();
}

void TProccessAccount_F::N_N4Click(QObject*) {
    wiring.N_N4Click();
}
