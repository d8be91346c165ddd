// The hover rule of the image buttons, on the module's own handlers: the built module is loaded
// as the host loads it, shown with the product's animation, and real mouse events are moved
// over the window's and the frames' buttons. The active picture shows while the mouse is over a
// button, the unactive one otherwise, and a click changes no picture.
#include "host/ModuleLibrary.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"
#include "ui/Image.h"

#include <QEnterEvent>
#include <QtTest>

#include <memory>

namespace {

// A picture of the module's resources, as the module carries it.
QImage resourcePicture(const QString& name) {
    const QImage image(":/tovrask/pngtype/" + name.toUpper());
    if (image.isNull())
        qFatal("the module has no picture %s", qPrintable(name));
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage shownPicture(const TImage& button) {
    return button.Picture().convertToFormat(QImage::Format_ARGB32);
}

// A picture no resource has: put into a button, it shows whether a handler loads again.
QImage markerPicture(const QSize& size) {
    QImage marker(size, QImage::Format_ARGB32);
    marker.fill(qRgb(1, 2, 3));
    return marker;
}

} // namespace

class TestHover : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void theHoverRule_data();
    void theHoverRule();
    void aClickChangesNoPicture_data();
    void aClickChangesNoPicture();
    void enteringWithoutMoving_data();
    void enteringWithoutMoving();
    void theWindowGlyphsAreDrawnOverTheBanner();

private:
    // The button named name on the window (frame empty) or on the frame of that name, its tab
    // chosen first; the mouse is put away from it.
    TImage& button(const QString& frame, const QString& name);
    QWidget* window() const { return host_->Panel->findChild<QWidget*>("AccountManage_F"); }
    // Moves the mouse to a point of the button, or of the host's main form.
    void moveTo(const TImage& button, const QPoint& at) const;
    void moveAway() const;

    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
};

void TestHover::initTestCase() {
    QVERIFY2(AnimationWaiting(), "the suite runs with the product's animation");
    db_ = std::make_unique<TicketingTestDatabase>();
    host_ = std::make_unique<TestHost>();
    QVERIFY(QTest::qWaitForWindowExposed(host_->MainForm.get()));
    module_ = std::make_unique<ModuleLibrary>();
    presenter_ = std::make_unique<PresenterScope>();
    module_->DllLoad(host_->Record(&db_->Connection(), &db_->Permissions()));
    QVERIFY(window() && window()->isVisible());
    QCOMPARE(AnimationLog().size(), std::size_t(1));
    QVERIFY((**presenter_).Messages().empty());
}

void TestHover::cleanupTestCase() {
    module_->CloseModule();
    TestHost::Pump();
    presenter_.reset();
    module_.reset();
    host_.reset();
    db_.reset();
}

void TestHover::init() {
    (**presenter_).Clear();
}

void TestHover::cleanup() {
    moveAway();
}

TImage& TestHover::button(const QString& frame, const QString& name) {
    QWidget* owner = window();
    if (!frame.isEmpty()) {
        const QString tab = frame == "SettleAccount_F" ? "img_SettleAccount" : "img_ProcessAccount";
        auto* const tabButton = window()->findChild<TImage*>(tab);
        if (!tabButton)
            qFatal("the module window has no tab %s", qPrintable(tab));
        QTest::mouseClick(tabButton, Qt::LeftButton, {}, tabButton->rect().center());
        TestHost::Pump();
        owner = window()->findChild<QWidget*>(frame);
        if (!owner)
            qFatal("the module window shows no frame %s", qPrintable(frame));
    }
    auto* const found = owner->findChild<TImage*>(name);
    if (!found)
        qFatal("no image button %s", qPrintable(name));
    moveAway();
    return *found;
}

void TestHover::moveTo(const TImage& button, const QPoint& at) const {
    QTest::mouseMove(host_->MainForm.get(), button.mapTo(host_->MainForm.get(), at));
}

void TestHover::moveAway() const {
    // The banner's left end: no hover button there.
    QTest::mouseMove(host_->MainForm.get(), window()->mapTo(host_->MainForm.get(), QPoint(5, 100)));
}

void TestHover::theHoverRule_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<bool>("activeOnEnter");
    QTest::addColumn<QSize>("size");
    QTest::newRow("img_close") << ""
                               << "img_close"
                               << "close" << false << QSize(20, 20);
    QTest::newRow("img_min") << ""
                             << "img_min"
                             << "min" << false << QSize(20, 20);
    QTest::newRow("img_settlesearch, settlement") << "SettleAccount_F"
                                                  << "img_settlesearch"
                                                  << "settlesearch" << false << QSize(90, 30);
    QTest::newRow("img_Settle") << "SettleAccount_F"
                                << "img_Settle"
                                << "settle" << false << QSize(120, 34);
    QTest::newRow("img_settlesearch, balancing") << "ProccessAccount_F"
                                                 << "img_settlesearch"
                                                 << "settlesearch" << false << QSize(90, 30);
    QTest::newRow("img_allselect") << "ProccessAccount_F"
                                   << "img_allselect"
                                   << "settleallselect" << false << QSize(120, 34);
    QTest::newRow("img_SubSelect") << "ProccessAccount_F"
                                   << "img_SubSelect"
                                   << "settlesubselect" << false << QSize(120, 34);
    QTest::newRow("img_Process") << "ProccessAccount_F"
                                 << "img_Process"
                                 << "process" << false << QSize(120, 34);
    QTest::newRow("img_restore") << "ProccessAccount_F"
                                 << "img_restore"
                                 << "restore" << true << QSize(120, 34);
}

void TestHover::theHoverRule() {
    QFETCH(QString, frame);
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QFETCH(bool, activeOnEnter);
    QFETCH(QSize, size);
    TImage& b = button(frame, name);
    const QImage active = resourcePicture(stem + "active");
    const QImage unactive = resourcePicture(stem + "unactive");
    QVERIFY(active != unactive);
    QCOMPARE(shownPicture(b), unactive);
    QCOMPARE(b.size(), size);

    moveTo(b, QPoint(2, 2));
    QCOMPARE(shownPicture(b), active);
    QCOMPARE(b.size(), size);

    // Moving on within the button: the picture is loaded again on every move when the move is
    // what shows it, and left alone when entering was.
    const QImage marker = markerPicture(size);
    b.SetPicture(marker);
    moveTo(b, QPoint(5, 6));
    QCOMPARE(shownPicture(b), activeOnEnter ? marker : active);
    b.SetPicture(marker);
    moveTo(b, QPoint(size.width() - 2, size.height() - 2));
    QCOMPARE(shownPicture(b), activeOnEnter ? marker : active);
    QCOMPARE(b.size(), size);

    moveAway();
    QCOMPARE(shownPicture(b), unactive);
    QCOMPARE(b.size(), size);
    QVERIFY((**presenter_).Messages().empty());
}

void TestHover::aClickChangesNoPicture_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("img_Settle") << "SettleAccount_F"
                                << "img_Settle"
                                << "无可结账的记录";
    QTest::newRow("img_restore") << "ProccessAccount_F"
                                 << "img_restore"
                                 << "无可恢复的记录！";
}

void TestHover::aClickChangesNoPicture() {
    QFETCH(QString, frame);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TImage& b = button(frame, name);
    moveTo(b, QPoint(10, 10));
    const QImage before = shownPicture(b);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // The click reached the button's action: with nothing listed, it says so.
    QCOMPARE((**presenter_).Texts(), QStringList{message});
    QCOMPARE(shownPicture(b), before);
}

// The mouse arriving without a move event: only the restore button changes at once.
void TestHover::enteringWithoutMoving_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<bool>("activeOnEnter");
    QTest::newRow("img_restore shows its active picture") << "ProccessAccount_F"
                                                          << "img_restore"
                                                          << "restore" << true;
    QTest::newRow("img_Settle waits for a move") << "SettleAccount_F"
                                                 << "img_Settle"
                                                 << "settle" << false;
    QTest::newRow("img_close waits for a move") << ""
                                                << "img_close"
                                                << "close" << false;
}

void TestHover::enteringWithoutMoving() {
    QFETCH(QString, frame);
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QFETCH(bool, activeOnEnter);
    TImage& b = button(frame, name);
    const QPointF at(10, 10);
    QEnterEvent enter(at, b.mapTo(b.window(), at), b.mapToGlobal(at));
    QApplication::sendEvent(&b, &enter);
    QCOMPARE(shownPicture(b), resourcePicture(stem + (activeOnEnter ? "active" : "unactive")));
    // Leaving puts the unactive picture back.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    QCOMPARE(shownPicture(b), resourcePicture(stem + "unactive"));
}

void TestHover::theWindowGlyphsAreDrawnOverTheBanner() {
    TImage& close = button("", "img_close");
    auto* const banner = window()->findChild<TImage*>("img_1");
    QVERIFY(banner);
    QVERIFY(close.Transparent());
    const QImage shown = window()->grab().toImage();
    const QPoint ground = close.mapTo(window(), QPoint(3, 3));
    QCOMPARE(QColor(shown.pixel(ground)), QColor(banner->Picture().pixel(banner->mapFrom(window(), ground))));
    QCOMPARE(QColor(shown.pixel(close.mapTo(window(), QPoint(10, 10)))), QColor(Qt::white));
}

QTEST_MAIN(TestHover)
#include "tst_hover.moc"
