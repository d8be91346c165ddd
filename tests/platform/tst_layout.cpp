// The controls as a layout description builds them: properties set from the layout, a style
// sheet font, and a grid view placed inside its grid.
#include "ui/CheckComboBox.h"
#include "ui/DateTimePicker.h"
#include "ui/Grid.h"
#include "ui_ControlsLayout.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QtTest>

namespace {

struct LayoutFixture {
    QWidget window;
    Ui::ControlsLayout ui;

    LayoutFixture() {
        ui.setupUi(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void checkListTakesItsSettingsFromTheLayout();
    void gridViewFillsItsGridWithTheLayoutsOptions();
};

// Builds the layout on a fresh window and checks the check list's colour, skin name and pixel size
// from the layout. It then adds items "1" to "10" and checks indexes 0 and 9, so the closed text
// reads "1,10" before any click.
void LayoutTest::checkListTakesItsSettingsFromTheLayout() {
    LayoutFixture f;
    TbsSkinCheckComboBox* list = f.ui.cbb_names;
    QCOMPARE(list->TextColor(), QColor(103, 72, 44));
    QCOMPARE(list->SkinDataName(), QString("combobox"));
    QCOMPARE(list->font().pixelSize(), 14);
    for (int i = 1; i <= 10; ++i)
        list->AddItem(QString::number(i));
    list->SetChecked(0, true);
    list->SetChecked(9, true);

    // The style sheet font leaves the closed text in the text colour on white.
    const QImage closed = list->grab().toImage();
    // 3 * 255 is the largest possible sum of the three channel differences. The scan keeps the
    // smallest Manhattan distance to (103, 72, 44) over the left half of the closed box, where the
    // text is drawn. Anti-aliasing means an exact match cannot be required, so any pixel within 30
    // passes.
    int closest = 3 * 255;
    for (int y = 0; y < closed.height(); ++y)
        for (int x = 0; x < closed.width() / 2; ++x) {
            const QColor c = closed.pixelColor(x, y);
            closest = std::min(closest,
                               std::abs(c.red() - 103) + std::abs(c.green() - 72) + std::abs(c.blue() - 44));
        }
    QVERIFY2(closest <= 30, qPrintable(QString::number(closest)));

    // With the popup open, each row is 20 pixels high and the viewport holds exactly 8 of them.
    // Clicking row 1 checks "2", and the text lists checked items in item order ("1,2,10"), not in
    // click order. The popup stays visible so more rows can be checked.
    list->showPopup();
    QAbstractItemView* rows = list->view();
    QTRY_VERIFY(rows->isVisible());
    QCOMPARE(rows->visualRect(rows->model()->index(0, 0)).height(), 20);
    QCOMPARE(rows->viewport()->height() / 20, 8);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(rows->model()->index(1, 0)).center());
    QCOMPARE(list->Text(), QString("1,2,10"));
    QVERIFY(rows->isVisible());
}

// The view must be the grid's active view and fill its contents rect, which starts at (1, 1)
// inside the grid's frame. Whole rows are selected, not cells, rows are 30 pixels high and the
// header 35, and grouping, inserting and deleting are all off.
void LayoutTest::gridViewFillsItsGridWithTheLayoutsOptions() {
    const LayoutFixture f;
    TcxGridDBTableView* view = f.ui.view;
    QCOMPARE(f.ui.cxgrd1->ActiveView(), view);
    QCOMPARE(view->geometry(), f.ui.cxgrd1->contentsRect());
    QCOMPARE(view->geometry().topLeft(), QPoint(1, 1));
    QVERIFY(!view->CellSelect());
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->verticalHeader()->defaultSectionSize(), 30);
    QCOMPARE(view->horizontalHeader()->height(), 35);
    QVERIFY(!view->GroupByBox());
    QVERIFY(!view->Inserting());
    QVERIFY(!view->Deleting());
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
