#include "PasswordCommand.h"

#include "PasswordAudit.h"
#include "PasswordHash.h"
#include "SetPasswordDialog.h"

#include "core/Exception.h"

#include <termios.h>
#include <unistd.h>

#include <optional>

namespace {

// Turns the terminal's echo off while it lives.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_)
            tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

std::optional<QString> readLine(std::FILE* input) {
    QByteArray line;
    for (int c = std::fgetc(input); c != EOF; c = std::fgetc(input)) {
        if (c == '\n')
            return QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        line.append(static_cast<char>(c));
    }
    if (line.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(line);
}

QString ask(std::FILE* input, std::FILE* prompt, const char* question) {
    std::fputs(question, prompt);
    std::fflush(prompt);
    std::optional<QString> answer;
    {
        const EchoOff quiet(fileno(input));
        answer = readLine(input);
    }
    std::fputs("\n", prompt);
    if (!answer)
        throw Exception("No password given: standard input ended");
    return *answer;
}

} // namespace

HostUser SetPasswordFromInput(TADOConnection& connection, const QString& login, std::FILE* input,
                              std::FILE* prompt) {
    const std::vector<HostUser> users = LoadUsers(connection);
    const HostUser* const user = FindUser(users, login);
    if (!user)
        throw Exception(QStringLiteral("没有名为“%1”的操作员。").arg(login).toStdString());
    QString password;
    QString repeated;
    if (isatty(fileno(input))) {
        password = ask(input, prompt, "新密码：");
        repeated = ask(input, prompt, "再输一次：");
    } else {
        const std::optional<QString> line = readLine(input);
        if (!line)
            throw Exception("No password given: standard input is empty");
        password = repeated = *line;
    }
    const QString refusal = SetPasswordDialog::Refusal(password, repeated);
    if (!refusal.isEmpty())
        throw Exception(refusal.toStdString());
    StoreAuditedPassword(connection, *user, HashPassword(password),
                         CommandLineSetter(DefaultTerminalId(connection)));
    return *user;
}
