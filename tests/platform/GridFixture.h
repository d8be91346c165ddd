// A grid in a window over a query on a small SQLite database reached through ODBC.
#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "ui/Grid.h"

#include <QTemporaryDir>
#include <QWidget>

struct GridFixture {
    QTemporaryDir folder;
    TADOConnection connection;
    TADOQuery query;
    TDataSource source;
    QWidget window;
    TcxGrid* grid = new TcxGrid(&window);
    TcxGridDBTableView* view = grid->CreateView("view");
    TcxGridDBColumn* mark = view->CreateColumn("mark");
    TcxGridDBColumn* number = view->CreateColumn("number");
    TcxGridDBColumn* ticket = view->CreateColumn("ticket");
    TcxGridDBColumn* price = view->CreateColumn("price");

    // rows of sales(ItemNO, SeletedNO, Ticket, Price); marks cycle through true, false, NULL.
    explicit GridFixture(int rows = 8);

    // The query's statement reopened.
    void reopen(const QString& statement);
    QRect cell(int row, const TcxGridDBColumn* column) const { return view->CellRect(row, column); }
    void click(int row, const TcxGridDBColumn* column, Qt::MouseButton button = Qt::LeftButton) const;
};
