#include "GridHeader.h"

#include "GridColumn.h"
#include "GridStyle.h"
#include "GridTableView.h"

#include <QPainter>

TcxGridHeader::TcxGridHeader(TcxGridDBTableView* view) : QHeaderView(Qt::Horizontal, view), view_(view) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(4);
}

void TcxGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const TcxStyle* style = view_->HeaderStyle();
    if (!style || !style->Color().isValid() || logicalIndex >= view_->ColumnCount()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const TcxGridDBColumn* column = view_->Columns(logicalIndex);
    painter->save();
    painter->fillRect(rect, style->Color());
    // A thin separator between captions, lighter than the background.
    painter->setPen(style->Color().lighter(160));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setFont(font());
    painter->setPen(style->TextColor().isValid() ? style->TextColor()
                                                 : palette().color(QPalette::ButtonText));
    const QRect textRect = rect.adjusted(3, 0, -3, 0);
    const QString caption = fontMetrics().elidedText(column->Caption(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, static_cast<int>(column->HeaderAlignment()), caption);
    painter->restore();
}
