#include "Application.h"

#include "Form.h"
#include "core/Exception.h"
#include "core/QtText.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

std::shared_ptr<MessagePresenter>& presenterSlot() {
    static std::shared_ptr<MessagePresenter> presenter = std::make_shared<QMessageBoxPresenter>();
    return presenter;
}

} // namespace

void TApplication::SetPresenter(std::shared_ptr<MessagePresenter> presenter) {
    presenterSlot() = presenter ? std::move(presenter) : std::make_shared<QMessageBoxPresenter>();
}

MessagePresenter& TApplication::Presenter() {
    return *presenterSlot();
}

int TApplication::MessageBox(const UnicodeString& text, const UnicodeString& caption, int flags) const {
    QWidget* owner = Handle;
    if (!owner && MainForm)
        owner = MainForm;
    return Presenter().Show(owner, text, caption, flags);
}

void TApplication::HandleException(const std::exception& error) const {
    const auto* const known = dynamic_cast<const Exception*>(&error);
    const UnicodeString message = known ? known->Message() : UnicodeString(error.what());
    MessageBox(message, Title, MB_OK | MB_ICONERROR);
}

int QMessageBoxPresenter::Show(QWidget* owner, const UnicodeString& text, const UnicodeString& caption,
                               int flags) {
    QMessageBox box(owner);
    box.setText(toQString(text));
    box.setWindowTitle(toQString(caption));
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}
