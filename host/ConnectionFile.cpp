/*
 * Reads the ODBC connection string from a per-user file, but only after stat shows it is a regular
 * file owned by the effective user with no group or other permission bits, so an exposed password
 * is refused before the file is even opened. Every failure goes through refuse, which throws and
 * never quotes the file's contents. The remaining functions detect passwords in connection strings
 * and overwrite them in the command-line arguments.
 */
#include "ConnectionFile.h"

#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

[[noreturn]] void refuse(const QString& path, const QString& reason) {
    throw Exception(QStringLiteral("Cannot use the connection file %1: %2").arg(path, reason).toStdString());
}

QString octal(mode_t mode) {
    // Keeps the permission and special bits and prints them as four octal digits: an st_mode of
    // 0100644 gives "0644".
    return QStringLiteral("%1").arg(static_cast<uint>(mode & 07777), 4, 8, QLatin1Char('0'));
}

// Only the owner may read or write it: it holds the database password.
void checkOwnerOnly(const QString& path, const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        refuse(path, QStringLiteral("it is not a regular file"));
    if (status.st_uid != geteuid())
        refuse(path, QStringLiteral("it belongs to user id %1, not to the user running the program (%2)")
                         .arg(status.st_uid)
                         .arg(geteuid()));
    // Any group or other bit refuses the file, so 0600 and 0400 pass while 0640 fails.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        refuse(path, QStringLiteral("its mode %1 lets other users read or change it; it holds the database "
                                    "password. Allow its owner only: chmod 600 %2")
                         .arg(octal(status.st_mode), path));
}

} // namespace

QString DefaultConnectionFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("ticket-office/connection.conf"));
}

std::optional<StoredConnection> ReadConnectionFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) {
        // A missing file yields nothing rather than an error; any other stat failure is reported
        // with the system's message.
        if (errno == ENOENT)
            return std::nullopt;
        refuse(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    checkOwnerOnly(path, status);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        refuse(path, file.errorString());
    StoredConnection stored;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // A line without '=' gets an empty name and so is refused below; a later line with the
        // same name replaces the earlier value.
        const QString name = equals < 0 ? QString() : line.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        // A line that is not understood is named by its number only: it may hold the password.
        if (name == QStringLiteral("odbc"))
            stored.odbc = value;
        else if (name == QStringLiteral("connect-options"))
            stored.connectOptions = value;
        else
            refuse(path,
                   QStringLiteral("line %1 is not \"odbc = …\" or \"connect-options = …\"").arg(number));
    }
    // Only odbc is required; connectOptions stays empty when its line is absent.
    if (stored.odbc.isEmpty())
        refuse(path, QStringLiteral("it has no line \"odbc = CONNECTION STRING\""));
    return stored;
}

bool HoldsPassword(const QString& connectionString) {
    // The key must begin the string or follow ';', spaces allowed, so "UID=a; Pwd=x" matches but
    // "MYPWD=x" does not.
    static const QRegularExpression password(QStringLiteral(R"((?:^|;)\s*(?:PWD|Password)\s*=)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return password.match(connectionString).hasMatch();
}

int CoverPasswordsInArguments(int argc, char** argv) {
    // Here the key may also follow '=', as in "--odbc=PWD=x"; group 1 is either a braced value
    // (closing brace optional) or everything up to the next ';'.
    static const QRegularExpression password(
        QStringLiteral(R"((?:^|;|=)\s*(?:PWD|Password)\s*=\s*(\{[^}]*\}?|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    int covered = 0;
    for (int i = 1; i < argc; ++i) {
        // Matched on Latin-1 text so that positions are byte positions in the argument.
        const QString text = QString::fromLatin1(argv[i]);
        for (QRegularExpressionMatchIterator it = password.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // An empty value such as "PWD=;" has nothing to cover.
            if (match.capturedLength(1) == 0)
                continue;
            // Writes the stars into the argument's own bytes and keeps its length, so "PWD=abc"
            // becomes "PWD=***".
            std::memset(argv[i] + match.capturedStart(1), '*',
                        static_cast<std::size_t>(match.capturedLength(1)));
            ++covered;
        }
    }
    return covered;
}

QString CommandLinePasswordWarning() {
    return QStringLiteral("the database password was given on the command line (PWD= in --odbc), where other "
                          "users of this machine can read it in the process list. Keep the connection string "
                          "in %1 (readable by you only: chmod 600), or name an ODBC data source (DSN=name) "
                          "from odbc.ini.")
        .arg(DefaultConnectionFile());
}
