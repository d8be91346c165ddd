// Logins in the table tds_logins, hashed with libsodium's crypto_pwhash_str (Argon2id).
#include "Logins.h"

#include "Rpc.h"

#include <sodium.h>

#include <stdexcept>

namespace tds::server {

namespace {

constexpr const char* kLoginTable = "tds_logins";

void initSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
}

} // namespace

void ensureLoginTable(tsql::Session& session) {
    session.execute("IF OBJECT_ID('tds_logins') IS NULL "
                    "CREATE TABLE tds_logins (login_name nvarchar(128) NOT NULL PRIMARY KEY, "
                    "password_hash varchar(128) NOT NULL)");
}

void setLogin(tsql::Session& session, const std::string& name, const std::string& password) {
    initSodium();
    if (name.empty() || name.size() > 128)
        throw std::runtime_error("login name of " + std::to_string(name.size()) + " bytes; 1 to 128 allowed");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("hashing the password of login '" + name + "' ran out of memory");
    ensureLoginTable(session);
    const std::string n = unicodeLiteral(name);
    const std::string h = "'" + std::string(hash) + "'";
    session.execute("BEGIN TRANSACTION; DELETE FROM tds_logins WHERE login_name = " + n +
                    "; INSERT INTO tds_logins (login_name, password_hash) VALUES (" + n + ", " + h +
                    "); COMMIT TRANSACTION");
}

bool checkLogin(tsql::Session& session, const std::string& name, const std::string& password) {
    initSodium();
    const tsql::BatchResult result = session.execute(
        "IF OBJECT_ID('tds_logins') IS NOT NULL SELECT password_hash FROM tds_logins WHERE login_name = " +
        unicodeLiteral(name));
    if (result.resultSets.empty() || result.resultSets[0].rows.size() != 1)
        return false;
    const auto* hash = std::get_if<std::string>(&result.resultSets[0].rows[0][0]);
    return hash && crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) == 0;
}

tsql::SessionOptions clientSessionOptions() {
    tsql::SessionOptions options;
    options.privateTables = {kLoginTable};
    return options;
}

} // namespace tds::server
