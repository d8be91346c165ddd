// The settlement frame's two totals over the working table #Tovrask: the statements, reading
// their one value, and the label texts that show them.
#pragma once

#include "core/UnicodeString.h"

class TADOQuery;

// Net income: the sales minus the refunds of the working table.
const UnicodeString& NetIncomeStatement();
// Net cash: the same over the rows paid in cash only.
const UnicodeString& NetCashStatement();

// Runs statement on query (closed and cleared first) and returns column "totalprice" of the
// first row. The statements return no result set when the table holds neither sales nor
// refunds (of the kind counted); that gives 0. Every other error is raised to the caller.
double ReadTotal(TADOQuery& query, const UnicodeString& statement);

// "总收入金额：120 元": the total's name, a full-width colon, the value in the general number
// format and " 元".
UnicodeString TotalText(const UnicodeString& name, double value);
// "总收入金额：未知": the total could not be read.
UnicodeString UnknownTotalText(const UnicodeString& name);
// "计算总收入金额出错: " followed by the database's message.
UnicodeString TotalErrorText(const UnicodeString& name, const UnicodeString& databaseMessage);
