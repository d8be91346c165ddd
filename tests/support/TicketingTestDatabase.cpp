#include "TicketingTestDatabase.h"

#include "core/QtText.h"
#include "database/DatabaseBuilder.h"
#include "tsql/Engine.h"

#include <stdexcept>

TicketingTestDatabase::TicketingTestDatabase(qint64 userId, const QStringList& refused) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test database");
    const QString scripts = qEnvironmentVariable("TOV_SOURCE_DIR") + "/database";
    ticketdb::createTicketingDatabase(Path().toStdString(), scripts.toStdString(), true).reset();
    connection_.OpenEmbedded(Path());
    for (const QString& code : refused)
        Execute(QString("delete from tbl_sysuserpopedom where sysuser_id = %1 and BasicPopedom_NO = %2")
                    .arg(userId)
                    .arg(toQString(QuotedStr(toUnicodeString(code)))));
    permissions_.SetConnection(&connection_);
    permissions_.SQL()->Add(toUnicodeString(
        QString("select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = %1").arg(userId)));
    permissions_.Open();
}

QStringList TicketingTestDatabase::Column(const QString& select, const QString& column) {
    TADOQuery query;
    query.SetConnection(&connection_);
    query.SQL()->Add(toUnicodeString(select));
    query.Open();
    QStringList values;
    for (query.First(); !query.Eof(); query.Next())
        values << toQString(query.FieldByName(toUnicodeString(column))->AsString());
    return values;
}
