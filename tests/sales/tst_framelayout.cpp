// What the two frames look like when the module window shows them: the filter bar's places,
// fonts and colours, the grid's columns and styles, and the search button's hover pictures.
#include "support/FrameProbe.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"
#include "support/TicketingTestDatabase.h"

#include "data/DataSource.h"
#include "ui/Animation.h"
#include "ui/Label.h"

#include <QtTest>

namespace {

// A control's expected place in frame coordinates.
struct Place {
    const char* name;
    QRect bounds; // an empty size: the control sizes itself, only its top-left is fixed
};

// Labels have a size of 0 x 0, so only their top-left is compared; every other entry is compared
// as full geometry.
const Place filterBarPlaces[] = {
    {"img_SearchBox", QRect(30, 14, 1221, 71)},
    {"lbl3", QRect(78, 38, 0, 0)},
    {"cbb_sysusername", QRect(140, 38, 133, 23)},
    {"lbl4", QRect(295, 38, 0, 0)},
    {"cbb_paymenttypename", QRect(373, 38, 131, 23)},
    {"lbl6", QRect(530, 38, 0, 0)},
    {"dtp_startdate", QRect(600, 40, 129, 21)},
    {"lbl5", QRect(742, 38, 0, 0)},
    {"dtp_enddate", QRect(783, 40, 129, 21)},
    {"img_settlesearch", QRect(944, 36, 90, 30)},
    {"cxgrd1", QRect(30, 108, 1221, 397)},
};

// A picture of the module as drawn in resources/images.
QImage picture(const char* name) {
    // A missing file aborts the whole run, since any comparison against a null image would be
    // meaningless.
    const QString path = qEnvironmentVariable("TOV_SOURCE_DIR") + "/resources/images/" + name + ".png";
    QImage image(path);
    if (image.isNull())
        qFatal("cannot read %s", qPrintable(path));
    return image;
}

// The defaulted == compares caption, field and width member by member, which lets QCOMPARE compare
// whole column lists.
struct ColumnLook {
    QString caption;
    QString field;
    int width;
    friend bool operator==(const ColumnLook&, const ColumnLook&) = default;
};

// Columns in view index order, which is their display order.
QList<ColumnLook> columnsOf(const TcxGridDBTableView& view) {
    QList<ColumnLook> columns;
    for (int index = 0; index < view.ColumnCount(); ++index) {
        const TcxGridDBColumn* const column = view.Columns(index);
        columns.append({column->Caption(), column->FieldName(), column->Width()});
    }
    return columns;
}

} // namespace

// Needed so QTest::addColumn can hold a QList<ColumnLook> in a data row.
Q_DECLARE_METATYPE(QList<ColumnLook>)

namespace QTest {
// Lets a failing QCOMPARE print each column as caption/field/width. QTest takes the returned
// buffer and frees it, hence qstrdup.
template <> char* toString(const ColumnLook& column) {
    return qstrdup(
        QString("%1/%2/%3").arg(column.caption, column.field).arg(column.width).toUtf8().constData());
}
} // namespace QTest

class FrameLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filterBarPlacesFontsAndColours_data();
    void filterBarPlacesFontsAndColours();
    void controlsBelowTheGrid_data();
    void controlsBelowTheGrid();
    void gridColumnsAndStyles_data();
    void gridColumnsAndStyles();
    void searchButtonHoverPictures_data();
    void searchButtonHoverPictures();
    void selectedRowIsLightYellow_data();
    void selectedRowIsLightYellow();

private:
    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<FrameProbe> frame_;
};

// The main form is shown once and must be exposed before any grab or mouse move in the tests.
void FrameLayoutTest::initTestCase() {
    SetAnimationWaiting(false);
    host_ = std::make_unique<TestHost>();
    QVERIFY(QTest::qWaitForWindowExposed(host_->MainForm.get()));
    module_ = std::make_unique<ModuleLibrary>();
}

// A fresh presenter and database for every test; the frame is made in each test because the tab to
// show comes from the data row.
void FrameLayoutTest::init() {
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Search});
}

// The probe goes first, since it holds references to the database and presenter.
void FrameLayoutTest::cleanup() {
    frame_.reset();
    db_.reset();
    presenter_.reset();
}

void FrameLayoutTest::filterBarPlacesFontsAndColours_data() {
    QTest::addColumn<bool>("settlement");
    QTest::newRow("settlement") << true;
    QTest::newRow("balancing") << false;
}

// The frame is 1280 x 600 and fills its background with grey 239. Each filter bar control must be
// a direct child of the frame, so its position is read in frame coordinates.
void FrameLayoutTest::filterBarPlacesFontsAndColours() {
    QFETCH(bool, settlement);
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    QWidget& frame = frame_->Frame();
    QCOMPARE(frame.size(), QSize(1280, 600));
    QVERIFY(frame.autoFillBackground());
    QCOMPARE(frame.palette().color(QPalette::Window), QColor(239, 239, 239));

    for (const Place& place : filterBarPlaces) {
        const QWidget* const control = frame_->Find<QWidget>(place.name);
        QCOMPARE(control->parentWidget(), &frame);
        if (place.bounds.isEmpty())
            QCOMPARE(control->pos(), place.bounds.topLeft());
        else
            QCOMPARE(control->geometry(), place.bounds);
    }
    for (const char* const name : {"lbl3", "lbl4", "lbl5", "lbl6"}) {
        TLabel* const label = frame_->Find<TLabel>(name);
        // Style sheet fonts apply at polish, so the font is read only after ensurePolished.
        label->ensurePolished();
        QCOMPARE(label->font().family(), QString("微软雅黑"));
        QCOMPARE(label->font().pixelSize(), 16);
        QVERIFY(label->font().bold());
    }
    QCOMPARE(frame_->Find<TLabel>("lbl3")->text(), QString("售票员"));
    QCOMPARE(frame_->Find<TLabel>("lbl4")->text(), QString("付款方式"));
    QCOMPARE(frame_->Find<TLabel>("lbl6")->text(), QString("时间段"));
    QCOMPARE(frame_->Find<TLabel>("lbl5")->text(), QString("至"));
    for (TbsSkinCheckComboBox* const list : {&frame_->Sellers(), &frame_->PaymentTypes()}) {
        list->ensurePolished();
        QCOMPARE(list->font().family(), QString("微软雅黑"));
        QCOMPARE(list->font().pixelSize(), 14);
        QCOMPARE(list->TextColor(), QColor(103, 72, 44));
        QCOMPARE(list->palette().color(QPalette::Text), QColor(103, 72, 44));
        QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(list->Color(), QColor(Qt::white));
        QCOMPARE(list->DropDownCount(), 8);
        QCOMPARE(list->ItemHeight(), 20);
        // The policy only has to include tab focus; other focus bits are not checked.
        QCOMPARE(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }
    QVERIFY(frame_->SearchButton().HandCursor());
    QCOMPARE(frame_->Find<TImage>("img_SearchBox")->Picture(), picture("searchbox"));
    // Before any hover, the search button shows its inactive picture.
    QCOMPARE(frame_->SearchButton().Picture(), picture("settlesearchunactive"));
}

// The content column holds the caption for labels and the picture name for images.
void FrameLayoutTest::controlsBelowTheGrid_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");    // labels: only the top-left
    QTest::addColumn<QString>("content"); // labels: the caption; images: the picture
    QTest::newRow("settlement lbl_money") << true << "lbl_money" << QRect(30, 541, 0, 0) << "总收入金额：";
    QTest::newRow("settlement lbl_Cash") << true << "lbl_Cash" << QRect(279, 541, 0, 0) << "应上交现金：";
    QTest::newRow("settlement img_Settle")
        << true << "img_Settle" << QRect(1131, 536, 120, 34) << "settleunactive";
    QTest::newRow("balancing img_allselect")
        << false << "img_allselect" << QRect(29, 536, 120, 34) << "settleallselectunactive";
    QTest::newRow("balancing img_SubSelect")
        << false << "img_SubSelect" << QRect(153, 536, 120, 34) << "settlesubselectunactive";
    QTest::newRow("balancing lbl_money") << false << "lbl_money" << QRect(295, 541, 0, 0) << "合计：";
    QTest::newRow("balancing img_restore")
        << false << "img_restore" << QRect(1007, 536, 120, 34) << "restoreunactive";
    QTest::newRow("balancing img_Process")
        << false << "img_Process" << QRect(1131, 536, 120, 34) << "processunactive";
}

void FrameLayoutTest::controlsBelowTheGrid() {
    QFETCH(bool, settlement);
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, content);
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    QWidget* const control = frame_->Find<QWidget>(name.toUtf8().constData());
    // Labels are checked by position, caption and font; anything else must be an image, or QVERIFY
    // fails.
    if (auto* const label = qobject_cast<TLabel*>(control)) {
        QCOMPARE(label->pos(), bounds.topLeft());
        QCOMPARE(label->text(), content);
        label->ensurePolished();
        QCOMPARE(label->font().pixelSize(), 16);
        QVERIFY(label->font().bold());
    } else {
        auto* const image = qobject_cast<TImage*>(control);
        QVERIFY(image);
        QCOMPARE(image->geometry(), bounds);
        QVERIFY(image->HandCursor());
        QCOMPARE(image->Picture(), picture(content.toUtf8().constData()));
    }
}

// Column lists in display order; only the balancing frame starts with a check-box column.
void FrameLayoutTest::gridColumnsAndStyles_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QList<ColumnLook>>("columns");
    QTest::newRow("settlement") << true
                                << QList<ColumnLook>{{"序号", "ItemNO", 91},
                                                     {"操作时间", "SaleInfo_SellTime", 132},
                                                     {"售票员", "SYSUser_Name", 85},
                                                     {"票名称", "TicketType_Name", 111},
                                                     {"购票人数", "SaleInfo_TouristSum", 82},
                                                     {"单价", "SaleInfo_UnitPrice", 88},
                                                     {"总价", "SaleInfo_TotalPrice", 86},
                                                     {"票号", "SaleInfo_ticketno", 120},
                                                     {"付款方式", "PaymentType_Name", 100},
                                                     {"状态", "SaleInfo_CancelFlag", 112},
                                                     {"检票状态", "SaleInfo_CheckFlag", 108},
                                                     {"结账状态", "saleinfo_SettlementStatues", 105}};
    QTest::newRow("balancing") << false
                               << QList<ColumnLook>{{"选择", "SeletedNO", 60},
                                                    {"序号", "ItemNO", 91},
                                                    {"售票时间", "SaleInfo_SellTime", 178},
                                                    {"票号", "SaleInfo_ticketno", 170},
                                                    {"票名称", "TicketType_Name", 149},
                                                    {"购票人数", "SaleInfo_TouristSum", 102},
                                                    {"单价", "SaleInfo_UnitPrice", 85},
                                                    {"总价", "SaleInfo_TotalPrice", 88},
                                                    {"付款方式", "PaymentType_Name", 98},
                                                    {"检票状态", "SaleInfo_CheckFlag", 102},
                                                    {"操作用户", "sysuser_name", 95}};
}

void FrameLayoutTest::gridColumnsAndStyles() {
    QFETCH(bool, settlement);
    QFETCH(QList<ColumnLook>, columns);
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    TcxGridDBTableView& view = frame_->View();
    QCOMPARE(columnsOf(view), columns);
    for (int index = 0; index < view.ColumnCount(); ++index) {
        const TcxGridDBColumn* const column = view.Columns(index);
        // The only check-box editor is column 0 of the balancing frame; every column, including
        // its header, is centred.
        const bool checkBox = !settlement && index == 0;
        QCOMPARE(column->Editor(), checkBox ? TcxEditorKind::CheckBox : TcxEditorKind::Text);
        QCOMPARE(column->Alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(column->HeaderAlignment(), Qt::Alignment(Qt::AlignCenter));
    }
    QCOMPARE(view.Query(), &frame_->Grid());
    QCOMPARE(view.DataSource()->objectName(), QString(settlement ? "ds_settle" : "ds_process"));
    QVERIFY(!view.CellSelect());
    QVERIFY(!view.GroupByBox());
    QCOMPARE(view.DataRowHeight(), 30);
    QCOMPARE(view.HeaderHeight(), 35);
    // Inserting and deleting are on in the settlement frame and off in the balancing frame.
    QCOMPARE(view.Inserting(), settlement);
    QCOMPARE(view.Deleting(), settlement);
    const TcxStyle* const header = view.HeaderStyle();
    QVERIFY(header);
    QCOMPARE(header->objectName(), QString("cxstyl1"));
    QCOMPARE(header->Color(), QColor(57, 57, 57));
    QCOMPARE(header->TextColor(), QColor(Qt::white));
    QCOMPARE(header->Font().family(), QString("微软雅黑"));
    QCOMPARE(header->Font().pixelSize(), 13);
    const QWidget* const grid = frame_->Find<QWidget>("cxgrd1");
    QCOMPARE(grid->font().family(), QString("微软雅黑"));
    QCOMPARE(grid->font().pixelSize(), 13);
    QCOMPARE(grid->palette().color(QPalette::Text), QColor(Qt::black));
    // The selection style is checked only on the settlement frame.
    if (settlement) {
        const TcxStyle* const selection = view.SelectionStyle();
        QVERIFY(selection);
        QCOMPARE(selection->objectName(), QString("cxstyl2"));
        QCOMPARE(selection->Color(), QColor(Qt::black));
        QCOMPARE(selection->Font().pixelSize(), 13);
    }
}

void FrameLayoutTest::searchButtonHoverPictures_data() {
    filterBarPlacesFontsAndColours_data();
}

// The pointer first goes to (2, 2) in the window, outside the button, so the hover starts from
// outside. The at lambda maps button-local points into window coordinates for the mouse moves.
void FrameLayoutTest::searchButtonHoverPictures() {
    QFETCH(bool, settlement);
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    QWidget* const window = host_->MainForm.get();
    TImage& button = frame_->SearchButton();
    const auto at = [&](int x, int y) { return button.mapTo(window, QPoint(x, y)); };
    // If the two pictures were equal, the hover checks below could not tell the states apart.
    QVERIFY(picture("settlesearchactive") != picture("settlesearchunactive"));
    QTest::mouseMove(window, QPoint(2, 2));

    // Two points inside the button, (5, 5) and (40, 15), both show the active picture. Going back
    // to (2, 2) restores the inactive one, and swapping pictures never changes the 90 x 30 size.
    QTest::mouseMove(window, at(5, 5));
    QCOMPARE(button.Picture(), picture("settlesearchactive"));
    QTest::mouseMove(window, at(40, 15));
    QCOMPARE(button.Picture(), picture("settlesearchactive"));
    QTest::mouseMove(window, QPoint(2, 2));
    QCOMPARE(button.Picture(), picture("settlesearchunactive"));
    QCOMPARE(button.size(), QSize(90, 30));
    QVERIFY((**presenter_).Messages().empty());
}

void FrameLayoutTest::selectedRowIsLightYellow_data() {
    filterBarPlacesFontsAndColours_data();
}

// A search from 5 to 7 March fills the grid, then the first record is made current so row 0 is
// focused. Pixels 3 points inside the top-left of the last column's cells are sampled, away from
// the cell edges. Row 0 must show (255, 238, 185) and row 1 must not.
void FrameLayoutTest::selectedRowIsLightYellow() {
    QFETCH(bool, settlement);
    frame_ = std::make_unique<FrameProbe>(*module_, *host_, *db_, settlement);
    frame_->SetRange(QDate(2024, 3, 5), QDate(2024, 3, 7));
    frame_->ClickSearch();
    TcxGridDBTableView& view = frame_->View();
    frame_->Grid().First();
    QCOMPARE(view.FocusedRow(), 0);
    const TcxGridDBColumn* const column = view.Columns(view.ColumnCount() - 1);
    const QImage shown = view.viewport()->grab().toImage();
    const QRect selected = view.CellRect(0, column);
    const QRect other = view.CellRect(1, column);
    QCOMPARE(QColor(shown.pixel(selected.topLeft() + QPoint(3, 3))), QColor(255, 238, 185));
    QVERIFY(QColor(shown.pixel(other.topLeft() + QPoint(3, 3))) != QColor(255, 238, 185));
}

QTEST_MAIN(FrameLayoutTest)
#include "tst_framelayout.moc"
