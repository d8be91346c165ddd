// SQLite's authorizer callback: every access to a private table is denied, and remembered for
// the error message.
#include "PrivateTables.h"

#include "Text.h"

namespace tsql {

PrivateTables::PrivateTables(sqlite3* db, const std::vector<std::string>& names, std::string database)
    : db_(db), database_(std::move(database)) {
    for (const std::string& name : names)
        names_.push_back(lowerAscii(name));
    sqlite3_set_authorizer(db_, &PrivateTables::authorize, this);
}

PrivateTables::~PrivateTables() {
    sqlite3_set_authorizer(db_, nullptr, nullptr);
}

bool PrivateTables::isPrivate(const char* table) const {
    if (!table)
        return false;
    const std::string name = lowerAscii(table);
    for (const std::string& p : names_)
        if (name == p)
            return true;
    return false;
}

int PrivateTables::authorize(void* self, int action, const char* first, const char* second, const char*,
                             const char*) {
    auto* tables = static_cast<PrivateTables*>(self);
    const char* table = nullptr;
    const char* permission = nullptr;
    switch (action) {
    case SQLITE_READ:
        table = first;
        permission = "SELECT";
        break;
    case SQLITE_INSERT:
        table = first;
        permission = "INSERT";
        break;
    case SQLITE_UPDATE:
        table = first;
        permission = "UPDATE";
        break;
    case SQLITE_DELETE:
        table = first;
        permission = "DELETE";
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        table = first;
        permission = "ALTER";
        break;
    case SQLITE_ALTER_TABLE: // first: the database, second: the table
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        table = second;
        permission = "ALTER";
        break;
    default:
        return SQLITE_OK;
    }
    if (!tables->isPrivate(table))
        return SQLITE_OK;
    tables->deniedPermission_ = permission;
    tables->deniedTable_ = table;
    return SQLITE_DENY;
}

std::optional<Error> PrivateTables::refusal(int code) {
    if ((code & 0xFF) != SQLITE_AUTH || deniedTable_.empty())
        return std::nullopt;
    Error e(229,
            "The " + deniedPermission_ + " permission was denied on the object '" + deniedTable_ +
                "', database '" + database_ + "', schema 'dbo'.",
            14, 5);
    deniedTable_.clear();
    return e;
}

} // namespace tsql
