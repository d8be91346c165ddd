#include "FrameProbe.h"

#include "TicketingTestDatabase.h"

#include <QtTest>

FrameProbe::FrameProbe(ModuleLibrary& module, TestHost& host, TicketingTestDatabase& db, bool settlement)
    : module_(module) {
    module_.DllLoad(host.Record(&db.Connection(), &db.Permissions()));
    window_ = host.Panel->findChild<QWidget*>(QStringLiteral("AccountManage_F"));
    if (!window_)
        throw std::runtime_error("DllLoad showed no module window");
    ChooseTab(settlement);
}

void FrameProbe::ChooseTab(bool settlement) {
    settlement_ = settlement;
    const QString tabName =
        settlement ? QStringLiteral("img_SettleAccount") : QStringLiteral("img_ProcessAccount");
    auto* const tab = window_->findChild<TImage*>(tabName);
    if (!tab)
        throw std::runtime_error("the module window has no tab " + tabName.toStdString());
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(tab->width() / 2, tab->height() / 2));
    TestHost::Pump();
    frame_ = window_->findChild<QWidget*>(settlement ? QStringLiteral("SettleAccount_F")
                                                     : QStringLiteral("ProccessAccount_F"));
    if (!frame_)
        throw std::runtime_error("the module window shows no frame of the chosen tab");
}

FrameProbe::~FrameProbe() {
    module_.CloseModule();
    TestHost::Pump();
}

void FrameProbe::Check(TbsSkinCheckComboBox& list, const QList<int>& indexes) const {
    for (const int index : indexes)
        list.SetChecked(index, true);
}

void FrameProbe::SetRange(const QDate& start, const QDate& end) const {
    StartDate().SetDate(start);
    EndDate().SetDate(end);
}

void FrameProbe::ClickSearch() const {
    QTest::mouseClick(&SearchButton(), Qt::LeftButton, {}, QPoint(10, 10));
}
