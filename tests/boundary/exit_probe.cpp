// A host that ends its process without unloading the module: it shows the module's window
// on the database named by its first argument, then ends as its second argument says:
//   open    returns from main with the window open (the host's objects go first)
//   closed  closes the window, lets it be destroyed, then returns from main
//   exit    calls exit() with the window open and every host object still alive
// It exits 0 when nothing went wrong on the way out.
#include "host/HostDatabase.h"
#include "host/ModuleLibrary.h"
#include "support/RecordingPresenter.h"
#include "support/TestHost.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: exit_probe DATABASE open|closed|exit\n");
        return 2;
    }
    const QString& how = arguments.at(2);
    PresenterScope presenter;
    TADOConnection connection;
    connection.OpenEmbedded(arguments.at(1));
    TADOQuery permissions;
    OpenPermissionQuery(permissions, connection, 1);
    TestHost host;
    ModuleLibrary module;
    module.DllLoad(host.Record(&connection, &permissions));
    TestHost::Pump();
    if (how == "closed") {
        module.CloseModule();
        TestHost::Pump();
    }
    module.KeepUntilExit();
    if (how == "exit")
        std::exit(0);
    return 0;
}
