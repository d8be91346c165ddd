#include "TicketingTestDatabase.h"

#include "TestStocks.h"

#include "core/QtText.h"
#include "database/DatabaseBuilder.h"
#include "tsql/Engine.h"

#include <QScopedValueRollback>

#include <stdexcept>
#include <utility>

namespace {

const char* const moduleCodes[] = {"008",         "008/001",     "008/002",    "008/001/001",
                                   "008/001/002", "008/002/001", "008/002/002"};

QString literal(const QString& text) {
    return toQString(QuotedStr(toUnicodeString(text)));
}

// A sale without a sell time gets 2024-03-05 09:<index>:00.
QString saleStatement(const TestSale& sale, int index) {
    const QString sellTime = sale.SellTime.isEmpty()
                                 ? QStringLiteral("2024-03-05 09:%1:00").arg(index, 2, 10, QLatin1Char('0'))
                                 : sale.SellTime;
    return QStringLiteral(
               "INSERT INTO dbo.tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, "
               "PaymentType_ID, SaleInfo_TouristSum, SaleInfo_FreeNum, SaleInfo_UnitPrice, "
               "SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, SYSUser_ID, "
               "SaleInfo_CancelFlag, SaleInfo_Flag) "
               "VALUES (%1, %2, 1, %3, %4, %5, %6, %7, %8, %9, 1, %10, %11, %12)")
        .arg(literal(sale.TicketId.isEmpty() ? QStringLiteral("B-") + sale.Ticket : sale.TicketId),
             literal(sale.Ticket))
        .arg(sale.PaymentType)
        .arg(sale.Tourists)
        .arg(sale.Free)
        .arg(sale.UnitPrice.isEmpty() ? sale.Total : sale.UnitPrice, sale.Total)
        .arg(sale.Organisation)
        .arg(literal(sellTime))
        .arg(sale.Seller)
        .arg(sale.Refund ? 1 : 0)
        .arg(sale.Flag);
}

QString refusal(qint64 userId, const QString& code) {
    return QStringLiteral("DELETE FROM dbo.tbl_sysuserpopedom WHERE sysuser_id = %1 AND BasicPopedom_NO = %2")
        .arg(userId)
        .arg(literal(code));
}

} // namespace

TestSale TestSale::Unsettled(const QString& ticket, const QString& total, bool cash, bool refund,
                             const QString& sellTime) {
    return {.Ticket = ticket,
            .Total = total,
            .PaymentType = cash ? 1 : 2,
            .SellTime = sellTime,
            .Refund = refund,
            .Flag = 1};
}

bool TicketingTestDatabase::ThroughTdsAsked() {
    return qEnvironmentVariableIsSet("TOV_THROUGH_TDS");
}

TicketingTestDatabase::TicketingTestDatabase(qint64 userId, const QStringList& refused)
    : TicketingTestDatabase(Options{.UserId = userId, .Refused = refused}) {}

TicketingTestDatabase::TicketingTestDatabase(const Options& options) : userId_(options.UserId) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test database");
    const QString scripts = options.Scripts.isEmpty()
                                ? qEnvironmentVariable("TOV_SOURCE_DIR") + QStringLiteral("/database")
                                : options.Scripts;
    {
        // The rows go in on the engine's own session, before any connection or server opens.
        const auto session = ticketdb::createTicketingDatabase(Path().toStdString(), scripts.toStdString(),
                                                               options.Stock == TestStock::Demo);
        const auto run = [&session](const QString& batch) { session->execute(batch.toStdString()); };
        if (const QString rows = teststock::ReferenceRows(options.Stock); !rows.isEmpty())
            run(rows);
        const QList<TestSale>& stockSales = teststock::Sales(options.Stock);
        for (int i = 0; i < stockSales.size(); ++i)
            run(saleStatement(stockSales[i], i));
        for (int i = 0; i < options.Sales.size(); ++i)
            run(saleStatement(options.Sales[i], i));
        if (options.Stock != TestStock::Demo) {
            for (const char* const code : moduleCodes)
                run(QStringLiteral(
                        "INSERT INTO dbo.tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO) VALUES (%1, '%2')")
                        .arg(userId_)
                        .arg(QLatin1String(code)));
        }
        for (const QString& code : options.Refused)
            run(refusal(userId_, code));
        if (options.Fill)
            options.Fill(*session);
    }

    std::unique_ptr<DbBackend> real;
    if (options.ThroughTds) {
        server_ = std::make_unique<TdsServer>(Path());
        real = MakeOdbcBackend(server_->OdbcConnectionString());
    } else {
        real = MakeEmbeddedBackend(Path());
    }
    auto backend = std::make_unique<FaultInjectingBackend>(std::move(real));
    faults_ = backend.get();
    connection_.Open(std::move(backend));
    connection_.AddObserver([this](const QString& batch) {
        if (recording_)
            sent_.append(batch);
    });
    permissions_.SetConnection(&connection_);
    reopenPermissions();
}

void TicketingTestDatabase::OpenAnother(TADOConnection& connection) const {
    if (server_)
        connection.OpenOdbc(server_->OdbcConnectionString());
    else
        connection.OpenEmbedded(Path());
}

QString TicketingTestDatabase::ServerConnectionString() const {
    return server_ ? server_->OdbcConnectionString() : QString();
}

void TicketingTestDatabase::Execute(const QString& batch) {
    const QScopedValueRollback<bool> quiet(recording_, false);
    connection_.Execute(batch);
}

void TicketingTestDatabase::Insert(const TestSale& sale, int index) {
    Execute(saleStatement(sale, index));
}

QStringList TicketingTestDatabase::Column(const QString& select, const QString& column) {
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

QString TicketingTestDatabase::Value(const QString& select, const QString& column) {
    const QStringList values = Column(select, column);
    if (values.size() != 1)
        throw std::runtime_error(
            QStringLiteral("%1 rows instead of one from: %2").arg(values.size()).arg(select).toStdString());
    return values.front();
}

void TicketingTestDatabase::Refuse(const QString& code) {
    Execute(
        QStringLiteral("DELETE FROM dbo.tbl_sysuserpopedom WHERE sysuser_id = %1 AND BasicPopedom_NO = %2")
            .arg(userId_)
            .arg(literal(code)));
    reopenPermissions();
}

void TicketingTestDatabase::reopenPermissions() {
    const QScopedValueRollback<bool> quiet(recording_, false);
    permissions_.Close();
    permissions_.SQL()->Clear();
    permissions_.SQL()->Add(toUnicodeString(
        QStringLiteral("select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = %1").arg(userId_)));
    permissions_.Open();
}

void TicketingTestDatabase::StartRecording() {
    sent_.clear();
    recording_ = true;
}
