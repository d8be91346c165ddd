// The filter bar at the top of both frames: the seller and payment-type check lists and the
// date range. Each frame carries its own controls; this reads them the same way for both.
#pragma once

#include "core/UnicodeString.h"

#include <QDate>

class TADOQuery;
class TbsSkinCheckComboBox;
class TDateTimePicker;
class TPopupMenu;
class QString;
class QWidget;

// Opens query on ModuleConnection with statement as its one line.
void OpenNameQuery(TADOQuery& query, const UnicodeString& statement);
// Appends the text of column of every row of the open query to list, in result order, as
// unchecked items: names are taken as they come (no trimming, no removal of duplicates).
void AddNames(TADOQuery& query, const UnicodeString& column, TbsSkinCheckComboBox& list);

// Checks or unchecks every item of list; an empty list is left alone.
void SetAllChecked(TbsSkinCheckComboBox& list, bool checked);

// The right-click menu of a check list, owned by owner: item allName "选择所有" and then item
// noneName "取消全选". The caller binds the items' clicks.
TPopupMenu* CreateCheckListMenu(QWidget* owner, const QString& menuName, TbsSkinCheckComboBox& list,
                                const QString& allName, const QString& noneName);

// The checked names in item order, each followed by ","; empty when none is checked.
UnicodeString CheckedNamesFilter(const TbsSkinCheckComboBox& list);

// The first and the last second of a day, "yyyy-MM-dd hh:mm:ss" in every locale.
UnicodeString DayStartText(const QDate& day);
UnicodeString DayEndText(const QDate& day);

// What the search reads from one frame's filter bar.
class TFilterBar {
public:
    TFilterBar(const TbsSkinCheckComboBox& sellers, const TbsSkinCheckComboBox& paymentTypes,
               const TDateTimePicker& startDate, const TDateTimePicker& endDate);

    UnicodeString SellerFilter() const;
    UnicodeString PaymentFilter() const;
    UnicodeString StartTime() const;
    UnicodeString EndTime() const;

    // False, after telling the user, when the start date lies after the end date.
    bool DateRangeAccepted() const;

private:
    const TbsSkinCheckComboBox& sellers_;
    const TbsSkinCheckComboBox& paymentTypes_;
    const TDateTimePicker& startDate_;
    const TDateTimePicker& endDate_;
};
