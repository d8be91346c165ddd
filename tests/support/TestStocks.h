// The rows a test database starts with, by stock, and what the suites know of them.
//
// Search stock. Sellers, in insertion order: 张三, O'Neil, 李四, " 王五 " (blanks kept), 张三 (a
// second one). Payment types: 现金, 储值卡.
//
// Ticket  sold                 seller  pay  total  kind
// T01     2024-03-05 09:00:00  张三    现金  100   sale
// T02     2024-03-05 10:00:00  O'Neil  储值卡 50   sale
// T03     2024-03-06 11:00:00  李四    现金  30    sale
// T04     2024-03-07 12:00:00  O'Neil  现金  20    refund
// T05     2024-03-08 08:00:00  李四    现金  10    sale, after the range the suites use
//
// Balancing stock. Seller 1 张三; payment types 1 现金, 2 储值卡, 3 挂账; terminal 1.
//
// Organisation   sold tourists  money  accounts (id: payment type, balance)
// 5 青山旅行社    100           5000   1: type 2, 1000    2: type 3, 500
// 6 实验中学      40            1200   3: type 2, 300
// 7 星河公司      20            800    none
//
// Every sale is of 2024-03-05, of ticket type 1, by seller 1 at terminal 1:
//
// Ticket  id    org  pay  tourists  free  total  flag
// T01     B01   5    2    5         2     150    1
// T02     B02   5    3    2         0     35.5   0
// T03     B03   0    1    1         0     100    1
// T04     B04   7    2    4         1     80     0
// T05     B05   6    1    3         0     60     1
// T'06    B'06  6    2    2         0     50     0
#pragma once

#include "support/TicketingTestDatabase.h"

#include <QDate>
#include <QList>
#include <QString>

// An organisation of the balancing stock with its totals before any change.
struct FixtureOrganisation {
    int Id;
    QString Name;
    int SellSum;
    double SellMoney;
};

// A stored-value account of the balancing stock with its balance before any change.
struct FixtureAccount {
    int Id;
    int Organisation;
    int PaymentType;
    double Balance;
};

namespace teststock {
// The stock's rows other than sales (users, payment types, ticket type, terminal,
// organisations, accounts) as one batch; empty for the demo stock.
QString ReferenceRows(TestStock stock);
// The stock's sales, in insertion order.
const QList<TestSale>& Sales(TestStock stock);
} // namespace teststock

// The balancing stock as the suites check it.
struct BalancingStock {
    static const QList<TestSale>& Sales() { return teststock::Sales(TestStock::Balancing); }
    // The sale of a ticket; throws when the stock sold no such ticket.
    static const TestSale& Sale(const QString& ticket);
    static const QList<FixtureOrganisation>& Organisations();
    static const QList<FixtureAccount>& Accounts();
    static QDate SaleDay() { return {2024, 3, 5}; }
};
