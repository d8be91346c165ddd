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

#include <span>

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

// A picture the window loads into a control of a frame it has just shown.
struct TFramePicture {
    const char* Control;
    const char16_t* Picture;
};

const TFramePicture settlementPictures[] = {
    {"img_settlesearch", u"settlesearchunactive"},
    {"img_Settle", u"settleunactive"},
};
const TFramePicture balancingPictures[] = {
    {"img_settlesearch", u"settlesearchunactive"},
};

} // namespace

struct TAccountManage_F::TTab {
    TTxtImage* Ui::AccountManage_F::*Button;
    // The name of the tab, which is also the name of its frame.
    const char16_t* FrameName;
    // Builds the tab's frame, owned by window; the settlement frame is remembered in SettleFrame.
    QWidget* (*CreateFrame)(TAccountManage_F* window);
    std::span<const TFramePicture> FramePictures;
    const char16_t* Permission;
};

namespace {

// The two tabs, 结账 and 平账.
const TAccountManage_F::TTab tabs[] = {
    {&Ui::AccountManage_F::img_SettleAccount, kSettleFrameName,
     [](TAccountManage_F* window) -> QWidget* {
         return SettleFrame = new TSettleAccount_F(window); // owned by the window through its container
     },
     settlementPictures, u"008/001"},
    {&Ui::AccountManage_F::img_ProcessAccount, kProcessFrameName,
     [](TAccountManage_F* window) -> QWidget* {
         return new TProccessAccount_F(window); // owned by the window through its container
     },
     balancingPictures, u"008/002"},
};
const TAccountManage_F::TTab& settlementTab = tabs[0];
const TAccountManage_F::TTab& balancingTab = tabs[1];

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
    ChooseTab(settlementTab);
}

void TAccountManage_F::img_ProcessAccountClick(QObject*) {
    ChooseTab(balancingTab);
}

void TAccountManage_F::ChooseTab(const TTab& tab) {
    if (Frametype == UnicodeString(tab.FrameName))
        return;
    for (const TTab& other : tabs)
        if (&other != &tab)
            ((*ui).*other.Button)->ClearPicture();
    TTxtImage* const button = (*ui).*tab.Button;
    LoadPngImage(button, u"topactive");
    button->repaint();
    FreeCurrentFrame();
    QWidget* const frame = tab.CreateFrame(this);
    PlaceFrame(frame, tab.FrameName);
    for (const TFramePicture& picture : tab.FramePictures)
        LoadPngImage(frame->findChild<TImage*>(QString::fromLatin1(picture.Control)), picture.Picture);
    if (!CheckPopedom(UnicodeString(tab.Permission)))
        frame->setEnabled(false);
}

void TAccountManage_F::SetFrameVisible(bool visible) {
    // After a close the frame is gone while the window awaits its release.
    if (Frametype == UnicodeString(kSettleFrameName) && SettleFrame)
        SettleFrame->setVisible(visible);
}
