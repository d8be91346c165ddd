// Where the ticket office finds its database secrets: the connection file in the user's
// configuration folder (refused when others may read it), an ODBC data source of odbc.ini, and
// a password on the command line (warned about, covered in the process list, never shown).
#include "host/ConnectionFile.h"
#include "host/PasswordHash.h"
#include "support/TdsServer.h"
#include "support/TicketingTestDatabase.h"

#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

const QString Secret = TdsServer::Password();

void writeFile(const QString& path, const QByteArray& content, mode_t mode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The ticket office run as a user runs it, with its own configuration folder.
struct Program {
    Program() {
        QDir(config.path()).mkpath("ticket-office");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config.path());
        environment.insert("XDG_DATA_HOME", config.filePath("data"));
        environment.insert("ODBCINI", config.filePath("odbc.ini"));
        process.setProcessEnvironment(environment);
    }
    QString ConnectionFile() const { return config.filePath("ticket-office/connection.conf"); }
    void WriteConnectionFile(const QByteArray& content, mode_t mode = 0600) const {
        writeFile(ConnectionFile(), content, mode);
    }
    void Start(const QStringList& arguments) {
        process.start(qEnvironmentVariable("TOV_BINARY_DIR") + "/bin/ticket-office", arguments);
        QVERIFY(process.waitForStarted());
    }
    // Sets 李晓梅's password through whatever connection the program finds; returns what it said.
    QString SetPassword(const QStringList& arguments = {}) {
        Start(arguments + QStringList{"--set-password", "1002"});
        process.write("Li-Xiaomei\n");
        process.closeWriteChannel();
        return Finish();
    }
    QString Finish() {
        if (!process.waitForFinished(60000))
            qWarning("ticket-office did not finish");
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    QTemporaryDir config;
    QProcess process;
};

bool passwordStored(TicketingTestDatabase& db) {
    const QStringList hash =
        db.Column("select sysuser_password from tbl_sysuser where sysuser_id = 2", "sysuser_password");
    return hash.size() == 1 && PasswordMatches(hash.front(), "Li-Xiaomei");
}

QByteArray odbcLine(const TdsServer& server) {
    return "odbc = " + server.OdbcConnectionString().toUtf8() + "\n";
}

} // namespace

class ConnectionFileTest : public QObject {
    Q_OBJECT

private slots:
    void readConnectionFile_data();
    void readConnectionFile();
    void missingFileIsNoConnection();
    void holdsPassword_data();
    void holdsPassword();
    void coverPasswordsInArguments_data();
    void coverPasswordsInArguments();
    void programRefusesAFileOthersCanRead();
    void programConnectsThroughTheFile();
    void programConnectsThroughADataSource();
    void passwordOnTheCommandLineIsWarnedAboutAndCovered();
    void failedConnectionNeverShowsThePassword();
};

void ConnectionFileTest::readConnectionFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("odbc");           // expected; empty when refused
    QTest::addColumn<QString>("connectOptions"); // expected
    QTest::addColumn<QString>("refusal");        // a part of the error
    const QByteArray good =
        "# the office's SQL Server\n\nodbc = DSN=ticketing;UID=office;PWD=" + Secret.toUtf8() +
        "\r\n  connect-options=LOCK_TIMEOUT=5000  \n";
    const QString odbc = "DSN=ticketing;UID=office;PWD=" + Secret;
    QTest::newRow("owner only") << good << 0600 << odbc << "LOCK_TIMEOUT=5000"
                                << "";
    QTest::newRow("owner reads only") << good << 0400 << odbc << "LOCK_TIMEOUT=5000"
                                      << "";
    QTest::newRow("no options") << QByteArray("odbc=DSN=ticketing\n") << 0600 << "DSN=ticketing"
                                << ""
                                << "";
    QTest::newRow("group reads") << good << 0640 << ""
                                 << ""
                                 << "its mode 0640";
    QTest::newRow("others read") << good << 0604 << ""
                                 << ""
                                 << "its mode 0604";
    QTest::newRow("everyone reads") << good << 0644 << ""
                                    << ""
                                    << "chmod 600";
    QTest::newRow("group writes") << good << 0620 << ""
                                  << ""
                                  << "its mode 0620";
    QTest::newRow("unknown line") << QByteArray("odbc = DSN=x\nPWD=" + Secret.toUtf8() + "\n") << 0600 << ""
                                  << ""
                                  << "line 2 is not";
    QTest::newRow("no odbc line") << QByteArray("# nothing yet\nconnect-options = LOCK_TIMEOUT=1\n") << 0600
                                  << ""
                                  << ""
                                  << "no line \"odbc = CONNECTION STRING\"";
}

void ConnectionFileTest::readConnectionFile() {
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, odbc);
    QFETCH(QString, connectOptions);
    QFETCH(QString, refusal);
    const QTemporaryDir dir;
    const QString path = dir.filePath("connection.conf");
    writeFile(path, content, static_cast<mode_t>(mode));
    if (refusal.isEmpty()) {
        const std::optional<StoredConnection> stored = ReadConnectionFile(path);
        QVERIFY(stored);
        QCOMPARE(stored->odbc, odbc);
        QCOMPARE(stored->connectOptions, connectOptions);
        return;
    }
    try {
        ReadConnectionFile(path);
        QFAIL("a refused file was read");
    } catch (const Exception& error) {
        const QString text = QString::fromUtf8(error.what());
        QVERIFY2(text.contains(path) && text.contains(refusal), qPrintable(text));
        QVERIFY2(!text.contains(Secret), qPrintable(text));
    }
}

void ConnectionFileTest::missingFileIsNoConnection() {
    const QTemporaryDir dir;
    QVERIFY(!ReadConnectionFile(dir.filePath("connection.conf")));
    // A folder in its place is refused, not taken for a missing file.
    QVERIFY(QDir(dir.path()).mkdir("connection.conf"));
    QVERIFY_THROWS_EXCEPTION(Exception, ReadConnectionFile(dir.filePath("connection.conf")));
}

void ConnectionFileTest::holdsPassword_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("holds");
    QTest::newRow("PWD") << "Driver=FreeTDS;Server=db;UID=u;PWD=p" << true;
    QTest::newRow("Password, first") << "Password={a;b};DSN=x" << true;
    QTest::newRow("lower case, blanks") << "DSN=x; pwd = p" << true;
    QTest::newRow("data source only") << "DSN=ticketing;UID=office" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a longer name") << "DSN=x;PWDFile=/etc/secret" << false;
}

void ConnectionFileTest::holdsPassword() {
    QFETCH(QString, connection);
    QFETCH(bool, holds);
    QCOMPARE(HoldsPassword(connection), holds);
}

void ConnectionFileTest::coverPasswordsInArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("covered");
    QTest::addColumn<int>("count");
    QTest::newRow("separate value") << QStringList{"ticket-office", "--odbc",
                                                   "Driver=FreeTDS;UID=u;PWD=se;cret;Database=d", "--user",
                                                   "1001"}
                                    << QStringList{"ticket-office", "--odbc",
                                                   "Driver=FreeTDS;UID=u;PWD=**;cret;Database=d", "--user",
                                                   "1001"}
                                    << 1;
    QTest::newRow("joined, braces, two")
        << QStringList{"ticket-office", "--odbc=password={a;b};DSN=x;Pwd=门票"}
        << QStringList{"ticket-office", "--odbc=password=*****;DSN=x;Pwd=******"} << 2;
    QTest::newRow("none") << QStringList{"ticket-office", "--odbc", "DSN=x;UID=u"}
                          << QStringList{"ticket-office", "--odbc", "DSN=x;UID=u"} << 0;
}

void ConnectionFileTest::coverPasswordsInArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, covered);
    QFETCH(int, count);
    std::vector<QByteArray> storage;
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    argv.reserve(storage.size());
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    QCOMPARE(CoverPasswordsInArguments(static_cast<int>(argv.size()), argv.data()), count);
    QStringList after;
    for (char* const argument : argv)
        after << QString::fromUtf8(argument);
    QCOMPARE(after, covered);
}

void ConnectionFileTest::programRefusesAFileOthersCanRead() {
    TicketingTestDatabase db;
    Program program;
    program.WriteConnectionFile("odbc = Driver=FreeTDS;Server=127.0.0.1;UID=u;PWD=" + Secret.toUtf8() + "\n",
                                0644);
    const QString said = program.SetPassword();
    QCOMPARE(program.process.exitCode(), 1);
    QVERIFY2(said.contains(program.ConnectionFile()) && said.contains("0644"), qPrintable(said));
    QVERIFY2(!said.contains(Secret), qPrintable(said));
    QVERIFY(!passwordStored(db));
}

void ConnectionFileTest::programConnectsThroughTheFile() {
    TicketingTestDatabase db;
    const TdsServer server(db.Path());
    Program program;
    program.WriteConnectionFile("# the office's server\n" + odbcLine(server) +
                                "connect-options = LOCK_TIMEOUT=5000\n");
    const QString said = program.SetPassword();
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY2(said.contains("password of 李晓梅 (1002) set"), qPrintable(said));
    QVERIFY2(!said.contains("warning"), qPrintable(said));
    QVERIFY(passwordStored(db));
}

void ConnectionFileTest::programConnectsThroughADataSource() {
    TicketingTestDatabase db;
    const TdsServer server(db.Path());
    Program program;
    writeFile(program.config.filePath("odbc.ini"),
              QString("[ticketing]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = %1\nDatabase = test\n"
                      "TDS_Version = 7.4\nClientCharset = UTF-8\n")
                  .arg(server.Port())
                  .toUtf8(),
              0600);
    program.WriteConnectionFile("odbc = DSN=ticketing;UID=" + TdsServer::Login().toUtf8() +
                                ";PWD=" + Secret.toUtf8() + "\n");
    const QString said = program.SetPassword();
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY2(said.contains("password of 李晓梅 (1002) set"), qPrintable(said));
    QVERIFY(passwordStored(db));
}

void ConnectionFileTest::passwordOnTheCommandLineIsWarnedAboutAndCovered() {
    TicketingTestDatabase db;
    const TdsServer server(db.Path());
    Program program;
    program.Start({"--odbc", server.OdbcConnectionString(), "--set-password", "1002"});
    // The program waits for the new password; by then the process list no longer shows the old one.
    QString said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += QString::fromUtf8(program.process.readAllStandardError())).contains("warning"), 30000);
    QFile commandLine(QString("/proc/%1/cmdline").arg(program.process.processId()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    const QByteArray shown = commandLine.readAll();
    QVERIFY2(shown.contains("UID=" + TdsServer::Login().toUtf8() + ";PWD=*********;"), shown.constData());
    QVERIFY(!shown.contains(Secret.toUtf8()));
    program.process.write("Li-Xiaomei\n");
    program.process.closeWriteChannel();
    said += program.Finish();
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY2(said.contains("on the command line") && said.contains(program.ConnectionFile()),
             qPrintable(said));
    QVERIFY2(!said.contains(Secret), qPrintable(said));
    QVERIFY(passwordStored(db));
}

void ConnectionFileTest::failedConnectionNeverShowsThePassword() {
    // Nothing listens on the port: the connection fails, and its message hides the password.
    Program program;
    program.WriteConnectionFile("odbc = Driver=FreeTDS;Server=127.0.0.1;Port=1;UID=u;PWD=" + Secret.toUtf8() +
                                ";TDS_Version=7.4\nconnect-options = SQL_ATTR_LOGIN_TIMEOUT=5\n");
    QString said = program.SetPassword();
    QCOMPARE(program.process.exitCode(), 1);
    QVERIFY2(said.contains("PWD=***") && !said.contains(Secret), qPrintable(said));

    Program commandLine;
    said = commandLine.SetPassword(
        {"--odbc", "Driver=FreeTDS;Server=127.0.0.1;Port=1;UID=u;PWD=" + Secret + ";TDS_Version=7.4",
         "--connect-options", "SQL_ATTR_LOGIN_TIMEOUT=5"});
    QCOMPARE(commandLine.process.exitCode(), 1);
    QVERIFY2(said.contains("PWD=***") && !said.contains(Secret), qPrintable(said));
}

QTEST_MAIN(ConnectionFileTest)
#include "tst_connectionfile.moc"
