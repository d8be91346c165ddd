// The data-bound grid: a container that shows the table view of its level, filling itself
// inside a one-pixel border. Including this header brings the whole grid: view, columns,
// styles and the custom drawing canvas.
#pragma once

#include "GridCanvas.h"
#include "GridColumn.h"
#include "GridStyle.h"
#include "GridTableView.h"

#include <QFrame>
#include <QPointer>

class TcxGrid;

// A level of the grid: names the view the grid shows.
class TcxGridLevel : public QObject {
    Q_OBJECT
public:
    explicit TcxGridLevel(TcxGrid* grid);
    TcxGridDBTableView* GridView() const { return view_; }
    void SetGridView(TcxGridDBTableView* view);

private:
    TcxGrid* grid_;
    QPointer<TcxGridDBTableView> view_;
};

class TcxGrid : public QFrame {
    Q_OBJECT
public:
    explicit TcxGrid(QWidget* parent = nullptr);

    // A new table view inside the grid, shown unless a level names another.
    TcxGridDBTableView* CreateView(const QString& name = QString());
    TcxGridLevel* CreateLevel(const QString& name = QString());
    // Makes the view the one shown; it becomes the grid's child.
    void ShowView(TcxGridDBTableView* view);
    // Takes in a view made inside the grid: shown when it is the first, hidden otherwise.
    void AttachView(TcxGridDBTableView* view);
    TcxGridDBTableView* ActiveView() const { return active_; }

private:
    QPointer<TcxGridDBTableView> active_;
};
