#include "SettleFrame.h"

#include "TicketingTestDatabase.h"

#include "core/QtText.h"
#include "ui/DateTimePicker.h"

#include <QtTest>

SettleFrame::SettleFrame(ModuleLibrary& module, TestHost& host, TicketingTestDatabase& db)
    : SettleFrame(module, host.Record(&db.Connection(), &db.Permissions())) {}

SettleFrame::SettleFrame(ModuleLibrary& module, const TDllInterface& record) : module_(module) {
    module_.DllLoad(record);
    TestHost::Pump();
    frame_ = record.MainPanel->findChild<QWidget*>(QStringLiteral("SettleAccount_F"));
    if (!frame_)
        throw std::runtime_error("DllLoad showed no settlement frame");
}

SettleFrame::~SettleFrame() {
    module_.CloseModule();
    TestHost::Pump();
}

void SettleFrame::click(QWidget& control) {
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(control.width() / 2, control.height() / 2));
}

void SettleFrame::Search(const QDate& start, const QDate& end) const {
    find<TDateTimePicker>("dtp_startdate")->SetDate(start);
    find<TDateTimePicker>("dtp_enddate")->SetDate(end);
    click(*find<TImage>("img_settlesearch"));
}

void SettleFrame::Settle() const {
    click(SettleButton());
}

QStringList SettleFrame::Tickets() const {
    QStringList tickets;
    TADOQuery& grid = Grid();
    if (!grid.Active())
        return tickets;
    for (grid.First(); !grid.Eof(); grid.Next())
        tickets.append(toQString(grid.FieldByName(UnicodeString(u"saleinfo_ticketno"))->AsString()));
    return tickets;
}
