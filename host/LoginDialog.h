// Asks who logs in: the enabled users of the database in a list.
#pragma once

#include "HostDatabase.h"

#include <QDialog>

class QComboBox;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(const std::vector<HostUser>& users, QWidget* parent = nullptr);
    // The user chosen; valid after the dialog was accepted.
    const HostUser& Chosen() const;

private:
    const std::vector<HostUser>& users_;
    QComboBox* choice_ = nullptr;
};
