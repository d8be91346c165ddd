// A ticketing database in a temporary folder, built from database/ with its demo data and
// opened as the host opens it, with the host's permission query for a demo user.
#pragma once

#include "data/Connection.h"
#include "data/Query.h"

#include <QStringList>
#include <QTemporaryDir>

class TicketingTestDatabase {
public:
    // userId: the user whose permission codes the query holds (1 is the demo administrator,
    // who holds every code). Codes listed in refused are withdrawn from that user first.
    explicit TicketingTestDatabase(qint64 userId = 1, const QStringList& refused = {});

    TADOConnection& Connection() { return connection_; }
    TADOQuery& Permissions() { return permissions_; }
    QString Path() const { return dir_.filePath("ticketing.db"); }
    // Runs a batch on the connection.
    void Execute(const QString& batch) { connection_.Execute(batch); }
    // The values of one column of a select, as text.
    QStringList Column(const QString& select, const QString& column);

private:
    QTemporaryDir dir_;
    TADOConnection connection_;
    TADOQuery permissions_;
};
