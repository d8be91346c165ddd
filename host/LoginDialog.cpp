#include "LoginDialog.h"

#include "PasswordAudit.h"
#include "PasswordHash.h"
#include "SetPasswordDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

LoginDialog::LoginDialog(TADOConnection& connection, const std::vector<HostUser>& users, bool demoDatabase,
                         const QString& fixedUser, LoginDelaySchedule delay, QWidget* parent)
    : QDialog(parent), connection_(connection), users_(users), demo_(demoDatabase), fixedUser_(fixedUser),
      delay_(std::move(delay)) {
    setWindowTitle(QStringLiteral("登录售票中心"));
    choice_ = new QComboBox(this);
    choice_->setObjectName("operator");
    choice_->setEditable(true);
    choice_->setInsertPolicy(QComboBox::NoInsert);
    if (fixedUser.isEmpty()) {
        for (const HostUser& user : users_)
            choice_->addItem(QStringLiteral("%1（%2）").arg(user.name, user.loginNo));
    } else {
        choice_->addItem(fixedUser);
        choice_->setEnabled(false);
    }
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    message_ = new QLabel(this);
    message_->setObjectName("message");
    auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    login_ = buttons->button(QDialogButtonBox::Ok);
    login_->setText(QStringLiteral("登录"));
    login_->setObjectName("login");
    connect(login_, &QPushButton::clicked, this, &LoginDialog::attempt);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] {
        login_->setEnabled(true);
        message_->setText(WrongLoginText());
    });
    auto* const layout = new QFormLayout(this);
    layout->addRow(new QLabel(QStringLiteral("请选择或输入操作员，再输入密码："), this));
    layout->addRow(QStringLiteral("操作员"), choice_);
    layout->addRow(QStringLiteral("密码"), password_);
    layout->addRow(message_);
    layout->addRow(buttons);
    password_->setFocus();
}

const HostUser& LoginDialog::Chosen() const {
    return users_.at(chosen_);
}

const HostUser* LoginDialog::findUser() const {
    const QString typed = fixedUser_.isEmpty() ? choice_->currentText().trimmed() : fixedUser_;
    const int index = choice_->findText(typed);
    if (fixedUser_.isEmpty() && index >= 0)
        return &users_.at(static_cast<std::size_t>(index));
    return FindUser(users_, typed);
}

void LoginDialog::attempt() {
    if (wait_->isActive())
        return;
    const HostUser* const user = findUser();
    const QString password = password_->text();
    password_->clear();
    if (!user) {
        SpendPasswordCheck(password);
        refuse();
        emit AttemptRefused(fixedUser_.isEmpty() ? choice_->currentText().trimmed() : fixedUser_, 0);
        return;
    }
    if (user->passwordHash.isEmpty()) {
        if (!demo_ && !setFirstPassword(*user))
            return;
    } else if (!PasswordMatches(user->passwordHash, password)) {
        refuse();
        emit AttemptRefused(user->name, user->id);
        return;
    }
    chosen_ = static_cast<std::size_t>(user - users_.data());
    failures_ = 0;
    accept();
}

void LoginDialog::refuse() {
    ++failures_;
    const auto wait = delay_(failures_);
    message_->setText(WrongLoginText());
    if (wait.count() > 0) {
        login_->setEnabled(false);
        message_->setText(WrongLoginText() +
                          QStringLiteral("请 %1 秒后再试。").arg((wait.count() + 999) / 1000));
        wait_->start(wait);
    }
}

bool LoginDialog::setFirstPassword(const HostUser& user) {
    SetPasswordDialog dialog(QStringLiteral("%1 还没有密码，请先设置密码：").arg(user.name), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    try {
        const QString hash = HashPassword(dialog.Password());
        StoreAuditedPassword(connection_, user, hash, {user.id, user.name, DefaultTerminalId(connection_)},
                             QStringLiteral("登录时首次设置"));
        users_.at(static_cast<std::size_t>(&user - users_.data())).passwordHash = hash;
    } catch (const std::exception& error) {
        message_->setText(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}
