-- Ticketing database: views.

IF OBJECT_ID('dbo.Stat_SaleInfo_Union') IS NOT NULL DROP VIEW dbo.Stat_SaleInfo_Union
IF OBJECT_ID('dbo.v_newid') IS NOT NULL DROP VIEW dbo.v_newid
GO

-- Every sale, current or of an earlier season, by ticket number. Clients look
-- a ticket up here without knowing where it lives, and copy its row from here
-- into the invalid-ticket archive; the column list therefore must not grow
-- columns named like the archive's own (ProcessingUserID, ProcessingCase,
-- ProcessingTime).
CREATE VIEW dbo.Stat_SaleInfo_Union
AS
SELECT SaleInfo_TicketID, SaleInfo_SerialNumber, SaleInfo_TicketNO, OutBoundTicket_ID, SaleInfo_CardNO,
       TicketType_ID, TicketSalePlan_ID, TicketCancelPlan_ID, KeyGroup_ID, SaleInfo_TicketMode,
       SaleInfo_TouristSum, PaymentType_ID, SaleInfo_PaymentType, SaleInfo_UnitPrice, SaleInfo_VIPPrice,
       SaleInfo_TotalPrice, SaleInfo_ValidStartTime, SaleInfo_ValidEndTime, SaleInfo_ValidNum, SaleInfo_LossFlag,
       Organization_ID, OrgConsumer_ID, OrgConsumer_NO, Country_ID, Province_ID, City_ID, District_ID,
       SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_CheckGate,
       SaleInfo_FingerFlag, SaleInfo_PicFlag, SaleInfo_FreeNum, SaleInfo_BackMountainFlag, SaleInfo_CancelPrice,
       saleinfo_PrintNums, saleinfo_GuideMemo, saleinfo_GuideNum, saleinfo_OriginalNO,
       saleinfo_SettlementStatues, Settlement_StartDate, Settlement_EndDate, SaleInfo_Flag, OrgProperty_ID,
       TouristGuide_ID, saleinfosettlement_date
FROM dbo.tbl_saleinfo
UNION ALL
SELECT SaleInfo_TicketID, SaleInfo_SerialNumber, SaleInfo_TicketNO, OutBoundTicket_ID, SaleInfo_CardNO,
       TicketType_ID, TicketSalePlan_ID, TicketCancelPlan_ID, KeyGroup_ID, SaleInfo_TicketMode,
       SaleInfo_TouristSum, PaymentType_ID, SaleInfo_PaymentType, SaleInfo_UnitPrice, SaleInfo_VIPPrice,
       SaleInfo_TotalPrice, SaleInfo_ValidStartTime, SaleInfo_ValidEndTime, SaleInfo_ValidNum, SaleInfo_LossFlag,
       Organization_ID, OrgConsumer_ID, OrgConsumer_NO, Country_ID, Province_ID, City_ID, District_ID,
       SaleInfo_SellTime, Terminal_ID, SYSUser_ID, SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_CheckGate,
       SaleInfo_FingerFlag, SaleInfo_PicFlag, SaleInfo_FreeNum, SaleInfo_BackMountainFlag, SaleInfo_CancelPrice,
       saleinfo_PrintNums, saleinfo_GuideMemo, saleinfo_GuideNum, saleinfo_OriginalNO,
       saleinfo_SettlementStatues, Settlement_StartDate, Settlement_EndDate, SaleInfo_Flag, OrgProperty_ID,
       TouristGuide_ID, saleinfosettlement_date
FROM dbo.tbl_saleinfo_history
GO

-- One fresh GUID per row read. A function may not call NEWID() itself on
-- SQL Server ("invalid use of a side-effecting operator"), so
-- dbo.BuildBarcodeID() reads it through this view.
CREATE VIEW dbo.v_newid
AS
SELECT NEWID() AS new_id
GO
