// A database in a temporary folder for the data layer's tests, with every batch sent recorded.
#pragma once

#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class DataFixture {
public:
    // An SQLite file reached through unixODBC and Debian's SQLite ODBC driver.
    static QString OdbcConnectionString(const QTemporaryDir& dir) {
        return QStringLiteral("Driver=SQLite3;Database=%1").arg(dir.filePath(QStringLiteral("test.db")));
    }

    explicit DataFixture(const std::function<void(TADOConnection&, const QTemporaryDir&)>& open) {
        open(connection, dir);
        connection.AddObserver([this](const QString& batch) { sent << batch; });
    }

    // Runs setup statements, one batch each, and forgets them in the record.
    void Run(const QStringList& batches) {
        for (const QString& batch : batches)
            connection.Execute(batch);
        sent.clear();
    }

    // The rows of a statement, each as its fields' text forms joined by "|", read on a query of
    // its own; not recorded.
    QStringList Rows(const QString& select) {
        const QStringList before = sent;
        TADOQuery query;
        query.SetConnection(&connection);
        query.SQL()->Add(toUnicodeString(select));
        query.Open();
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList fields;
            for (int i = 0; i < query.FieldCount(); ++i)
                fields << toQString(query.Fields(i)->AsString());
            rows << fields.join(u'|');
        }
        sent = before;
        return rows;
    }

    QTemporaryDir dir;
    std::shared_ptr<void> keep; // what the connection needs (a server), kept until it closes
    TADOConnection connection;
    QStringList sent;
};

// The message of the error an action raises, or a note that it raised none.
template <typename Error, typename Action> QString ErrorOf(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        return toQString(error.Message());
    }
    return QStringLiteral("(no error)");
}
