// A small set of sales with known answers for the statistics functions and the
// module's statements. Range 2024-03-05 to 2024-03-07 unless a case says else.
//
// Sellers: 1 张三, 2 小张三 (张三 is its tail), 3 张三丰 (张三 is its head),
// 4 O'Neil, 5 王,五 (a comma), 6 王 (a piece of 王,五), 7 李四.
// Payment types: 1 现金, 2 储值卡, 3 挂账, 4 银行卡, 5 微信支付.
// Organisation 1 has a prepaid (2) and a charge (3) account; 2 has none.
//
// Ticket  sold                     seller  pay  total  org  notes
// T01     03-05 00:00:00           1       1    100    0    first second of the range
// T02     03-05 12:00:00           2       1    50     0
// T03     03-06 09:00:00           3       2    30     1    5 tourists, 2 free
// T04     03-07 23:59:59           4       3    80     1    last second of the range
// T05     03-06 10:00:00           5       4    60     0
// T06     03-06 11:00:00           6       1    40     0
// T07     03-06 15:00:00           1       1    100    0    refund
// T08     03-06 16:00:00           1       1    120    0    settled
// T09     03-04 23:59:59           7       1    10     0    a second before the range
// T10     03-08 00:00:00           7       1    10     0    a second after the range
// T11     03-07 23:59:59.500       7       2    20     2    within the last second
// T12     03-05 13:00:00           2       1    35.5   0    marked for balancing, checked in
// Q'13    03-06 12:00:00           7       5    25     0    a quote in the ticket number
// H01     03-06 08:00:00           1       1    70     0    last season's table: never listed
#pragma once

namespace tsql {
class Session;
}

namespace ticketdbtest {

void loadSalesFixture(tsql::Session& session);

} // namespace ticketdbtest
