// Starts tsql-server as a child process and reads the port it reports.
#include "TdsServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

QString TdsServer::Program() {
    return QStringLiteral(TSQL_SERVER_PATH);
}

namespace {

void addLogin(const QString& databaseFile) {
    QProcess addLogin;
    addLogin.start(TdsServer::Program(), {"--database", databaseFile, "--add-login", TdsServer::Login()});
    addLogin.write((TdsServer::Password() + "\n").toUtf8());
    addLogin.closeWriteChannel();
    if (!addLogin.waitForFinished(30000) || addLogin.exitCode() != 0)
        throw std::runtime_error("tsql-server --add-login failed: " +
                                 addLogin.readAllStandardError().toStdString());
}

// A database holding only the test login, made once per process: hashing a password takes a
// noticeable moment, and most suites start many servers on new files.
QString loginTemplate() {
    static QTemporaryDir folder;
    static const QString file = [] {
        QString path = folder.filePath(QStringLiteral("login-template.db"));
        addLogin(path);
        return path;
    }();
    return file;
}

} // namespace

TdsServer::TdsServer(const QString& databaseFile, const QStringList& arguments) {
    if (QFile::exists(databaseFile))
        addLogin(databaseFile);
    else if (!QFile::copy(loginTemplate(), databaseFile))
        throw std::runtime_error("cannot copy the login database to " + databaseFile.toStdString());

    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setReadChannel(QProcess::StandardError);
    process_.start(Program(), QStringList{"--database", databaseFile, "--listen", "127.0.0.1:0"} + arguments);
    static const QRegularExpression serving(QStringLiteral(R"(serving .* on 127\.0\.0\.1:(\d+))"));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000) {
        process_.waitForReadyRead(500);
        output_ += QString::fromUtf8(process_.readAllStandardError());
        const QRegularExpressionMatch match = serving.match(output_);
        if (match.hasMatch()) {
            port_ = match.captured(1).toInt();
            return;
        }
        if (process_.state() != QProcess::Running)
            break;
    }
    process_.kill();
    process_.waitForFinished();
    throw std::runtime_error("tsql-server did not start on " + databaseFile.toStdString() + ": " +
                             (output_ + QString::fromUtf8(process_.readAllStandardError())).toStdString());
}

TdsServer::~TdsServer() {
    if (process_.state() != QProcess::NotRunning && !Stop()) {
        process_.kill();
        process_.waitForFinished();
    }
}

bool TdsServer::Stop() {
    process_.terminate();
    return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
}

QString TdsServer::OdbcConnectionString() const {
    return QStringLiteral("Driver=FreeTDS;Server=127.0.0.1;Port=%1;UID=%2;PWD=%3;Database=test;"
                          "TDS_Version=7.4;ClientCharset=UTF-8")
        .arg(port_)
        .arg(Login(), Password());
}
