-- Demo data: the ticket office of the 云栖峡 scenic area.
--
-- Sales lie over the last seven days relative to the moment the script runs,
-- so that a demo database shows today's business. Days before yesterday are
-- settled; yesterday is partly settled; today is not. A few sales are marked
-- for balancing (SaleInfo_Flag = 1), groups have free places (guides,
-- children), and there are refunds.
--
-- Users and their codes of the settlement module (结账平帐):
--   1 周建国       administrator, all seven codes
--   2 李晓梅, 3 王芳, 4 陈静, 5 陈静怡, 6 Mary O'Brien
--                  sellers: settlement only, no balancing codes
--   7 赵磊         finance: balancing only
--   8 刘洋         left the office (disabled), no codes
-- 陈静 is the head of 陈静怡; the quote in O'Brien is part of the name.
--
-- Organisation 0 on a sale means walk-in tourists. 春秋国际旅行社 has both
-- stored-value accounts, 中国青年旅行社 a prepaid one (2), 市实验中学 a
-- charge account (3), 康辉旅行社 none.

-- Operators of the demo have no password; the host lets them in only on a demo database.
-- The scenic area's name goes on the hand-over slip.
INSERT INTO dbo.tbl_hostsetting (setting_name, setting_value) VALUES ('demo_database', N'1')
INSERT INTO dbo.tbl_hostsetting (setting_name, setting_value) VALUES ('scenic_name', N'云栖峡')

INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (1, N'周建国', '1001', 1)
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (2, N'李晓梅', '1002', 1)
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (3, N'王芳', '1003', 1)
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (4, N'陈静', '1004', 1)
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (5, N'陈静怡', '1005', 1)
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (6, N'Mary O''Brien', '1006', 1)
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (7, N'赵磊', '1007', 1)
INSERT INTO dbo.tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno, sysuser_enabled) VALUES (8, N'刘洋', '1008', 0)

INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (1, N'现金')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (2, N'储值卡')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (3, N'挂账')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (4, N'银行卡')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (5, N'微信支付')
INSERT INTO dbo.tbl_paymenttype (paymenttype_id, paymenttype_name) VALUES (6, N'支付宝')

INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (1, N'成人票', 120)
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (2, N'学生票', 60)
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (3, N'儿童票', 40)
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (4, N'老年票', 60)
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (5, N'索道往返票', 80)
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (6, N'观光车票', 20)
INSERT INTO dbo.tbl_tickettype (tickettype_id, tickettype_name, tickettype_price) VALUES (7, N'团队票', 100)

INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name, terminal_address) VALUES (1, N'东门1号窗口', '192.168.10.11')
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name, terminal_address) VALUES (2, N'东门2号窗口', '192.168.10.12')
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name, terminal_address) VALUES (3, N'西门窗口', '192.168.20.11')
INSERT INTO dbo.tbl_terminal (terminal_id, terminal_name, terminal_address) VALUES (4, N'游客中心自助机', '192.168.30.21')

INSERT INTO dbo.Tbl_organization (Organization_Id, Organization_Name) VALUES (1, N'春秋国际旅行社')
INSERT INTO dbo.Tbl_organization (Organization_Id, Organization_Name) VALUES (2, N'中国青年旅行社')
INSERT INTO dbo.Tbl_organization (Organization_Id, Organization_Name) VALUES (3, N'康辉旅行社')
INSERT INTO dbo.Tbl_organization (Organization_Id, Organization_Name) VALUES (4, N'市实验中学')

-- Accounts 1 to 4 in this order. Prepaid balances (2) are what is left of the
-- deposits; charge balances (3) what the organisation owes.
INSERT INTO dbo.tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (1, 2, 12000)
INSERT INTO dbo.tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (1, 3, 5900)
INSERT INTO dbo.tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (2, 2, 4400)
INSERT INTO dbo.tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (4, 3, 4200)
GO

-- The seven permission lines of the settlement module and who holds them.
INSERT INTO dbo.tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, BasicPopedom_Module) VALUES ('008', N'结账平帐', N'结账平帐')
INSERT INTO dbo.tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, BasicPopedom_Module) VALUES ('008/001', N'结账', N'结账平帐')
INSERT INTO dbo.tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, BasicPopedom_Module) VALUES ('008/002', N'平帐', N'结账平帐')
INSERT INTO dbo.tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, BasicPopedom_Module) VALUES ('008/001/001', N'查询', N'结账平帐')
INSERT INTO dbo.tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, BasicPopedom_Module) VALUES ('008/001/002', N'结账', N'结账平帐')
INSERT INTO dbo.tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, BasicPopedom_Module) VALUES ('008/002/001', N'查询', N'结账平帐')
INSERT INTO dbo.tbl_basicpopedom (BasicPopedom_NO, BasicPopedom_Name, BasicPopedom_Module) VALUES ('008/002/002', N'平帐', N'结账平帐')

INSERT INTO dbo.tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO) SELECT 1, BasicPopedom_NO FROM dbo.tbl_basicpopedom WHERE BasicPopedom_Module = N'结账平帐'
INSERT INTO dbo.tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO)
    SELECT u.sysuser_id, p.BasicPopedom_NO
    FROM dbo.tbl_sysuser u CROSS JOIN dbo.tbl_basicpopedom p
    WHERE u.sysuser_id BETWEEN 2 AND 6 AND p.BasicPopedom_NO IN ('008', '008/001', '008/001/001', '008/001/002')
INSERT INTO dbo.tbl_sysuserpopedom (sysuser_id, BasicPopedom_NO)
    SELECT 7, BasicPopedom_NO FROM dbo.tbl_basicpopedom WHERE BasicPopedom_NO IN ('008', '008/002', '008/002/001', '008/002/002')
GO

-- Sales. Each row of #demo_sale is one ticket:
--   days     days before today (0: today)
--   minutes  minute of the day; today: minutes before now (never before midnight)
--   settled  1: settled at 18:00 of its day
--   hist     1: an earlier season's sale, kept in tbl_saleinfo_history
CREATE TABLE #demo_sale (
    ticketno varchar(30) NOT NULL,
    days int NOT NULL,
    minutes int NOT NULL,
    tickettype int NOT NULL,
    tourists int NOT NULL,
    freenum int NOT NULL,
    payment int NOT NULL,
    org int NOT NULL,
    seller int NOT NULL,
    terminal int NOT NULL,
    refund bit NOT NULL,
    checked tinyint NOT NULL,
    settled bit NOT NULL,
    flag tinyint NOT NULL,
    original varchar(30) NULL,
    hist bit NOT NULL
)

INSERT INTO #demo_sale VALUES ('YQ0001', 6, 545, 1, 2, 0, 1, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0002', 6, 580, 3, 1, 0, 5, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0003', 6, 610, 7, 25, 1, 2, 1, 3, 2, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0004', 6, 700, 1, 3, 0, 1, 0, 4, 3, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0005', 5, 520, 1, 2, 0, 6, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0006', 5, 560, 5, 2, 0, 1, 0, 3, 2, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0007', 5, 600, 7, 32, 2, 3, 1, 4, 3, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0008', 5, 640, 2, 40, 2, 3, 4, 5, 2, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0009', 4, 530, 1, 1, 0, 1, 0, 6, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0010', 4, 545, 1, 4, 1, 4, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0011', 4, 600, 7, 18, 1, 2, 2, 3, 2, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0012', 4, 615, 1, 1, 0, 1, 0, 6, 1, 1, 0, 1, 0, 'YQ0009', 0)
INSERT INTO #demo_sale VALUES ('YQ0013', 3, 510, 1, 2, 0, 5, 0, 4, 3, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0014', 3, 555, 6, 3, 0, 1, 0, 4, 3, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0015', 3, 620, 7, 28, 1, 4, 3, 3, 2, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0016', 3, 700, 4, 2, 0, 1, 0, 5, 2, 0, 1, 1, 1, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0017', 2, 525, 1, 3, 0, 1, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0018', 2, 540, 3, 2, 0, 6, 0, 3, 2, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0019', 2, 610, 7, 36, 2, 2, 1, 5, 2, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0020', 2, 650, 1, 2, 0, 1, 0, 6, 1, 1, 0, 1, 0, 'YQ0017', 0)
INSERT INTO #demo_sale VALUES ('YQ0021', 1, 515, 1, 2, 0, 1, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0022', 1, 560, 1, 1, 0, 5, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0023', 1, 600, 7, 22, 1, 3, 1, 3, 2, 0, 1, 0, 1, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0024', 1, 630, 2, 45, 3, 2, 2, 4, 3, 0, 1, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0025', 1, 690, 5, 2, 0, 1, 0, 5, 2, 0, 1, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0026', 1, 720, 1, 3, 0, 4, 0, 6, 1, 0, 0, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0027', 1, 780, 5, 1, 0, 1, 0, 5, 2, 1, 0, 0, 0, 'YQ0025', 0)
INSERT INTO #demo_sale VALUES ('YQ0028', 1, 800, 6, 4, 0, 1, 0, 4, 3, 0, 1, 0, 1, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0029', 0, 300, 1, 2, 0, 1, 0, 2, 1, 0, 1, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0030', 0, 280, 3, 1, 0, 1, 0, 2, 1, 0, 1, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0031', 0, 260, 7, 30, 2, 2, 1, 3, 2, 0, 1, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0032', 0, 240, 1, 2, 0, 5, 0, 4, 3, 0, 1, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0033', 0, 200, 2, 26, 1, 3, 4, 5, 2, 0, 1, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0034', 0, 180, 2, 3, 1, 6, 0, 6, 1, 0, 0, 0, 1, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0035', 0, 150, 1, 1, 0, 1, 0, 2, 1, 1, 0, 0, 0, 'YQ0029', 0)
INSERT INTO #demo_sale VALUES ('YQ0036', 0, 120, 7, 15, 1, 4, 3, 3, 2, 0, 0, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0037', 0, 90, 1, 2, 0, 1, 0, 4, 3, 0, 0, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0038', 0, 60, 5, 2, 0, 2, 0, 2, 1, 0, 0, 0, 1, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0039', 0, 30, 1, 4, 1, 1, 0, 5, 2, 0, 0, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0040', 0, 10, 6, 2, 0, 5, 0, 3, 2, 0, 0, 0, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ0041', 3, 650, 1, 2, 0, 1, 0, 2, 1, 0, 1, 1, 0, NULL, 0)
INSERT INTO #demo_sale VALUES ('YQ1001', 380, 600, 1, 2, 0, 1, 0, 8, 1, 0, 1, 1, 0, NULL, 1)
INSERT INTO #demo_sale VALUES ('YQ1002', 379, 630, 7, 20, 1, 2, 1, 8, 1, 0, 1, 1, 0, NULL, 1)

DECLARE @today datetime
DECLARE @now datetime
SET @now = GETDATE()
SET @now = DATEADD(millisecond, -DATEPART(millisecond, @now), @now) -- whole seconds, as tickets print them
-- Midnight of today: whole days from day 0 (1900-01-01) added back to day 0.
SET @today = DATEADD(day, DATEDIFF(day, 0, @now), 0)

-- Sell time of every staged ticket, then the two targets.
CREATE TABLE #demo_time (ticketno varchar(30) NOT NULL, day_start datetime NOT NULL, sell_time datetime NOT NULL)
INSERT INTO #demo_time (ticketno, day_start, sell_time)
SELECT ticketno,
       DATEADD(day, -days, @today),
       CASE WHEN days > 0 THEN DATEADD(minute, minutes, DATEADD(day, -days, @today))
            WHEN DATEADD(minute, -minutes, @now) < @today THEN @today
            ELSE DATEADD(minute, -minutes, @now) END
FROM #demo_sale

INSERT INTO dbo.tbl_saleinfo (
    SaleInfo_TicketID, SaleInfo_SerialNumber, SaleInfo_TicketNO, TicketType_ID, SaleInfo_TicketMode,
    SaleInfo_TouristSum, PaymentType_ID, SaleInfo_PaymentType, SaleInfo_UnitPrice, SaleInfo_TotalPrice,
    SaleInfo_ValidStartTime, SaleInfo_ValidEndTime, SaleInfo_ValidNum, Organization_ID, SaleInfo_SellTime,
    Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_FreeNum, SaleInfo_CancelPrice,
    saleinfo_OriginalNO, saleinfo_SettlementStatues, SaleInfo_Flag, saleinfosettlement_date)
SELECT REPLACE(d.ticketno, 'YQ', 'YQB'), SUBSTRING(d.ticketno, 3, 4), d.ticketno, d.tickettype,
       CASE WHEN d.org = 0 THEN 0 ELSE 1 END,
       d.tourists, d.payment, p.paymenttype_name, t.tickettype_price, t.tickettype_price * (d.tourists - d.freenum),
       tm.day_start, DATEADD(second, 86399, tm.day_start), d.tourists, d.org, tm.sell_time,
       d.terminal, d.seller, d.refund, d.checked, d.freenum,
       CASE WHEN d.refund = 1 THEN t.tickettype_price * (d.tourists - d.freenum) ELSE NULL END,
       d.original, 0, d.flag,
       CASE WHEN d.settled = 1 THEN DATEADD(hour, 18, tm.day_start) ELSE NULL END
FROM #demo_sale d
JOIN #demo_time tm ON tm.ticketno = d.ticketno
JOIN dbo.tbl_tickettype t ON t.tickettype_id = d.tickettype
JOIN dbo.tbl_paymenttype p ON p.paymenttype_id = d.payment
WHERE d.hist = 0

INSERT INTO dbo.tbl_saleinfo_history (
    SaleInfo_TicketID, SaleInfo_SerialNumber, SaleInfo_TicketNO, TicketType_ID, SaleInfo_TicketMode,
    SaleInfo_TouristSum, PaymentType_ID, SaleInfo_PaymentType, SaleInfo_UnitPrice, SaleInfo_TotalPrice,
    SaleInfo_ValidStartTime, SaleInfo_ValidEndTime, SaleInfo_ValidNum, Organization_ID, SaleInfo_SellTime,
    Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_FreeNum, SaleInfo_CancelPrice,
    saleinfo_OriginalNO, saleinfo_SettlementStatues, SaleInfo_Flag, saleinfosettlement_date)
SELECT REPLACE(d.ticketno, 'YQ', 'YQB'), SUBSTRING(d.ticketno, 3, 4), d.ticketno, d.tickettype,
       CASE WHEN d.org = 0 THEN 0 ELSE 1 END,
       d.tourists, d.payment, p.paymenttype_name, t.tickettype_price, t.tickettype_price * (d.tourists - d.freenum),
       tm.day_start, DATEADD(second, 86399, tm.day_start), d.tourists, d.org, tm.sell_time,
       d.terminal, d.seller, d.refund, d.checked, d.freenum, NULL,
       d.original, 0, d.flag,
       CASE WHEN d.settled = 1 THEN DATEADD(hour, 18, tm.day_start) ELSE NULL END
FROM #demo_sale d
JOIN #demo_time tm ON tm.ticketno = d.ticketno
JOIN dbo.tbl_tickettype t ON t.tickettype_id = d.tickettype
JOIN dbo.tbl_paymenttype p ON p.paymenttype_id = d.payment
WHERE d.hist = 1

-- Ticket YQ0041 was voided by the administrator on its day: archived the way
-- the balancing module archives, then deleted from the sales.
INSERT INTO dbo.InvalidTicket_Tbl
SELECT SaleInfo_TicketID, SaleInfo_SerialNumber, SaleInfo_TicketNO, OutBoundTicket_ID, SaleInfo_CardNO,
       TicketType_ID, TicketSalePlan_ID, TicketCancelPlan_ID, KeyGroup_ID, SaleInfo_TicketMode,
       SaleInfo_TouristSum, PaymentType_ID, SaleInfo_PaymentType, SaleInfo_UnitPrice, SaleInfo_VIPPrice,
       SaleInfo_TotalPrice, SaleInfo_ValidStartTime, SaleInfo_ValidEndTime, SaleInfo_ValidNum, SaleInfo_LossFlag,
       Organization_ID, OrgConsumer_ID, OrgConsumer_NO, Country_ID, Province_ID, City_ID, District_ID,
       SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_CheckGate,
       SaleInfo_FingerFlag, SaleInfo_PicFlag, SaleInfo_FreeNum, SaleInfo_BackMountainFlag, SaleInfo_CancelPrice,
       saleinfo_PrintNums, saleinfo_GuideMemo, saleinfo_GuideNum, saleinfo_OriginalNO,
       saleinfo_SettlementStatues, Settlement_StartDate, Settlement_EndDate, SaleInfo_Flag, OrgProperty_ID,
       TouristGuide_ID, 1, N'作废', DATEADD(minute, 20, SaleInfo_SellTime)
FROM dbo.tbl_saleinfo
WHERE SaleInfo_TicketNO = 'YQ0041'
DELETE FROM dbo.tbl_saleinfo WHERE SaleInfo_TicketNO = 'YQ0041'

-- Organisation totals: paying tourists and money of their sales, less refunds.
UPDATE dbo.Tbl_organization
SET Organization_sellsum = ISNULL((SELECT SUM(CASE WHEN s.SaleInfo_CancelFlag = 1
                                                   THEN s.SaleInfo_FreeNum - s.SaleInfo_TouristSum
                                                   ELSE s.SaleInfo_TouristSum - s.SaleInfo_FreeNum END)
                                   FROM dbo.tbl_saleinfo s
                                   WHERE s.Organization_ID = Tbl_organization.Organization_Id), 0),
    Organization_Sellmoney = ISNULL((SELECT SUM(CASE WHEN s.SaleInfo_CancelFlag = 1
                                                     THEN -s.SaleInfo_TotalPrice
                                                     ELSE s.SaleInfo_TotalPrice END)
                                     FROM dbo.tbl_saleinfo s
                                     WHERE s.Organization_ID = Tbl_organization.Organization_Id), 0)

-- Deposits on the two prepaid accounts.
INSERT INTO dbo.tbl_orgstored (orgstored_id, Organization_id, OrgAccount_id, Orgstored_type, Orgstored_Time,
    Terminal_id, Sysuser_id, Orgstored_payment, Orgstored_value, Orgaccount_storedvalue, Orgstored_memo,
    Orgstored_bankorder, Bankinfo_id, Orgstored_flag, Saleinfo_ticketid)
VALUES (dbo.BuildBarcodeID(), 1, '1', 0, DATEADD(hour, 9, DATEADD(day, -20, @today)), 4, 1, 20000, 20000, 20000,
        N'预存款', 0, ' ', 0, NULL)
INSERT INTO dbo.tbl_orgstored (orgstored_id, Organization_id, OrgAccount_id, Orgstored_type, Orgstored_Time,
    Terminal_id, Sysuser_id, Orgstored_payment, Orgstored_value, Orgaccount_storedvalue, Orgstored_memo,
    Orgstored_bankorder, Bankinfo_id, Orgstored_flag, Saleinfo_ticketid)
VALUES (dbo.BuildBarcodeID(), 2, '3', 0, DATEADD(hour, 10, DATEADD(day, -15, @today)), 4, 1, 10000, 10000, 10000,
        N'预存款', 0, ' ', 0, NULL)

DROP TABLE #demo_time
DROP TABLE #demo_sale
GO
