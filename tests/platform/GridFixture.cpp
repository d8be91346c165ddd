/*
 * Builds the shared grid test setup: a fresh SQLite database in a temporary folder, reached
 * through ODBC and filled with a generated sales table, a query over it feeding a data source, and
 * four columns shown in a window. The constructor runs its steps in order: it creates and fills
 * the table, opens the query, sets up the columns, binds the view to the source and shows the
 * window. reopen replaces the statement of that same query, and click aims at cell centres in
 * viewport coordinates.
 */
#include "GridFixture.h"

#include "core/QtText.h"

#include <QtTest>

GridFixture::GridFixture(int rows) {
    connection.OpenOdbc("Driver=SQLite3;Database=" + folder.filePath("grid.db"));
    connection.Execute("create table sales (ItemNO integer, SeletedNO bit, Ticket varchar(20), Price money)");
    // The recursive CTE counts i from 1 to rows. A remainder of 1 gives a mark of 1, a remainder
    // of 2 gives 0, and a remainder of 0 matches no branch, so the mark is NULL. For i = 3 the row
    // is (3, NULL, 'T-3', 7.5).
    connection.Execute(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                               "insert into sales select i, case i % 3 when 1 then 1 when 2 then 0 end, "
                               "'T-' || i, i * 2.5 from n")
                           .arg(rows));
    query.SetConnection(&connection);
    reopen("select * from sales order by ItemNO");
    source.SetDataSet(&query);

    mark->SetCaption("选择");
    mark->SetFieldName("SeletedNO");
    mark->SetWidth(60);
    mark->SetEditor(TcxEditorKind::CheckBox);
    mark->SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    number->SetCaption("序号");
    number->SetFieldName("itemno"); // fields are found without regard to case
    number->SetWidth(91);
    number->SetAlignment(Qt::AlignCenter);
    number->SetHeaderAlignment(Qt::AlignCenter);
    ticket->SetCaption("票号");
    ticket->SetFieldName("TICKET");
    ticket->SetWidth(120);
    ticket->SetAlignment(Qt::AlignRight | Qt::AlignTop);
    price->SetCaption("总价");
    price->SetFieldName("Price");
    price->SetWidth(88);

    view->SetCellSelect(false);
    view->SetDataRowHeight(30);
    view->SetHeaderHeight(35);
    view->SetDataSource(&source);

    window.resize(600, 420);
    grid->setGeometry(30, 20, 500, 380);
    window.show();
    // Waits until the window is exposed, so tests can grab pixels and click straight away.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void GridFixture::reopen(const QString& statement) {
    // Closes first so the statement can be replaced and the query reopened on the same connection.
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(toUnicodeString(statement));
    query.Open();
}

void GridFixture::click(int row, const TcxGridDBColumn* column, Qt::MouseButton button) const {
    // cell gives a rect in viewport coordinates, so the click goes to the viewport at the cell's
    // centre with no modifiers.
    QTest::mouseClick(view->viewport(), button, {}, cell(row, column).center());
}
