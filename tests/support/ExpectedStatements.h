// The statements the module sends, spelled out here character for character and apart from
// the module's own sources, as the server receives them: a statement's lines each followed by
// CR LF, values quoted (inner quotes doubled) or bare as the module writes them. Every suite
// and bench that needs one of them takes it from here, so that a changed statement in the
// module shows in each of them until this one copy is changed too.
#pragma once

#include <QString>
#include <QStringList>

namespace expected {

// Which frame's list: the settlement list or the balancing list.
enum class List { Settlement, Balancing };

// The lines each followed by CR LF.
QString lines(const QStringList& lines);
// A value between single quotes, inner single quotes doubled.
QString quoted(const QString& value);

// The filter lists: seller names and payment type names.
QString sellerNames();
QString paymentTypeNames();

// The search's last line: its four arguments quoted, " ('…','…','…','…')".
QString searchArguments(const QString& payments, const QString& sellers, const QString& start,
                        const QString& end);
// The search: drops and rebuilds #Tovrask from the list's statistics function; eight lines,
// the last one given.
QString searchBatch(List list, const QString& argumentsLine);
QString search(List list, const QString& payments, const QString& sellers, const QString& start,
               const QString& end);
// Opens the working table for the list's grid.
QString reopen(List list);
// The working table's columns, in order, as the search selects them.
QStringList workingTableColumns(List list);

// The settlement list's net income and net cash (one row, column totalprice).
QString netIncome();
QString netCash();

// The balancing list's marks: mark every row, invert the marks, each followed by opening the
// list again, and the total of the marked rows.
QString markAll();
QString listAfterMarkAll();
QString invertMarks();
QString listAfterInvert();
QString markedTotal();

// The connection's own transaction statements, sent as batches of their own.
QString begin();
QString commit();
QString rollback();

// Stamps one sale as settled, unless it is settled already.
QString settle(const QString& time, const QString& ticket);

// Voiding, per ticket: the sales-view lookup, the refunds on record, the organisation totals,
// the archive copy with the sale's deletion, then the stored-value correction: the archived
// copy, the account, the ledger entry and the balance. Bare values (numbers, the account id or
// its quoted blank) are given as they appear in the statement.
QString saleLookup(const QString& ticket);
QString refundLookup(const QString& ticket);
QString organisationUpdate(const QString& tourists, const QString& total, const QString& organisation);
QString archiveAndDelete(const QString& operatorId, const QString& stamp, const QString& ticket);
QString archiveLookup(const QString& ticket, const QString& stamp);
QString accountLookup(const QString& organisation, const QString& paymentType);
QString ledgerEntry(const QString& organisation, const QString& account, const QString& stamp,
                    const QString& terminal, const QString& operatorId, const QString& value,
                    const QString& ticketId);
// sign: '+' raises the balance (payment type 2), '-' lowers it (payment type 3).
QString balanceUpdate(QChar sign, const QString& total, const QString& organisation,
                      const QString& paymentType);

// Restoring: clears the balancing mark of one sale.
QString restore(const QString& ticket);

// The history window, one line each: settle passes and audit rows from the start day's first
// second to the end day's last ("yyyy-MM-dd" days), of one operator (an id) or of all (empty),
// newest first; the tickets of one pass; the operators its filters offer.
QString settlementHistory(const QString& startDay, const QString& endDay, const QString& operatorId = {});
QString settlementTickets(const QString& settlementId);
QString auditTrail(const QString& startDay, const QString& endDay, const QString& operatorId = {});
QString operatorList();

} // namespace expected
