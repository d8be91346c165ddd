#include "Grid.h"

#include <QVBoxLayout>

TcxGridLevel::TcxGridLevel(TcxGrid* grid) : QObject(grid), grid_(grid) {}

void TcxGridLevel::SetGridView(TcxGridDBTableView* view) {
    view_ = view;
    if (view)
        grid_->ShowView(view);
}

TcxGrid::TcxGrid(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TcxGridDBTableView* TcxGrid::CreateView(const QString& name) {
    auto* view = new TcxGridDBTableView(this);
    view->setObjectName(name);
    return view;
}

TcxGridLevel* TcxGrid::CreateLevel(const QString& name) {
    auto* level = new TcxGridLevel(this);
    level->setObjectName(name);
    return level;
}

void TcxGrid::ShowView(TcxGridDBTableView* view) {
    if (view == active_)
        return;
    if (active_)
        active_->hide();
    active_ = view;
    if (view->parentWidget() != this)
        view->setParent(this);
    layout()->addWidget(view);
    view->show();
}

void TcxGrid::AttachView(TcxGridDBTableView* view) {
    if (!active_) {
        ShowView(view);
        return;
    }
    view->hide();
    layout()->addWidget(view);
}
