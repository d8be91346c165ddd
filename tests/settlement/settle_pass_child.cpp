// The settle pass in a process of its own, for the suite that kills it midway: the module loaded
// as the host loads it, on the database file named by the first argument; it lists 5 March
// 2024, answers the confirmation with OK and settles. Its output tells the parent how far it
// got: "confirmed", then "row N" as the Nth settle statement is sent, then "done".
#include "support/SettleFrame.h"

#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "support/ExpectedStatements.h"
#include "support/TestHost.h"
#include "ui/Application.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + "\n"), stdout);
    std::fflush(stdout);
}

// Answers every question with OK; says when the settle is confirmed.
class ConfirmingPresenter : public MessagePresenter {
public:
    int Show(QWidget*, const UnicodeString& text, const UnicodeString&, int) override {
        if (toQString(text) == QStringLiteral("确定结账吗？"))
            say(QStringLiteral("confirmed"));
        else
            say(QStringLiteral("message ") + toQString(text).replace('\n', ' '));
        return IDOK;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: settle_pass_child DATABASE\n", stderr);
        return 2;
    }
    TApplication::SetPresenter(std::make_shared<ConfirmingPresenter>());
    TestHost host;
    TADOConnection connection;
    connection.OpenEmbedded(QString::fromLocal8Bit(argv[1]));
    TADOQuery permissions;
    permissions.SetConnection(&connection);
    permissions.SQL()->Add(
        UnicodeString(u"select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = 1"));
    permissions.Open();
    ModuleLibrary module;
    int rows = 0;
    // A stamp's first line, the same for every row.
    const QString settleLineOne = expected::settle({}, {}).section(QStringLiteral("\r\n"), 0, 0);
    connection.AddObserver([&rows, &settleLineOne](const QString& batch) {
        if (batch.startsWith(settleLineOne))
            say(QStringLiteral("row %1").arg(++rows));
    });
    {
        const SettleFrame frame(module, host.Record(&connection, &permissions));
        frame.Search(QDate(2024, 3, 5), QDate(2024, 3, 5));
        say(QStringLiteral("listed %1").arg(frame.Tickets().size()));
        frame.Settle();
    }
    say(QStringLiteral("done"));
    return 0;
}
