// The administrator sets or resets another operator's password: the operator is chosen from
// the enabled users or typed by login number, then the new password twice. The hash is
// stored, with its row of the audit trail, when the dialog is accepted.
#pragma once

#include "HostDatabase.h"
#include "PasswordAudit.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class OperatorPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // operators: the users whose password may be set (the administrator themself excluded).
    OperatorPasswordDialog(TADOConnection& connection, std::vector<HostUser> operators,
                           PasswordSetter administrator, QWidget* parent = nullptr);
    // The operator whose password was stored; valid after the dialog was accepted.
    const HostUser& Changed() const;

private:
    void attempt();
    const HostUser* findOperator() const;

    TADOConnection& connection_;
    const std::vector<HostUser> operators_;
    const PasswordSetter administrator_;
    QComboBox* choice_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* repeated_ = nullptr;
    QLabel* message_ = nullptr;
    std::size_t changed_ = 0;
};

// Offers the dialog to the administrator (an operator: administrator.id is set): every other
// enabled operator. Returns the operator whose password was stored, or nothing when cancelled.
// Throws an Exception when the user is not the administrator (any more).
std::optional<HostUser> SetOperatorPassword(TADOConnection& connection, const PasswordSetter& administrator,
                                            QWidget* parent);
