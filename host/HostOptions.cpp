#include "HostOptions.h"

#include "ConnectionFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

HostOptions ParseHostOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "售票中心 ticket office: loads the settlement and balancing module (结账平帐) and shows it in its "
        "window.\n"
        "Without options it opens the embedded demo database, created on first run, and asks who logs in.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption user("user", "Log in as this user (name or login number) without asking.",
                                  "name");
    const QCommandLineOption database(
        "database",
        "Embedded database file; created from the database scripts when missing "
        "(default: " +
            DefaultDatabaseFile() + ").",
        "file");
    const QCommandLineOption odbc(
        "odbc",
        "Use a SQL Server through unixODBC instead of the embedded database, e.g. "
        "\"DSN=ticketing;UID=u\" (a data source of odbc.ini) or \"Driver=FreeTDS;Server=host;Port=1433;"
        "Database=Ticketing;UID=u;TDS_Version=7.4;ClientCharset=UTF-8\". A password given here (PWD=) is "
        "seen "
        "by other local users; without --odbc and --database the connection string is read from " +
            DefaultConnectionFile() + " (\"odbc = ...\", readable by its owner only).",
        "connection-string");
    const QCommandLineOption connectOptions(
        "connect-options",
        "Options of the database connection, NAME=value separated by ';'. Embedded: TSQL_BUSY_TIMEOUT=ms "
        "(10000). ODBC: SQL_ATTR_LOGIN_TIMEOUT=s (15), SQL_ATTR_QUERY_TIMEOUT=s (no limit), LOCK_TIMEOUT=ms "
        "(10000). A statement that waits longer for another terminal's lock fails.",
        "options");
    const QCommandLineOption screenshot("screenshot",
                                        "Open the module, render the window to this PNG file and exit "
                                        "(works off screen with QT_QPA_PLATFORM=offscreen).",
                                        "file");
    const QCommandLineOption tab("tab", "With --screenshot: the tab to show, settle (default) or balance.",
                                 "tab", "settle");
    const QCommandLineOption screen("screen",
                                    "With --screenshot: what to picture, window (default), login (the login "
                                    "dialog) or lock (the lock screen over the window).",
                                    "screen", "window");
    const QCommandLineOption search("search", "With --screenshot: search once before taking the picture.");
    const QCommandLineOption history(
        "history", "With --screenshot: open the settlement history (settle tab) or the audit "
                   "view (balance tab), search today's rows and picture that window.");
    const QCommandLineOption module("module", "The module to load (default: Tovrask.so beside the program).",
                                    "file");
    const QCommandLineOption setPassword(
        "set-password",
        "Set or reset the password of this user (login number or name), read "
        "from standard input, and exit.",
        "login");
    const QCommandLineOption lockAfter(
        "lock-after", "Lock the window after this many minutes without input (default 5; 0: never).",
        "minutes", "5");
    parser.addOptions({user, database, odbc, connectOptions, screenshot, tab, screen, search, history, module,
                       setPassword, lockAfter});
    const auto usageError = [](const QString& problem) {
        fprintf(stderr, "ticket-office: %s\nTry 'ticket-office --help' for more.\n", qPrintable(problem));
        ::exit(2);
    };
    if (!parser.parse(arguments))
        usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    // A file is never named after an option that lost its value ("--database --help").
    for (const QCommandLineOption& file : {database, screenshot, module}) {
        const QString value = parser.value(file);
        if (value.startsWith('-'))
            usageError(QStringLiteral("--%1 needs a file, not \"%2\"").arg(file.names().front(), value));
    }

    HostOptions options;
    options.user = parser.value(user);
    options.databaseFile = parser.value(database);
    options.odbc = parser.value(odbc);
    options.connectOptions = parser.value(connectOptions);
    options.screenshot = parser.value(screenshot);
    options.tab = parser.value(tab);
    options.screen = parser.value(screen);
    options.search = parser.isSet(search);
    options.history = parser.isSet(history);
    options.modulePath = parser.value(module);
    options.setPassword = parser.value(setPassword);
    bool minutesRead = false;
    options.lockMinutes = parser.value(lockAfter).toInt(&minutesRead);
    if (!minutesRead || options.lockMinutes < 0) {
        fprintf(stderr, "ticket-office: --lock-after must be a number of minutes, not \"%s\"\n",
                qPrintable(parser.value(lockAfter)));
        ::exit(2);
    }
    if (options.tab != "settle" && options.tab != "balance") {
        fprintf(stderr, "ticket-office: --tab must be settle or balance, not \"%s\"\n",
                qPrintable(options.tab));
        ::exit(2);
    }
    if (options.screen != "window" && options.screen != "login" && options.screen != "lock") {
        fprintf(stderr, "ticket-office: --screen must be window, login or lock, not \"%s\"\n",
                qPrintable(options.screen));
        ::exit(2);
    }
    if (!options.odbc.isEmpty() && !options.databaseFile.isEmpty()) {
        fprintf(stderr, "ticket-office: give either --database or --odbc, not both\n");
        ::exit(2);
    }
    return options;
}

QString DefaultDatabaseFile() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(".local/share");
    return QDir(base).filePath("ticket-office/ticketing.db");
}
