#include "Label.h"

#include <QEnterEvent>
#include <QMouseEvent>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
    AdjustBounds();
}

void TLabel::SetCaption(const QString& caption) {
    QLabel::setText(caption);
    AdjustBounds();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetFontColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TLabel::AdjustBounds() {
    if (autoSize_)
        QLabel::resize(sizeHint());
}

void TLabel::Click() {
    if (OnClick)
        OnClick(this);
}

void TLabel::MouseEnter() {
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TLabel::MouseLeave() {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    // The label takes its presses itself rather than letting them through to its parent.
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    event->accept();
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        event->button() == Qt::LeftButton && pressed_ && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    event->accept();
    if (click)
        Click();
}

void TLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    MouseEnter();
}

void TLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    MouseLeave();
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}

TBoundLabel::TBoundLabel(QWidget* parent) : TLabel(parent) {}
