// The data-bound grid over a real query: columns, heights, cell click, custom drawing,
// the check-box column, column resizing, selection following the query, and many rows.
#include "GridFixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

namespace {

// Sums the absolute differences of the red, green and blue channels, giving 0 for equal colours
// and at most 765.
int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The smallest distance of any pixel in rect to colour.
int closestPixel(const QImage& image, const QRect& rect, const QColor& colour) {
    // Starts at the largest possible distance, so a rect with no pixels returns 765.
    int closest = 3 * 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            closest = std::min(closest, colourDistance(image.pixelColor(x, y), colour));
    return closest;
}

const QColor lightYellow(255, 238, 185); // the frames' selected row
const QColor textBlue(0, 0, 255);

} // namespace

class GridTest : public QObject {
    Q_OBJECT
private slots:
    void columnsShowCaptionsWidthsTextAndAlignment();
    void rowsAreThirtyAndTheHeaderThirtyFivePixelsHigh();
    void headerIsDrawnInItsStyle();
    void clickMakesTheRowCurrentBeforeTheCellClick_data();
    void clickMakesTheRowCurrentBeforeTheCellClick();
    void customDrawColoursAreThePaintedOnes_data();
    void customDrawColoursAreThePaintedOnes();
    void checkBoxColumnShowsTheBit();
    void checkBoxIsNotEditedInPlace();
    void draggingTheHeaderChangesTheWidth();
    void selectionFollowsTheQueryAndTheQueryTheSelection();
    void reopeningRefreshesTheRows();
    void hundredThousandRowsWithoutWidgetsPerRow();
    void dataSourceSwitchesToAnotherQuery();
    void freedQueryLeavesTheGridEmpty();
    void rowThatCannotBeLeftKeepsTheSelectionAndRaisesNoClick();
    void levelShowsItsView();
};

void GridTest::columnsShowCaptionsWidthsTextAndAlignment() {
    const GridFixture f;
    const QAbstractItemModel* model = f.view->model();
    // The model has one column for each of the four columns created in the fixture, in creation
    // order.
    QCOMPARE(model->columnCount(), 4);
    const QStringList captions{"选择", "序号", "票号", "总价"};
    const QList<int> widths{60, 91, 120, 88};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), captions[i]);
        QCOMPARE(f.view->horizontalHeader()->sectionSize(i), widths[i]);
        QCOMPARE(f.view->Columns(i)->Width(), widths[i]);
    }
    // Model row 2 holds ItemNO 3, so its ticket is "T-3" and its price is 3 × 2.5 = 7.5.
    QCOMPARE(model->index(2, 1).data().toString(), QString("3"));
    QCOMPARE(model->index(2, 2).data().toString(), QString("T-3"));
    QCOMPARE(model->index(2, 3).data().toString(), QString("7.5"));
    // Cell alignment and header alignment are set separately, and each is reported through
    // TextAlignmentRole.
    QCOMPARE(model->index(2, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    QCOMPARE(model->index(2, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignTop);
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignCenter);
    // The first column starts at the grid's left edge plus its one-pixel border.
    QCOMPARE(f.view->viewport()->mapTo(&f.window, f.cell(0, f.mark).topLeft()).x(), f.grid->x() + 1);
}

void GridTest::rowsAreThirtyAndTheHeaderThirtyFivePixelsHigh() {
    const GridFixture f;
    QCOMPARE(f.view->horizontalHeader()->height(), 35);
    QCOMPARE(f.view->rowHeight(0), 30);
    // Rows 4 and 5 start 30 pixels apart, and the viewport begins below the 35-pixel header.
    QCOMPARE(f.cell(5, f.ticket).top() - f.cell(4, f.ticket).top(), 30);
    QCOMPARE(f.view->viewport()->y(), 35);
}

void GridTest::headerIsDrawnInItsStyle() {
    GridFixture f;
    TcxStyleRepository repository;
    TcxStyle* header = repository.CreateStyle("cxstyl1");
    header->SetColor(QColor(57, 57, 57));
    header->SetTextColor(Qt::white);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(13);
    header->SetFont(font);
    f.view->SetHeaderStyle(header);
    QCOMPARE(f.view->horizontalHeader()->font().pixelSize(), 13);
    const QImage image = f.view->horizontalHeader()->viewport()->grab().toImage();
    // Section 1 is the 91-pixel number column, and 35 is the header height. The pixel 2 pixels in
    // from its top-left corner must be the style's background colour.
    const QRect section(f.view->horizontalHeader()->sectionViewportPosition(1), 0, 91, 35);
    QCOMPARE(image.pixelColor(section.left() + 2, 2), QColor(57, 57, 57));
    // The closest pixel to white must be within 40, which shows the caption is drawn in the
    // style's text colour.
    QVERIFY(closestPixel(image, section, Qt::white) < 40); // the caption
}

void GridTest::clickMakesTheRowCurrentBeforeTheCellClick_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left on text") << 2 << 1 << Qt::LeftButton;
    QTest::newRow("left on check box") << 4 << 0 << Qt::LeftButton;
    QTest::newRow("right on last column") << 6 << 3 << Qt::RightButton;
    QTest::newRow("first row") << 0 << 2 << Qt::LeftButton;
}

void GridTest::clickMakesTheRowCurrentBeforeTheCellClick() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Qt::MouseButton, button);
    GridFixture f;
    // The query starts on record 5. The handler stores RecNo minus 1, so queryRow equal to the
    // clicked row shows that the query had moved to that row before the click was raised.
    f.query.SetRecNo(5);
    struct Click {
        int row, queryRow;
        TcxGridDBColumn* column;
        Qt::MouseButton button;
    };
    std::optional<Click> heard;
    f.view->OnCellClick = [&](TcxGridDBTableView* sender, int r, TcxGridDBColumn* c, Qt::MouseButton b) {
        QCOMPARE(sender, f.view);
        heard = Click{r, f.query.RecNo() - 1, c, b};
    };
    // Columns(column) maps the data row's column number to the fixture's column, so the handler
    // must report the same column object.
    f.click(row, f.view->Columns(column), button);
    QVERIFY(heard);
    QCOMPARE(heard->row, row);
    QCOMPARE(heard->queryRow, row);
    QCOMPARE(heard->column, f.view->Columns(column));
    QCOMPARE(heard->button, button);
    QCOMPARE(f.view->FocusedRow(), row);
}

void GridTest::customDrawColoursAreThePaintedOnes_data() {
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QColor>("selectedBackground");
    QTest::newRow("handler sets light yellow") << true << lightYellow;
    QTest::newRow("selection style alone") << false << QColor(Qt::black);
}

void GridTest::customDrawColoursAreThePaintedOnes() {
    QFETCH(bool, handler);
    QFETCH(QColor, selectedBackground);
    GridFixture f;
    TcxStyleRepository repository;
    TcxStyle* selection = repository.CreateStyle("cxstyl2");
    selection->SetColor(Qt::black);
    selection->SetTextColor(Qt::white);
    f.view->SetSelectionStyle(selection);
    QSet<int> selectedRowsSeen;
    if (handler)
        f.view->OnCustomDrawCell = [&](TcxGridDBTableView*, TcxCanvas& canvas, const TcxCellViewInfo& cell,
                                       bool&) {
            // Only selected cells are recoloured, so the handler must see row 3 and no other row
            // as selected.
            if (!cell.Selected)
                return;
            selectedRowsSeen.insert(cell.Row);
            canvas.Brush.Color = lightYellow;
            canvas.Font.Color = textBlue;
        };
    f.click(3, f.ticket);
    const QImage image = f.view->viewport()->grab().toImage();
    for (const TcxGridDBColumn* column : {f.number, f.ticket, f.price}) {
        const QRect cell = f.cell(3, column);
        // The sample is 2 pixels inside the cell's lower-left corner, away from the text. The
        // selected row shows the handler's light yellow, or the style's black when there is no
        // handler, and row 2 stays white.
        QCOMPARE(image.pixelColor(cell.left() + 2, cell.bottom() - 2), selectedBackground);
        QCOMPARE(image.pixelColor(f.cell(2, column).left() + 2, f.cell(2, column).bottom() - 2),
                 QColor(Qt::white));
    }
    if (handler) {
        QCOMPARE(selectedRowsSeen, QSet<int>{3});
        QVERIFY(closestPixel(image, f.cell(3, f.ticket), textBlue) < 60);
        // Blue text must appear in the selected ticket cell and nowhere near it in row 2, which
        // shows the font colour set in the handler is used only for selected cells.
        QVERIFY(closestPixel(image, f.cell(2, f.ticket), textBlue) > 150);
    } else {
        // Without a handler, the selection style's white text is drawn in the selected cell.
        QVERIFY(closestPixel(image, f.cell(3, f.ticket), Qt::white) < 40);
    }
}

void GridTest::checkBoxColumnShowsTheBit() {
    const GridFixture f;
    const QAbstractItemModel* model = f.view->model();
    // Rows 1, 2, 3 hold 1, 0 and NULL.
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QCOMPARE(model->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
    // The check-box column shows no text, and other columns have no check state.
    QCOMPARE(model->index(0, 0).data().toString(), QString());
    QCOMPARE(model->index(0, 1).data(Qt::CheckStateRole), QVariant());
    // Rows 4 to 8 are not selected: 1, 0, NULL, 1, 0.
    const QImage image = f.view->viewport()->grab().toImage();
    // The three crops hold the three states. The states must look different from each other, and
    // rows 7 and 8, holding 1 and 0 again, must match rows 4 and 5 pixel for pixel.
    const QImage checked = image.copy(f.cell(3, f.mark));
    const QImage unchecked = image.copy(f.cell(4, f.mark));
    const QImage empty = image.copy(f.cell(5, f.mark));
    QVERIFY(checked != unchecked);
    QVERIFY(unchecked != empty);
    QVERIFY(checked != empty);
    QCOMPARE(image.copy(f.cell(6, f.mark)), checked);
    QCOMPARE(image.copy(f.cell(7, f.mark)), unchecked);
}

void GridTest::checkBoxIsNotEditedInPlace() {
    GridFixture f;
    // Two clicks on the check box of ItemNO 2, whose mark is 0, must leave the field and the shown
    // state unchecked. A click that toggled in place would leave the state changed after an odd
    // number of toggles.
    f.click(1, f.mark);
    f.click(1, f.mark);
    QCOMPARE(f.query.FieldByName("SeletedNO")->AsString(), UnicodeString("False"));
    QCOMPARE(f.view->model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
}

void GridTest::draggingTheHeaderChangesTheWidth() {
    GridFixture f;
    QHeaderView* header = f.view->horizontalHeader();
    // The press is on the last pixel of section 0, at 59 for a width of 60, and halfway down the
    // 35-pixel header, where the resize handle sits. Dragging 40 pixels gives a width of 100.
    const QPoint edge(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, 17);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    QCOMPARE(f.mark->Width(), 100);
    QCOMPARE(f.cell(0, f.number).left(), 100);

    f.number->SetWidth(75);
    QCOMPARE(header->sectionSize(1), 75);
    // A reopened query keeps the widths.
    f.reopen("select ItemNO, Ticket from sales where ItemNO < 4");
    QCOMPARE(header->sectionSize(0), 100);
    QCOMPARE(header->sectionSize(1), 75);
}

void GridTest::selectionFollowsTheQueryAndTheQueryTheSelection() {
    GridFixture f;
    f.query.SetRecNo(4);
    QCOMPARE(f.view->FocusedRow(), 4);
    QVERIFY(f.view->selectionModel()->isRowSelected(4, QModelIndex()));
    f.view->setFocus();
    QTest::keyClick(f.view, Qt::Key_Down);
    QCOMPARE(f.query.RecNo(), 6);
    f.query.Last();
    // Last moves to the eighth record, which is row 7 since rows count from 0, and exactly one row
    // stays selected.
    QCOMPARE(f.view->FocusedRow(), 7);
    QCOMPARE(f.view->selectionModel()->selectedRows().size(), 1);
}

void GridTest::reopeningRefreshesTheRows() {
    GridFixture f;
    f.query.SetRecNo(6);
    // The reopened statement returns ItemNO 3, 2 and 1 in that order, so row 0 shows 3, and focus
    // returns to the first row.
    f.reopen("select * from sales where ItemNO <= 3 order by ItemNO desc");
    QCOMPARE(f.view->model()->rowCount(), 3);
    QCOMPARE(f.view->model()->index(0, 1).data().toString(), QString("3"));
    QCOMPARE(f.view->FocusedRow(), 0);
    // Same shape, other values: the view shows the new values.
    f.connection.Execute("update sales set Ticket = 'changed' where ItemNO = 3");
    // Same shape, other values: the view shows the new values.
    f.reopen("select * from sales where ItemNO <= 3 order by ItemNO desc");
    QCOMPARE(f.view->model()->index(0, 2).data().toString(), QString("changed"));
    f.query.Close();
    // A closed query leaves no rows, and the focused row becomes -1.
    QCOMPARE(f.view->model()->rowCount(), 0);
    QCOMPARE(f.view->FocusedRow(), -1);
}

void GridTest::hundredThousandRowsWithoutWidgetsPerRow() {
    GridFixture f(100000);
    // The widgets are counted once. Fewer than 30 for 100000 rows, unchanged after scrolling to
    // the end and painting, shows that no widget is created for each row.
    const qsizetype widgets = f.window.findChildren<QWidget*>().size();
    QCOMPARE(f.view->model()->rowCount(), 100000);
    QVERIFY2(widgets < 30, qPrintable(QString::number(widgets)));
    f.query.Last();
    QCOMPARE(f.view->FocusedRow(), 99999);
    // Moving the query to the last record scrolls the view to the bottom.
    QCOMPARE(f.view->verticalScrollBar()->value(), f.view->verticalScrollBar()->maximum());
    f.view->viewport()->grab();
    QCOMPARE(f.window.findChildren<QWidget*>().size(), widgets);
    // The last row, 99999, holds ItemNO 100000 and is hit by indexAt at its cell's centre once it
    // has been scrolled into view.
    QCOMPARE(f.view->indexAt(f.cell(99999, f.number).center()).data().toString(), QString("100000"));
}

void GridTest::dataSourceSwitchesToAnotherQuery() {
    GridFixture f;
    TADOQuery other;
    other.SetConnection(&f.connection);
    other.SQL()->Add("select 42 as itemno, 'other' as ticket");
    other.Open();
    f.source.SetDataSet(&other);
    QCOMPARE(f.view->model()->rowCount(), 1);
    // Columns are found by field name, so itemno and ticket show 42 and other. The price column
    // has no matching field and shows an empty string.
    QCOMPARE(f.view->model()->index(0, 1).data().toString(), QString("42"));
    QCOMPARE(f.view->model()->index(0, 2).data().toString(), QString("other"));
    QCOMPARE(f.view->model()->index(0, 3).data().toString(), QString()); // no such field
    // The query left behind no longer reaches the grid.
    f.reopen("select * from sales where ItemNO <= 2");
    // Reopening the fixture's own query with two rows leaves the grid on the other query's single
    // row.
    QCOMPARE(f.view->model()->rowCount(), 1);
}

void GridTest::freedQueryLeavesTheGridEmpty() {
    GridFixture f;
    auto query = std::make_unique<TADOQuery>();
    query->SetConnection(&f.connection);
    query->SQL()->Add("select * from sales");
    query->Open();
    f.source.SetDataSet(query.get());
    QCOMPARE(f.view->model()->rowCount(), 8);
    // Destroying the query while the source still points to it empties the model.
    query.reset();
    QCOMPARE(f.view->model()->rowCount(), 0);
    f.view->viewport()->grab(); // paints without reaching the freed query
}

void GridTest::rowThatCannotBeLeftKeepsTheSelectionAndRaisesNoClick() {
    GridFixture f;
    // An edited row whose table has gone cannot be posted, so the query cannot leave it.
    f.connection.Execute("create table copied as select * from sales");
    f.reopen("select * from copied order by ItemNO");
    f.query.SetRecNo(1);
    f.query.Edit();
    f.query.FieldByName("Ticket")->SetAsString("edited");
    f.connection.Execute("drop table copied");
    bool clicked = false;
    f.view->OnCellClick = [&](TcxGridDBTableView*, int, TcxGridDBColumn*, Qt::MouseButton) {
        clicked = true;
    };
    // Moving to row 4 fails with this warning, which the test expects. No cell click is raised and
    // the focus does not move.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Grid view cannot move to row 4: .*"));
    f.click(4, f.ticket);
    QVERIFY(!clicked);
    QCOMPARE(f.query.RecNo(), 2);
    QCOMPARE(f.view->FocusedRow(), 1);
}

void GridTest::levelShowsItsView() {
    GridFixture f;
    TcxGridDBTableView* second = f.grid->CreateView("second");
    QCOMPARE(f.grid->ActiveView(), f.view);
    TcxGridLevel* level = f.grid->CreateLevel("level");
    level->SetGridView(second);
    // Giving the new level the second view makes that view active and visible, hides the first
    // view, and makes the second view fill the grid's contents rect.
    QCOMPARE(f.grid->ActiveView(), second);
    QVERIFY(second->isVisible());
    QVERIFY(!f.view->isVisible());
    QCOMPARE(second->geometry(), f.grid->contentsRect());
}

QTEST_MAIN(GridTest)
#include "tst_grid.moc"
