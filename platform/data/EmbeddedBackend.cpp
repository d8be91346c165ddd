// The embedded backend: a database file run through the T-SQL engine, one session per connection.
#include "Backend.h"
#include "core/Exception.h"
#include "core/QtText.h"

// The engine does not run statements yet; until it does, opening an embedded database says so.
std::unique_ptr<DbBackend> MakeEmbeddedBackend(const QString& path) {
    throw EDatabaseError(toUnicodeString(
        QStringLiteral("Cannot open the database %1: the embedded T-SQL engine is not available yet")
            .arg(path)));
}
