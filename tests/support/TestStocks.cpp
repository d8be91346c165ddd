#include "TestStocks.h"

#include <stdexcept>

namespace {

const char* const plainRows = R"(
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (1, N'张三', '1001')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (2, N'储值卡')
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (1, N'成人票', 100)
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name) VALUES (1, N'东门1号窗口')
)";

const char* const searchRows = R"(
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (1, N'张三', '1001')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (2, N'O''Neil', '1002')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (3, N'李四', '1003')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (4, N' 王五 ', '1004')
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (5, N'张三', '1005')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (2, N'储值卡')
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (1, N'成人票', 100)
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name) VALUES (1, N'东门1号窗口')
)";

const char* const balancingRows = R"(
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (1, N'张三', '1001')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (2, N'储值卡')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (3, N'挂账')
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (1, N'成人票', 50)
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name) VALUES (1, N'东门1号窗口')
)";

TestSale searchSale(const char* ticket, const char* id, int seller, int paymentType, const char* total,
                    const char* time, bool refund) {
    return {.Ticket = QString::fromUtf8(ticket),
            .Total = QString::fromUtf8(total),
            .PaymentType = paymentType,
            .SellTime = QString::fromUtf8(time),
            .Refund = refund,
            .Seller = seller,
            .TicketId = QString::fromUtf8(id)};
}

TestSale balancingSale(const char* ticket, const char* id, int organisation, int paymentType, int tourists,
                       int free, const char* unitPrice, const char* total, int flag, const char* time) {
    return {.Ticket = QString::fromUtf8(ticket),
            .Total = QString::fromUtf8(total),
            .PaymentType = paymentType,
            .SellTime = QStringLiteral("2024-03-05 ") + QString::fromUtf8(time),
            .Flag = flag,
            .Organisation = organisation,
            .Tourists = tourists,
            .Free = free,
            .UnitPrice = QString::fromUtf8(unitPrice),
            .TicketId = QString::fromUtf8(id)};
}

} // namespace

QString teststock::ReferenceRows(TestStock stock) {
    switch (stock) {
    case TestStock::Demo:
        return {};
    case TestStock::Plain:
        return QString::fromUtf8(plainRows);
    case TestStock::Search:
        return QString::fromUtf8(searchRows);
    case TestStock::Balancing: {
        QString rows = QString::fromUtf8(balancingRows);
        for (const FixtureOrganisation& organisation : BalancingStock::Organisations())
            rows +=
                QStringLiteral("INSERT INTO dbo.Tbl_organization (Organization_Id, Organization_Name, "
                               "Organization_sellsum, Organization_Sellmoney) VALUES (%1, N'%2', %3, %4)\n")
                    .arg(organisation.Id)
                    .arg(organisation.Name)
                    .arg(organisation.SellSum)
                    .arg(organisation.SellMoney);
        // Their identity gives the accounts their ids 1, 2, 3 in this order.
        for (const FixtureAccount& account : BalancingStock::Accounts())
            rows += QStringLiteral("INSERT INTO dbo.tbl_orgaccount (organization_id, paymenttype_id, "
                                   "orgaccount_storedvalue) VALUES (%1, %2, %3)\n")
                        .arg(account.Organisation)
                        .arg(account.PaymentType)
                        .arg(account.Balance);
        return rows;
    }
    }
    throw std::invalid_argument("no such test stock: " + std::to_string(static_cast<int>(stock)));
}

const QList<TestSale>& teststock::Sales(TestStock stock) {
    static const QList<TestSale> none;
    static const QList<TestSale> search{
        searchSale("T01", "B01", 1, 1, "100", "2024-03-05 09:00:00", false),
        searchSale("T02", "B02", 2, 2, "50", "2024-03-05 10:00:00", false),
        searchSale("T03", "B03", 3, 1, "30", "2024-03-06 11:00:00", false),
        searchSale("T04", "B04", 2, 1, "20", "2024-03-07 12:00:00", true),
        searchSale("T05", "B05", 3, 1, "10", "2024-03-08 08:00:00", false),
    };
    static const QList<TestSale> balancing{
        balancingSale("T01", "B01", 5, 2, 5, 2, "30", "150", 1, "09:00:00"),
        balancingSale("T02", "B02", 5, 3, 2, 0, "17.75", "35.5", 0, "09:10:00"),
        balancingSale("T03", "B03", 0, 1, 1, 0, "100", "100", 1, "09:20:00"),
        balancingSale("T04", "B04", 7, 2, 4, 1, "20", "80", 0, "09:30:00"),
        balancingSale("T05", "B05", 6, 1, 3, 0, "20", "60", 1, "09:40:00"),
        balancingSale("T'06", "B'06", 6, 2, 2, 0, "25", "50", 0, "09:50:00"),
    };
    switch (stock) {
    case TestStock::Search:
        return search;
    case TestStock::Balancing:
        return balancing;
    case TestStock::Demo:
    case TestStock::Plain:
        break;
    }
    return none;
}

const TestSale& BalancingStock::Sale(const QString& ticket) {
    for (const TestSale& sale : Sales()) {
        if (sale.Ticket == ticket)
            return sale;
    }
    throw std::runtime_error("the balancing stock sold no ticket " + ticket.toStdString());
}

const QList<FixtureOrganisation>& BalancingStock::Organisations() {
    static const QList<FixtureOrganisation> organisations{
        {5, "青山旅行社", 100, 5000}, {6, "实验中学", 40, 1200}, {7, "星河公司", 20, 800}};
    return organisations;
}

const QList<FixtureAccount>& BalancingStock::Accounts() {
    static const QList<FixtureAccount> accounts{{1, 5, 2, 1000}, {2, 5, 3, 500}, {3, 6, 2, 300}};
    return accounts;
}
