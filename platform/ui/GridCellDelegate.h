// Draws the grid's cells: offers each cell to the view's custom drawing handler with the
// colours the grid would use (the selection style's on the selected row), then draws the cell
// with the colours the handler left: text in its column's alignment, or a check box.
#pragma once

#include <QStyledItemDelegate>

class TcxGridDBTableView;

class TcxGridCellDelegate : public QStyledItemDelegate {
public:
    explicit TcxGridCellDelegate(TcxGridDBTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void drawCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TcxGridDBTableView* view_;
};
