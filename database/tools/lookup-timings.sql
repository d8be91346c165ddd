-- Times the lookups the settlement module makes, on a database filled by
-- generate-sales. An index seek takes microseconds, a scan of a million sales
-- a good part of a second; the last line times such a scan for comparison.
--
--   tsql-shell ticket.db -i database/tools/lookup-timings.sql
--
-- Changes nothing: the update sets a flag to the value it has.

DECLARE @i int, @n int, @t datetime, @ticket varchar(30), @flag tinyint, @day datetime
DECLARE @start varchar(19), @end varchar(19)
SELECT @ticket = MIN(SaleInfo_TicketNO) FROM tbl_saleinfo
SELECT @flag = SaleInfo_Flag FROM tbl_saleinfo WHERE SaleInfo_TicketNO = @ticket
SELECT @n = COUNT(*) FROM tbl_saleinfo
SELECT @day = MAX(SaleInfo_SellTime) FROM tbl_saleinfo
SET @day = DATEADD(day, DATEDIFF(day, 0, @day) - 1, 0) -- the day before the last one
SET @start = CONVERT(varchar(19), @day, 120)
SET @end = CONVERT(varchar(19), DATEADD(second, 86399, @day), 120)
PRINT CONVERT(varchar(20), @n) + ' sales; ticket ' + @ticket + '; day ' + @start

SET @i = 0
SET @t = GETDATE()
WHILE @i < 1000
BEGIN
    SELECT @n = COUNT(*) FROM Stat_SaleInfo_Union WHERE SaleInfo_TicketNO = @ticket
    SET @i = @i + 1
END
PRINT 'sales view by ticket number, 1000 times: ' + CONVERT(varchar(20), DATEDIFF(millisecond, @t, GETDATE())) + ' ms'

-- The source of the archive copy: a derived table over the sales view.
SET @i = 0
SET @t = GETDATE()
WHILE @i < 1000
BEGIN
    SELECT @n = COUNT(*) FROM (SELECT 1 AS ProcessingUserID, '作废' AS processingcase,
                                      '2024-01-01 00:00:00' AS processingtime, * FROM Stat_SaleInfo_Union) a
    WHERE a.SaleInfo_TicketNO = @ticket
    SET @i = @i + 1
END
PRINT 'archive source by ticket number, 1000 times: ' + CONVERT(varchar(20), DATEDIFF(millisecond, @t, GETDATE())) + ' ms'

SET @i = 0
SET @t = GETDATE()
WHILE @i < 1000
BEGIN
    UPDATE tbl_saleinfo SET saleinfo_flag = @flag WHERE saleinfo_ticketno = @ticket
    SET @i = @i + 1
END
PRINT 'sale update by ticket number, 1000 times: ' + CONVERT(varchar(20), DATEDIFF(millisecond, @t, GETDATE())) + ' ms'

SET @i = 0
SET @t = GETDATE()
WHILE @i < 1000
BEGIN
    SELECT @n = COUNT(*) FROM Tbl_organization WHERE Organization_Id = 1
    SELECT @n = COUNT(*) FROM tbl_orgaccount WHERE organization_id = 1 AND paymenttype_id = 2
    SELECT @n = COUNT(*) FROM InvalidTicket_Tbl WHERE saleinfo_ticketno = @ticket
    SET @i = @i + 1
END
PRINT 'organisation, account and archive lookups, 1000 times: ' + CONVERT(varchar(20), DATEDIFF(millisecond, @t, GETDATE())) + ' ms'

SET @t = GETDATE()
SELECT @n = COUNT(*) FROM dbo.stat_tovrsak('', '', @start, @end)
PRINT 'settlement function, one day, ' + CONVERT(varchar(20), @n) + ' rows: ' + CONVERT(varchar(20), DATEDIFF(millisecond, @t, GETDATE())) + ' ms'

SET @t = GETDATE()
SELECT @n = COUNT(*) FROM dbo.stat_processaccounts(N'现金,', '', @start, @end)
PRINT 'balancing function, one day, cash, ' + CONVERT(varchar(20), @n) + ' rows: ' + CONVERT(varchar(20), DATEDIFF(millisecond, @t, GETDATE())) + ' ms'

SET @t = GETDATE()
SELECT @n = COUNT(*) FROM tbl_saleinfo WHERE SaleInfo_TouristSum = -1
PRINT 'for comparison, one scan of every sale: ' + CONVERT(varchar(20), DATEDIFF(millisecond, @t, GETDATE())) + ' ms'
