// The module's exports and its window's life, driven through the loaded library as the
// host drives them.
#include "host/ModuleLibrary.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TicketingTestDatabase.h"

#include "core/QtText.h"
#include "core/Strings.h"
#include "data/Connection.h"
#include "data/Query.h"

#include <QtTest>

namespace {

QWidget* moduleWindowIn(QWidget* panel) { return panel->findChild<QWidget*>("AccountManage_F"); }

} // namespace

class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hideAndCloseWithoutWindowDoNothing();
    void getPopedomLeavesExactlySevenLines();
    void getModuleNameReplacesAndReleases();
    void dllLoadCreatesEmbeddedWindow();
    void dllLoadWhileShownCopiesRecordAndKeepsWindow();
    void closeVisiblePostsHiddenThenDestroyedAfterEventLoop();
    void closeHiddenPostsOnlyDestroyed();
    void hideModulePostsOneHiddenMessage();
    void dllLoadAfterCloseUsesNewPanel();
    void closeThenLoadBeforeEventLoop();
    void unloadAfterReopenLeavesHostScreenIntact();
    void loadUnloadCycles();

private:
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
};

void LifecycleTest::init() {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>();
}

void LifecycleTest::cleanup() {
    db_.reset();
    presenter_.reset();
}

void LifecycleTest::hideAndCloseWithoutWindowDoNothing() {
    TestHost host;
    ModuleLibrary module;
    module.HideModule();
    module.CloseModule();
    TestHost::Pump();
    QVERIFY(host.MainForm->Received.empty());
    QCOMPARE(host.HostScreen.FormCount(), 1);

    // After a close the same holds.
    const TDllInterface record = host.Record(&db_->Connection(), &db_->Permissions());
    module.DllLoad(record);
    module.CloseModule();
    TestHost::Pump();
    host.MainForm->Received.clear();
    module.HideModule();
    module.CloseModule();
    TestHost::Pump();
    QVERIFY(host.MainForm->Received.empty());
}

void LifecycleTest::getPopedomLeavesExactlySevenLines() {
    ModuleLibrary module;
    TStringList list;
    list.Add(UnicodeString("999,old line"));
    TStrings* lines = &list;
    module.GetPopedom(lines);
    module.GetPopedom(lines);
    const QStringList expected{"008,结账平帐",      "008/001,结账",     "008/002,平帐",    "008/001/001,查询",
                               "008/001/002,结账", "008/002/001,查询", "008/002/002,平帐"};
    QStringList got;
    for (int i = 0; i < list.Count(); ++i)
        got << toQString(list.Strings(i));
    QCOMPARE(got, expected);
}

void LifecycleTest::getModuleNameReplacesAndReleases() {
    ModuleLibrary module;
    UnicodeString name(u"earlier text");
    const UnicodeString earlier = name; // a second reference to the earlier buffer
    QCOMPARE(earlier.RefCount(), 2);
    module.GetModuleName(name);
    QCOMPARE(toQString(name), QString("结账平帐"));
    QCOMPARE(earlier.RefCount(), 1);
    QCOMPARE(name.RefCount(), 1);
}

void LifecycleTest::dllLoadCreatesEmbeddedWindow() {
    TestHost host;
    ModuleLibrary module;
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions()));
    QWidget* const window = moduleWindowIn(host.Panel);
    QVERIFY(window);
    QCOMPARE(window->parentWidget(), host.Panel);
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(window->size(), QSize(1280, 728));
    QVERIFY(window->isVisible());
    // The first show builds the settlement frame in the container, without any message.
    QWidget* const frame = window->findChild<QWidget*>("SettleAccount_F");
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->geometry(), QRect(0, 0, 1280, 600));
    QVERIFY((**presenter_).Messages().empty());
    // The window registered with the host's screen object.
    QCOMPARE(host.HostScreen.FormCount(), 2);
    module.CloseModule();
    TestHost::Pump();
    QCOMPARE(host.HostScreen.FormCount(), 1);
}

void LifecycleTest::dllLoadWhileShownCopiesRecordAndKeepsWindow() {
    TestHost host;
    ModuleLibrary module;
    TDllInterface record = host.Record(&db_->Connection(), &db_->Permissions());
    const UnicodeString firstName = record.UserName;
    module.DllLoad(record);
    QCOMPARE(firstName.RefCount(), 3); // ours, the record's, the module's copy
    QWidget* const window = moduleWindowIn(host.Panel);

    TDllInterface second = record;
    second.UserName = UnicodeString(u"另一位");
    second.MainPanel = host.AddPanel();
    record = TDllInterface{};
    module.DllLoad(second);
    QCOMPARE(firstName.RefCount(), 1); // the module released its copy of the first record
    QCOMPARE(second.UserName.RefCount(), 2);
    QCOMPARE(moduleWindowIn(host.Panel), window); // the window stays in the first panel
    QVERIFY(!moduleWindowIn(second.MainPanel));
    TestHost::Pump();
    QVERIFY(host.MainForm->Received.empty());
    module.CloseModule();
    TestHost::Pump();
}

void LifecycleTest::closeVisiblePostsHiddenThenDestroyedAfterEventLoop() {
    TestHost host;
    ModuleLibrary module;
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions(), 42));
    module.CloseModule();
    QVERIFY(host.MainForm->Received.empty()); // nothing before the event loop runs
    QVERIFY(moduleWindowIn(host.Panel));
    TestHost::Pump();
    const std::vector<ReceivedMessage> expected{{WM_MODULE_HIDDEN, 42, 1}, {WM_MODULE_DESTROYED, 42, 1}};
    QCOMPARE(host.MainForm->Received, expected);
    QVERIFY(!moduleWindowIn(host.Panel));
}

void LifecycleTest::closeHiddenPostsOnlyDestroyed() {
    TestHost host;
    ModuleLibrary module;
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions(), 5));
    module.HideModule();
    TestHost::Pump();
    host.MainForm->Received.clear();
    module.CloseModule();
    TestHost::Pump();
    const std::vector<ReceivedMessage> expected{{WM_MODULE_DESTROYED, 5, 1}};
    QCOMPARE(host.MainForm->Received, expected);
}

void LifecycleTest::hideModulePostsOneHiddenMessage() {
    TestHost host;
    ModuleLibrary module;
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions(), 9));
    module.HideModule();
    module.HideModule();
    TestHost::Pump();
    const std::vector<ReceivedMessage> expected{{WM_MODULE_HIDDEN, 9, 1}};
    QCOMPARE(host.MainForm->Received, expected);
    QVERIFY(moduleWindowIn(host.Panel)->isHidden());
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions(), 9));
    QVERIFY(moduleWindowIn(host.Panel)->isVisible());
    module.CloseModule();
    TestHost::Pump();
}

void LifecycleTest::dllLoadAfterCloseUsesNewPanel() {
    TestHost host;
    ModuleLibrary module;
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions()));
    module.CloseModule();
    TestHost::Pump();
    TDllInterface second = host.Record(&db_->Connection(), &db_->Permissions());
    second.MainPanel = host.AddPanel();
    module.DllLoad(second);
    QVERIFY(moduleWindowIn(second.MainPanel));
    QVERIFY(!moduleWindowIn(host.Panel));
    module.CloseModule();
    TestHost::Pump();
}

void LifecycleTest::closeThenLoadBeforeEventLoop() {
    TestHost host;
    ModuleLibrary module;
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions(), 11));
    QWidget* const first = moduleWindowIn(host.Panel);
    module.CloseModule();
    module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions(), 11));
    // Both exist until the event loop delivers the old window's release.
    QCOMPARE(host.Panel->findChildren<QWidget*>("AccountManage_F").size(), 2);
    QVERIFY(host.MainForm->Received.empty());
    TestHost::Pump();
    const std::vector<ReceivedMessage> expected{{WM_MODULE_HIDDEN, 11, 1}, {WM_MODULE_DESTROYED, 11, 1}};
    QCOMPARE(host.MainForm->Received, expected);
    const QList<QWidget*> left = host.Panel->findChildren<QWidget*>("AccountManage_F");
    QCOMPARE(left.size(), 1);
    QVERIFY(left.front() != first);
    QVERIFY(left.front()->isVisible());
    module.CloseModule();
    TestHost::Pump();
}

void LifecycleTest::unloadAfterReopenLeavesHostScreenIntact() {
    TestHost host;
    {
        ModuleLibrary module;
        module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions()));
        module.CloseModule();
        TestHost::Pump();
        module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions()));
        module.CloseModule();
        TestHost::Pump();
        module.Unload();
    }
    // The host's screen object survived the unload and still works.
    QCOMPARE(host.HostScreen.FormCount(), 1);
    QCOMPARE(host.HostScreen.Forms(0), host.MainForm.get());
    TForm another(nullptr, &host.HostScreen);
    QCOMPARE(host.HostScreen.FormCount(), 2);
}

void LifecycleTest::loadUnloadCycles() {
    TestHost host;
    for (int cycle = 0; cycle < 100; ++cycle) {
        ModuleLibrary module;
        UnicodeString name;
        module.GetModuleName(name);
        module.DllLoad(host.Record(&db_->Connection(), &db_->Permissions()));
        module.CloseModule();
        TestHost::Pump();
        module.Unload();
        QCOMPARE(toQString(name), QString("结账平帐")); // a string made by the module outlives it
    }
    QCOMPARE(host.HostScreen.FormCount(), 1);
}

QTEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
