// One ticket-office terminal in a process of its own, for the suites that run two of them on one
// server: the built module loaded as the host loads it, on its own ODBC connection, driven by
// commands read from standard input. Every command is answered by one JSON line:
// {"messages": [the message boxes shown, in order], "tickets": [the ticket numbers listed]} or
// {"error": TEXT}.
//
//     terminal-driver ODBC-CONNECTION-STRING
//
// Commands: settle-search FROM TO (dates yyyy-mm-dd, on the settlement frame), settle,
// balance-search DAY (on the balancing frame), mark TICKET, void, restore, quit.
#include "support/BalancingFrame.h"
#include "support/RecordingPresenter.h"
#include "support/SettleFrame.h"
#include "support/TestHost.h"

#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

class Terminal {
public:
    explicit Terminal(const QString& connectionString) {
        connection_.OpenOdbc(connectionString);
        permissions_.SetConnection(&connection_);
        permissions_.SQL()->Add(
            UnicodeString(u"select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = 1"));
        permissions_.Open();
    }

    ~Terminal() {
        settle_.reset();
        balance_.reset();
    }

    // Runs one command; the tickets listed afterwards.
    QStringList run(const QStringList& words) {
        const QString command = words.value(0);
        if (command == QLatin1String("settle-search")) {
            settleFrame().Search(day(words.value(1)), day(words.value(2)));
            return settleFrame().Tickets();
        }
        if (command == QLatin1String("settle")) {
            settleFrame().Settle();
            return settleFrame().Tickets();
        }
        if (command == QLatin1String("balance-search")) {
            balanceFrame().Search(day(words.value(1)));
            return balanceFrame().Tickets();
        }
        if (command == QLatin1String("mark")) {
            balanceFrame().ClickMark(words.value(1));
            return balanceFrame().Tickets();
        }
        if (command == QLatin1String("void") || command == QLatin1String("restore")) {
            balanceFrame().ClickButton(command == QLatin1String("void") ? "img_Process" : "img_restore");
            return balanceFrame().Tickets();
        }
        throw std::runtime_error("unknown command '" + command.toStdString() + "'");
    }

private:
    static QDate day(const QString& text) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            throw std::runtime_error("not a date: '" + text.toStdString() + "'");
        return date;
    }

    TDllInterface record() {
        TDllInterface record = host_.Record(&connection_, &permissions_);
        record.TerminalID = 4;
        record.TerminalNo = UnicodeString(u"T04");
        return record;
    }

    // The frame of the command, the module loaded anew when the other one is shown.
    SettleFrame& settleFrame() {
        if (!settle_) {
            balance_.reset();
            settle_.emplace(module_, record());
        }
        return *settle_;
    }

    BalancingFrame& balanceFrame() {
        if (!balance_) {
            settle_.reset();
            balance_.emplace(module_, record());
        }
        return *balance_;
    }

    TestHost host_;
    ModuleLibrary module_;
    TADOConnection connection_;
    TADOQuery permissions_;
    std::optional<SettleFrame> settle_;
    std::optional<BalancingFrame> balance_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: terminal-driver ODBC-CONNECTION-STRING\n";
        return 2;
    }
    const PresenterScope presenter;
    std::unique_ptr<Terminal> terminal;
    try {
        terminal = std::make_unique<Terminal>(QString::fromUtf8(argv[1]));
    } catch (const std::exception& error) {
        std::cerr << "terminal-driver: " << error.what() << "\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("quit"))
            break;
        QJsonObject answer;
        presenter->Clear();
        try {
            answer["tickets"] = QJsonArray::fromStringList(terminal->run(words));
            answer["messages"] = QJsonArray::fromStringList(presenter->Texts());
        } catch (const std::exception& error) {
            answer["error"] = QString::fromUtf8(error.what());
        }
        std::cout << QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    }
    terminal.reset();
    return 0;
}
