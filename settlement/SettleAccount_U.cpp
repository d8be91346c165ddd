#include "SettleAccount_U.h"

#include "boundary/ModuleEvents.h"
#include "boundary/Var_U.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "sales/WorkingTableSearch.h"
#include "ui/PopupMenu.h"
#include "widgets/PublicClass_U.h"

#include "ui_SettleAccount_F.h"

#include <QDate>

namespace {

std::unique_ptr<Ui::SettleAccount_F> buildLayout(TFrame* frame) {
    auto layout = std::make_unique<Ui::SettleAccount_F>();
    layout->setupUi(frame);
    return layout;
}

TADOQuery* createQuery(QObject* owner, const QString& name) {
    auto* const query = new TADOQuery(owner); // owned by owner
    query->setObjectName(name);
    return query;
}

} // namespace

TSettleAccount_F::TSettleAccount_F(QWidget* owner)
    : TFrame(owner), qry_settle(createQuery(this, QStringLiteral("qry_settle"))),
      ds_settle(new TDataSource(this)), qry_update(createQuery(this, QStringLiteral("qry_update"))),
      Qry_cal(createQuery(this, QStringLiteral("Qry_cal"))),
      qry_sysuser(createQuery(this, QStringLiteral("qry_sysuser"))),
      qry_payment(createQuery(this, QStringLiteral("qry_payment"))), ui(buildLayout(this)),
      filterBar(*ui->cbb_sysusername, *ui->cbb_paymenttypename, *ui->dtp_startdate, *ui->dtp_enddate) {
    ds_settle->setObjectName(QStringLiteral("ds_settle"));
    ds_settle->SetDataSet(qry_settle);
    pm_sysuser = CreateCheckListMenu(this, QStringLiteral("pm_sysuser"), *ui->cbb_sysusername,
                                     QStringLiteral("N_N1"), QStringLiteral("N_N2"));
    pm_payment = CreateCheckListMenu(this, QStringLiteral("pm_payment"), *ui->cbb_paymenttypename,
                                     QStringLiteral("N_N3"), QStringLiteral("N_N4"));
    N_N1 = pm_sysuser->Items(0);
    N_N2 = pm_sysuser->Items(1);
    N_N3 = pm_payment->Items(0);
    N_N4 = pm_payment->Items(1);
    N_N1->OnClick = Bind(this, &TSettleAccount_F::N_N1Click);
    N_N2->OnClick = Bind(this, &TSettleAccount_F::N_N2Click);
    N_N3->OnClick = Bind(this, &TSettleAccount_F::N_N3Click);
    N_N4->OnClick = Bind(this, &TSettleAccount_F::N_N4Click);
    ui->img_settlesearch->OnClick = Bind(this, &TSettleAccount_F::img_settlesearchClick);
    ui->img_settlesearch->OnMouseMove = Bind(this, &TSettleAccount_F::img_settlesearchMouseMove);
    ui->img_settlesearch->OnMouseLeave = Bind(this, &TSettleAccount_F::img_settlesearchMouseLeave);

    qry_settle->SetConnection(ModuleConnection);
    qry_update->SetConnection(ModuleConnection);
    Qry_cal->SetConnection(ModuleConnection);
    ui->dtp_startdate->SetDate(QDate::currentDate());
    LoadPngImage(ui->img_SearchBox, u"searchbox");
    ui->dtp_enddate->SetDate(QDate::currentDate());
    getsysusername();
    AddNames(*qry_sysuser, UnicodeString(u"sysuser_name"), *ui->cbb_sysusername);
    getpaymenttypename();
    AddNames(*qry_payment, UnicodeString(u"paymenttype_name"), *ui->cbb_paymenttypename);
}

TSettleAccount_F::~TSettleAccount_F() = default;

void TSettleAccount_F::getsysusername() {
    OpenNameQuery(*qry_sysuser, UnicodeString(u"select sysuser_name from tbl_sysuser"));
}

void TSettleAccount_F::getpaymenttypename() {
    OpenNameQuery(*qry_payment, UnicodeString(u"select paymenttype_name from tbl_paymenttype"));
}

void TSettleAccount_F::img_settlesearchClick(QObject*) {
    RunWorkingTableSearch(SettlementSearch(), *qry_settle, filterBar, [this] { ShowTotals(); });
}

void TSettleAccount_F::ShowTotals() {
    // The net income and net cash labels are filled with the settle action.
}

void TSettleAccount_F::img_settlesearchMouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
    LoadPngImage(ui->img_settlesearch, u"settlesearchactive");
}

void TSettleAccount_F::img_settlesearchMouseLeave(QObject*) {
    LoadPngImage(ui->img_settlesearch, u"settlesearchunactive");
}

void TSettleAccount_F::N_N1Click(QObject*) {
    SetAllChecked(*ui->cbb_sysusername, true);
}

void TSettleAccount_F::N_N2Click(QObject*) {
    SetAllChecked(*ui->cbb_sysusername, false);
}

void TSettleAccount_F::N_N3Click(QObject*) {
    SetAllChecked(*ui->cbb_paymenttypename, true);
}

void TSettleAccount_F::N_N4Click(QObject*) {
    SetAllChecked(*ui->cbb_paymenttypename, false);
}
