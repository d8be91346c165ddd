#include "GridCellDelegate.h"

#include "GridColumn.h"
#include "GridModel.h"
#include "GridStyle.h"
#include "GridTableView.h"

#include <QApplication>
#include <QPainter>

TcxGridCellDelegate::TcxGridCellDelegate(TcxGridDBTableView* view) : QStyledItemDelegate(view), view_(view) {}

void TcxGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    TcxGridDBColumn* column = view_->Columns(index.column());
    const bool selected = cell.state.testFlag(QStyle::State_Selected);

    TcxCanvas canvas(*painter, cell.rect);
    canvas.Brush.Color = cell.palette.color(QPalette::Base);
    static_cast<QFont&>(canvas.Font) = cell.font;
    canvas.Font.Color = cell.palette.color(QPalette::Text);
    if (selected) {
        const TcxStyle* style = view_->SelectionStyle();
        canvas.Brush.Color =
            style && style->Color().isValid() ? style->Color() : cell.palette.color(QPalette::Highlight);
        canvas.Font.Color = style && style->TextColor().isValid()
                                ? style->TextColor()
                                : cell.palette.color(QPalette::HighlightedText);
        if (style && style->HasFont())
            static_cast<QFont&>(canvas.Font) = style->Font();
    }

    if (view_->OnCustomDrawCell) {
        const auto* model = static_cast<const TcxGridDataModel*>(index.model());
        const TcxCellViewInfo info{index.row(), column, selected, cell.rect, cell.text, model->Value(index)};
        bool done = false;
        view_->OnCustomDrawCell(view_, canvas, info, done);
        if (done)
            return;
    }

    painter->save();
    painter->fillRect(cell.rect, canvas.Brush.Color);
    if (column->Editor() == TcxEditorKind::CheckBox) {
        drawCheckBox(painter, cell, index);
    } else {
        // The style draws the text only: the background is ours, and no cell shows focus.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        cell.backgroundBrush = Qt::NoBrush;
        cell.features &= ~QStyleOptionViewItem::Alternate;
        cell.font = canvas.Font;
        cell.palette.setColor(QPalette::Text, canvas.Font.Color);
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
    painter->restore();
}

void TcxGridCellDelegate::drawCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
    const Qt::Alignment alignment = view_->Columns(index.column())->Alignment();
    QStyleOptionViewItem box(option);
    box.rect =
        QStyle::alignedRect(option.direction, (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                            QSize(width, height), option.rect);
    box.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    switch (index.data(Qt::CheckStateRole).value<Qt::CheckState>()) {
    case Qt::Checked:
        box.state |= QStyle::State_On;
        break;
    case Qt::Unchecked:
        box.state |= QStyle::State_Off;
        break;
    case Qt::PartiallyChecked:
        box.state |= QStyle::State_NoChange;
        break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}
