// Asks who logs in and checks their password: the operator is chosen from the enabled users or
// typed by login number (or fixed by --user), then the password. A wrong password and an
// unknown operator get the same message; each failure in a row makes the next attempt wait
// longer. An operator without a password may log in only on the demo database; elsewhere they
// set one first.
#pragma once

#include "HostDatabase.h"
#include "LoginDelay.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // fixedUser: the name or login number given with --user; empty: the operator is chosen.
    LoginDialog(TADOConnection& connection, const std::vector<HostUser>& users, bool demoDatabase,
                const QString& fixedUser = {}, LoginDelaySchedule delay = DefaultLoginDelay,
                QWidget* parent = nullptr);
    // The user who logged in; valid after the dialog was accepted.
    const HostUser& Chosen() const;
    // Failed attempts in a row.
    int Failures() const { return failures_; }

    // The message shown for a wrong login or password.
    static QString WrongLoginText() { return QStringLiteral("登录号或密码错误。"); }

signals:
    // An attempt was refused: typed is the operator as given; userId the enabled operator it
    // names, 0 when it names none.
    void AttemptRefused(const QString& typed, qint64 userId);

private:
    void attempt();
    const HostUser* findUser() const;
    void refuse();
    bool setFirstPassword(const HostUser& user);

    TADOConnection& connection_;
    std::vector<HostUser> users_;
    const bool demo_;
    const QString fixedUser_;
    const LoginDelaySchedule delay_;
    QComboBox* choice_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* login_ = nullptr;
    QTimer* wait_ = nullptr;
    int failures_ = 0;
    std::size_t chosen_ = 0;
};
