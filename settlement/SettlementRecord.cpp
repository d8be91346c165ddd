#include "SettlementRecord.h"

#include "core/Exception.h"
#include "core/QtText.h"
#include "core/Strings.h"
#include "data/Query.h"

#include <algorithm>

namespace {

// Link rows sent per INSERT: well below the 1000 rows SQL Server takes in one VALUES list.
constexpr std::size_t ticketsPerInsert = 200;

QString quoted(const UnicodeString& text) {
    return toQString(QuotedStr(text));
}

QString nationalQuoted(const UnicodeString& text) {
    return QStringLiteral("N") + quoted(text);
}

QString optionalQuoted(const std::optional<UnicodeString>& text, bool national) {
    if (!text)
        return QStringLiteral("NULL");
    return national ? nationalQuoted(*text) : quoted(*text);
}

QString dateTime(const UnicodeString& text) {
    return QStringLiteral("CONVERT(datetime, %1, 120)").arg(quoted(text));
}

void setLines(TADOQuery& query, const QStringList& lines) {
    query.Close();
    query.SQL()->Clear();
    for (const QString& line : lines)
        query.SQL()->Add(toUnicodeString(line));
}

qint64 insertRecord(TADOQuery& query, const TSettlementRecord& record, const UnicodeString& settlementTime) {
    const QString counted = record.CountedCash
                                ? QStringLiteral("CONVERT(money, %1)").arg(quoted(*record.CountedCash))
                                : QStringLiteral("NULL");
    setLines(query,
             {QStringLiteral(
                  " INSERT INTO dbo.tbl_settlement (settlement_date, sysuser_id, sysuser_name, "
                  "terminal_no, filter_sysusers, filter_paymenttypes, filter_starttime, "
                  "filter_endtime, net_income, expected_cash, counted_cash, settlement_note, scenic_name, "
                  "terminal_name)"),
              QStringLiteral(" VALUES (%1, %2, %3, %4, %5, %6, %7, %8, 0, 0, %9, %10, %11, %12)")
                  .arg(dateTime(settlementTime))
                  .arg(record.OperatorID)
                  .arg(nationalQuoted(record.OperatorName), nationalQuoted(record.TerminalNo),
                       nationalQuoted(record.Filter.Sellers), nationalQuoted(record.Filter.PaymentTypes),
                       dateTime(record.Filter.StartTime), dateTime(record.Filter.EndTime), counted,
                       optionalQuoted(record.Note, true), nationalQuoted(record.ScenicName),
                       nationalQuoted(record.TerminalName)),
              QStringLiteral(" SELECT CONVERT(int, SCOPE_IDENTITY()) AS settlement_id")});
    query.Open();
    const qint64 id = query.FieldByName(UnicodeString(u"settlement_id"))->AsInteger();
    query.Close();
    if (id <= 0)
        throw Exception(toUnicodeString(QStringLiteral("结账记录没有得到编号：%1").arg(id)));
    return id;
}

void insertTickets(TADOQuery& query, qint64 id, const std::vector<UnicodeString>& stamped) {
    for (std::size_t first = 0; first < stamped.size(); first += ticketsPerInsert) {
        const std::size_t end = std::min(stamped.size(), first + ticketsPerInsert);
        QStringList rows;
        for (std::size_t i = first; i < end; ++i)
            rows.append(QStringLiteral("(%1, %2)").arg(id).arg(quoted(stamped[i])));
        setLines(query,
                 {QStringLiteral(" INSERT INTO dbo.tbl_settlementticket (settlement_id, saleinfo_ticketno)"),
                  QStringLiteral(" VALUES ") + rows.join(QStringLiteral(","))});
        const qint64 written = query.ExecSQL();
        if (written != static_cast<qint64>(end - first))
            throw Exception(toUnicodeString(QStringLiteral("结账记录 %1 的票号只写入了 %2 行，应为 %3 行")
                                                .arg(id)
                                                .arg(written)
                                                .arg(end - first)));
    }
}

// Sums the stamped rows per payment type and sets the record's totals from them; then checks
// that the record links every stamped ticket and its payment rows count each of them.
TWrittenSettlement insertTotals(TADOQuery& query, qint64 id, std::size_t stamped) {
    const QString key = QString::number(id);
    setLines(
        query,
        {QStringLiteral(
             " INSERT INTO dbo.tbl_settlementpayment (settlement_id, paymenttype_name, sale_count, "
             "sale_amount, refund_count, refund_amount)"),
         QStringLiteral(" SELECT %1, ISNULL(p.paymenttype_name, N''),").arg(key),
         QStringLiteral(" SUM(CASE WHEN s.SaleInfo_CancelFlag = 0 THEN 1 ELSE 0 END),"),
         QStringLiteral(" SUM(CASE WHEN s.SaleInfo_CancelFlag = 0 THEN s.SaleInfo_TotalPrice ELSE 0 END),"),
         QStringLiteral(" SUM(CASE WHEN s.SaleInfo_CancelFlag = 1 THEN 1 ELSE 0 END),"),
         QStringLiteral(" SUM(CASE WHEN s.SaleInfo_CancelFlag = 1 THEN s.SaleInfo_TotalPrice ELSE 0 END)"),
         QStringLiteral(" FROM dbo.tbl_settlementticket k"),
         QStringLiteral(" JOIN dbo.tbl_saleinfo s ON s.SaleInfo_TicketNO = k.saleinfo_ticketno"),
         QStringLiteral(" LEFT JOIN dbo.tbl_paymenttype p ON p.paymenttype_id = s.PaymentType_ID"),
         QStringLiteral(" WHERE k.settlement_id = %1 GROUP BY p.paymenttype_name").arg(key),
         QStringLiteral(" UPDATE dbo.tbl_settlement SET"),
         QStringLiteral(" net_income = ISNULL((SELECT SUM(sale_amount - refund_amount) FROM "
                        "dbo.tbl_settlementpayment WHERE settlement_id = %1), 0),")
             .arg(key),
         QStringLiteral(
             " expected_cash = ISNULL((SELECT SUM(sale_amount - refund_amount) FROM "
             "dbo.tbl_settlementpayment WHERE settlement_id = %1 AND paymenttype_name = N'现金'), 0)")
             .arg(key),
         QStringLiteral(" WHERE settlement_id = %1").arg(key),
         QStringLiteral(" UPDATE dbo.tbl_settlement SET cash_difference = counted_cash - expected_cash"),
         QStringLiteral(" WHERE settlement_id = %1 AND counted_cash IS NOT NULL").arg(key),
         QStringLiteral(" SELECT (SELECT COUNT(*) FROM dbo.tbl_settlementticket WHERE settlement_id = %1) AS "
                        "tickets,")
             .arg(key),
         QStringLiteral(" (SELECT ISNULL(SUM(sale_count + refund_count), 0) FROM dbo.tbl_settlementpayment "
                        "WHERE settlement_id = %1) AS summed,")
             .arg(key),
         QStringLiteral(" net_income, expected_cash FROM dbo.tbl_settlement WHERE settlement_id = %1")
             .arg(key)});
    query.Open();
    const qint64 tickets = query.FieldByName(UnicodeString(u"tickets"))->AsInteger();
    const qint64 summed = query.FieldByName(UnicodeString(u"summed"))->AsInteger();
    TWrittenSettlement written{id, query.FieldByName(UnicodeString(u"net_income"))->AsString(),
                               query.FieldByName(UnicodeString(u"expected_cash"))->AsString()};
    query.Close();
    if (tickets != static_cast<qint64>(stamped) || summed != static_cast<qint64>(stamped))
        throw Exception(
            toUnicodeString(QStringLiteral("结账记录 %1 不完整：结账 %2 笔，记录了 %3 个票号，合计了 %4 笔")
                                .arg(id)
                                .arg(stamped)
                                .arg(tickets)
                                .arg(summed)));
    return written;
}

} // namespace

TWrittenSettlement WriteSettlementRecord(TADOQuery& query, const TSettlementRecord& record,
                                         const UnicodeString& settlementTime,
                                         const std::vector<UnicodeString>& stamped) {
    const qint64 id = insertRecord(query, record, settlementTime);
    insertTickets(query, id, stamped);
    return insertTotals(query, id, stamped.size());
}
