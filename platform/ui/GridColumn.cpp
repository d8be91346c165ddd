#include "GridColumn.h"

#include "GridTableView.h"

TcxGridDBColumn::TcxGridDBColumn(TcxGridDBTableView* view) : QObject(view), view_(view) {}

int TcxGridDBColumn::Index() const {
    return view_->IndexOf(this);
}

void TcxGridDBColumn::SetCaption(const QString& caption) {
    caption_ = caption;
    emit Changed();
}

void TcxGridDBColumn::SetFieldName(const QString& name) {
    fieldName_ = name;
    emit Changed();
}

void TcxGridDBColumn::SetWidth(int pixels) {
    if (pixels == width_)
        return;
    width_ = pixels;
    emit WidthChanged();
}

void TcxGridDBColumn::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    emit Changed();
}

void TcxGridDBColumn::SetHeaderAlignment(Qt::Alignment alignment) {
    headerAlignment_ = alignment;
    emit Changed();
}

void TcxGridDBColumn::SetEditor(TcxEditorKind kind) {
    editor_ = kind;
    emit Changed();
}
