// Marks of the balancing list through the loaded module on a real embedded database: the
// check-box strip of the grid clicked with the mouse, select-all, invert, the marked total,
// the selected row's colours and the buttons' hover pictures.
#include "support/BalancingFrame.h"
#include "support/ExpectedStatements.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TestStocks.h"
#include "support/TextDifference.h"

#include "ui/Animation.h"

#include <QHeaderView>
#include <QtTest>

#include <memory>

namespace {

// The marks of the working table on the server in the order of sale (T01 to T05, T'06):
// "True", "False" or "" for none.
QStringList workingMarks(TicketingTestDatabase& db) {
    // Read from the server's working table, so the checks see what the module stored there rather
    // than what the grid paints.
    return db.Column("select SeletedNo from #tovrask order by saleinfo_SellTime", "SeletedNo");
}

// A picture of the module as drawn in resources/images.
QImage picture(const QString& name) {
    // qFatal stops the whole run when the file cannot be read, so a missing image is never
    // compared as a null QImage.
    const QString path = qEnvironmentVariable("TOV_SOURCE_DIR") + "/resources/images/" + name + ".png";
    QImage image(path);
    if (image.isNull())
        qFatal("cannot read %s", qPrintable(path));
    return image;
}

} // namespace

class BalancingMarksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stripIsTheCheckBoxColumnBetweenStrictEdges_data();
    void stripIsTheCheckBoxColumnBetweenStrictEdges();
    void emptyMarkBecomesFalseThenTrue();
    void twoClicksRestoreMarkAndTotal_data();
    void twoClicksRestoreMarkAndTotal();
    void clickElsewhereRecomputesTotalOnly();
    void withoutListButtonsShowMessageAndSendNothing_data();
    void withoutListButtonsShowMessageAndSendNothing();
    void emptyListButtonsRunAndShowZero_data();
    void emptyListButtonsRunAndShowZero();
    void invertSwapsMarksAndKeepsNone();
    void markAllThenInvertLeavesNothingMarked();
    void selectedRowIsDrawnLightYellow();
    void buttonsShowHoverPictures_data();
    void buttonsShowHoverPictures();

private:
    // host_ and module_ live for the whole run, while presenter_, db_ and frame_ are built anew
    // for each test, so every test starts from the fixture's marks.
    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<BalancingFrame> frame_;
};

void BalancingMarksTest::initTestCase() {
    SetAnimationWaiting(false);
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

void BalancingMarksTest::init() {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(
        TicketingTestDatabase::Options{.Stock = TestStock::Balancing});
    frame_ = std::make_unique<BalancingFrame>(*module_, *host_, *db_);
}

// The frame is built on db_, module_ and host_, so it goes first; the presenter scope is released
// last.
void BalancingMarksTest::cleanup() {
    frame_.reset();
    db_.reset();
    presenter_.reset();
}

// The rows probe the strip's bounds at widths 60, 100 and 40. Offsets 1 to width − 1 toggle T01
// and sum its 150. An offset equal to the width is past the strip: nothing toggles, yet the total
// is summed to 0 元. Offset 0 reaches no cell, so the total keeps its bare label. The widened rows
// show the strip following the column's current width, not the old 60.
void BalancingMarksTest::stripIsTheCheckBoxColumnBetweenStrictEdges_data() {
    QTest::addColumn<int>("width");  // of the 选择 column
    QTest::addColumn<int>("offset"); // of the click from the grid's left edge
    QTest::addColumn<bool>("toggles");
    QTest::addColumn<QString>("total");

    // On the edge itself the pointer is over the grid's border, not over a cell.
    QTest::newRow("left edge") << 60 << 0 << false << "合计：";
    QTest::newRow("one inside the left edge") << 60 << 1 << true << "合计：150 元";
    QTest::newRow("one inside the right edge") << 60 << 59 << true << "合计：150 元";
    // Still over the check box's cell (the grid's border shifts the cells one to the right).
    QTest::newRow("right edge") << 60 << 60 << false << "合计：0 元";
    QTest::newRow("widened column, old right edge") << 100 << 60 << true << "合计：150 元";
    QTest::newRow("widened column, one inside the right edge") << 100 << 99 << true << "合计：150 元";
    QTest::newRow("widened column, right edge") << 100 << 100 << false << "合计：0 元";
    QTest::newRow("narrowed column, right edge") << 40 << 40 << false << "合计：0 元";
    QTest::newRow("narrowed column, one inside the right edge") << 40 << 39 << true << "合计：150 元";
}

void BalancingMarksTest::stripIsTheCheckBoxColumnBetweenStrictEdges() {
    QFETCH(int, width);
    QFETCH(int, offset);
    QFETCH(bool, toggles);
    QFETCH(QString, total);
    frame_->Search(BalancingStock::SaleDay());
    QCOMPARE(frame_->Total(), QString("合计："));
    // The width is read back after resizing, so each row's width is the one actually in effect;
    // the offsets only mean what the rows say if the grid's left edge is 30.
    if (width != frame_->MarkColumn().Width())
        frame_->View().horizontalHeader()->resizeSection(0, width); // as a drag of the header's edge
    QCOMPARE(frame_->MarkColumn().Width(), width);
    const int gridLeft = frame_->Grid().x();
    QCOMPARE(gridLeft, 30);

    frame_->ClickAt(gridLeft + offset, "T01");

    QCOMPARE(frame_->MarkOf("T01"), toggles ? QString("True") : QString("False"));
    // The mark is checked in the grid and in #tovrask, so a toggle that only repaints the grid
    // fails.
    QCOMPARE(db_->Value("select SeletedNo from #tovrask where SaleInfo_ticketno = 'T01'", "SeletedNo"),
             toggles ? QString("True") : QString("False"));
    QCOMPARE(frame_->Total(), total);
    QVERIFY((**presenter_).Messages().empty());
}

void BalancingMarksTest::emptyMarkBecomesFalseThenTrue() {
    frame_->Search(BalancingStock::SaleDay());
    // The NULL is set behind the list's back. Invert then reads the table again, turning every
    // False into True while T01 stays NULL: 475.5 − 150 = 325.5.
    db_->Execute("update #tovrask set SeletedNo = NULL where SaleInfo_ticketno = 'T01'");
    frame_->ClickButton("img_SubSelect"); // lists the working table again: every other row marked
    QCOMPARE(frame_->MarkOf("T01"), QString());
    QCOMPARE(frame_->Total(), QString("合计：325.5 元"));

    // A click on an empty mark sets False, not True, so the total stays at 325.5. The second click
    // sets True and adds T01's 150 to reach 475.5.
    frame_->ClickMark("T01");
    QCOMPARE(frame_->MarkOf("T01"), QString("False"));
    QCOMPARE(workingMarks(*db_), QStringList({"False", "True", "True", "True", "True", "True"}));
    QCOMPARE(frame_->Total(), QString("合计：325.5 元"));

    frame_->ClickMark("T01");
    QCOMPARE(frame_->MarkOf("T01"), QString("True"));
    QCOMPARE(workingMarks(*db_), QStringList({"True", "True", "True", "True", "True", "True"}));
    QCOMPARE(frame_->Total(), QString("合计：475.5 元"));
}

// With no marks, marking T02 gives its own 35.5; with every row marked, unmarking it gives 475.5 −
// 35.5 = 440. The second click must restore both the mark and the total.
void BalancingMarksTest::twoClicksRestoreMarkAndTotal_data() {
    QTest::addColumn<bool>("markAll");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("between"); // total after the first click
    QTest::addColumn<QString>("total");
    QTest::newRow("unmarked") << false << "False"
                              << "合计：35.5 元"
                              << "合计：0 元";
    QTest::newRow("marked") << true << "True"
                            << "合计：440 元"
                            << "合计：475.5 元";
}

void BalancingMarksTest::twoClicksRestoreMarkAndTotal() {
    QFETCH(bool, markAll);
    QFETCH(QString, mark);
    QFETCH(QString, between);
    QFETCH(QString, total);
    frame_->Search(BalancingStock::SaleDay());
    if (markAll)
        frame_->ClickButton("img_allselect");
    // A snapshot of all six server marks, so the second click must leave every row as it was, not
    // only T02.
    const QStringList marks = workingMarks(*db_);

    frame_->ClickMark("T02");
    QVERIFY(frame_->MarkOf("T02") != mark);
    QCOMPARE(frame_->Total(), between);
    frame_->ClickMark("T02");

    QCOMPARE(frame_->MarkOf("T02"), mark);
    QCOMPARE(workingMarks(*db_), marks);
    QCOMPARE(frame_->Total(), total);
}

// The total is summed anew by the server: a mark set there behind the list's back shows up.
void BalancingMarksTest::clickElsewhereRecomputesTotalOnly() {
    frame_->Search(BalancingStock::SaleDay());
    db_->Execute("update #tovrask set SeletedNo = 1 where SaleInfo_ticketno = 'T03'");
    db_->StartRecording();

    // A click on the ticket-number cell, not the check box, sends only the marked-total statement.
    // That total now counts T03's 100, set on the server, while T01 stays unmarked and becomes the
    // current row.
    frame_->ClickCell("T01", "cxgrdbclmn_SaleInfo_ticketno");

    COMPARE_TEXT(db_->Sent(), QStringList{expected::markedTotal()});
    QCOMPARE(frame_->MarkOf("T01"), QString("False"));
    QCOMPARE(frame_->Total(), QString("合计：100 元"));
    // RecNo counts from 1 and RowOf from 0.
    QCOMPARE(frame_->List().RecNo() - 1, frame_->RowOf("T01"));
}

void BalancingMarksTest::withoutListButtonsShowMessageAndSendNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("select all") << "img_allselect"
                                << "没有记录可做全选";
    QTest::newRow("invert") << "img_SubSelect"
                            << "没有记录可做反选";
}

void BalancingMarksTest::withoutListButtonsShowMessageAndSendNothing() {
    QFETCH(QString, button);
    QFETCH(QString, message);
    // No search was run, so the list is closed; recording starts at once to show that the button
    // sends nothing at all.
    db_->StartRecording();

    frame_->ClickButton(button.toUtf8().constData());

    QVERIFY(db_->Sent().isEmpty());
    QCOMPARE((**presenter_).Messages().size(), std::size_t(1));
    const ShownMessage& shown = (**presenter_).Messages().front();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.caption, QString("提示"));
    QCOMPARE(shown.flags, 0x40);
    QVERIFY(!frame_->List().Active());
    // The total keeps its bare label because nothing was summed.
    QCOMPARE(frame_->Total(), QString("合计："));
}

void BalancingMarksTest::emptyListButtonsRunAndShowZero_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("select all") << "img_allselect"
                                << QStringList{expected::markAll(), expected::listAfterMarkAll(),
                                               expected::markedTotal()};
    QTest::newRow("invert") << "img_SubSelect"
                            << QStringList{expected::invertMarks(), expected::listAfterInvert(),
                                           expected::markedTotal()};
}

void BalancingMarksTest::emptyListButtonsRunAndShowZero() {
    QFETCH(QString, button);
    QFETCH(QStringList, sent);
    // The day after the sales yields an open list with no rows, unlike the case without a list.
    // The buttons therefore go ahead and send their three statements, and the total shows 0 元.
    frame_->Search(BalancingStock::SaleDay().addDays(1));
    QVERIFY(frame_->List().Active());
    QCOMPARE(frame_->List().RecordCount(), 0);
    db_->StartRecording();

    frame_->ClickButton(button.toUtf8().constData());

    COMPARE_TEXT(db_->Sent(), sent);
    QVERIFY(frame_->List().Active());
    QCOMPARE(frame_->List().RecordCount(), 0);
    QCOMPARE(frame_->Total(), QString("合计：0 元"));
    QVERIFY((**presenter_).Messages().empty());
}

void BalancingMarksTest::invertSwapsMarksAndKeepsNone() {
    frame_->Search(BalancingStock::SaleDay());
    // T01 marked, T03 without any mark, every other row unmarked.
    db_->Execute(
        "update #tovrask set SeletedNo = CASE SaleInfo_ticketno WHEN 'T01' THEN 1 WHEN 'T03' THEN NULL "
        "ELSE 0 END");

    // Invert swaps True and False but leaves the NULL: T02, T04, T05 and T'06 become marked, and
    // 35.5 + 80 + 60 + 50 = 225.5.
    frame_->ClickButton("img_SubSelect");

    QCOMPARE(frame_->MarkOf("T01"), QString("False"));
    QCOMPARE(frame_->MarkOf("T02"), QString("True"));
    QCOMPARE(frame_->MarkOf("T03"), QString());
    QCOMPARE(workingMarks(*db_), QStringList({"False", "True", "", "True", "True", "True"}));
    QCOMPARE(frame_->Total(), QString("合计：225.5 元"));
    // The list's own SQL is the statement that reads the table back after an invert.
    COMPARE_TEXT(frame_->List().SQLText(), expected::listAfterInvert());

    // The list read back by that statement still takes a mark.
    frame_->ClickMark("T03");
    QCOMPARE(workingMarks(*db_), QStringList({"False", "True", "False", "True", "True", "True"}));
}

void BalancingMarksTest::markAllThenInvertLeavesNothingMarked() {
    frame_->Search(BalancingStock::SaleDay());

    frame_->ClickButton("img_allselect");
    QCOMPARE(workingMarks(*db_), QStringList(6, "True"));
    QCOMPARE(frame_->Total(), QString("合计：475.5 元"));
    // Select-all leaves the cursor on the first row.
    QCOMPARE(frame_->List().RecNo(), 1);
    frame_->ClickButton("img_SubSelect");

    QCOMPARE(workingMarks(*db_), QStringList(6, "False"));
    QCOMPARE(frame_->Total(), QString("合计：0 元"));
    QVERIFY((**presenter_).Messages().empty());
}

void BalancingMarksTest::selectedRowIsDrawnLightYellow() {
    frame_->Search(BalancingStock::SaleDay());
    // The click on T04's number cell makes T04 the selected row.
    frame_->ClickCell("T04", "cxgrdbclmn_ItemNO");
    auto* const column = frame_->Find<TcxGridDBColumn>("cxgrdbclmn_TicketType_Name");
    // The viewport is grabbed after the click. Each colour is sampled three pixels into the
    // ticket-type cell, away from the grid lines at its corner.
    const QImage drawn = frame_->View().viewport()->grab().toImage();
    const auto colourAt = [&](const QString& ticket) {
        const QRect cell = frame_->View().CellRect(frame_->RowOf(ticket), column);
        return drawn.pixelColor(cell.topLeft() + QPoint(3, 3));
    };
    QCOMPARE(colourAt("T04"), QColor(255, 238, 185));
    // T05 is sampled the same way, showing that the colour belongs to the selection and not to
    // every row.
    QVERIFY(colourAt("T05") != QColor(255, 238, 185));
}

// Each button's name is paired with the names of its hover and plain pictures under
// resources/images.
void BalancingMarksTest::buttonsShowHoverPictures_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("unactive");
    QTest::newRow("select all") << "img_allselect"
                                << "settleallselectactive"
                                << "settleallselectunactive";
    QTest::newRow("invert") << "img_SubSelect"
                            << "settlesubselectactive"
                            << "settlesubselectunactive";
    QTest::newRow("void") << "img_Process"
                          << "processactive"
                          << "processunactive";
    QTest::newRow("restore") << "img_restore"
                             << "restoreactive"
                             << "restoreunactive";
}

void BalancingMarksTest::buttonsShowHoverPictures() {
    QFETCH(QString, button);
    QFETCH(QString, active);
    QFETCH(QString, unactive);
    TImage& image = *frame_->Find<TImage>(button.toUtf8().constData());
    QWidget* const window = host_->MainForm.get();
    const auto at = [&](int x, int y) { return image.mapTo(window, QPoint(x, y)); };
    // Point (2, 2) of the main form lies outside the button; starting there fixes a known picture
    // before the hover.
    QTest::mouseMove(window, QPoint(2, 2));
    QCOMPARE(image.Picture(), picture(unactive));

    // Points (5, 5) and (60, 17) are in the image's own coordinates, both inside it, and are
    // mapped into the window because the move is sent to the window.
    QTest::mouseMove(window, at(5, 5));
    QCOMPARE(image.Picture(), picture(active));
    QTest::mouseMove(window, at(60, 17));
    QCOMPARE(image.Picture(), picture(active));
    QTest::mouseMove(window, QPoint(2, 2));
    QCOMPARE(image.Picture(), picture(unactive));
    QVERIFY((**presenter_).Messages().empty());
}

QTEST_MAIN(BalancingMarksTest)
#include "tst_balancingmarks.moc"
