/*
 * Builds the SQL text for the settlement history window: settle passes and audit rows filtered by
 * a date range and optionally by one operator, the tickets of one pass, and the operator list. The
 * two helpers append the shared WHERE and AND clauses, so the history and audit searches bound
 * their dates in the same way.
 */
#include "HistoryStatements.h"

namespace {

// The range as the searches take it: from the start day's first second to the end day's last,
// that whole second included.
QString rangeCondition(const QString& column, const QDate& start, const QDate& end) {
    // Dates go in as ISO text, which CONVERT style 120 reads. The end bound is exclusive, one
    // second past 23:59:59. With start and end both on day D, rows from D 00:00:00 up to but not
    // including the next midnight pass, so fractions of the last second still count.
    return QStringLiteral(" WHERE %1 >= CONVERT(datetime, '%2 00:00:00', 120)"
                          " AND %1 < DATEADD(second, 1, CONVERT(datetime, '%3 23:59:59', 120))")
        .arg(column, start.toString(Qt::ISODate), end.toString(Qt::ISODate));
}

QString operatorCondition(const QString& column, std::optional<std::int64_t> operatorID) {
    // No operator gives an empty string, so every operator matches; the id is formatted into the
    // text as a number, without quotes.
    return operatorID ? QStringLiteral(" AND %1 = %2").arg(column).arg(*operatorID) : QString();
}

} // namespace

QString SettlementHistoryStatement(const QDate& start, const QDate& end,
                                   std::optional<std::int64_t> operatorID) {
    // The ticket count is a correlated subquery for each pass, so a pass with no stamped tickets
    // still appears, with 0.
    return QStringLiteral(
               " SELECT s.settlement_id, s.settlement_date, s.sysuser_name, s.terminal_no,"
               " s.filter_starttime, s.filter_endtime,"
               " (SELECT COUNT(*) FROM dbo.tbl_settlementticket k WHERE k.settlement_id = s.settlement_id)"
               " AS ticket_count,"
               " s.net_income, s.expected_cash, s.counted_cash, s.cash_difference, s.settlement_note"
               " FROM dbo.tbl_settlement s") +
           rangeCondition(QStringLiteral("s.settlement_date"), start, end) +
           operatorCondition(QStringLiteral("s.sysuser_id"), operatorID) +
           QStringLiteral(" ORDER BY s.settlement_date DESC, s.settlement_id DESC");
}

QString SettlementTicketsStatement(std::int64_t settlementID) {
    // The LEFT JOINs keep every stamped ticket even when the union view no longer has it. Such
    // rows get the voided word and a NULL sale time, and the ORDER BY puts them after the dated
    // ones.
    return QStringLiteral(
               " SELECT k.saleinfo_ticketno AS SaleInfo_ticketno, u.SaleInfo_SellTime,"
               " su.sysuser_name AS SYSUser_Name, t.tickettype_name AS TicketType_Name,"
               " u.SaleInfo_TouristSum, u.SaleInfo_TotalPrice, p.paymenttype_name AS PaymentType_Name,"
               " CASE WHEN u.SaleInfo_TicketNO IS NULL THEN N'已作废'"
               " WHEN u.SaleInfo_CancelFlag = 1 THEN N'退票' ELSE N'售票' END AS SaleInfo_CancelFlag"
               " FROM dbo.tbl_settlementticket k"
               " LEFT JOIN dbo.Stat_SaleInfo_Union u ON u.SaleInfo_TicketNO = k.saleinfo_ticketno"
               " LEFT JOIN dbo.tbl_sysuser su ON su.sysuser_id = u.SYSUser_ID"
               " LEFT JOIN dbo.tbl_tickettype t ON t.tickettype_id = u.TicketType_ID"
               " LEFT JOIN dbo.tbl_paymenttype p ON p.paymenttype_id = u.PaymentType_ID"
               " WHERE k.settlement_id = %1"
               " ORDER BY CASE WHEN u.SaleInfo_SellTime IS NULL THEN 1 ELSE 0 END, u.SaleInfo_SellTime,"
               " k.saleinfo_ticketno")
        .arg(settlementID);
}

QString AuditTrailStatement(const QDate& start, const QDate& end, std::optional<std::int64_t> operatorID) {
    // Action and outcome codes are turned into words; any code not listed is shown as stored.
    return QStringLiteral(
               " SELECT audit_id, audit_time,"
               " CASE audit_action WHEN 'settle' THEN N'结账' WHEN 'void' THEN N'平账'"
               " WHEN 'restore' THEN N'恢复' WHEN 'login' THEN N'登录' WHEN 'login_failed' THEN N'登录失败'"
               " WHEN 'lock' THEN N'锁定' WHEN 'unlock' THEN N'解锁' WHEN 'logout' THEN N'退出'"
               " WHEN 'password_set' THEN N'设置密码' WHEN 'password_change' THEN N'修改密码'"
               " ELSE audit_action END AS action_name,"
               " CASE audit_outcome WHEN 'done' THEN N'完成' WHEN 'partial' THEN N'部分完成'"
               " WHEN 'failed' THEN N'失败' ELSE audit_outcome END AS outcome_name,"
               " sysuser_name, terminal_no, listed_count, ticket_count, skipped_count, amount, cash_amount,"
               " settlement_id, audit_detail"
               " FROM dbo.tbl_audit") +
           rangeCondition(QStringLiteral("audit_time"), start, end) +
           operatorCondition(QStringLiteral("sysuser_id"), operatorID) +
           QStringLiteral(" ORDER BY audit_time DESC, audit_id DESC");
}

QString OperatorListStatement() {
    // The filters list users in id order, after their all-operators entry.
    return QStringLiteral(" SELECT sysuser_id, sysuser_name FROM dbo.tbl_sysuser ORDER BY sysuser_id");
}
