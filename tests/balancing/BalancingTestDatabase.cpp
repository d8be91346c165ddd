/*
 * Builds a throwaway ticketing database for the balancing suites, and gives them the fixture's
 * expected values from the same tables that fill it. The constructor creates the schema in a
 * temporary folder and opens the connection on a fault-injecting backend, either straight on the
 * file or through a TDS server when TOV_THROUGH_TDS is defined. It then sends every fixture row as
 * one batch. An observer on the connection keeps each batch in sent_ while recording_ is set;
 * Execute, Column and reopenPermissions clear that flag for their own duration, so after
 * StartRecording only the code under test's statements collect.
 */
#include "BalancingTestDatabase.h"

#include "core/QtText.h"
#include "database/DatabaseBuilder.h"
#include "tsql/Engine.h"

#include <QScopedValueRollback>

#include <stdexcept>

namespace {

// Reference rows that the sales point at by id 1 (seller, ticket type, terminal), plus the three
// payment types that the sales and accounts use. The statements are separated only by line breaks
// and go out inside the constructor's single batch.
const char* const fixtureRows = R"(
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (1, N'张三', '1001')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (2, N'储值卡')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (3, N'挂账')
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (1, N'成人票', 50)
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name) VALUES (1, N'东门1号窗口')
)";

// Prices stay text so they reach the SQL exactly as typed (17.75, 35.5), with no floating-point
// formatting. time holds only the clock part, which saleRow appends to the fixed sale day.
struct SaleRow {
    const char* ticket;
    const char* id;
    int organisation;
    int paymentType;
    int tourists;
    int free;
    const char* unitPrice;
    const char* total;
    int flag;
    const char* time;
};

// Times rise by ten minutes per row, so ordering by sell time yields T01 to T'06. The last row
// carries a quote in both its number and its id, to exercise quoting.
const SaleRow sales[] = {
    {"T01", "B01", 5, 2, 5, 2, "30", "150", 1, "09:00:00"},
    {"T02", "B02", 5, 3, 2, 0, "17.75", "35.5", 0, "09:10:00"},
    {"T03", "B03", 0, 1, 1, 0, "100", "100", 1, "09:20:00"},
    {"T04", "B04", 7, 2, 4, 1, "20", "80", 0, "09:30:00"},
    {"T05", "B05", 6, 1, 3, 0, "20", "60", 1, "09:40:00"},
    {"T'06", "B'06", 6, 2, 2, 0, "25", "50", 0, "09:50:00"},
};

// Wraps the text in a SQL string literal through QuotedStr, so the quote inside T'06 and B'06
// stays part of the value.
QString quoted(const char* text) {
    return toQString(QuotedStr(UnicodeString(text)));
}

// Each chained arg fills the lowest placeholder still open: id and ticket go into %1 and %2, then
// payment type, tourists, free, unit price and total, organisation, time, and finally flag into
// %10. For T02 this gives ('B02', 'T02', 1, 3, 2, 0, 17.75, 35.5, 5, '<sale day> 09:10:00', 1, 1,
// 0, 0).
QString saleRow(const SaleRow& sale) {
    return QStringLiteral("INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, "
                          "TicketType_ID, PaymentType_ID,"
                          " SaleInfo_TouristSum, SaleInfo_FreeNum, SaleInfo_UnitPrice, SaleInfo_TotalPrice, "
                          "Organization_ID,"
                          " SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_Flag)"
                          " VALUES (%1, %2, 1, %3, %4, %5, %6, %7, %8, '2024-03-05 %9', 1, 1, 0, %10)\n")
        .arg(quoted(sale.id), quoted(sale.ticket))
        .arg(sale.paymentType)
        .arg(sale.tourists)
        .arg(sale.free)
        .arg(QLatin1String(sale.unitPrice), QLatin1String(sale.total))
        .arg(sale.organisation)
        .arg(QLatin1String(sale.time))
        .arg(sale.flag);
}

// Every permission code granted to user 1 at construction; Refuse deletes one of these rows again.
const char* const moduleCodes[] = {"008",         "008/001",     "008/002",    "008/001/001",
                                   "008/001/002", "008/002/001", "008/002/002"};

} // namespace

// Built once by an immediately invoked lambda into a function-local static, so the reference stays
// valid for the whole run and Sale can hand out references into it. The total is converted from
// text to double; the unit price and time are not carried over.
const QList<FixtureSale>& BalancingTestDatabase::Sales() {
    static const QList<FixtureSale> listed = [] {
        QList<FixtureSale> result;
        for (const SaleRow& sale : sales)
            result.append({QString::fromUtf8(sale.ticket), QString::fromUtf8(sale.id), sale.organisation,
                           sale.paymentType, sale.tourists, sale.free,
                           QString::fromLatin1(sale.total).toDouble(), sale.flag});
        return result;
    }();
    return listed;
}

// Linear search by exact ticket number. An unknown ticket throws, since there is no element to
// reference.
const FixtureSale& BalancingTestDatabase::Sale(const QString& ticket) {
    for (const FixtureSale& sale : Sales()) {
        if (sale.Ticket == ticket)
            return sale;
    }
    throw std::runtime_error("the fixture sold no ticket " + ticket.toStdString());
}

// The same values that the constructor inserts into Tbl_organization, so tests derive expected
// totals by subtracting from them.
const QList<FixtureOrganisation>& BalancingTestDatabase::Organisations() {
    static const QList<FixtureOrganisation> organisations{
        {5, "青山旅行社", 100, 5000}, {6, "实验中学", 40, 1200}, {7, "星河公司", 20, 800}};
    return organisations;
}

// server_ is set only in a TDS build, so the other connection takes the same route as connection_.
void BalancingTestDatabase::OpenAnother(TADOConnection& connection) const {
    if (server_)
        connection.OpenOdbc(server_->OdbcConnectionString());
    else
        connection.OpenEmbedded(Path());
}

QString BalancingTestDatabase::ServerConnectionString() const {
    return server_ ? server_->OdbcConnectionString() : QString();
}

// Id is never written; it has to match what the database assigns on insert, so the order of this
// list is part of the fixture.
const QList<FixtureAccount>& BalancingTestDatabase::Accounts() {
    static const QList<FixtureAccount> accounts{{1, 5, 2, 1000}, {2, 5, 3, 500}, {3, 6, 2, 300}};
    return accounts;
}

BalancingTestDatabase::BalancingTestDatabase() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test database");
    const QString path = dir_.filePath(QStringLiteral("ticket.db"));
    const QString scripts = qEnvironmentVariable("TOV_SOURCE_DIR") + QStringLiteral("/database");
    // The builder's returned handle is released at once, before any connection or server opens the
    // file.
    ticketdb::createTicketingDatabase(path.toStdString(), scripts.toStdString(), false).reset();

#if defined(TOV_THROUGH_TDS)
    // The same file served by tsql-server, reached as the host's --odbc reaches SQL Server.
    server_ = std::make_unique<TdsServer>(path);
    auto backend = std::make_unique<FaultInjectingBackend>(MakeOdbcBackend(server_->OdbcConnectionString()));
#else
    auto backend = std::make_unique<FaultInjectingBackend>(MakeEmbeddedBackend(path));
#endif
    // Taken before the move hands the backend to connection_, which owns it from then on; Faults()
    // dereferences this pointer.
    faults_ = backend.get();
    connection_.Open(std::move(backend));
    // Organisation names go into N'' literals so their non-Latin characters survive.
    QString rows = QString::fromUtf8(fixtureRows);
    for (const FixtureOrganisation& organisation : Organisations())
        rows += QStringLiteral("INSERT INTO dbo.Tbl_organization (Organization_Id, Organization_Name, "
                               "Organization_sellsum, Organization_Sellmoney) VALUES (%1, N'%2', %3, %4)\n")
                    .arg(organisation.Id)
                    .arg(organisation.Name)
                    .arg(organisation.SellSum)
                    .arg(organisation.SellMoney);
    // Their identity gives the accounts their ids 1, 2, 3 in this order.
    for (const FixtureAccount& account : Accounts())
        rows += QStringLiteral("INSERT INTO dbo.tbl_orgaccount (organization_id, paymenttype_id, "
                               "orgaccount_storedvalue) VALUES (%1, %2, %3)\n")
                    .arg(account.Organisation)
                    .arg(account.PaymentType)
                    .arg(account.Balance);
    for (const SaleRow& sale : sales)
        rows += saleRow(sale);
    for (const char* const code : moduleCodes)
        rows += QStringLiteral(
                    "INSERT INTO dbo.tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO) VALUES (1, '%1')\n")
                    .arg(QLatin1String(code));
    // Sent before the observer is attached, so no fixture row can reach sent_.
    Execute(rows);
    connection_.AddObserver([this](const QString& batch) {
        if (recording_)
            sent_.append(batch);
    });
    permissions_.SetConnection(&connection_);
    reopenPermissions();
}

// The guard clears recording_ and restores its previous value on leaving, also when Execute
// throws. A fixture change made in the middle of a recording therefore neither shows in Sent() nor
// ends the recording.
void BalancingTestDatabase::Execute(const QString& batch) {
    const QScopedValueRollback<bool> quiet(recording_, false);
    connection_.Execute(batch);
}

// Runs the select on a fresh query over the same connection and reads the named column of each row
// as text. No rows give an empty list.
QStringList BalancingTestDatabase::Column(const QString& select, const QString& column) {
    const QScopedValueRollback<bool> quiet(recording_, false);
    TADOQuery query;
    query.SetConnection(&connection_);
    query.SQL()->Add(toUnicodeString(select));
    query.Open();
    QStringList values;
    for (query.First(); !query.Eof(); query.Next())
        values.append(toQString(query.FieldByName(toUnicodeString(column))->AsString()));
    return values;
}

// Zero or several rows throw with the count and the statement, for example "0 rows instead of one
// from: select …".
QString BalancingTestDatabase::Value(const QString& select, const QString& column) {
    const QStringList values = Column(select, column);
    if (values.size() != 1)
        throw std::runtime_error(
            QStringLiteral("%1 rows instead of one from: %2").arg(values.size()).arg(select).toStdString());
    return values.front();
}

void BalancingTestDatabase::Refuse(const QString& code) {
    Execute(QStringLiteral("DELETE FROM dbo.tbl_sysuserpopedom WHERE sysuser_id = 1 AND BasicPopedom_NO = %1")
                .arg(toQString(QuotedStr(toUnicodeString(code)))));
    // Reopened so the query holds the smaller set of codes that the delete left.
    reopenPermissions();
}

// Close comes first and the text is cleared because SQL()->Add appends; without the Clear, a
// second open would carry the select twice in one text.
void BalancingTestDatabase::reopenPermissions() {
    const QScopedValueRollback<bool> quiet(recording_, false);
    permissions_.Close();
    permissions_.SQL()->Clear();
    permissions_.SQL()->Add(
        UnicodeString(u"select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = 1"));
    permissions_.Open();
}

void BalancingTestDatabase::StartRecording() {
    // Cleared before the flag is set, so Sent() holds only batches sent from this call on.
    sent_.clear();
    recording_ = true;
}
