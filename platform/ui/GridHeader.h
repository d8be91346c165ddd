// The grid's column header: drawn in the view's header style (background, text colour, font)
// with each column's header alignment; the style's font sets the header's font.
#pragma once

#include <QHeaderView>

class TcxGridDBTableView;

class TcxGridHeader : public QHeaderView {
public:
    explicit TcxGridHeader(TcxGridDBTableView* view);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TcxGridDBTableView* view_;
};
