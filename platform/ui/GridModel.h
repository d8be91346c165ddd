// The table model of the data-bound grid: reads the cells of the query's rows as they are
// drawn (no copy, no widget per row). Columns find their fields by name without regard to
// case when the query opens; a column whose field is missing stays empty.
#pragma once

#include "data/Backend.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

class TADOQuery;
class TcxGridDBTableView;

class TcxGridDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TcxGridDataModel(TcxGridDBTableView* view);

    TADOQuery* Query() const;
    void SetQuery(TADOQuery* query);

    // The query's field index of a grid column; -1 when the field is missing.
    int FieldIndex(int column) const;
    QVariant Value(const QModelIndex& index) const;

    // The query opened, closed or posted: a reset when the rows or fields differ, otherwise
    // a repaint of the rows kept.
    void QueryChanged();
    // Columns were added or changed their field.
    void ColumnsChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Binding {
        int field = -1;
        TFieldType type = TFieldType::ftUnknown;
    };
    void rebind();
    bool sameShape() const;

    TcxGridDBTableView* view_;
    QPointer<TADOQuery> query_;
    std::vector<Binding> bindings_;
    std::vector<ColumnInfo> fields_; // the query's fields when last bound
    int rows_ = 0;                   // the query's row count when last bound
};
