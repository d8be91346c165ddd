#include "ProcessAccount_U.h"

#include "boundary/ModuleEvents.h"
#include "boundary/Var_U.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "sales/WorkingTableGrid.h"
#include "sales/WorkingTableSearch.h"
#include "ui/PopupMenu.h"
#include "widgets/PublicClass_U.h"

#include "ui_ProccessAccount_F.h"

#include <QDate>

namespace {

std::unique_ptr<Ui::ProccessAccount_F> buildLayout(TFrame* frame) {
    auto layout = std::make_unique<Ui::ProccessAccount_F>();
    layout->setupUi(frame);
    return layout;
}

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

TADOQuery* createQuery(QObject* owner, const QString& name) {
    auto* const query = new TADOQuery(owner); // owned by owner
    query->setObjectName(name);
    return query;
}

} // namespace

TProccessAccount_F::TProccessAccount_F(QWidget* owner)
    : TFrame(owner), qry_process(createQuery(this, QStringLiteral("qry_process"))),
      ds_process(new TDataSource(this)), qry_sysuser(createQuery(this, QStringLiteral("qry_sysuser"))),
      qry_payment(createQuery(this, QStringLiteral("qry_payment"))),
      qry_update(createQuery(this, QStringLiteral("qry_update"))), ui(buildLayout(this)),
      filterBar(*ui->cbb_sysusername, *ui->cbb_paymenttypename, *ui->dtp_startdate, *ui->dtp_enddate) {
    ds_process->setObjectName(QStringLiteral("ds_process"));
    ds_process->SetDataSet(qry_process);
    pm_sysuser = CreateCheckListMenu(this, QStringLiteral("pm_sysuser"), *ui->cbb_sysusername,
                                     QStringLiteral("N_N1"), QStringLiteral("N_N2"));
    pm_payment = CreateCheckListMenu(this, QStringLiteral("pm_payment"), *ui->cbb_paymenttypename,
                                     QStringLiteral("N_N3"), QStringLiteral("N_N4"));
    N_N1 = pm_sysuser->Items(0);
    N_N2 = pm_sysuser->Items(1);
    N_N3 = pm_payment->Items(0);
    N_N4 = pm_payment->Items(1);
    buildGrid();
    Qry_cal = createQuery(this, QStringLiteral("Qry_cal"));
    Qry_OrgStored = createQuery(this, QStringLiteral("Qry_OrgStored"));
    bindEvents();

    // Bind the queries, set the dates and pictures, fill the lists: nothing is searched yet.
    Qry_OrgStored->SetConnection(ModuleConnection);
    qry_process->SetConnection(ModuleConnection);
    qry_update->SetConnection(ModuleConnection);
    Qry_cal->SetConnection(ModuleConnection);
    ui->dtp_startdate->SetDate(QDate::currentDate());
    ui->dtp_enddate->SetDate(QDate::currentDate());
    LoadPngImage(ui->img_allselect, u"settleallselectunactive");
    LoadPngImage(ui->img_SubSelect, u"settlesubselectunactive");
    LoadPngImage(ui->img_SearchBox, u"searchbox");
    LoadPngImage(ui->img_Process, u"processunactive");
    LoadPngImage(ui->img_restore, u"restoreunactive");
    getsysusername();
    AddNames(*qry_sysuser, UnicodeString(u"sysuser_name"), *ui->cbb_sysusername);
    getpaymenttypename();
    AddNames(*qry_payment, UnicodeString(u"paymenttype_name"), *ui->cbb_paymenttypename);
}

void TProccessAccount_F::buildGrid() {
    cxgrdbtblvwGrid1DBTableView1 = ui->cxgrd1->CreateView(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    cxgrdlvlGrid1Level1 = ui->cxgrd1->CreateLevel(QStringLiteral("cxgrdlvlGrid1Level1"));
    cxgrdlvlGrid1Level1->SetGridView(cxgrdbtblvwGrid1DBTableView1);
    cxstylrpstry1 = new TcxStyleRepository(this); // owned by the frame
    cxstylrpstry1->setObjectName(QStringLiteral("cxstylrpstry1"));
    cxstyl1 = CreateHeaderStyle(*cxstylrpstry1, QStringLiteral("cxstyl1"));
    SetUpWorkingTableView(*ui->cxgrd1, *cxgrdbtblvwGrid1DBTableView1, *ds_process, *cxstyl1);
    cxgrdbtblvwGrid1DBTableView1->SetInserting(false);
    cxgrdbtblvwGrid1DBTableView1->SetDeleting(false);
    for (const TGridColumnLayout& column : gridColumns)
        AddGridColumn(*cxgrdbtblvwGrid1DBTableView1, column);
}

void TProccessAccount_F::bindEvents() {
    N_N1->OnClick = Bind(this, &TProccessAccount_F::N_N1Click);
    N_N2->OnClick = Bind(this, &TProccessAccount_F::N_N2Click);
    N_N3->OnClick = Bind(this, &TProccessAccount_F::N_N3Click);
    N_N4->OnClick = Bind(this, &TProccessAccount_F::N_N4Click);
    ui->img_settlesearch->OnClick = Bind(this, &TProccessAccount_F::img_settlesearchClick);
    ui->img_settlesearch->OnMouseMove = Bind(this, &TProccessAccount_F::img_settlesearchMouseMove);
    ui->img_settlesearch->OnMouseLeave = Bind(this, &TProccessAccount_F::img_settlesearchMouseLeave);
    cxgrdbtblvwGrid1DBTableView1->OnCustomDrawCell =
        Bind(this, &TProccessAccount_F::cxgrdbtblvwGrid1DBTableView1CustomDrawCell);
}

TProccessAccount_F::~TProccessAccount_F() {
    // The grid goes first, before the queries and the data source it shows.
    delete ui->cxgrd1;
}

void TProccessAccount_F::getsysusername() {
    OpenNameQuery(*qry_sysuser, UnicodeString(u"select sysuser_name from tbl_sysuser"));
}

void TProccessAccount_F::getpaymenttypename() {
    OpenNameQuery(*qry_payment, UnicodeString(u"select paymenttype_name from tbl_paymenttype"));
}

void TProccessAccount_F::img_settlesearchClick(QObject*) {
    RunWorkingTableSearch(BalancingSearch(), *qry_process, filterBar);
}

void TProccessAccount_F::img_settlesearchMouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
    LoadPngImage(ui->img_settlesearch, u"settlesearchactive");
}

void TProccessAccount_F::img_settlesearchMouseLeave(QObject*) {
    LoadPngImage(ui->img_settlesearch, u"settlesearchunactive");
}

void TProccessAccount_F::cxgrdbtblvwGrid1DBTableView1CustomDrawCell(TcxGridDBTableView*, TcxCanvas& canvas,
                                                                    const TcxCellViewInfo& cell, bool&) {
    ColourSelectedRow(canvas, cell);
}

void TProccessAccount_F::N_N1Click(QObject*) {
    SetAllChecked(*ui->cbb_sysusername, true);
}

void TProccessAccount_F::N_N2Click(QObject*) {
    SetAllChecked(*ui->cbb_sysusername, false);
}

void TProccessAccount_F::N_N3Click(QObject*) {
    SetAllChecked(*ui->cbb_paymenttypename, true);
}

void TProccessAccount_F::N_N4Click(QObject*) {
    SetAllChecked(*ui->cbb_paymenttypename, false);
}
