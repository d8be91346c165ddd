#include "GridStyle.h"

void TcxStyle::SetColor(const QColor& color) {
    color_ = color;
    emit Changed();
}

void TcxStyle::SetTextColor(const QColor& color) {
    textColor_ = color;
    emit Changed();
}

void TcxStyle::SetFont(const QFont& font) {
    font_ = font;
    emit Changed();
}

TcxStyle* TcxStyleRepository::CreateStyle(const QString& name) {
    auto* style = new TcxStyle(this);
    style->setObjectName(name);
    return style;
}
