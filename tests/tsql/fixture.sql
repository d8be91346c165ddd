-- A small ticketing schema for the engine's tests: tables named as the ticketing database's,
-- a few rows, a view, a scalar and an inline function.
CREATE TABLE tbl_sysuser (sysuser_id int NOT NULL PRIMARY KEY, sysuser_name nvarchar(50) NOT NULL)
CREATE TABLE tbl_paymenttype (paymenttype_id int NOT NULL PRIMARY KEY, paymenttype_name nvarchar(50) NOT NULL)
CREATE TABLE tbl_tickettype (tickettype_id int NOT NULL PRIMARY KEY, tickettype_name nvarchar(50) NOT NULL)
GO
CREATE TABLE tbl_saleinfo (
    SaleInfo_TicketID varchar(50) NOT NULL, SaleInfo_SerialNumber varchar(30) NULL,
    SaleInfo_TicketNO varchar(30) NOT NULL PRIMARY KEY, OutBoundTicket_ID int NULL, SaleInfo_CardNO varchar(30) NULL,
    TicketType_ID int NOT NULL, TicketSalePlan_ID int NULL, TicketCancelPlan_ID int NULL, KeyGroup_ID int NULL,
    SaleInfo_TicketMode tinyint NOT NULL DEFAULT 0, SaleInfo_TouristSum int NOT NULL DEFAULT 1,
    PaymentType_ID int NOT NULL, SaleInfo_PaymentType nvarchar(50) NULL, SaleInfo_UnitPrice money NOT NULL DEFAULT 0,
    SaleInfo_VIPPrice money NULL, SaleInfo_TotalPrice money NOT NULL DEFAULT 0, SaleInfo_ValidStartTime datetime NULL,
    SaleInfo_ValidEndTime datetime NULL, SaleInfo_ValidNum int NULL, SaleInfo_LossFlag bit NOT NULL DEFAULT 0,
    Organization_ID int NOT NULL DEFAULT 0, OrgConsumer_ID int NULL, OrgConsumer_NO varchar(30) NULL,
    Country_ID int NULL, Province_ID int NULL, City_ID int NULL, District_ID int NULL,
    SaleInfo_SellTime datetime NOT NULL, Terminal_ID int NOT NULL, SYSUser_ID int NOT NULL,
    SaleInfo_CancelFlag bit NOT NULL DEFAULT 0, SaleInfo_CheckFlag tinyint NOT NULL DEFAULT 0,
    SaleInfo_CheckGate int NULL, SaleInfo_FingerFlag bit NOT NULL DEFAULT 0, SaleInfo_PicFlag bit NOT NULL DEFAULT 0,
    SaleInfo_FreeNum int NOT NULL DEFAULT 0, SaleInfo_BackMountainFlag bit NOT NULL DEFAULT 0,
    SaleInfo_CancelPrice money NULL, saleinfo_PrintNums int NOT NULL DEFAULT 1, saleinfo_GuideMemo nvarchar(200) NULL,
    saleinfo_GuideNum int NULL, saleinfo_OriginalNO varchar(30) NULL,
    saleinfo_SettlementStatues tinyint NOT NULL DEFAULT 0, Settlement_StartDate datetime NULL,
    Settlement_EndDate datetime NULL, SaleInfo_Flag tinyint NOT NULL DEFAULT 0, OrgProperty_ID int NULL,
    TouristGuide_ID int NULL, saleinfosettlement_date datetime NULL)
GO
CREATE INDEX IX_saleinfo_selltime ON tbl_saleinfo (SaleInfo_SellTime)
GO
CREATE VIEW Stat_SaleInfo_Union AS
SELECT SaleInfo_TicketID, SaleInfo_SerialNumber, SaleInfo_TicketNO, OutBoundTicket_ID, SaleInfo_CardNO,
       TicketType_ID, TicketSalePlan_ID, TicketCancelPlan_ID, KeyGroup_ID, SaleInfo_TicketMode, SaleInfo_TouristSum,
       PaymentType_ID, SaleInfo_PaymentType, SaleInfo_UnitPrice, SaleInfo_VIPPrice, SaleInfo_TotalPrice,
       SaleInfo_ValidStartTime, SaleInfo_ValidEndTime, SaleInfo_ValidNum, SaleInfo_LossFlag, Organization_ID,
       OrgConsumer_ID, OrgConsumer_NO, Country_ID, Province_ID, City_ID, District_ID, SaleInfo_SellTime, Terminal_ID,
       SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_CheckGate, SaleInfo_FingerFlag, SaleInfo_PicFlag,
       SaleInfo_FreeNum, SaleInfo_BackMountainFlag, SaleInfo_CancelPrice, saleinfo_PrintNums, saleinfo_GuideMemo,
       saleinfo_GuideNum, saleinfo_OriginalNO, saleinfo_SettlementStatues, Settlement_StartDate, Settlement_EndDate,
       SaleInfo_Flag, OrgProperty_ID, TouristGuide_ID
FROM dbo.tbl_saleinfo
GO
-- The archive: the sale's columns and who voided it, why and when.
SELECT *, CONVERT(bigint, 0) AS ProcessingUserID, CONVERT(nvarchar(20), '') AS ProcessingCase,
       GETDATE() AS ProcessingTime
INTO InvalidTicket_Tbl FROM Stat_SaleInfo_Union WHERE 1 = 0
GO
CREATE TABLE Tbl_organization (Organization_Id int NOT NULL PRIMARY KEY, Organization_Name nvarchar(100) NOT NULL,
    Organization_sellsum int NOT NULL DEFAULT 0, Organization_Sellmoney money NOT NULL DEFAULT 0)
CREATE TABLE tbl_orgaccount (orgaccount_id int IDENTITY(1, 1) NOT NULL PRIMARY KEY, organization_id int NOT NULL,
    paymenttype_id int NOT NULL, orgaccount_storedvalue money NOT NULL DEFAULT 0)
CREATE TABLE tbl_orgstored (orgstored_id varchar(36) NOT NULL PRIMARY KEY, Organization_id int NOT NULL,
    OrgAccount_id varchar(20) NOT NULL, Orgstored_type tinyint NOT NULL, Orgstored_Time datetime NOT NULL,
    Terminal_id int NOT NULL, Sysuser_id bigint NOT NULL, Orgstored_payment money NOT NULL DEFAULT 0,
    Orgstored_value money NOT NULL, Orgaccount_storedvalue money NOT NULL DEFAULT 0, Orgstored_memo nvarchar(100) NULL,
    Orgstored_bankorder int NOT NULL DEFAULT 0, Bankinfo_id varchar(20) NOT NULL, Orgstored_flag tinyint NOT NULL DEFAULT 0,
    Saleinfo_ticketid varchar(50) NULL)
GO
CREATE VIEW v_newid AS SELECT NEWID() AS new_id
GO
CREATE FUNCTION dbo.BuildBarcodeID() RETURNS varchar(36) AS
BEGIN
    RETURN (SELECT REPLACE(CONVERT(varchar(36), new_id), '-', '') FROM dbo.v_newid)
END
GO
-- An inline function with parameters: the tickets sold in a time range, filtered by lists of
-- payment type and seller names (each name followed by a comma; an empty list keeps all).
CREATE FUNCTION dbo.stat_sales (@payments nvarchar(4000), @sellers nvarchar(4000), @starttime varchar(30),
    @endtime varchar(30))
RETURNS TABLE AS RETURN (
    SELECT s.SaleInfo_TicketNO AS SaleInfo_ticketno, s.SaleInfo_TotalPrice AS SaleInfo_TotalPrice
    FROM dbo.tbl_saleinfo s
    LEFT JOIN tbl_sysuser u ON u.sysuser_id = s.SYSUser_ID
    LEFT JOIN tbl_paymenttype p ON p.paymenttype_id = s.PaymentType_ID
    WHERE s.SaleInfo_SellTime BETWEEN @starttime AND @endtime
      AND (@payments = '' OR CHARINDEX(',' + p.paymenttype_name + ',', ',' + @payments) > 0)
      AND (@sellers = '' OR CHARINDEX(',' + u.sysuser_name + ',', ',' + @sellers) > 0))
GO
INSERT INTO tbl_sysuser VALUES (1, N'王芳'), (2, N'李晓梅'), (3, 'Mary O''Brien')
INSERT INTO tbl_paymenttype VALUES (1, N'现金'), (2, N'储值卡'), (3, N'挂账')
INSERT INTO tbl_tickettype VALUES (1, N'成人票'), (2, N'儿童票')
INSERT INTO Tbl_organization VALUES (7, N'春秋旅行社', 100, 5000)
INSERT INTO tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (7, 2, 1000), (7, 3, 200.5)
GO
-- Sales of 5 March 2024: 100 cash by seller 1, 50 cash and a refund of 30 by seller 2,
-- one sale on account (payment 3) to organisation 7, and one of the day before.
INSERT INTO tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, SaleInfo_TouristSum, PaymentType_ID,
    SaleInfo_UnitPrice, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, SYSUser_ID,
    SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_FreeNum)
VALUES ('B1', 'T001', 1, 1, 1, 100, 100, 0, '2024-03-05 09:00:00', 1, 1, 0, 1, 0),
       ('B2', 'T002', 2, 2, 2, 25, 50, 0, '2024-03-05 10:30:00', 1, 2, 0, 0, 0),
       ('B3', 'T003', 1, 1, 1, 30, 30, 0, '2024-03-05 11:00:00', 1, 2, 1, 0, 0),
       ('B4', 'T''4', 1, 5, 3, 35.5, 177.5, 7, '2024-03-05 23:59:59', 2, 3, 0, 0, 2),
       ('B5', 'T005', 1, 1, 1, 80, 80, 0, '2024-03-04 23:59:59', 1, 1, 0, 0, 0)
