#include "HandoverSlip.h"

#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Query.h"

#include <algorithm>

namespace {

void setLine(TADOQuery& query, const QString& line) {
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(toUnicodeString(line));
}

QString text(TADOQuery& query, const char16_t* column) {
    return toQString(query.FieldByName(UnicodeString(column))->AsString());
}

TMoney money(TADOQuery& query, const char16_t* column, std::int64_t id) {
    const QString value = text(query, column);
    const std::optional<TMoney> amount = TMoney::FromPlainText(value);
    if (!amount)
        throw Exception(toUnicodeString(
            QStringLiteral("结账记录 %1 的 %2 不是金额：%3").arg(id).arg(QString::fromUtf16(column), value)));
    return *amount;
}

std::optional<TMoney> optionalMoney(TADOQuery& query, const char16_t* column, std::int64_t id) {
    if (query.FieldByName(UnicodeString(column))->IsNull())
        return std::nullopt;
    return money(query, column, id);
}

// "张三,李四," as the filter keeps names: "张三、李四".
QString names(const QString& filter) {
    return filter.split(u',', Qt::SkipEmptyParts).join(QStringLiteral("、"));
}

void readRecord(TADOQuery& query, std::int64_t id, THandoverSlip& slip) {
    setLine(query,
            QStringLiteral(" SELECT settlement_date, sysuser_name, terminal_no, scenic_name, terminal_name, "
                           "filter_sysusers, filter_paymenttypes, filter_starttime, filter_endtime, "
                           "net_income, expected_cash, counted_cash, cash_difference, settlement_note, "
                           "(SELECT COUNT(*) FROM dbo.tbl_settlementticket k WHERE k.settlement_id = "
                           "s.settlement_id) AS ticket_count FROM dbo.tbl_settlement s WHERE "
                           "s.settlement_id = %1")
                .arg(id));
    query.Open();
    if (query.IsEmpty())
        throw Exception(toUnicodeString(QStringLiteral("没有编号为 %1 的结账记录").arg(id)));
    slip.SettledAt = text(query, u"settlement_date");
    slip.OperatorName = text(query, u"sysuser_name");
    slip.TerminalNo = text(query, u"terminal_no");
    slip.ScenicName = text(query, u"scenic_name");
    slip.TerminalName = text(query, u"terminal_name");
    slip.Sellers = names(text(query, u"filter_sysusers"));
    slip.PaymentTypes = names(text(query, u"filter_paymenttypes"));
    slip.StartTime = text(query, u"filter_starttime");
    slip.EndTime = text(query, u"filter_endtime");
    slip.NetIncome = money(query, u"net_income", id);
    slip.ExpectedCash = money(query, u"expected_cash", id);
    slip.CountedCash = optionalMoney(query, u"counted_cash", id);
    slip.Difference = optionalMoney(query, u"cash_difference", id);
    slip.Note = text(query, u"settlement_note");
    slip.TicketCount = query.FieldByName(UnicodeString(u"ticket_count"))->AsInteger();
    query.Close();
}

void readPayments(TADOQuery& query, std::int64_t id, THandoverSlip& slip) {
    setLine(query,
            QStringLiteral(" SELECT paymenttype_name, sale_count, sale_amount, refund_count, refund_amount "
                           "FROM dbo.tbl_settlementpayment WHERE settlement_id = %1")
                .arg(id));
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        THandoverPayment payment;
        payment.Name = text(query, u"paymenttype_name");
        payment.SaleCount = query.FieldByName(UnicodeString(u"sale_count"))->AsInteger();
        payment.SaleAmount = money(query, u"sale_amount", id);
        payment.RefundCount = query.FieldByName(UnicodeString(u"refund_count"))->AsInteger();
        payment.RefundAmount = money(query, u"refund_amount", id);
        const std::optional<TMoney> net = payment.SaleAmount.Minus(payment.RefundAmount);
        if (!net)
            throw Exception(toUnicodeString(
                QStringLiteral("结账记录 %1 的 %2 净额超出金额范围").arg(id).arg(payment.Name)));
        payment.Net = *net;
        slip.Payments.append(payment);
    }
    query.Close();
    // Cash first, as the cashier hands it over; the rest by name (collations differ).
    const QString cash = QStringLiteral("现金");
    std::sort(slip.Payments.begin(), slip.Payments.end(),
              [&cash](const THandoverPayment& a, const THandoverPayment& b) {
                  if ((a.Name == cash) != (b.Name == cash))
                      return a.Name == cash;
                  return a.Name < b.Name;
              });
}

} // namespace

THandoverSlip ReadHandoverSlip(TADOConnection& connection, std::int64_t settlementID) {
    TADOQuery query;
    query.SetConnection(&connection);
    THandoverSlip slip;
    slip.SettlementID = settlementID;
    readRecord(query, settlementID, slip);
    readPayments(query, settlementID, slip);
    return slip;
}
