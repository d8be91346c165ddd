// The application object: the window that owns message boxes, the main form, message
// boxes through an exchangeable presenter, and the report of errors that escape an
// event handler. Host and module each keep their own application object.
#pragma once

#include "core/UnicodeString.h"

#include <exception>
#include <memory>

class QWidget;
class TForm;
using HWND = QWidget*;

// Message box flags and answers, with their usual values.
enum : int {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a modal message box and returns the answer (IDOK, IDCANCEL, ...). The product
// uses QMessageBox; tests install a presenter that records and answers from a script.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int Show(QWidget* owner, const UnicodeString& text, const UnicodeString& caption, int flags) = 0;
};

class TApplication {
public:
    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    virtual ~TApplication() = default;

    // The window that owns this application's message boxes.
    HWND Handle = nullptr;
    TForm* MainForm = nullptr;
    UnicodeString Title;

    int MessageBox(const UnicodeString& text, const UnicodeString& caption, int flags = MB_OK) const;
    // Reports an error that escaped an event handler: its message, with the error icon.
    void HandleException(const std::exception& error) const;

    // The presenter shared by every application object of the process.
    static void SetPresenter(std::shared_ptr<MessagePresenter> presenter);
    static MessagePresenter& Presenter();
};

// The presenter of the product: a real QMessageBox.
class QMessageBoxPresenter : public MessagePresenter {
public:
    int Show(QWidget* owner, const UnicodeString& text, const UnicodeString& caption, int flags) override;
};

// Runs an event handler; an error that escapes it goes to the application's report.
template <typename Handler> void Dispatch(const TApplication* application, Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        if (application)
            application->HandleException(error);
    } catch (...) {
        if (application)
            application->HandleException(std::runtime_error("Unknown error in an event handler"));
    }
}
