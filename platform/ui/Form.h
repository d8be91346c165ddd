// Forms and frames over QWidget.
//
// A form registers with the screen object its creator passes and raises OnShow and OnHide
// when its own visibility changes (not when an ancestor's does). Closing asks OnClose for
// the close action; caFree releases the form: a release event is posted, and when the event
// loop delivers it the form, if still visible, is hidden first (OnHide), then OnDestroy runs
// and the form is deleted.
#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>

class TScreen;
using HWND = QWidget*;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm : public QWidget {
    Q_OBJECT
public:
    // owner: the form's owner, or null for none (the form then lives until it frees itself).
    TForm(QWidget* owner, TScreen* screen);
    ~TForm() override;

    std::function<void()> OnShow;
    std::function<void()> OnHide;
    std::function<void(TCloseAction&)> OnClose;
    std::function<void()> OnDestroy;

    HWND Handle() { return this; }

    // Makes the form visible and brings it to the front.
    void Show();
    void Hide() { setVisible(false); }
    // Runs OnClose and carries out its action (caHide by default).
    void Close();
    // Frees the form when the event loop next delivers its release message.
    void Release();
    // Makes the form a child window of parent, at the form's own position.
    void SetParentWindow(QWidget* parent);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    void destroyNow();

    TScreen* screen_;
    bool releasing_ = false;
    bool destroyed_ = false;
};

// A frame: a reusable panel of controls placed inside a form.
class TFrame : public QWidget {
    Q_OBJECT
public:
    explicit TFrame(QWidget* owner) : QWidget(owner) {}
};

// The event that carries a posted window message: type = message number.
class TMessageEvent : public QEvent {
public:
    TMessageEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(static_cast<QEvent::Type>(message)), WParam(wParam), LParam(lParam) {}
    unsigned Message() const { return static_cast<unsigned>(type()); }
    const std::uintptr_t WParam;
    const std::intptr_t LParam;
};

// Posts message (in Qt's user event range) to the window; it arrives through the event loop.
bool PostMessage(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
