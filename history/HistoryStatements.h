// The statements of the settlement history and the audit view: past settle passes by date range
// and operator, the tickets of one of them, and the audit rows.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// Settle passes whose settlement time lies in [start 00:00:00, end 23:59:59] (the end's whole
// second), of one operator or of all, newest first.
QString SettlementHistoryStatement(const QDate& start, const QDate& end,
                                   std::optional<std::int64_t> operatorID);

// The tickets a settle pass stamped, by sale time, with what the sales tables still know of
// them (a ticket voided since is marked 已作废).
QString SettlementTicketsStatement(std::int64_t settlementID);

// Audit rows of the range, of one operator or of all, newest first, action and outcome in words.
QString AuditTrailStatement(const QDate& start, const QDate& end, std::optional<std::int64_t> operatorID);

// The operators a filter offers: every user, by id.
QString OperatorListStatement();
