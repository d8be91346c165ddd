/*
 * Drives a loaded module's balancing frame the way a user would, with real mouse events. The
 * constructor loads the module with a host record for the test database, finds the module window,
 * and clicks its tab to bring up the frame. Search then fills both date pickers and clicks the
 * search image. Tickets and MarkOf read cells straight from the list query, and the click helpers
 * turn a ticket's grid cell into a point in the frame before clicking. The destructor closes the
 * module, and every lookup failure throws std::runtime_error.
 */
#include "BalancingFrame.h"

#include "TicketingTestDatabase.h"

#include "core/QtText.h"
#include "ui/DateTimePicker.h"

#include <QtTest>

// Gets the host's record for this database's connection and permissions, then loads through the
// other constructor.
BalancingFrame::BalancingFrame(ModuleLibrary& module, TestHost& host, TicketingTestDatabase& db)
    : BalancingFrame(module, host.Record(&db.Connection(), &db.Permissions())) {}

BalancingFrame::BalancingFrame(ModuleLibrary& module, const TDllInterface& record) : module_(module) {
    module_.DllLoad(record);
    QWidget* const window = record.MainPanel->findChild<QWidget*>(QStringLiteral("AccountManage_F"));
    if (!window)
        throw std::runtime_error("DllLoad showed no module window");
    auto* const tab = window->findChild<TImage*>(QStringLiteral("img_ProcessAccount"));
    if (!tab)
        throw std::runtime_error("the module window has no tab img_ProcessAccount");
    // Clicks the tab at its centre. Pump lets the click take effect before the frame is looked up.
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(tab->width() / 2, tab->height() / 2));
    TestHost::Pump();
    frame_ = window->findChild<QWidget*>(QStringLiteral("ProccessAccount_F"));
    if (!frame_)
        throw std::runtime_error("the module window shows no balancing frame");
}

// Pumping after CloseModule lets the close finish before the database and host are released.
BalancingFrame::~BalancingFrame() {
    module_.CloseModule();
    TestHost::Pump();
}

// Both pickers get the same day, so a search covers exactly one day.
void BalancingFrame::Search(const QDate& day) const {
    Find<TDateTimePicker>("dtp_startdate")->SetDate(day);
    Find<TDateTimePicker>("dtp_enddate")->SetDate(day);
    ClickButton("img_settlesearch");
}

void BalancingFrame::ClickButton(const char* name) const {
    TImage* const button = Find<TImage>(name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
}

// The index of the ticket in the query's records, which the click helpers use as the grid row.
int BalancingFrame::RowOf(const QString& ticket) const {
    const int row = static_cast<int>(Tickets().indexOf(ticket));
    if (row < 0)
        throw std::runtime_error("ticket " + ticket.toStdString() + " is not listed");
    return row;
}

QStringList BalancingFrame::Tickets() const {
    TADOQuery& list = List();
    const int column = list.FieldByName(UnicodeString(u"SaleInfo_ticketno"))->Index();
    QStringList tickets;
    for (int row = 0; row < list.RecordCount(); ++row)
        tickets.append(list.CellValue(row, column).toString());
    return tickets;
}

// Returns one of three results: empty when the mark is NULL, otherwise "True" or "False".
QString BalancingFrame::MarkOf(const QString& ticket) const {
    TADOQuery& list = List();
    const QVariant& mark =
        list.CellValue(RowOf(ticket), list.FieldByName(UnicodeString(u"SeletedNO"))->Index());
    if (mark.isNull())
        return {};
    return mark.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

// The caller picks x; y is the vertical centre of the ticket's mark cell, so the click lands
// anywhere along that row.
void BalancingFrame::ClickAt(int x, const QString& ticket) const {
    const QRect cell = View().CellRect(RowOf(ticket), &MarkColumn());
    const int y = View().viewport()->mapTo(frame_, cell.center()).y();
    clickFramePoint(QPoint(x, y));
}

void BalancingFrame::ClickMark(const QString& ticket) const {
    const QRect cell = View().CellRect(RowOf(ticket), &MarkColumn());
    clickFramePoint(View().viewport()->mapTo(frame_, cell.center()));
}

void BalancingFrame::ClickCell(const QString& ticket, const char* column) const {
    const QRect cell = View().CellRect(RowOf(ticket), Find<TcxGridDBColumn>(column));
    clickFramePoint(View().viewport()->mapTo(frame_, cell.center()));
}

// The point is in frame coordinates. childAt finds the control under it, and the pointer is moved
// there and checked before the click is sent in that control's own coordinates.
void BalancingFrame::clickFramePoint(const QPoint& point) const {
    QWidget* const target = frame_->childAt(point);
    if (!target)
        throw std::runtime_error("no control of the frame lies under the point");
    const QPoint local = target->mapFrom(frame_, point);
    QTest::mouseMove(target, local);
    if (QCursor::pos() != target->mapToGlobal(local))
        throw std::runtime_error("the pointer did not move to the point clicked");
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
}
