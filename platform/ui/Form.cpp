#include "Form.h"

#include "Screen.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
const QEvent::Type kReleaseEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

TForm::TForm(QWidget* owner, TScreen* screen)
    : QWidget(owner, owner ? Qt::Window : Qt::Widget), screen_(screen) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (screen_)
        screen_->AddForm(this);
}

TForm::~TForm() {
    if (screen_)
        screen_->RemoveForm(this);
}

void TForm::Show() {
    setVisible(true);
    raise();
}

void TForm::setVisible(bool visible) {
    const bool wasVisible = !isHidden();
    if (wasVisible == visible) {
        QWidget::setVisible(visible);
        return;
    }
    if (visible) {
        QWidget::setVisible(true);
        if (OnShow)
            OnShow();
    } else {
        // The hide handler runs while the window is still on screen, so it can fold it away.
        if (OnHide)
            OnHide();
        QWidget::setVisible(false);
    }
}

void TForm::Close() {
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(action);
    switch (action) {
    case caHide:
    case caMinimize:
        Hide();
        break;
    case caFree:
        Release();
        break;
    case caNone:
        break;
    }
}

void TForm::Release() {
    if (releasing_)
        return;
    releasing_ = true;
    QCoreApplication::postEvent(this, new QEvent(kReleaseEvent));
}

void TForm::destroyNow() {
    if (destroyed_)
        return;
    destroyed_ = true;
    const QPointer<TForm> self(this);
    if (!isHidden())
        Hide();
    if (self && OnDestroy)
        OnDestroy();
    if (self)
        delete this;
}

void TForm::SetParentWindow(QWidget* parent) {
    const QPoint position = pos();
    const bool wasVisible = !isHidden();
    QWidget::setParent(parent, parent ? Qt::Widget : Qt::Window);
    move(position);
    if (wasVisible)
        QWidget::setVisible(true);
}

bool TForm::event(QEvent* event) {
    if (event->type() == kReleaseEvent) {
        destroyNow();
        return true;
    }
    return QWidget::event(event);
}

bool PostMessage(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!window)
        return false;
    QCoreApplication::postEvent(window, new TMessageEvent(message, wParam, lParam));
    return true;
}
