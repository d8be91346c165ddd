#include "SalesFixture.h"

#include "tsql/Engine.h"

namespace ticketdbtest {

namespace {

const char* const referenceData = R"sql(
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (1, N'张三', '01')
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (2, N'小张三', '02')
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (3, N'张三丰', '03')
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (4, N'O''Neil', '04')
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (5, N'王,五', '05')
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (6, N'王', '06')
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno) VALUES (7, N'李四', '07')
INSERT INTO tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')
INSERT INTO tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (2, N'储值卡')
INSERT INTO tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (3, N'挂账')
INSERT INTO tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (4, N'银行卡')
INSERT INTO tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (5, N'微信支付')
INSERT INTO tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (1, N'成人票', 10)
INSERT INTO tbl_terminal (terminal_id, terminal_name) VALUES (1, N'东门窗口')
INSERT INTO Tbl_organization (Organization_Id, Organization_Name, Organization_sellsum, Organization_Sellmoney)
    VALUES (1, N'春秋旅行社', 100, 10000)
INSERT INTO Tbl_organization (Organization_Id, Organization_Name, Organization_sellsum, Organization_Sellmoney)
    VALUES (2, N'康辉旅行社', 50, 5000)
INSERT INTO tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (1, 2, 1000)
INSERT INTO tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (1, 3, 500)
)sql";

const char* const sales = R"sql(
INSERT INTO tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, SaleInfo_TouristSum, SaleInfo_FreeNum,
    PaymentType_ID, SaleInfo_UnitPrice, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID,
    SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_Flag, saleinfosettlement_date)
VALUES ('B01', 'T01', 1, 2, 0, 1, 50, 100, 0, '2024-03-05 00:00:00', 1, 1, 0, 0, 0, NULL),
       ('B02', 'T02', 1, 1, 0, 1, 50, 50, 0, '2024-03-05 12:00:00', 1, 2, 0, 0, 0, NULL),
       ('B03', 'T03', 1, 5, 2, 2, 10, 30, 1, '2024-03-06 09:00:00', 1, 3, 0, 0, 0, NULL),
       ('B04', 'T04', 1, 8, 0, 3, 10, 80, 1, '2024-03-07 23:59:59', 1, 4, 0, 0, 0, NULL),
       ('B05', 'T05', 1, 6, 0, 4, 10, 60, 0, '2024-03-06 10:00:00', 1, 5, 0, 0, 0, NULL),
       ('B06', 'T06', 1, 4, 0, 1, 10, 40, 0, '2024-03-06 11:00:00', 1, 6, 0, 0, 0, NULL),
       ('B07', 'T07', 1, 2, 0, 1, 50, 100, 0, '2024-03-06 15:00:00', 1, 1, 1, 0, 0, NULL),
       ('B08', 'T08', 1, 12, 0, 1, 10, 120, 0, '2024-03-06 16:00:00', 1, 1, 0, 0, 0, '2024-03-06 18:00:00'),
       ('B09', 'T09', 1, 1, 0, 1, 10, 10, 0, '2024-03-04 23:59:59', 1, 7, 0, 0, 0, NULL),
       ('B10', 'T10', 1, 1, 0, 1, 10, 10, 0, '2024-03-08 00:00:00', 1, 7, 0, 0, 0, NULL),
       ('B11', 'T11', 1, 2, 0, 2, 10, 20, 2, '2024-03-07 23:59:59.500', 1, 7, 0, 0, 0, NULL),
       ('B12', 'T12', 1, 1, 0, 1, 35.5, 35.5, 0, '2024-03-05 13:00:00', 1, 2, 0, 1, 1, NULL),
       ('B13', 'Q''13', 1, 1, 0, 5, 25, 25, 0, '2024-03-06 12:00:00', 1, 7, 0, 0, 0, NULL)
INSERT INTO tbl_saleinfo_history (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, SaleInfo_TouristSum,
    PaymentType_ID, SaleInfo_UnitPrice, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID,
    SYSUser_ID)
VALUES ('BH1', 'H01', 1, 7, 1, 10, 70, 0, '2024-03-06 08:00:00', 1, 1)
)sql";

} // namespace

void loadSalesFixture(tsql::Session& session) {
    session.execute(referenceData);
    session.execute(sales);
}

} // namespace ticketdbtest
