// Helpers of the ticketing-database suites: a fresh database file in a
// temporary folder, built from the scripts of database/, and readable results.
#pragma once

#include "tsql/Engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

// Runs test code that talks to the engine; an error fails the test with its message.
#define TDB_CHECK(...)                                                                                       \
    do {                                                                                                     \
        try {                                                                                                \
            __VA_ARGS__;                                                                                     \
        } catch (const std::exception& e) {                                                                  \
            QFAIL(e.what());                                                                                 \
        }                                                                                                    \
    } while (0)

namespace ticketdbtest {

// The folder of the database scripts in the source tree.
std::string scriptDir();

// A database file named `name` in `dir`, built from the scripts.
std::unique_ptr<tsql::Session> freshDatabase(const QTemporaryDir& dir, bool withDemoData,
                                             const QString& name = QStringLiteral("ticket.db"));

// The first result set of a batch; throws when the batch returns none.
tsql::ResultSet query(tsql::Session& session, const std::string& batch);

// A value as text: integers in digits, money and decimals plain, NULL as "<null>".
QString text(const tsql::Value& value);

// One column of every row, as text.
QStringList column(const tsql::ResultSet& result, int index);

// Names of the columns of a result, in order.
QStringList columnNames(const tsql::ResultSet& result);

// The single value of a one-row, one-column query, as text.
QString scalar(tsql::Session& session, const std::string& batch);

} // namespace ticketdbtest
