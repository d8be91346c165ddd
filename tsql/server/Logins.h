// SQL Server logins kept in the served database: a name and an Argon2id hash of the password
// (libsodium's encoded form, which carries its own salt and cost).
#pragma once

#include "tsql/Engine.h"

#include <string>

namespace tds::server {

// Creates the logins table when it is missing.
void ensureLoginTable(tsql::Session& session);
// Adds a login or replaces its password.
void setLogin(tsql::Session& session, const std::string& name, const std::string& password);
// True when the login exists and the password matches.
bool checkLogin(tsql::Session& session, const std::string& name, const std::string& password);
// The options of a client's session: the logins table is private to the server (neither read nor
// changed by any statement a client sends).
tsql::SessionOptions clientSessionOptions();

} // namespace tds::server
