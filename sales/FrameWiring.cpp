/*
 * The constructor creates the name queries and the check-list menus, takes the menu items by index
 * and keeps the controls. FillFilterBar sets the dates and the outline picture and fills both name
 * lists, and the four click handlers check or clear a whole list.
 */
#include "FrameWiring.h"

#include "FrameQuery.h"
#include "ui/DateTimePicker.h"
#include "widgets/PublicClass_U.h"
// The check list header needs the menu class complete.
#include "ui/PopupMenu.h"

#include "ui/CheckComboBox.h"

#include <QDate>

// Members are initialised in declaration order, so pm_sysuser and pm_payment exist before N_N1 …
// N_N4 read their items 0 and 1, in the order CreateCheckListMenu added them.
TFrameWiring::TFrameWiring(QWidget& frame, const TFilterBarControls& controls)
    : qry_sysuser(CreateQuery(&frame, QStringLiteral("qry_sysuser"))),
      qry_payment(CreateQuery(&frame, QStringLiteral("qry_payment"))),
      pm_sysuser(CreateCheckListMenu(&frame, QStringLiteral("pm_sysuser"), controls.Sellers,
                                     QStringLiteral("N_N1"), QStringLiteral("N_N2"))),
      pm_payment(CreateCheckListMenu(&frame, QStringLiteral("pm_payment"), controls.PaymentTypes,
                                     QStringLiteral("N_N3"), QStringLiteral("N_N4"))),
      N_N1(pm_sysuser->Items(0)), N_N2(pm_sysuser->Items(1)), N_N3(pm_payment->Items(0)),
      N_N4(pm_payment->Items(1)),
      FilterBar(controls.Sellers, controls.PaymentTypes, controls.StartDate, controls.EndDate),
      controls_(controls) {}

void TFrameWiring::FillFilterBar() {
    controls_.StartDate.SetDate(QDate::currentDate());
    controls_.EndDate.SetDate(QDate::currentDate());
    LoadPngImage(&controls_.SearchBox, u"searchbox");
    // Each name query is opened just before its list is filled from it; AddNames appends to what
    // the list already holds.
    getsysusername();
    AddNames(*qry_sysuser, UnicodeString(u"sysuser_name"), controls_.Sellers);
    getpaymenttypename();
    AddNames(*qry_payment, UnicodeString(u"paymenttype_name"), controls_.PaymentTypes);
}

void TFrameWiring::getsysusername() {
    OpenNameQuery(*qry_sysuser, UnicodeString(u"select sysuser_name from tbl_sysuser"));
}

void TFrameWiring::getpaymenttypename() {
    OpenNameQuery(*qry_payment, UnicodeString(u"select paymenttype_name from tbl_paymenttype"));
}

void TFrameWiring::N_N1Click() {
    SetAllChecked(controls_.Sellers, true);
}

void TFrameWiring::N_N2Click() {
    SetAllChecked(controls_.Sellers, false);
}

void TFrameWiring::N_N3Click() {
    SetAllChecked(controls_.PaymentTypes, true);
}

void TFrameWiring::N_N4Click() {
    SetAllChecked(controls_.PaymentTypes, false);
}
