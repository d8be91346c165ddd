// A ticketing database in a temporary folder, built from database/ and opened as the host
// opens it, with a few sellers, payment types and sales whose answers the suites know.
// The user holds the module's permission codes through the host's permission query.
//
// Sellers, in insertion order: 张三, O'Neil, 李四, " 王五 " (blanks kept), 张三 (a second one).
// Payment types: 现金, 储值卡.
//
// Ticket  sold                 seller  pay  total  kind
// T01     2024-03-05 09:00:00  张三    现金  100   sale
// T02     2024-03-05 10:00:00  O'Neil  储值卡 50   sale
// T03     2024-03-06 11:00:00  李四    现金  30    sale
// T04     2024-03-07 12:00:00  O'Neil  现金  20    refund
// T05     2024-03-08 08:00:00  李四    现金  10    sale, after the range the suites use
#pragma once

#include "data/Connection.h"
#include "data/Query.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SalesTestDatabase {
public:
    // Builds the database; the user holds every permission code of the module.
    SalesTestDatabase();

    TADOConnection& Connection() { return connection_; }
    // The host's permission query, open.
    TADOQuery& Permissions() { return permissions_; }
    // Runs statements on the connection (fixture changes, checks of the rows).
    void Execute(const QString& batch);
    QStringList Column(const QString& select, const QString& column);
    // Withdraws a permission code from the user and reopens the permission query.
    void Refuse(const QString& code);

    // Every batch sent from the moment of the call.
    void StartRecording();
    const QStringList& Sent() const { return sent_; }

private:
    void reopenPermissions();

    QTemporaryDir dir_;
    TADOConnection connection_;
    TADOQuery permissions_;
    QStringList sent_;
    bool recording_ = false;
};
