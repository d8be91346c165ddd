-- The day's passes that the README's pictures of the settlement history and the audit view
-- show, written into a fresh demo database by scripts/screenshots: the unsettled sales of today
-- of the first three sellers settled as the settle pass records them, one settle pass that
-- failed and a partial void pass.

DECLARE @today datetime
SET @today = DATEADD(day, DATEDIFF(day, 0, GETDATE()), 0)
DECLARE @seller int
DECLARE @name nvarchar(50)
DECLARE @at datetime
DECLARE @id int
DECLARE @n int
SET @seller = 1
WHILE @seller <= 3
BEGIN
    SELECT @name = sysuser_name FROM dbo.tbl_sysuser WHERE sysuser_id = @seller
    SET @at = DATEADD(minute, 30 * @seller, DATEADD(hour, 8, @today))
    SELECT SaleInfo_TicketNO INTO #t FROM dbo.tbl_saleinfo
     WHERE saleinfosettlement_date IS NULL AND SYSUser_ID = @seller AND SaleInfo_SellTime >= @today
    SELECT @n = COUNT(*) FROM #t
    IF @n > 0
    BEGIN
        UPDATE dbo.tbl_saleinfo SET saleinfosettlement_date = @at, saleinfo_flag = 0
         WHERE SaleInfo_TicketNO IN (SELECT SaleInfo_TicketNO FROM #t)
        INSERT INTO dbo.tbl_settlement (settlement_date, sysuser_id, sysuser_name, terminal_no, filter_sysusers,
            filter_paymenttypes, filter_starttime, filter_endtime, net_income, expected_cash, counted_cash, settlement_note)
        VALUES (@at, @seller, @name, N'T0' + CONVERT(nvarchar(5), @seller), @name + N',', N'', @today,
            DATEADD(second, 86399, @today), 0, 0, NULL, NULL)
        SET @id = SCOPE_IDENTITY()
        INSERT INTO dbo.tbl_settlementticket (settlement_id, saleinfo_ticketno) SELECT @id, SaleInfo_TicketNO FROM #t
        INSERT INTO dbo.tbl_settlementpayment (settlement_id, paymenttype_name, sale_count, sale_amount, refund_count, refund_amount)
        SELECT @id, ISNULL(p.paymenttype_name, N''),
               SUM(CASE WHEN s.SaleInfo_CancelFlag = 0 THEN 1 ELSE 0 END),
               SUM(CASE WHEN s.SaleInfo_CancelFlag = 0 THEN s.SaleInfo_TotalPrice ELSE 0 END),
               SUM(CASE WHEN s.SaleInfo_CancelFlag = 1 THEN 1 ELSE 0 END),
               SUM(CASE WHEN s.SaleInfo_CancelFlag = 1 THEN s.SaleInfo_TotalPrice ELSE 0 END)
        FROM dbo.tbl_settlementticket k JOIN dbo.tbl_saleinfo s ON s.SaleInfo_TicketNO = k.saleinfo_ticketno
        LEFT JOIN dbo.tbl_paymenttype p ON p.paymenttype_id = s.PaymentType_ID
        WHERE k.settlement_id = @id GROUP BY p.paymenttype_name
        UPDATE dbo.tbl_settlement SET
            net_income = ISNULL((SELECT SUM(sale_amount - refund_amount) FROM dbo.tbl_settlementpayment WHERE settlement_id = @id), 0),
            expected_cash = ISNULL((SELECT SUM(sale_amount - refund_amount) FROM dbo.tbl_settlementpayment WHERE settlement_id = @id AND paymenttype_name = N'现金'), 0)
        WHERE settlement_id = @id
        INSERT INTO dbo.tbl_audit (audit_time, audit_action, audit_outcome, sysuser_id, sysuser_name, terminal_id,
            terminal_no, listed_count, ticket_count, skipped_count, amount, cash_amount, settlement_id, audit_detail)
        SELECT @at, 'settle', 'done', @seller, @name, @seller, N'T0' + CONVERT(nvarchar(5), @seller), @n, @n, 0,
               net_income, expected_cash, @id, N'' FROM dbo.tbl_settlement WHERE settlement_id = @id
    END
    DROP TABLE #t
    SET @seller = @seller + 1
END
INSERT INTO dbo.tbl_audit (audit_time, audit_action, audit_outcome, sysuser_id, sysuser_name, terminal_id,
    terminal_no, listed_count, ticket_count, skipped_count, amount, cash_amount, settlement_id, audit_detail)
VALUES (DATEADD(minute, 125, DATEADD(hour, 8, @today)), 'void', 'partial', 7, N'赵磊', 2, N'T02', 3, 2, 1, 300, NULL, NULL,
        N'以下票号已有退票记录，作废会使退票金额从收入中重复扣减，请先处理退票，未平账：YQ0029')
INSERT INTO dbo.tbl_audit (audit_time, audit_action, audit_outcome, sysuser_id, sysuser_name, terminal_id,
    terminal_no, listed_count, ticket_count, skipped_count, amount, cash_amount, settlement_id, audit_detail)
VALUES (DATEADD(minute, 70, DATEADD(hour, 8, @today)), 'settle', 'failed', 4, N'陈静', 4, N'T04', 5, 0, 5, NULL, NULL, NULL,
        N'另一台终端正在写入数据库，请稍后再试。数据库的消息：Lock request time out period exceeded.')
