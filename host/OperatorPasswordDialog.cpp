#include "OperatorPasswordDialog.h"

#include "PasswordHash.h"
#include "SetPasswordDialog.h"

#include "core/Exception.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

OperatorPasswordDialog::OperatorPasswordDialog(TADOConnection& connection, std::vector<HostUser> operators,
                                               PasswordSetter administrator, QWidget* parent)
    : QDialog(parent), connection_(connection), operators_(std::move(operators)),
      administrator_(std::move(administrator)) {
    setWindowTitle(QStringLiteral("设置操作员密码"));
    choice_ = new QComboBox(this);
    choice_->setObjectName("operator");
    choice_->setEditable(true);
    choice_->setInsertPolicy(QComboBox::NoInsert);
    for (const HostUser& user : operators_)
        choice_->addItem(QStringLiteral("%1（%2）").arg(user.name, user.loginNo));
    password_ = new QLineEdit(this);
    password_->setObjectName("newPassword");
    password_->setEchoMode(QLineEdit::Password);
    repeated_ = new QLineEdit(this);
    repeated_->setObjectName("repeatedPassword");
    repeated_->setEchoMode(QLineEdit::Password);
    message_ = new QLabel(this);
    message_->setObjectName("message");
    auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("设置"));
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &OperatorPasswordDialog::attempt);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* const layout = new QFormLayout(this);
    layout->addRow(new QLabel(QStringLiteral("请选择或输入操作员，再输入新密码两次："), this));
    layout->addRow(QStringLiteral("操作员"), choice_);
    layout->addRow(QStringLiteral("新密码"), password_);
    layout->addRow(QStringLiteral("再输一次"), repeated_);
    layout->addRow(message_);
    layout->addRow(buttons);
    password_->setFocus();
}

const HostUser& OperatorPasswordDialog::Changed() const {
    return operators_.at(changed_);
}

const HostUser* OperatorPasswordDialog::findOperator() const {
    const QString typed = choice_->currentText().trimmed();
    const int index = choice_->findText(typed);
    if (index >= 0)
        return &operators_.at(static_cast<std::size_t>(index));
    return FindUser(operators_, typed);
}

void OperatorPasswordDialog::attempt() {
    const HostUser* const user = findOperator();
    if (!user) {
        message_->setText(QStringLiteral("没有名为“%1”的操作员。").arg(choice_->currentText().trimmed()));
        return;
    }
    const QString refusal = SetPasswordDialog::Refusal(password_->text(), repeated_->text());
    if (!refusal.isEmpty()) {
        message_->setText(refusal);
        repeated_->clear();
        return;
    }
    try {
        StoreAuditedPassword(connection_, *user, HashPassword(password_->text()), administrator_);
    } catch (const std::exception& error) {
        message_->setText(QString::fromUtf8(error.what()));
        return;
    }
    password_->clear();
    repeated_->clear();
    changed_ = static_cast<std::size_t>(user - operators_.data());
    accept();
}

std::optional<HostUser> SetOperatorPassword(TADOConnection& connection, const PasswordSetter& administrator,
                                            QWidget* parent) {
    const qint64 administratorId = administrator.id.value();
    // Rights are read again: they may have been withdrawn since the login.
    if (!IsAdministrator(connection, administratorId))
        throw Exception(
            QStringLiteral("操作员 %1 不是管理员，不能设置别人的密码。").arg(administratorId).toStdString());
    std::vector<HostUser> operators = LoadUsers(connection);
    std::erase_if(operators, [administratorId](const HostUser& user) { return user.id == administratorId; });
    OperatorPasswordDialog dialog(connection, std::move(operators), administrator, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Changed();
}
