// What the cash count is compared with: the net cash of the working table #Tovrask (the
// figure 应上交现金 shows) and the net total of every other payment type, read exactly.
#pragma once

#include "Money.h"

#include <QList>
#include <QString>

class TADOQuery;

struct TExpectedPayment {
    QString Name; // empty for sales of an unknown payment type
    TMoney Net;   // sales minus refunds
};

struct TExpectedTotals {
    TMoney Cash;
    QList<TExpectedPayment> Others; // by name
};

// Reads the expected totals of the working table through query. Raises the database's error,
// or Exception naming the value when a total is no exact amount.
TExpectedTotals ReadExpectedTotals(TADOQuery& query);
