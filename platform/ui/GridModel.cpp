#include "GridModel.h"

#include "GridColumn.h"
#include "GridTableView.h"
#include "data/Query.h"
#include "data/ValueText.h"

TcxGridDataModel::TcxGridDataModel(TcxGridDBTableView* view) : QAbstractTableModel(view), view_(view) {}

TADOQuery* TcxGridDataModel::Query() const {
    return query_;
}

void TcxGridDataModel::SetQuery(TADOQuery* query) {
    beginResetModel();
    query_ = query;
    rebind();
    endResetModel();
}

void TcxGridDataModel::rebind() {
    const bool open = query_ && query_->Active();
    fields_ = open ? query_->Columns() : std::vector<ColumnInfo>();
    rows_ = open ? query_->RecordCount() : 0;
    bindings_.assign(static_cast<std::size_t>(view_->ColumnCount()), Binding());
    for (int column = 0; column < view_->ColumnCount(); ++column) {
        const QString name = view_->Columns(column)->FieldName();
        for (std::size_t field = 0; field < fields_.size(); ++field)
            if (fields_[field].name.compare(name, Qt::CaseInsensitive) == 0) {
                bindings_[static_cast<std::size_t>(column)] = {static_cast<int>(field), fields_[field].type};
                break;
            }
    }
}

bool TcxGridDataModel::sameShape() const {
    if (!query_ || !query_->Active())
        return rows_ == 0 && fields_.empty();
    const std::vector<ColumnInfo>& now = query_->Columns();
    if (query_->RecordCount() != rows_ || now.size() != fields_.size())
        return false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].name != fields_[i].name || now[i].type != fields_[i].type)
            return false;
    return true;
}

void TcxGridDataModel::QueryChanged() {
    if (sameShape()) {
        if (rows_ > 0 && !bindings_.empty())
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    rebind();
    endResetModel();
}

void TcxGridDataModel::ColumnsChanged() {
    beginResetModel();
    rebind();
    endResetModel();
}

int TcxGridDataModel::FieldIndex(int column) const {
    if (column < 0 || column >= static_cast<int>(bindings_.size()))
        return -1;
    return bindings_[static_cast<std::size_t>(column)].field;
}

int TcxGridDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TcxGridDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(bindings_.size());
}

QVariant TcxGridDataModel::Value(const QModelIndex& index) const {
    const int field = FieldIndex(index.column());
    // The query may have closed before its change reached the model.
    if (field < 0 || !query_ || !query_->Active() || index.row() >= query_->RecordCount())
        return QVariant();
    return query_->CellValue(index.row(), field);
}

namespace {

Qt::CheckState checkState(const QString& text) {
    if (text == QLatin1String("True"))
        return Qt::Checked;
    if (text == QLatin1String("False"))
        return Qt::Unchecked;
    return Qt::PartiallyChecked; // NULL
}

} // namespace

QVariant TcxGridDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= static_cast<int>(bindings_.size()))
        return QVariant();
    const TcxGridDBColumn* column = view_->Columns(index.column());
    const bool checkBox = column->Editor() == TcxEditorKind::CheckBox;
    switch (role) {
    case Qt::DisplayRole: {
        if (checkBox)
            return QVariant();
        const QVariant value = Value(index);
        return ValueText(value, bindings_[static_cast<std::size_t>(index.column())].type);
    }
    case Qt::CheckStateRole:
        if (!checkBox)
            return QVariant();
        return checkState(ValueText(Value(index), TFieldType::ftBoolean));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column->Alignment());
    default:
        return QVariant();
    }
}

QVariant TcxGridDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= view_->ColumnCount())
        return QVariant();
    const TcxGridDBColumn* column = view_->Columns(section);
    switch (role) {
    case Qt::DisplayRole:
        return column->Caption();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column->HeaderAlignment());
    default:
        return QVariant();
    }
}

Qt::ItemFlags TcxGridDataModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
