/*
 * Fills and reads the filter bar. Name lists are filled by opening a query with OpenNameQuery and
 * passing it to AddNames, and CreateCheckListMenu adds a check-all and a clear item whose clicks
 * the caller binds. TFilterBar holds references to one frame's controls and turns their current
 * state into what the search uses: comma-terminated lists of checked names and timestamps for the
 * first and last second of the chosen days.
 */
#include "FilterBar.h"

#include "boundary/Var_U.h"
#include "core/QtText.h"
#include "data/Query.h"
#include "ui/Application.h"
#include "ui/DateTimePicker.h"
// The check list header needs the menu class complete.
#include "ui/PopupMenu.h"

#include "ui/CheckComboBox.h"

void OpenNameQuery(TADOQuery& query, const UnicodeString& statement) {
    query.SetConnection(ModuleConnection);
    // The query is closed before its SQL is replaced, so calling this on an open query reruns it
    // with the new statement.
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(statement);
    query.Open();
}

void AddNames(TADOQuery& query, const UnicodeString& column, TbsSkinCheckComboBox& list) {
    // Starts from the first row whatever the cursor position, and leaves the query at its end.
    query.First();
    while (!query.Eof()) {
        list.AddItem(toQString(query.FieldByName(column)->AsString()));
        query.Next();
    }
}

void SetAllChecked(TbsSkinCheckComboBox& list, bool checked) {
    for (int index = 0; index < list.Count(); ++index)
        list.SetChecked(index, checked);
}

TPopupMenu* CreateCheckListMenu(QWidget* owner, const QString& menuName, TbsSkinCheckComboBox& list,
                                const QString& allName, const QString& noneName) {
    auto* const menu = new TPopupMenu(owner); // owned by owner
    menu->setObjectName(menuName);
    // Item 0 checks all and item 1 clears; TFrameWiring picks the items up by those indexes.
    new TMenuItem(menu, allName, QStringLiteral("选择所有"));  // owned by the menu
    new TMenuItem(menu, noneName, QStringLiteral("取消全选")); // owned by the menu
    list.SetPopupMenu(menu);
    return menu;
}

UnicodeString CheckedNamesFilter(const TbsSkinCheckComboBox& list) {
    QString filter;
    for (int index = 0; index < list.Count(); ++index)
        if (list.Checked(index))
            filter += list.Text(index) + QLatin1Char(',');
    return toUnicodeString(filter);
}

namespace {

// Fixed digits and hyphens: the database reads these with style 120, whatever the locale.
QString dayText(const QDate& day) {
    // Each part is zero-padded to a fixed width: year 987, month 3, day 5 gives "0987-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

UnicodeString DayStartText(const QDate& day) {
    return toUnicodeString(dayText(day) + QStringLiteral(" 00:00:00"));
}

// Paired with DayStartText of the same day, the range covers the day down to its final whole
// second.
UnicodeString DayEndText(const QDate& day) {
    return toUnicodeString(dayText(day) + QStringLiteral(" 23:59:59"));
}

// Only references are held, so the controls must outlive the TFilterBar, and every getter reads
// their state at the moment it is called.
TFilterBar::TFilterBar(const TbsSkinCheckComboBox& sellers, const TbsSkinCheckComboBox& paymentTypes,
                       const TDateTimePicker& startDate, const TDateTimePicker& endDate)
    : sellers_(sellers), paymentTypes_(paymentTypes), startDate_(startDate), endDate_(endDate) {}

UnicodeString TFilterBar::SellerFilter() const {
    return CheckedNamesFilter(sellers_);
}

UnicodeString TFilterBar::PaymentFilter() const {
    return CheckedNamesFilter(paymentTypes_);
}

UnicodeString TFilterBar::StartTime() const {
    return DayStartText(startDate_.Date());
}

UnicodeString TFilterBar::EndTime() const {
    return DayEndText(endDate_.Date());
}

bool TFilterBar::DateRangeAccepted() const {
    // Equal dates pass, so a range of a single day is accepted.
    if (endDate_.Date() >= startDate_.Date())
        return true;
    Application->MessageBox(UnicodeString(u"日期输入有误起始日期不能大于结束日期！"), UnicodeString(u"提示"),
                            MB_OK | MB_ICONINFORMATION);
    return false;
}
