#include "HostMainWindow.h"

#include "ChangePassword.h"
#include "HostDatabase.h"
#include "LockScreen.h"
#include "LoginAudit.h"
#include "OperatorPasswordDialog.h"
#include "PasswordHash.h"
#include "core/QtText.h"
#include "core/Strings.h"
#include "ui/Application.h"
#include "ui/Panel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {
constexpr Cardinal kFirstModuleHandle = 0x1001;

QString stateText(int state) {
    switch (state) {
    case 1:
        return QStringLiteral("已打开");
    case 2:
        return QStringLiteral("已隐藏");
    case 3:
        return QStringLiteral("已关闭");
    default:
        return QStringLiteral("未打开");
    }
}
} // namespace

HostMainWindow::HostMainWindow(const HostSession& session)
    : TForm(nullptr, session.screen), session_(session) {
    setObjectName(QStringLiteral("HostMainWindow"));
    setWindowTitle(QStringLiteral("售票中心 — %1").arg(session.userName));
    setStyleSheet(QStringLiteral("HostMainWindow { background: #2f3b2f; }"
                                 "QLabel#hostTitle { color: white; font-size: 18px; font-weight: bold; }"
                                 "QLabel#hostUser, QLabel#hostStatus { color: #dfe8df; }"
                                 "QPushButton { text-align: left; padding: 8px; }"));

    auto* const title = new QLabel(QStringLiteral("售票中心"), this);
    title->setObjectName(QStringLiteral("hostTitle"));
    auto* const user = new QLabel(QStringLiteral("操作员：%1（%2）  终端：%3")
                                      .arg(session.userName, session.userLogin)
                                      .arg(session.terminalId),
                                  this);
    user->setObjectName(QStringLiteral("hostUser"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("hostStatus"));

    moduleList_ = new QWidget(this);
    moduleList_->setFixedWidth(180);
    auto* const listLayout = new QVBoxLayout(moduleList_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* const heading = new QLabel(QStringLiteral("功能模块"), moduleList_);
    heading->setObjectName(QStringLiteral("hostUser"));
    listLayout->addWidget(heading);
    listLayout->addStretch();

    panel_ = new TRzPanel(this);
    panel_->setObjectName(QStringLiteral("hostPanel"));
    panel_->setFixedSize(1280, 728);
    panel_->setStyleSheet(QStringLiteral("TRzPanel#hostPanel { background: #efefef; }"));

    auto* const header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(user);
    auto* const changePassword = new QPushButton(QStringLiteral("修改密码"), this);
    changePassword->setObjectName(QStringLiteral("changePassword"));
    connect(changePassword, &QPushButton::clicked, this, [this] {
        try {
            if (ChangeOwnPassword(*session_.connection, session_.userId, session_.terminalId, this))
                status_->setText(QStringLiteral("密码已修改。"));
        } catch (const std::exception& error) {
            QMessageBox::warning(this, windowTitle(), QString::fromUtf8(error.what()));
        }
    });
    header->addWidget(changePassword);
    // The administrator sets and resets the other operators' passwords.
    if (IsAdministrator(*session_.connection, session_.userId)) {
        auto* const setPasswords = new QPushButton(QStringLiteral("设置操作员密码"), this);
        setPasswords->setObjectName(QStringLiteral("setOperatorPassword"));
        connect(setPasswords, &QPushButton::clicked, this, [this] {
            try {
                if (const std::optional<HostUser> changed =
                        SetOperatorPassword(*session_.connection,
                                            {session_.userId, session_.userName, session_.terminalId}, this))
                    status_->setText(
                        QStringLiteral("已设置 %1（%2）的密码。").arg(changed->name, changed->loginNo));
            } catch (const std::exception& error) {
                QMessageBox::warning(this, windowTitle(), QString::fromUtf8(error.what()));
            }
        });
        header->addWidget(setPasswords);
    }
    auto* const body = new QHBoxLayout;
    body->addWidget(moduleList_, 0, Qt::AlignTop);
    body->addWidget(panel_);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(header);
    layout->addLayout(body);
    layout->addWidget(status_);

    lock_ = new LockScreen(
        this, QStringLiteral("%1（%2）").arg(session.userName, session.userLogin),
        [this](const QString& password) { return IsOperatorsPassword(password); }, session.lockAfter);
    connect(lock_, &LockScreen::LogoutRequested, this, &QWidget::close);
    connect(lock_, &LockScreen::LockedNow, this, [this] { Audit(TAuditAction::Lock, TAuditOutcome::Done); });
    connect(lock_, &LockScreen::Unlocked, this, [this] { Audit(TAuditAction::Unlock, TAuditOutcome::Done); });
    connect(lock_, &LockScreen::UnlockRefused, this,
            [this] { Audit(TAuditAction::Unlock, TAuditOutcome::Failed, QStringLiteral("密码错误")); });
}

bool HostMainWindow::IsOperatorsPassword(const QString& password) const {
    try {
        for (const HostUser& user : LoadUsers(*session_.connection)) {
            if (user.id == session_.userId)
                return user.passwordHash.isEmpty() ? session_.demoDatabase
                                                   : PasswordMatches(user.passwordHash, password);
        }
    } catch (const std::exception&) {
    }
    return false;
}

void HostMainWindow::Audit(TAuditAction action, TAuditOutcome outcome, const QString& detail) const {
    WriteLoginEvent(*session_.connection,
                    {action, outcome, session_.userId, session_.userName, session_.terminalId, detail});
}

HostMainWindow::~HostMainWindow() {
    ShutDownModules();
}

void HostMainWindow::LoadModule(const QString& path) {
    Module module;
    module.library = std::make_unique<ModuleLibrary>(path);
    module.handle = kFirstModuleHandle + static_cast<Cardinal>(modules_.size());
    UnicodeString name;
    module.library->GetModuleName(name);
    module.name = toQString(name);

    TStringList lines;
    TStrings* list = &lines;
    module.library->GetPopedom(list);
    QStringList declared;
    for (int i = 0; i < lines.Count(); ++i)
        declared << toQString(lines.Strings(i));
    StorePermissionLines(*session_.connection, declared, module.name);

    module.button = new QPushButton(moduleList_);
    module.button->setObjectName(QStringLiteral("moduleButton%1").arg(modules_.size()));
    auto* const listLayout = static_cast<QVBoxLayout*>(moduleList_->layout());
    listLayout->insertWidget(listLayout->count() - 1, module.button);
    const int index = static_cast<int>(modules_.size());
    connect(module.button, &QPushButton::clicked, this, [this, index] { OpenModule(index); });
    modules_.push_back(std::move(module));
    ShowState(modules_.back(), State::Loaded);
}

TDllInterface HostMainWindow::Record(const Module& module) const {
    TDllInterface record;
    record.UserID = session_.userId;
    record.UserNo = toUnicodeString(session_.userLogin);
    record.UserName = toUnicodeString(session_.userName);
    record.TerminalID = session_.terminalId;
    record.TerminalNo = toUnicodeString(TerminalNumberText(session_.terminalId));
    record.TerminalName = toUnicodeString(session_.terminalName);
    record.ScenicName = toUnicodeString(session_.scenicName);
    record.WorkStartTime = TDateTime::Now();
    record.WorkEndTime = TDateTime::CurrentDate();
    record.ComputerName = AnsiString(QSysInfo::machineHostName().toStdString());
    record.MainApp = session_.application;
    record.MainScreen = session_.screen;
    record.DllHandle = module.handle;
    record.MainADOC = session_.connection;
    record.QryPopedom = session_.permissions;
    record.MainPanel = panel_;
    return record;
}

void HostMainWindow::OpenModule(int index) {
    Module& module = modules_.at(static_cast<std::size_t>(index));
    if (!module.library)
        return;
    module.library->DllLoad(Record(module));
    ShowState(module, State::Shown);
}

QString HostMainWindow::ModuleState(int index) const {
    return stateText(static_cast<int>(modules_.at(static_cast<std::size_t>(index)).state));
}

void HostMainWindow::ShowState(Module& module, State state) {
    module.state = state;
    module.button->setText(QStringLiteral("%1  [%2]").arg(module.name, stateText(static_cast<int>(state))));
    status_->setText(QStringLiteral("%1：%2").arg(module.name, stateText(static_cast<int>(state))));
}

HostMainWindow::Module* HostMainWindow::ModuleByHandle(std::uintptr_t handle) {
    for (Module& module : modules_) {
        if (module.handle == handle)
            return &module;
    }
    return nullptr;
}

bool HostMainWindow::event(QEvent* event) {
    if (auto* const message = dynamic_cast<TMessageEvent*>(event)) {
        if (Module* const module = ModuleByHandle(message->WParam)) {
            if (message->Message() == WM_MODULE_HIDDEN)
                ShowState(*module, State::Hidden);
            else if (message->Message() == WM_MODULE_DESTROYED)
                ShowState(*module, State::Closed);
        }
        return true;
    }
    return TForm::event(event);
}

void HostMainWindow::ShutDownModules() {
    for (Module& module : modules_) {
        if (module.library)
            module.library->CloseModule();
    }
    // Deliver the windows' release messages before their code is unloaded.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (Module& module : modules_)
        module.library.reset();
}

void HostMainWindow::closeEvent(QCloseEvent* event) {
    ShutDownModules();
    if (!loggedOut_) {
        loggedOut_ = true;
        Audit(TAuditAction::Logout, TAuditOutcome::Done,
              lock_->Locked() ? QStringLiteral("从锁屏注销") : QString());
    }
    event->accept();
}
