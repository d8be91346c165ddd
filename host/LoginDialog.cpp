#include "LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

LoginDialog::LoginDialog(const std::vector<HostUser>& users, QWidget* parent) : QDialog(parent), users_(users) {
    setWindowTitle(QStringLiteral("登录售票中心"));
    choice_ = new QComboBox(this);
    for (const HostUser& user : users)
        choice_->addItem(QStringLiteral("%1（%2）").arg(user.name, user.loginNo));
    auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* const layout = new QFormLayout(this);
    layout->addRow(new QLabel(QStringLiteral("请选择操作员："), this));
    layout->addRow(QStringLiteral("操作员"), choice_);
    layout->addRow(buttons);
}

const HostUser& LoginDialog::Chosen() const { return users_.at(static_cast<std::size_t>(choice_->currentIndex())); }
