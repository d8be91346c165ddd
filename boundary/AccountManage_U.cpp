#include "AccountManage_U.h"

#include "ModuleEvents.h"
#include "UserPopedom_U.h"
#include "Var_U.h"
#include "balancing/ProcessAccount_U.h"
#include "core/QtText.h"
#include "settlement/SettleAccount_U.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "widgets/PublicClass_U.h"

#include "ui_AccountManage_F.h"

#include <QApplication>

namespace {

// The windows of this class that exist now, found among the application's widgets: a list
// of our own would be a static object, gone before the unload at process exit.
QList<TAccountManage_F*> liveWindows() {
    QList<TAccountManage_F*> windows;
    if (!QApplication::instance())
        return windows;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* const widget : widgets)
        if (auto* const window = qobject_cast<TAccountManage_F*>(widget))
            windows.append(window);
    return windows;
}

// The host's main form: the receiver of the module's window messages.
HWND hostMainForm() {
    return DllInterface.MainApp && DllInterface.MainApp->MainForm ? DllInterface.MainApp->MainForm->Handle()
                                                                  : nullptr;
}

const char16_t* const kSettleFrameName = u"SettleAccount_F";
const char16_t* const kProcessFrameName = u"ProccessAccount_F";

// Clears a module-wide frame reference that points into window.
template <typename Frame> void ForgetFrame(Frame*& frame, const QWidget* window) {
    if (frame && window->isAncestorOf(frame))
        frame = nullptr;
}

void LoadFramePicture(QWidget* frame, const char* control, const char16_t* picture) {
    LoadPngImage(frame->findChild<TImage*>(QString::fromLatin1(control)), picture);
}

} // namespace

TAccountManage_F::TAccountManage_F(QWidget* owner)
    : TForm(owner, ::Screen), ui(std::make_unique<Ui::AccountManage_F>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    OnShow = Bind(this, &TAccountManage_F::FormShow);
    OnHide = Bind(this, &TAccountManage_F::FormHide);
    OnClose = Bind(this, &TAccountManage_F::FormClose);
    OnDestroy = Bind(this, &TAccountManage_F::FormDestroy);
    ui->img_min->OnClick = Bind(this, &TAccountManage_F::img_minClick);
    ui->img_min->OnMouseMove = Bind(this, &TAccountManage_F::img_minMouseMove);
    ui->img_min->OnMouseLeave = Bind(this, &TAccountManage_F::img_minMouseLeave);
    ui->img_close->OnClick = Bind(this, &TAccountManage_F::img_closeClick);
    ui->img_close->OnMouseMove = Bind(this, &TAccountManage_F::img_closeMouseMove);
    ui->img_close->OnMouseLeave = Bind(this, &TAccountManage_F::img_closeMouseLeave);
    ui->img_SettleAccount->OnClick = Bind(this, &TAccountManage_F::img_SettleAccountClick);
    ui->img_ProcessAccount->OnClick = Bind(this, &TAccountManage_F::img_ProcessAccountClick);
}

TAccountManage_F::~TAccountManage_F() {
    // A host that deletes its panel deletes this window with it: no module-wide reference may
    // be left pointing at the window or at one of its frames.
    if (ModuleWindow == this)
        ModuleWindow = nullptr;
    ForgetFrame(SettleFrame, this);
}

void TAccountManage_F::FreeAll() {
    const QList<TAccountManage_F*> windows = liveWindows();
    for (TAccountManage_F* const window : windows) {
        window->OnHide = nullptr;
        window->OnDestroy = nullptr;
        delete window;
    }
}

void TAccountManage_F::FormShow() {
    AnimateWindow(this, 250, AW_CENTER);
    LoadPngImage(ui->img_1, u"bg");
    LoadPngImage(ui->img_close, u"closeunactive");
    LoadPngImage(ui->img_min, u"minunactive");
    img_SettleAccountClick(nullptr);
    SetFrameVisible(true);
}

void TAccountManage_F::FormHide() {
    PostMessage(hostMainForm(), WM_MODULE_HIDDEN, DllInterface.DllHandle, 1);
    AnimateWindow(this, 250, AW_HIDE | AW_CENTER);
}

void TAccountManage_F::FormClose(TCloseAction& action) {
    FreeCurrentFrame();
    action = caFree;
    ModuleWindow = nullptr;
}

void TAccountManage_F::FormDestroy() {
    PostMessage(hostMainForm(), WM_MODULE_DESTROYED, DllInterface.DllHandle, 1);
}

void TAccountManage_F::img_minClick(QObject*) {
    SetFrameVisible(false);
    Hide();
}

void TAccountManage_F::img_minMouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
    LoadPngImage(ui->img_min, u"minactive");
}

void TAccountManage_F::img_minMouseLeave(QObject*) {
    LoadPngImage(ui->img_min, u"minunactive");
}

void TAccountManage_F::img_closeClick(QObject*) {
    Close();
}

void TAccountManage_F::img_closeMouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
    LoadPngImage(ui->img_close, u"closeactive");
}

void TAccountManage_F::img_closeMouseLeave(QObject*) {
    LoadPngImage(ui->img_close, u"closeunactive");
}

void TAccountManage_F::FreeCurrentFrame() {
    if (Frametype.IsEmpty())
        return;
    QWidget* const frame = findChild<QWidget*>(toQString(Frametype));
    if (!frame)
        return;
    if (isVisible() && frame->isEnabled())
        frame->setFocus();
    if (frame == SettleFrame)
        SettleFrame = nullptr;
    delete frame;
}

void TAccountManage_F::PlaceFrame(QWidget* frame, const char16_t* name) {
    frame->hide();
    frame->setObjectName(toQString(UnicodeString(name)));
    Frametype = UnicodeString(name);
    frame->setParent(ui->rzpnl_BG);
    frame->move(0, 0);
    frame->resize(frame->width(), 600);
    frame->resize(1280, 600);
    frame->show();
}

void TAccountManage_F::img_SettleAccountClick(QObject*) {
    if (Frametype == UnicodeString(kSettleFrameName))
        return;
    ui->img_ProcessAccount->ClearPicture();
    LoadPngImage(ui->img_SettleAccount, u"topactive");
    ui->img_SettleAccount->repaint();
    FreeCurrentFrame();
    SettleFrame = new TSettleAccount_F(this); // owned by the window through its container
    PlaceFrame(SettleFrame, kSettleFrameName);
    LoadFramePicture(SettleFrame, "img_settlesearch", u"settlesearchunactive");
    LoadFramePicture(SettleFrame, "img_Settle", u"settleunactive");
    if (!CheckPopedom(UnicodeString(u"008/001")))
        SettleFrame->setEnabled(false);
}

void TAccountManage_F::img_ProcessAccountClick(QObject*) {
    if (Frametype == UnicodeString(kProcessFrameName))
        return;
    ui->img_SettleAccount->ClearPicture();
    LoadPngImage(ui->img_ProcessAccount, u"topactive");
    ui->img_ProcessAccount->repaint();
    FreeCurrentFrame();
    auto* const frame = new TProccessAccount_F(this); // owned by the window through its container
    PlaceFrame(frame, kProcessFrameName);
    LoadFramePicture(frame, "img_settlesearch", u"settlesearchunactive");
    if (!CheckPopedom(UnicodeString(u"008/002")))
        frame->setEnabled(false);
}

void TAccountManage_F::SetFrameVisible(bool visible) {
    // After a close the frame is gone while the window awaits its release.
    if (Frametype == UnicodeString(kSettleFrameName) && SettleFrame)
        SettleFrame->setVisible(visible);
}
