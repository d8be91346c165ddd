// The permission check against the host's permission query.
#include "support/RecordingPresenter.h"

#include "boundary/UserPopedom_U.h"
#include "boundary/Var_U.h"
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"

#include <QTemporaryDir>
#include <QtTest>

class CheckPopedomTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeValueMatch_data();
    void wholeValueMatch();
    void grantedCheckLeavesQueryOnRowFound();
    void closedQueryFailsSilently();
    void queryWithoutColumnFailsSilently();

private:
    void openPermissions(const QStringList& codes, const QString& column = "BasicPopedom_NO");

    QTemporaryDir dir_;
    std::unique_ptr<TADOConnection> connection_;
    std::unique_ptr<TADOQuery> permissions_;
    std::unique_ptr<PresenterScope> presenter_;
};

void CheckPopedomTest::initTestCase() {
    InitializeModuleVariables();
}

void CheckPopedomTest::init() {
    static int file = 0;
    connection_ = std::make_unique<TADOConnection>();
    connection_->OpenOdbc("Driver=SQLite3;Database=" + dir_.filePath(QString("p%1.db").arg(++file)));
    permissions_ = std::make_unique<TADOQuery>();
    permissions_->SetConnection(connection_.get());
    presenter_ = std::make_unique<PresenterScope>();
}

void CheckPopedomTest::cleanup() {
    DllInterface.QryPopedom = nullptr;
    presenter_.reset();
    permissions_.reset();
    connection_.reset();
}

void CheckPopedomTest::openPermissions(const QStringList& codes, const QString& column) {
    connection_->Execute(QString("create table popedom (%1 varchar(20), note varchar(10))").arg(column));
    for (const QString& code : codes)
        connection_->Execute(QString("insert into popedom values ('%1', 'x')").arg(code));
    permissions_->SQL()->Add(toUnicodeString("select * from popedom"));
    permissions_->Open();
    DllInterface.QryPopedom = permissions_.get();
}

void CheckPopedomTest::wholeValueMatch_data() {
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("granted");
    QTest::newRow("exact") << QStringList{"008/001"} << "008/001" << true;
    QTest::newRow("action code does not grant its tab") << QStringList{"008/001/001"} << "008/001" << false;
    QTest::newRow("tab code does not grant its action") << QStringList{"008/001"} << "008/001/001" << false;
    QTest::newRow("module code grants no tab") << QStringList{"008"} << "008/002" << false;
    QTest::newRow("case and prefix do not match") << QStringList{"008/00"} << "008/001" << false;
    QTest::newRow("among several") << QStringList{"008", "008/002", "008/002/002"} << "008/002/002" << true;
    QTest::newRow("no rows") << QStringList{} << "008" << false;
}

void CheckPopedomTest::wholeValueMatch() {
    QFETCH(QStringList, held);
    QFETCH(QString, code);
    QFETCH(bool, granted);
    openPermissions(held);
    QCOMPARE(CheckPopedom(toUnicodeString(code)), granted);
    if (granted) {
        QVERIFY((**presenter_).Messages().empty());
    } else {
        QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
        const ShownMessage& shown = (**presenter_).Messages().front();
        QCOMPARE(shown.text, QString("对不起,你没有该功能的操作权限."));
        QCOMPARE(shown.caption, QString("操作权限"));
        QCOMPARE(shown.flags, 0x40);
    }
}

void CheckPopedomTest::grantedCheckLeavesQueryOnRowFound() {
    openPermissions({"008", "008/001", "008/002"});
    QVERIFY(CheckPopedom(UnicodeString("008/002")));
    QCOMPARE(toQString(permissions_->FieldByName(UnicodeString("BasicPopedom_NO"))->AsString()),
             QString("008/002"));
}

void CheckPopedomTest::closedQueryFailsSilently() {
    openPermissions({"008/001"});
    permissions_->Close();
    QVERIFY(!CheckPopedom(UnicodeString("008/001")));
    QVERIFY((**presenter_).Messages().empty());
}

void CheckPopedomTest::queryWithoutColumnFailsSilently() {
    openPermissions({"008/001"}, "PopedomCode");
    QVERIFY(!CheckPopedom(UnicodeString("008/001")));
    QVERIFY((**presenter_).Messages().empty());
}

QTEST_MAIN(CheckPopedomTest)
#include "tst_checkpopedom.moc"
