#include "AccountManage_U.h"

#include "ModuleEvents.h"
#include "Var_U.h"
#include "ui/Animation.h"
#include "ui/Application.h"

#include <QSet>

namespace {
QSet<TAccountManage_F*>& liveWindows() {
    static QSet<TAccountManage_F*> windows;
    return windows;
}

// The host's main form: the receiver of the module's window messages.
HWND hostMainForm() {
    return DllInterface.MainApp && DllInterface.MainApp->MainForm ? DllInterface.MainApp->MainForm->Handle()
                                                                  : nullptr;
}
} // namespace

TAccountManage_F::TAccountManage_F(QWidget* owner) : TForm(owner, Screen) {
    setObjectName(QStringLiteral("AccountManage_F"));
    setWindowTitle(QStringLiteral("AccountManage_F"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(1280, 768);
    OnShow = Bind(this, &TAccountManage_F::FormShow);
    OnHide = Bind(this, &TAccountManage_F::FormHide);
    OnClose = Bind(this, &TAccountManage_F::FormClose);
    OnDestroy = Bind(this, &TAccountManage_F::FormDestroy);
    liveWindows().insert(this);
}

TAccountManage_F::~TAccountManage_F() { liveWindows().remove(this); }

int TAccountManage_F::LiveCount() { return static_cast<int>(liveWindows().size()); }

void TAccountManage_F::FreeAll() {
    const auto windows = liveWindows().values();
    for (TAccountManage_F* const window : windows) {
        window->OnHide = nullptr;
        window->OnDestroy = nullptr;
        delete window;
    }
}

void TAccountManage_F::FormShow() { AnimateWindow(this, 250, AW_CENTER); }

void TAccountManage_F::FormHide() {
    PostMessage(hostMainForm(), WM_MODULE_HIDDEN, DllInterface.DllHandle, 1);
    AnimateWindow(this, 250, AW_HIDE | AW_CENTER);
}

void TAccountManage_F::FormClose(TCloseAction& action) {
    action = caFree;
    ModuleWindow = nullptr;
}

void TAccountManage_F::FormDestroy() { PostMessage(hostMainForm(), WM_MODULE_DESTROYED, DllInterface.DllHandle, 1); }
