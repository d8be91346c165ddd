#include "ExpectedTotals.h"

#include "SettlementTotals.h"
#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Query.h"

#include <algorithm>

namespace {

const QString cashName = QStringLiteral("现金");

TMoney exactAmount(TADOQuery& query, const char16_t* column) {
    const QString text = toQString(query.FieldByName(UnicodeString(column))->AsString());
    const std::optional<TMoney> amount = TMoney::FromPlainText(text.isEmpty() ? QStringLiteral("0") : text);
    if (!amount)
        throw Exception(toUnicodeString(QStringLiteral("合计不是金额：%1").arg(text)));
    return *amount;
}

// The net cash by the statement the label 应上交现金 is computed with, so both show one figure.
TMoney netCash(TADOQuery& query) {
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(NetCashStatement());
    try {
        query.Open();
    } catch (const ENoResultSet&) {
        return TMoney(); // no cash sale or refund listed
    }
    const TMoney cash = exactAmount(query, u"totalprice");
    query.Close();
    return cash;
}

QList<TExpectedPayment> otherPayments(TADOQuery& query) {
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(UnicodeString(u" SELECT ISNULL(PaymentType_Name, N'') AS paymenttype_name, SUM(CASE "
                                   u"WHEN SaleInfo_CancelFlag = '售票' "
                                   u"THEN saleinfo_totalprice WHEN SaleInfo_CancelFlag = '退票' THEN 0 - "
                                   u"saleinfo_totalprice ELSE 0 END) "
                                   u"AS net FROM #tovrask GROUP BY PaymentType_Name"));
    query.Open();
    QList<TExpectedPayment> others;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString name = toQString(query.FieldByName(UnicodeString(u"paymenttype_name"))->AsString());
        if (name != cashName)
            others.append({name, exactAmount(query, u"net")});
    }
    query.Close();
    std::sort(others.begin(), others.end(),
              [](const TExpectedPayment& a, const TExpectedPayment& b) { return a.Name < b.Name; });
    return others;
}

} // namespace

TExpectedTotals ReadExpectedTotals(TADOQuery& query) {
    TExpectedTotals totals;
    totals.Cash = netCash(query);
    totals.Others = otherPayments(query);
    return totals;
}
