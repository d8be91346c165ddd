#include "Screenshot.h"

#include "HostDatabase.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "LockScreen.h"
#include "LoginDialog.h"
#include "UnattendedPresenter.h"
#include "ui/Animation.h"
#include "ui/Panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Clicks the named control of the module window, as a user would.
void ClickControl(QWidget* root, const char* name) {
    QWidget* const control = root->findChild<QWidget*>(QString::fromLatin1(name));
    if (!control)
        return;
    const QPoint centre = control->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, control->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, control->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QApplication::sendEvent(control, &release);
    Settle();
}

// Fills the named password field of root with a sample, shown as dots.
void TypeSamplePassword(QWidget* root, const char* name) {
    if (auto* const field = root->findChild<QLineEdit*>(QString::fromLatin1(name)))
        field->setText(QStringLiteral("sample"));
    Settle();
}

bool SavePicture(const QPixmap& picture, const HostOptions& options) {
    if (picture.save(options.screenshot, "PNG"))
        return true;
    fprintf(stderr, "ticket-office: cannot write the screenshot %s\n", qPrintable(options.screenshot));
    return false;
}

} // namespace

void SetAnimationWaitingForScreenshot() {
    SetAnimationWaiting(false);
}

int TakeScreenshot(HostMainWindow& window, const HostOptions& options) {
    const auto presenter = std::make_shared<UnattendedPresenter>();
    TApplication::SetPresenter(presenter);
    window.OpenModule(0);
    Settle();
    if (options.tab == "balance")
        ClickControl(window.Panel(), "img_ProcessAccount");
    if (options.search)
        ClickControl(window.Panel(), "img_settlesearch");
    Settle();
    if (options.screen == "lock") {
        window.Lock()->Lock();
        TypeSamplePassword(window.Lock(), "unlockPassword");
    }
    QWidget* pictured = &window;
    if (options.history) {
        const bool audit = options.tab == "balance";
        ClickControl(window.Panel(), audit ? "btn_AuditTrail" : "btn_History");
        pictured = window.Panel()->findChild<QWidget*>(QStringLiteral("SettlementHistory_F"));
        if (!pictured) {
            fprintf(stderr, "ticket-office: the module opened no history window\n");
            return 1;
        }
        ClickControl(pictured, audit ? "btn_AuditSearch" : "btn_HistSearch");
    }
    if (!SavePicture(pictured->grab(), options))
        return 1;
    window.ShutDownModules();
    TApplication::SetPresenter(nullptr);
    // The picture shows what the module showed; a message on the way means it is not the
    // picture that was asked for.
    return presenter->Shown() == 0 ? 0 : 1;
}

int TakeLoginScreenshot(TADOConnection& connection, const HostOptions& options) {
    LoginDialog dialog(connection, LoadUsers(connection), IsDemoDatabase(connection));
    dialog.show();
    TypeSamplePassword(&dialog, "password");
    return SavePicture(dialog.grab(), options) ? 0 : 1;
}
