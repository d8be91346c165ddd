/*
 * Builds a ticketing database file in a temporary folder from the scripts under
 * TOV_SOURCE_DIR/database, opens it on an embedded connection, and inserts the fixture rows and
 * one permission row per module code for user 1. An observer on the connection appends each batch
 * to sent_ only while recording_ is set. Execute, Column and reopenPermissions save that flag,
 * clear it around their own statements and restore it, so fixture work never appears in Sent().
 * StartRecording empties the log before turning the flag on. Refuse deletes one permission row and
 * then reopens the permission query so it reflects the change.
 */
#include "SalesTestDatabase.h"

#include "core/QtText.h"
#include "database/DatabaseBuilder.h"
#include "tsql/Engine.h"

#include <stdexcept>

namespace {

// One batch of statements with no separators. Sellers 1 and 5 share a name, seller 4 keeps its
// surrounding blanks, and seller 2's name holds a doubled quote inside N'...'. Sale B04 is the
// only row with a cancel flag of 1.
const char* const fixtureRows = R"(
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (1, N'张三', '1001')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (2, N'O''Neil', '1002')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (3, N'李四', '1003')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (4, N' 王五 ', '1004')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (5, N'张三', '1005')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (2, N'储值卡')
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (1, N'成人票', 100)
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name) VALUES (1, N'东门1号窗口')
INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, PaymentType_ID,
    SaleInfo_UnitPrice, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag)
VALUES ('B01', 'T01', 1, 1, 100, 100, '2024-03-05 09:00:00', 1, 1, 0)
INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, PaymentType_ID,
    SaleInfo_UnitPrice, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag)
VALUES ('B02', 'T02', 1, 2, 50, 50, '2024-03-05 10:00:00', 1, 2, 0)
INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, PaymentType_ID,
    SaleInfo_UnitPrice, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag)
VALUES ('B03', 'T03', 1, 1, 30, 30, '2024-03-06 11:00:00', 1, 3, 0)
INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, PaymentType_ID,
    SaleInfo_UnitPrice, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag)
VALUES ('B04', 'T04', 1, 1, 20, 20, '2024-03-07 12:00:00', 1, 2, 1)
INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, PaymentType_ID,
    SaleInfo_UnitPrice, SaleInfo_TotalPrice, SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag)
VALUES ('B05', 'T05', 1, 1, 10, 10, '2024-03-08 08:00:00', 1, 3, 0)
)";

// The one user that receives the permission rows; it is also used by Refuse and by the permission
// query.
const QString userId = QStringLiteral("1");

// Each code becomes one permission row for userId; Refuse withdraws a single one of them.
const char* const moduleCodes[] = {"008",         "008/001",     "008/002",    "008/001/001",
                                   "008/001/002", "008/002/001", "008/002/002"};

} // namespace

SalesTestDatabase::SalesTestDatabase() {
    // Without a usable temporary folder there is nowhere to put the database file, so construction
    // stops here.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test database");
    const QString path = dir_.filePath(QStringLiteral("ticket.db"));
    const QString scripts = qEnvironmentVariable("TOV_SOURCE_DIR") + QStringLiteral("/database");
    // The returned object is reset at once, so it is released before the embedded connection opens
    // the same file.
    ticketdb::createTicketingDatabase(path.toStdString(), scripts.toStdString(), false).reset();

    connection_.OpenEmbedded(path);
    Execute(QString::fromUtf8(fixtureRows));
    // Each code is placed between quotes in the statement; recording is still off, so none of
    // these inserts are logged.
    for (const char* const code : moduleCodes)
        Execute(QStringLiteral(
                    "INSERT INTO dbo.tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO) VALUES (%1, '%2')")
                    .arg(userId, QLatin1String(code)));
    // The observer is registered only after the fixture inserts. Even then, batches are kept only
    // while recording_ is true.
    connection_.AddObserver([this](const QString& batch) {
        if (recording_)
            sent_.append(batch);
    });
    // The permission query shares this connection and is opened here, so Permissions() is open
    // from construction on.
    permissions_.SetConnection(&connection_);
    reopenPermissions();
}

// Saving and restoring the flag, rather than setting it back to true, keeps a call made before
// StartRecording from starting the log.
void SalesTestDatabase::Execute(const QString& batch) {
    const bool recording = recording_;
    recording_ = false;
    connection_.Execute(batch);
    recording_ = recording;
}

// Opens a one-off query and walks it from First to Eof, appending the named field of each row as
// text. An empty result gives an empty list.
QStringList SalesTestDatabase::Column(const QString& select, const QString& column) {
    const bool recording = recording_;
    recording_ = false;
    TADOQuery query;
    query.SetConnection(&connection_);
    query.SQL()->Add(toUnicodeString(select));
    query.Open();
    QStringList values;
    for (query.First(); !query.Eof(); query.Next())
        values.append(toQString(query.FieldByName(toUnicodeString(column))->AsString()));
    recording_ = recording;
    return values;
}

void SalesTestDatabase::Refuse(const QString& code) {
    Execute(
        QStringLiteral("DELETE FROM dbo.tbl_sysuserpopedom WHERE sysuser_id = %1 AND BasicPopedom_NO = '%2'")
            .arg(userId, code));
    reopenPermissions();
}

// The query is closed and its text cleared before the new select is added; otherwise Add would
// append to the old statement.
void SalesTestDatabase::reopenPermissions() {
    const bool recording = recording_;
    recording_ = false;
    permissions_.Close();
    permissions_.SQL()->Clear();
    permissions_.SQL()->Add(toUnicodeString(
        QStringLiteral("select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = ") + userId));
    permissions_.Open();
    recording_ = recording;
}

// Clearing first means Sent() holds only the batches from this call on.
void SalesTestDatabase::StartRecording() {
    sent_.clear();
    recording_ = true;
}
