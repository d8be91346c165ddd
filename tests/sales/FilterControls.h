// A frame's filter bar controls and grid query, without the frame: what the search reads and
// fills, for suites that drive the shared code directly.
#pragma once

#include "sales/FilterBar.h"

#include "data/Query.h"
#include "ui/DateTimePicker.h"
#include "ui/PopupMenu.h"

#include "ui/CheckComboBox.h"

#include <QDate>
#include <QStringList>

struct FilterControls {
    TbsSkinCheckComboBox Sellers;
    TbsSkinCheckComboBox PaymentTypes;
    TDateTimePicker StartDate;
    TDateTimePicker EndDate;
    TADOQuery SellerQuery;
    TADOQuery PaymentQuery;
    TADOQuery Grid;
    TFilterBar Bar{Sellers, PaymentTypes, StartDate, EndDate};

    // Fills both lists from the database as a frame does when it is built.
    void FillLists() {
        OpenNameQuery(SellerQuery, UnicodeString(u"select sysuser_name from tbl_sysuser"));
        AddNames(SellerQuery, UnicodeString(u"sysuser_name"), Sellers);
        OpenNameQuery(PaymentQuery, UnicodeString(u"select paymenttype_name from tbl_paymenttype"));
        AddNames(PaymentQuery, UnicodeString(u"paymenttype_name"), PaymentTypes);
    }
    // Checks the items at the given indexes.
    static void Check(TbsSkinCheckComboBox& list, const QList<int>& indexes) {
        for (const int index : indexes)
            list.SetChecked(index, true);
    }
    void SetRange(const QDate& start, const QDate& end) {
        StartDate.SetDate(start);
        EndDate.SetDate(end);
    }
};
